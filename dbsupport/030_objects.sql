-- Catalog views of tables, columns, indexes, constraints, foreign keys,
-- sequences, views, triggers, procedures and synonyms.
--
-- Conventions of every view here:
-- - names come as stored, typed citext, so that =, LIKE and ORDER BY on them
--   ignore letter case while generated DDL can quote the exact name;
-- - "schema" and "owner" both hold the schema name;
-- - schemas of other sessions' temporary objects and of TOAST data are left out;
-- - the views do not filter by privilege (PostgreSQL shows its catalog to
--   every user, too);
-- - per-row work is limited to expressions and catalog look-ups by key, so
--   that a schema of 100,000 tables lists its first names at once.
SET client_min_messages = warning;

-- Tables, views, materialized views (SNAPSHOT), objects of the system
-- schemas (SYSTEM, with tabletype TABLE or VIEW) and synonyms (SYNONYM).
-- The view behind a synonym is listed only as the synonym. Both branches of
-- the union are plain reads of one table, filtered only outside the union:
-- so they stay members of the query that reads the view, and a schema's
-- listing in name order comes from pg_class's index instead of a sort of
-- the whole schema. Temporary tables are left out by their persistence,
-- which the planner can estimate.
CREATE OR REPLACE VIEW domain.tables AS
SELECT coalesce(r.synonymowner, n.nspname::text)::public.citext COLLATE "C" AS schema,
       coalesce(r.synonymowner, n.nspname::text)::public.citext COLLATE "C" AS owner,
       r.tablename,
       CASE WHEN r.kind IS NULL THEN 'SYNONYM'
            WHEN domain.is_system_schema(n.nspname) THEN 'SYSTEM'
            WHEN r.kind = 'v' THEN 'VIEW'
            WHEN r.kind = 'm' THEN 'SNAPSHOT'
            ELSE 'TABLE' END AS type,
       CASE WHEN r.kind IS NULL THEN 'SYNONYM' WHEN r.kind = 'v' THEN 'VIEW' ELSE 'TABLE' END AS tabletype,
       r.comment,
       r.relationid,
       r.schemaid,
       r.exactname
FROM (SELECT NULL::text AS synonymowner,
             c.relname::text::public.citext COLLATE "C" AS tablename,
             (SELECT d.description FROM pg_catalog.pg_description d
              WHERE d.objoid = c.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0) AS comment,
             c.oid AS relationid,
             c.relnamespace AS schemaid,
             c.relname AS exactname,
             c.relkind AS kind,
             c.relpersistence AS persistence
      FROM pg_catalog.pg_class c
      UNION ALL
      SELECT s.owner, s.synonymname::public.citext COLLATE "C", s.comment COLLATE "C", NULL::oid,
             (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = s.owner::name), s.synonymname::name,
             NULL::"char", 'p'::"char"
      FROM domain.synonym_registry s
      WHERE domain.synonym_stands(s.owner, s.viewschema, s.synonymname, s.viewid)) r
LEFT JOIN pg_catalog.pg_namespace n ON n.oid = r.schemaid
WHERE (r.kind = ANY ('{r,p,f,v,m}') OR r.kind IS NULL)
  AND r.persistence <> 't'
  -- A synonym's view is listed as the synonym. Only views are looked up: an
  -- anti-join over every table of a large schema costs more than the listing.
  AND (r.kind IS DISTINCT FROM 'v'
       OR NOT EXISTS (SELECT 1 FROM domain.synonym_registry v
                      WHERE v.viewid = r.relationid
                        AND domain.synonym_stands(v.owner, v.viewschema, v.synonymname, v.viewid)));

