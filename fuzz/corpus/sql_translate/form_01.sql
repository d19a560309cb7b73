CREATE USER "O'X" PASSWORD 'x;y' DBA; -- ;
/* ; /* nested */ */ SELECT $t$;$t$, E'\';'