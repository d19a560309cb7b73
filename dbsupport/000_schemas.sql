-- The schemas that hold the catalog views and system tables the workbench reads.
-- Every file here is idempotent: it can be applied again to the same database.
CREATE EXTENSION IF NOT EXISTS citext;
CREATE EXTENSION IF NOT EXISTS fuzzystrmatch;

CREATE SCHEMA IF NOT EXISTS domain;
CREATE SCHEMA IF NOT EXISTS sysdba;
GRANT USAGE ON SCHEMA domain TO PUBLIC;
GRANT USAGE ON SCHEMA sysdba TO PUBLIC;

-- Some catalog queries name views without their schema: put domain on every
-- user's search path after the user's own schema and public.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, domain', current_database());
END
$$;