-- Columns in column order. mode: KEY (primary key), MAN (NOT NULL) or OPT;
-- nullable: NO or YES; columnprivileges: the caller's rights on the column
-- (SEL, UPD, INS, REF joined by "+"); DEFAULT and default: the default in
-- the catalog's words (domain.default_text), NULL without one.
CREATE OR REPLACE VIEW domain.columns AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS tablename,
       a.attname::public.citext AS columnname,
       CASE WHEN a.attnum = ANY (pk.conkey) THEN 'KEY'
            WHEN a.attnotnull THEN 'MAN'
            ELSE 'OPT' END AS mode,
       t.datatype,
       t.codetype,
       t.len,
       t.dec,
       concat_ws('+',
         CASE WHEN has_column_privilege(c.oid, a.attnum, 'SELECT') THEN 'SEL' END,
         CASE WHEN has_column_privilege(c.oid, a.attnum, 'UPDATE') THEN 'UPD' END,
         CASE WHEN has_column_privilege(c.oid, a.attnum, 'INSERT') THEN 'INS' END,
         CASE WHEN has_column_privilege(c.oid, a.attnum, 'REFERENCES') THEN 'REF' END) AS columnprivileges,
       domain.default_text(CASE WHEN a.attgenerated = '' THEN pg_get_expr(ad.adbin, ad.adrelid) END,
                           a.attidentity) AS "DEFAULT",
       domain.default_text(CASE WHEN a.attgenerated = '' THEN pg_get_expr(ad.adbin, ad.adrelid) END,
                           a.attidentity) AS "default",
       CASE WHEN a.attnotnull THEN 'NO' ELSE 'YES' END AS nullable,
       d.description AS comment,
       a.attnum::integer AS columnno,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_class c ON c.oid = r.oid
JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid
CROSS JOIN LATERAL domain.column_type(a.atttypid, a.atttypmod) t
LEFT JOIN pg_catalog.pg_constraint pk ON pk.conrelid = c.oid AND pk.contype = 'p'
LEFT JOIN pg_catalog.pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = c.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = a.attnum
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY r.schema::text, r.name::text, a.attnum;

-- Indexes. A primary key's index is named SYSPRIMARYKEYINDEX; type is
-- UNIQUE for unique indexes and empty otherwise.
CREATE OR REPLACE VIEW domain.indexes AS
SELECT r.schema,
       r.schema AS owner,
       -- from the index row the view reads anyway, not from the name's own look-up
       (CASE WHEN i.indisprimary THEN 'SYSPRIMARYKEYINDEX' ELSE r.exactname::text END)::public.citext COLLATE "C" AS indexname,
       c.relname::public.citext AS tablename,
       CASE WHEN i.indisunique THEN 'UNIQUE' ELSE '' END AS type,
       d.description AS comment,
       r.exactname::text::public.citext COLLATE "C" AS realname,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_index i ON i.indexrelid = r.oid
JOIN pg_catalog.pg_class c ON c.oid = i.indrelid
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = r.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0
WHERE r.relkind = ANY ('{i,I}');

-- Key columns of indexes (expressions left out), in index order: columnno
-- counts from 1, sort is ASC or DESC; relationid is the table's oid, indexid
-- the index's.
CREATE OR REPLACE VIEW domain.indexcolumns AS
SELECT r.schema,
       r.schema AS owner,
       (CASE WHEN i.indisprimary THEN 'SYSPRIMARYKEYINDEX' ELSE ic.relname::text END)::public.citext AS indexname,
       r.name AS tablename,
       a.attname::public.citext AS columnname,
       k.position::integer AS columnno,
       CASE WHEN (i.indoption[k.position - 1] & 1) = 1 THEN 'DESC' ELSE 'ASC' END AS sort,
       CASE WHEN i.indisunique THEN 'UNIQUE' ELSE '' END AS type,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname,
       i.indexrelid AS indexid
FROM domain.relation_names r
JOIN pg_catalog.pg_index i ON i.indrelid = r.oid
CROSS JOIN LATERAL unnest(i.indkey::smallint[]) WITH ORDINALITY AS k(attnum, position)
JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid
JOIN pg_catalog.pg_attribute a ON a.attrelid = r.oid AND a.attnum = k.attnum
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND k.position <= i.indnkeyatts
ORDER BY r.schema::text, r.name::text, ic.relname, k.position;

-- Check constraints; definition is the condition.
CREATE OR REPLACE VIEW domain.constraints AS
SELECT n.nspname::public.citext AS schema,
       n.nspname::public.citext AS owner,
       c.relname::public.citext AS tablename,
       k.conname::public.citext AS constraintname,
       pg_get_expr(k.conbin, k.conrelid) AS definition,
       d.description AS comment
