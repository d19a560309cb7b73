-- Tables that hold what PostgreSQL has no catalog for: synonyms, users that
-- may hold only one connection, and the auto-completion suggestions.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS sysodbc;
GRANT USAGE ON SCHEMA sysodbc TO PUBLIC;

-- Synonyms. A synonym is a row here plus a view named like the synonym that
-- selects everything from its table: a private synonym's view lives in the
-- schema of its owner, a public synonym's view in schema public, which is on
-- every search path. Names are stored exactly as they are spelled in SQL.
-- The SQL dialect layer writes both, in the caller's transaction.
CREATE TABLE IF NOT EXISTS domain.synonym_registry (
  owner       text    NOT NULL,  -- the owner the catalog shows the synonym under
  synonymname text    NOT NULL,
  tableowner  text    NOT NULL,  -- schema of the table the synonym stands for
  tablename   text    NOT NULL,
  ispublic    boolean NOT NULL DEFAULT false,
  comment     text,
  creator     name    NOT NULL DEFAULT current_user,
  viewschema  text GENERATED ALWAYS AS (CASE WHEN ispublic THEN 'public' ELSE owner END) STORED,
  PRIMARY KEY (owner, synonymname)
);
CREATE UNIQUE INDEX IF NOT EXISTS synonym_registry_view
  ON domain.synonym_registry (viewschema, synonymname);

-- Ordinary users may write the registry through row-level security (not a
-- SECURITY DEFINER function, so every statement runs with the caller's own
-- rights): everyone reads every row; a row may be added only by its creator
-- and only where the creator may create the synonym's view; a row may be
-- changed or removed by its creator or by the owner of the view's schema.
ALTER TABLE domain.synonym_registry ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS synonym_read ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_add ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_change ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_remove ON domain.synonym_registry;
CREATE POLICY synonym_read ON domain.synonym_registry FOR SELECT USING (true);
CREATE POLICY synonym_add ON domain.synonym_registry FOR INSERT
  WITH CHECK (creator = current_user
              AND EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n
                          WHERE n.nspname::text = viewschema AND has_schema_privilege(n.oid, 'CREATE')));
CREATE POLICY synonym_change ON domain.synonym_registry FOR UPDATE
  USING (creator = current_user
         OR EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n
                    WHERE n.nspname::text = viewschema AND pg_has_role(n.nspowner, 'USAGE')))
  WITH CHECK (EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n
                      WHERE n.nspname::text = viewschema AND has_schema_privilege(n.oid, 'CREATE')));
CREATE POLICY synonym_remove ON domain.synonym_registry FOR DELETE
  USING (creator = current_user
         OR EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n
                    WHERE n.nspname::text = viewschema AND pg_has_role(n.nspowner, 'USAGE')));
GRANT SELECT, INSERT, UPDATE, DELETE ON domain.synonym_registry TO PUBLIC;

-- Roles listed here connect exclusively (connect mode SINGLE); all others
-- may hold several connections (MULTIPLE). Written by administrators only.
CREATE TABLE IF NOT EXISTS domain.exclusive_users (
  username name PRIMARY KEY
);
GRANT SELECT ON domain.exclusive_users TO PUBLIC;

-- DROP EXTENSION citext CASCADE leaves the suggestions without their owners,
-- and without a first column for the workbench's INSERT ... VALUES: made anew.
DO $$
BEGIN
  IF pg_catalog.to_regclass('sysdba.sys_myautosuppose') IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                     WHERE attrelid OPERATOR(pg_catalog.=) pg_catalog.to_regclass('sysdba.sys_myautosuppose')
                       AND attname OPERATOR(pg_catalog.=) 'owner' AND NOT attisdropped) THEN
    DROP TABLE sysdba.sys_myautosuppose;
  END IF;
END
$$;

-- Auto-completion suggestions: OWNER is PUBLIC or the owner (user group) the
-- suggestion belongs to, TYPE the kind of suggestion. Everyone reads the
-- table; users add and remove only the rows of their own owner name.
CREATE TABLE IF NOT EXISTS sysdba.sys_myautosuppose (
  owner   public.citext NOT NULL,
  type    integer NOT NULL,
  suppose text    NOT NULL
);
CREATE INDEX IF NOT EXISTS sys_myautosuppose_type ON sysdba.sys_myautosuppose (type);

-- True when owner names the current user or a role the current user is a member
-- of. The role of exactly that name is meant; without one, the name is read
-- without regard to letter case, and only when a single role matches it.
CREATE OR REPLACE FUNCTION domain.is_own_name(owner public.citext)
RETURNS boolean LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(
    (SELECT pg_has_role(r.oid, 'MEMBER') FROM pg_catalog.pg_roles r WHERE r.rolname = owner::text),
    (SELECT count(*) = 1 AND bool_and(pg_has_role(r.oid, 'MEMBER')) FROM pg_catalog.pg_roles r
     WHERE lower(r.rolname) = lower(owner::text)))
$$;

ALTER TABLE sysdba.sys_myautosuppose ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS suppose_read ON sysdba.sys_myautosuppose;
DROP POLICY IF EXISTS suppose_add ON sysdba.sys_myautosuppose;
DROP POLICY IF EXISTS suppose_remove ON sysdba.sys_myautosuppose;
CREATE POLICY suppose_read ON sysdba.sys_myautosuppose FOR SELECT USING (true);
CREATE POLICY suppose_add ON sysdba.sys_myautosuppose FOR INSERT WITH CHECK (domain.is_own_name(owner));
CREATE POLICY suppose_remove ON sysdba.sys_myautosuppose FOR DELETE USING (domain.is_own_name(owner));
GRANT SELECT, INSERT, DELETE ON sysdba.sys_myautosuppose TO PUBLIC;
