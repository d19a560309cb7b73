-- Type names, lengths and defaults as the workbench's catalog reports them,
-- plus small helpers that every catalog view shares. The table-definition
-- stand-in maps the same type names the other way (its one type table is in
-- platform/plinthos/columnsql.h): keep both in step.
--
--   CHAR(n), VARCHAR(n)  <- character(n), character varying(n)   code type ASCII
--   LONG                 <- text (ASCII), bytea (BYTE)
--   FIXED(p,s)           <- numeric(p,s); bigint as FIXED(19,0)
--   FLOAT(p)             <- numeric without precision (38), real (24), double precision (53)
--   INTEGER, SMALLINT, BOOLEAN, DATE, TIME, TIMESTAMP as named
-- Any other type keeps its own name in upper case (the workbench treats it as
-- a type it does not know). Domains report their base type.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS domain.datatypes (
  typname  name PRIMARY KEY,  -- pg_type.typname of the base type
  datatype text NOT NULL,     -- the catalog's type name
  codetype text,              -- ASCII, BYTE or NULL
  len      integer,           -- a fixed length; NULL: taken from the type modifier
  dec      integer            -- a fixed scale; NULL: taken from the type modifier
);

INSERT INTO domain.datatypes (typname, datatype, codetype, len, dec) VALUES
  ('bpchar',      'CHAR',      'ASCII', NULL, NULL),
  ('varchar',     'VARCHAR',   'ASCII', NULL, NULL),
  ('citext',      'VARCHAR',   'ASCII', NULL, NULL),
  ('name',        'VARCHAR',   'ASCII', 63,   NULL),
  ('char',        'CHAR',      'ASCII', 1,    NULL),
  ('text',        'LONG',      'ASCII', NULL, NULL),
  ('bytea',       'LONG',      'BYTE',  NULL, NULL),
  ('numeric',     'FIXED',     NULL,    NULL, NULL),
  ('int8',        'FIXED',     NULL,    19,   0),
  ('int4',        'INTEGER',   NULL,    10,   NULL),
  ('int2',        'SMALLINT',  NULL,    5,    NULL),
  ('float4',      'FLOAT',     NULL,    24,   NULL),
  ('float8',      'FLOAT',     NULL,    53,   NULL),
  ('bool',        'BOOLEAN',   NULL,    1,    NULL),
  ('date',        'DATE',      NULL,    10,   NULL),
  ('time',        'TIME',      NULL,    8,    NULL),
  ('timetz',      'TIME',      NULL,    8,    NULL),
  ('timestamp',   'TIMESTAMP', NULL,    26,   NULL),
  ('timestamptz', 'TIMESTAMP', NULL,    26,   NULL)
ON CONFLICT (typname) DO UPDATE
  SET datatype = EXCLUDED.datatype, codetype = EXCLUDED.codetype, len = EXCLUDED.len, dec = EXCLUDED.dec;

-- Length and scale carried by a type modifier (-1: none).
--
-- The SQL helpers here are inlined into the catalog views, so they take no
-- SET search_path (that stops inlining): they name every operator and
-- function with its schema instead, so that nothing a user put on the
-- reader's search path runs in their place.
CREATE OR REPLACE FUNCTION domain.datatype_len(typname name, typmod integer)
RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN typmod OPERATOR(pg_catalog.<) 4 THEN CASE WHEN typname OPERATOR(pg_catalog.=) 'numeric'::pg_catalog.name THEN 38 END
    WHEN typname OPERATOR(pg_catalog.=) ANY ('{bpchar,varchar}'::pg_catalog.name[]) THEN typmod OPERATOR(pg_catalog.-) 4
    WHEN typname OPERATOR(pg_catalog.=) 'numeric'::pg_catalog.name
      THEN ((typmod OPERATOR(pg_catalog.-) 4) OPERATOR(pg_catalog.>>) 16) OPERATOR(pg_catalog.&) 65535
  END
$$;

CREATE OR REPLACE FUNCTION domain.datatype_dec(typname name, typmod integer)
RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN typname OPERATOR(pg_catalog.=) 'numeric'::pg_catalog.name AND typmod OPERATOR(pg_catalog.>=) 4
              THEN (typmod OPERATOR(pg_catalog.-) 4) OPERATOR(pg_catalog.&) 2047 END
$$;

-- The catalog's type of a column or parameter: one row (datatype, codetype,
-- len, dec). Plain SQL so that the planner inlines it into the views.
CREATE OR REPLACE FUNCTION domain.column_type(typid oid, typmod integer)
RETURNS TABLE (datatype text, codetype text, len integer, "dec" integer)
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN b.typname OPERATOR(pg_catalog.=) 'numeric'::pg_catalog.name AND d.modifier OPERATOR(pg_catalog.<) 4
              THEN 'FLOAT'
              ELSE coalesce(m.datatype, pg_catalog.upper(pg_catalog.format_type(b.oid, NULL))) END,
         m.codetype,
         coalesce(m.len, domain.datatype_len(b.typname, d.modifier)),
         coalesce(m.dec, domain.datatype_dec(b.typname, d.modifier))
  FROM (SELECT CASE WHEN t.typtype OPERATOR(pg_catalog.=) 'd'::pg_catalog."char" THEN t.typbasetype ELSE t.oid END AS base,
               CASE WHEN t.typtype OPERATOR(pg_catalog.=) 'd'::pg_catalog."char" THEN t.typtypmod ELSE typmod END AS modifier
        FROM pg_catalog.pg_type t WHERE t.oid OPERATOR(pg_catalog.=) typid) d
  JOIN pg_catalog.pg_type b ON b.oid OPERATOR(pg_catalog.=) d.base
  LEFT JOIN domain.datatypes m ON m.typname OPERATOR(pg_catalog.=) b.typname