FROM pg_catalog.pg_constraint k
JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = k.oid AND d.classoid = 'pg_catalog.pg_constraint'::regclass AND d.objsubid = 0
WHERE k.contype = 'c' AND NOT domain.is_hidden_schema(n.nspname);

-- The delete rule of a foreign key in the catalog's words.
CREATE OR REPLACE FUNCTION domain.delete_rule(confdeltype "char")
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN confdeltype OPERATOR(pg_catalog.=) 'c'::pg_catalog."char" THEN 'DELETE CASCADE'
              WHEN confdeltype OPERATOR(pg_catalog.=) 'n'::pg_catalog."char" THEN 'DELETE SET NULL'
              WHEN confdeltype OPERATOR(pg_catalog.=) 'd'::pg_catalog."char" THEN 'DELETE SET DEFAULT'
              ELSE 'DELETE RESTRICT' END
$$;

-- Foreign keys: one row per key, and one row per referencing column.
CREATE OR REPLACE VIEW domain.foreignkeys AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS tablename,
       k.conname::public.citext AS fkeyname,
       rn.nspname::public.citext AS refowner,
       rc.relname::public.citext AS reftablename,
       domain.delete_rule(k.confdeltype) AS rule,
       d.description AS comment,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_constraint k ON k.conrelid = r.oid
JOIN pg_catalog.pg_class rc ON rc.oid = k.confrelid
JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = k.oid AND d.classoid = 'pg_catalog.pg_constraint'::regclass AND d.objsubid = 0
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND k.contype = 'f';

CREATE OR REPLACE VIEW domain.foreignkeycolumns AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS tablename,
       k.conname::public.citext AS fkeyname,
       a.attname::public.citext AS columnname,
       rn.nspname::public.citext AS refowner,
       rc.relname::public.citext AS reftablename,
       ra.attname::public.citext AS refcolumnname,
       domain.delete_rule(k.confdeltype) AS rule,
       d.description AS comment,
       p.position::integer AS columnno,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_constraint k ON k.conrelid = r.oid
CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS p(attnum, refattnum, position)
JOIN pg_catalog.pg_attribute a ON a.attrelid = r.oid AND a.attnum = p.attnum
JOIN pg_catalog.pg_class rc ON rc.oid = k.confrelid
JOIN pg_catalog.pg_namespace rn ON rn.oid = rc.relnamespace
JOIN pg_catalog.pg_attribute ra ON ra.attrelid = rc.oid AND ra.attnum = p.refattnum
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = k.oid AND d.classoid = 'pg_catalog.pg_constraint'::regclass AND d.objsubid = 0
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND k.contype = 'f'
ORDER BY r.schema::text, r.name::text, k.conname, p.position;

-- Foreign key columns under the column names of older catalogs.
CREATE OR REPLACE VIEW domain.fkc_refs_col AS
SELECT owner AS defowner, tablename AS deftablename, columnname AS defcolumnname,
       refowner, reftablename, refcolumnname, 'COLUMN'::text AS defobjtype, fkeyname
FROM domain.foreignkeycolumns;

-- Index columns as the ODBC catalog names them.
CREATE OR REPLACE VIEW sysodbc.indexes AS
SELECT schema AS table_owner, tablename AS table_name, indexname AS index_name,
       columnname AS column_name, CASE WHEN type = 'UNIQUE' THEN 0 ELSE 1 END AS non_unique,
       columnno AS ordinal_position, sort AS asc_or_desc, relationid, schemaid, exactname
FROM domain.indexcolumns;

CREATE OR REPLACE VIEW sysdba.sysodbcindexes AS
SELECT * FROM sysodbc.indexes;

-- The last value the sequence handed out, or `start` before its first one,
-- when the caller may not read it, and when the sequence is dropped while a
-- list is read (reading its value waits for the drop and then finds nothing:
-- one vanished sequence must not end the whole list with an error). Stable
-- within a statement, so that a list that does not show the value (the
-- owners of sequences, their names) never reads it.
CREATE OR REPLACE FUNCTION domain.sequence_last_number(sequence oid, start bigint)
RETURNS bigint LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF has_sequence_privilege(sequence, 'SELECT,USAGE') THEN
    RETURN coalesce(pg_sequence_last_value(sequence::regclass), start);
  END IF;
  RETURN start;
