-- The schemas that hold the catalog views and system tables the workbench reads.
-- Every file here is idempotent: it can be applied again to the same database.
-- scripts/dbsetup applies them in one transaction with the search path pinned
-- to pg_catalog and pg_temp: nothing a user put into another schema is run
-- by the set-up or bound into what it makes, and every name outside
-- pg_catalog is written with its schema.
SET client_min_messages = warning;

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

-- Some catalog queries name views without their schema: put domain on every
-- user's search path after the user's own schema and public. (A database
-- restored from a dump lacks this setting; the workbench's connection then
-- adds domain to its path itself.)
DO $$
BEGIN
  EXECUTE pg_catalog.format('ALTER DATABASE %I SET search_path = "$user", public, domain',
                            pg_catalog.current_database());
END
$$;