$$;

-- A unique eight-byte value per call, the value behind DEFAULT STAMP.
CREATE SEQUENCE IF NOT EXISTS domain.stamp_sequence;
CREATE OR REPLACE FUNCTION domain.stamp()
RETURNS bytea LANGUAGE sql VOLATILE AS $$
  SELECT pg_catalog.int8send(pg_catalog.nextval('domain.stamp_sequence'::pg_catalog.regclass))
$$;

-- A column default in the catalog's words: DEFAULT SERIAL for a sequence or
-- identity, DEFAULT USER / DATE / TIME / TIMESTAMP / STAMP for the special
-- values (STAMP: domain.stamp() on a byte column, the counter in hex on a
-- character one), DEFAULT followed by the value otherwise (a literal keeps
-- its quotes, loses its cast). expr is pg_get_expr() of the default, identity the
-- column's attidentity.
CREATE OR REPLACE FUNCTION domain.default_text(expr text, identity "char")
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN identity OPERATOR(pg_catalog.=) ANY ('{a,d}'::pg_catalog."char"[]) THEN 'DEFAULT SERIAL'
    WHEN expr IS NULL THEN NULL
    WHEN expr OPERATOR(pg_catalog.~*) '^nextval\(' THEN 'DEFAULT SERIAL'
    WHEN pg_catalog.upper(expr) OPERATOR(pg_catalog.=) ANY ('{CURRENT_USER,SESSION_USER,CURRENT_ROLE,USER}'::pg_catalog.text[])
      THEN 'DEFAULT USER'
    WHEN pg_catalog.upper(expr) OPERATOR(pg_catalog.=) 'CURRENT_DATE' THEN 'DEFAULT DATE'
    WHEN pg_catalog.upper(expr) OPERATOR(pg_catalog.~) '^(LOCALTIME|CURRENT_TIME)(\(\d+\))?$' THEN 'DEFAULT TIME'
    WHEN pg_catalog.upper(expr) OPERATOR(pg_catalog.~) '^(LOCALTIMESTAMP|CURRENT_TIMESTAMP)(\(\d+\))?$'
      OR pg_catalog.lower(expr) OPERATOR(pg_catalog.=)
           ANY ('{now(),transaction_timestamp(),statement_timestamp(),clock_timestamp()}'::pg_catalog.text[])
      THEN 'DEFAULT TIMESTAMP'
    WHEN pg_catalog.lower(expr) OPERATOR(pg_catalog.=) ANY ('{domain.stamp(),stamp()}'::pg_catalog.text[]) THEN 'DEFAULT STAMP'
    -- the stamp of a character column: the counter in hex, padded to its length
    WHEN expr OPERATOR(pg_catalog.~)
           '^lpad\(to_hex\(nextval\(''(domain\.)?stamp_sequence''::regclass\)\), [0-9]+, ''0''::text\)$'
      THEN 'DEFAULT STAMP'
    -- '-1'::integer, '1.5'::numeric: a number
    WHEN expr OPERATOR(pg_catalog.~) '^''-?[0-9]+(\.[0-9]+)?''::(integer|bigint|smallint|numeric|real|double precision)$'
      THEN 'DEFAULT ' OPERATOR(pg_catalog.||) pg_catalog.substring(expr, '^''([^'']*)''')
    -- 'abc'::character varying: the literal
    WHEN expr OPERATOR(pg_catalog.~) '^''([^'']|'''')*''::[a-z ]+(\([0-9, ]+\))?(\[\])?$'
      THEN 'DEFAULT ' OPERATOR(pg_catalog.||) pg_catalog.substring(expr, '^(''(?:[^'']|'''')*'')')
    WHEN expr OPERATOR(pg_catalog.~) '^\(-?[0-9.]+\)$' THEN 'DEFAULT ' OPERATOR(pg_catalog.||) pg_catalog.btrim(expr, '()')
    ELSE 'DEFAULT ' OPERATOR(pg_catalog.||) expr
  END
$$;

-- Schemas whose objects the catalog reports as SYSTEM, and schemas it hides.
CREATE OR REPLACE FUNCTION domain.is_system_schema(nspname name)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT nspname OPERATOR(pg_catalog.=)
         ANY ('{pg_catalog,information_schema,domain,sysdba,sysodbc,SYSDBFILESYSTEM}'::pg_catalog.name[])
$$;

CREATE OR REPLACE FUNCTION domain.is_hidden_schema(nspname name)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT nspname OPERATOR(pg_catalog.~~) 'pg\_toast%'::pg_catalog.text OR nspname OPERATOR(pg_catalog.~~) 'pg\_temp\_%'::pg_catalog.text
$$;

GRANT SELECT ON domain.datatypes TO PUBLIC;
GRANT USAGE ON SEQUENCE domain.stamp_sequence TO PUBLIC;
GRANT EXECUTE ON FUNCTION domain.stamp() TO PUBLIC;