EXCEPTION WHEN undefined_table OR internal_error THEN
  RETURN start;
END
$$;

-- Sequences. cycle_flag Y or N; order_flag is always N; cache_size is the
-- stored cache (1: none); last_number as domain.sequence_last_number gives it.
CREATE OR REPLACE VIEW domain.sequences AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS sequence_name,
       s.seqmin AS min_value,
       s.seqmax AS max_value,
       s.seqincrement AS increment_by,
       CASE WHEN s.seqcycle THEN 'Y' ELSE 'N' END AS cycle_flag,
       'N'::text AS order_flag,
       s.seqcache AS cache_size,
       domain.sequence_last_number(r.oid, s.seqstart) AS last_number,
       d.description AS comment,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_sequence s ON s.seqrelid = r.oid
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = r.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0
WHERE r.relkind = 'S';

-- Views: the comment, the definition as CREATE VIEW <name> AS <query>
-- [WITH CHECK OPTION], and the columns in order.
CREATE OR REPLACE VIEW domain.views AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS viewname,
       d.description AS comment,
       CASE WHEN c.reloptions @> '{check_option=local}' OR c.reloptions @> '{check_option=cascaded}'
            THEN 'YES' ELSE 'NO' END AS checkoption,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_class c ON c.oid = r.oid
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = c.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND c.relkind = 'v';

CREATE OR REPLACE VIEW domain.viewdefs AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS viewname,
       'CREATE VIEW ' || quote_ident(r.schema::text) || '.' || quote_ident(c.relname) || ' AS '
         || rtrim(btrim(pg_get_viewdef(c.oid), E' \n'), ';')
         || CASE WHEN c.reloptions @> '{check_option=local}' OR c.reloptions @> '{check_option=cascaded}'
                 THEN ' WITH CHECK OPTION' ELSE '' END AS definition,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_class c ON c.oid = r.oid
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND c.relkind = 'v';

CREATE OR REPLACE VIEW domain.viewcolumns AS
SELECT r.schema,
       r.schema AS owner,
       r.name AS viewname,
       a.attname::public.citext AS columnname,
       a.attname::public.citext AS viewcolumnname,
       a.attnum::integer AS columnno,
       r.oid AS relationid,
       r.nspoid AS schemaid,
       r.exactname
FROM domain.relation_names r
JOIN pg_catalog.pg_class c ON c.oid = r.oid
JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid
WHERE r.relkind = ANY ('{r,p,f,v,m}') AND c.relkind = 'v' AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY r.schema::text, r.name::text, a.attnum;

-- Triggers made by users (not the internal ones behind foreign keys). The
-- definition is the trigger function's source, a line "//", and the
-- CREATE TRIGGER statement, so that it runs as a script.
CREATE OR REPLACE VIEW domain.triggers AS
SELECT n.nspname::public.citext AS schema,
       n.nspname::public.citext AS owner,
       t.tgname::public.citext AS triggername,
       c.relname::public.citext AS tablename,
       rtrim(pg_get_functiondef(t.tgfoid), E'\n') || E'\n//\n' || pg_get_triggerdef(t.oid, true) AS definition,
       d.description AS comment
FROM pg_catalog.pg_trigger t
JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = t.oid AND d.classoid = 'pg_catalog.pg_trigger'::regclass AND d.objsubid = 0
WHERE NOT t.tgisinternal AND NOT domain.is_hidden_schema(n.nspname);

-- Functions and procedures of the users' schemas (not those of extensions
-- or of the system schemas), one row per name: of overloaded routines the
-- oldest stands for the name. SQL and PL routines have package NULL and
-- their CREATE statement as definition; C and internal routines have their
-- library (or language) as package and no definition.
CREATE OR REPLACE VIEW domain.routines_by_name AS
SELECT DISTINCT ON (p.pronamespace, p.proname) p.oid, p.pronamespace, p.proname
FROM pg_catalog.pg_proc p
JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
WHERE p.prokind IN ('f', 'p')
  AND NOT domain.is_system_schema(n.nspname) AND NOT domain.is_hidden_schema(n.nspname)
  AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend e
                  WHERE e.classid = 'pg_catalog.pg_proc'::regclass AND e.objid = p.oid AND e.deptype = 'e')
