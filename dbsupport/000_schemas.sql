-- The schemas that hold the catalog views and system tables the workbench reads.
-- Every file here is idempotent: it can be applied again to the same database.
-- scripts/dbsetup applies them in one transaction with the search path pinned
-- to pg_catalog and pg_temp: nothing a user put into another schema is run
-- by the set-up or bound into what it makes, and every name outside
-- pg_catalog is written with its schema.
SET client_min_messages = warning;

-- An earlier form kept the catalog's names in tables of its own, maintained
-- by event triggers at every DDL statement of the database. They go before
-- the set-up's first DDL: they would fire at it and queue work on the very
-- tables the set-up drops (see 025_catalog_names.sql).
DROP EVENT TRIGGER IF EXISTS tessary_catalog_names_change;
DROP EVENT TRIGGER IF EXISTS tessary_catalog_names_drop;

-- The catalog views return names as citext: every reader compares them
-- without regard to case through the operators of the extension, which
-- schema public puts on every user's search path.
CREATE EXTENSION IF NOT EXISTS citext SCHEMA public;
CREATE EXTENSION IF NOT EXISTS fuzzystrmatch SCHEMA public;
DO $$
DECLARE
  home name := (SELECT n.nspname FROM pg_catalog.pg_extension e
                JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) e.extnamespace
                WHERE e.extname OPERATOR(pg_catalog.=) 'citext');
BEGIN
  IF home OPERATOR(pg_catalog.<>) 'public' THEN
    RAISE EXCEPTION 'The extension citext is installed in schema "%", the catalog views need it in schema public',
      home USING HINT = 'ALTER EXTENSION citext SET SCHEMA public';
  END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS domain;
CREATE SCHEMA IF NOT EXISTS sysdba;
GRANT USAGE ON SCHEMA domain TO PUBLIC;
GRANT USAGE ON SCHEMA sysdba TO PUBLIC;

-- The database's own settings are its owner's: the workbench's connection
-- puts domain on its own search path (never on the database's, where every
-- other application would meet the views' generic names). An earlier
-- set-up wrote the database's search path; only that very setting goes, and
-- only where the role running the set-up may change the database.
DO $$
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_db_role_setting s
             JOIN pg_catalog.pg_database d ON d.oid OPERATOR(pg_catalog.=) s.setdatabase
             WHERE d.datname OPERATOR(pg_catalog.=) pg_catalog.current_database()
               AND s.setrole OPERATOR(pg_catalog.=) 0
               AND pg_catalog.pg_has_role(d.datdba, 'MEMBER')
               AND 'search_path="$user", public, domain' OPERATOR(pg_catalog.=) ANY (s.setconfig)) THEN
    EXECUTE pg_catalog.format('ALTER DATABASE %I RESET search_path', pg_catalog.current_database());
  END IF;
END
$$;