ORDER BY p.pronamespace, p.proname, p.oid;

CREATE OR REPLACE VIEW domain.dbprocedures AS
SELECT n.nspname::public.citext AS schema,
       n.nspname::public.citext AS owner,
       p.proname::public.citext AS dbprocname,
       CASE WHEN l.lanname IN ('c', 'internal') THEN coalesce(p.probin, l.lanname::text) END AS package,
       CASE WHEN l.lanname NOT IN ('c', 'internal') THEN pg_get_functiondef(p.oid) END AS definition,
       CASE WHEN p.prokind = 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS type,
       d.description AS comment
FROM domain.routines_by_name r
JOIN pg_catalog.pg_proc p ON p.oid = r.oid
JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
JOIN pg_catalog.pg_language l ON l.oid = p.prolang
LEFT JOIN pg_catalog.pg_description d
  ON d.objoid = p.oid AND d.classoid = 'pg_catalog.pg_proc'::regclass AND d.objsubid = 0;

-- Parameters of the routines above, in order. "IN/OUT-TYPE" is IN, OUT or
-- INOUT; "DATE", "TIME" and "offset" have no counterpart here and are NULL.
CREATE OR REPLACE VIEW domain.dbprocparaminfo AS
SELECT n.nspname::public.citext AS schema,
       n.nspname::public.citext AS owner,
       p.proname::public.citext AS dbprocedure,
       coalesce(x.argname, '')::public.citext AS parametername,
       t.datatype,
       t.codetype,
       CASE x.argmode WHEN 'o' THEN 'OUT' WHEN 't' THEN 'OUT' WHEN 'b' THEN 'INOUT' ELSE 'IN' END AS "IN/OUT-TYPE",
       t.len,
       t.dec,
       NULL::date AS "DATE",
       NULL::time AS "TIME",
       NULL::integer AS "offset",
       x.position::integer AS columnno
FROM domain.routines_by_name r
JOIN pg_catalog.pg_proc p ON p.oid = r.oid
JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
CROSS JOIN LATERAL ROWS FROM (unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])),
                              unnest(p.proargmodes),
                              unnest(p.proargnames)) WITH ORDINALITY AS x(argtype, argmode, argname, position)
CROSS JOIN LATERAL domain.column_type(x.argtype, -1) t
WHERE x.argtype IS NOT NULL
ORDER BY n.nspname, p.proname, x.position;

-- Synonyms. public is YES or NO; sowner and sname repeat the table's owner
-- and name.
CREATE OR REPLACE VIEW domain.synonyms AS
SELECT s.owner::public.citext AS schema,
       s.owner::public.citext AS owner,
       s.synonymname::public.citext AS synonymname,
       s.tableowner::public.citext AS tableowner,
       s.tablename::public.citext AS tablename,
       CASE WHEN s.ispublic THEN 'YES' ELSE 'NO' END AS public,
       s.comment,
       s.tableowner::public.citext AS sowner,
       s.tablename::public.citext AS sname,
       s.viewschema::public.citext AS viewschema
FROM domain.synonym_registry s
WHERE domain.synonym_stands(s.owner, s.viewschema, s.synonymname, s.viewid);
-- The form that knew a synonym's view by its name alone, once the views above no longer call it.
DROP FUNCTION IF EXISTS domain.synonym_stands(text, text, text);

GRANT SELECT ON domain.tables, domain.columns, domain.indexes, domain.indexcolumns, domain.constraints,
  domain.foreignkeys, domain.foreignkeycolumns, domain.fkc_refs_col, sysodbc.indexes, sysdba.sysodbcindexes,
  domain.sequences, domain.views, domain.viewdefs, domain.viewcolumns, domain.triggers,
  domain.routines_by_name, domain.dbprocedures, domain.dbprocparaminfo, domain.synonyms TO PUBLIC;
