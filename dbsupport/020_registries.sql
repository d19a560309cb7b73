-- Tables that hold what PostgreSQL has no catalog for: synonyms, users that
-- may hold only one connection, and the auto-completion suggestions.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS sysodbc;
GRANT USAGE ON SCHEMA sysodbc TO PUBLIC;

-- The role the caller acts as, by its oid: rows of the support belong to a
-- role by its oid beside its name, so that a role created later under a
-- dropped role's name gets none of its rows. The oids are kept as regrole,
-- which a dump writes as the role's name and a restore ties to the role of
-- that name.
CREATE OR REPLACE FUNCTION domain.current_role_id()
RETURNS oid LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT r.oid FROM pg_roles r WHERE r.rolname = current_user
$$;

-- For the set-up's upgrade of rows that knew their role by its name alone:
-- adds the role column id_column to a table that lacks it, each row given
-- the role of exactly the name in name_column (none where no role bears
-- it); true when it added the column. Forced row-level security would hide
-- other roles' rows from the tables' owner: it is lifted, and the set-up
-- forces it again where it does.
CREATE OR REPLACE FUNCTION pg_temp.added_role_column(tab regclass, id_column name, name_column name)
RETURNS boolean LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF EXISTS (SELECT FROM pg_attribute WHERE attrelid = tab AND attname = id_column AND NOT attisdropped) THEN
    RETURN false;
  END IF;
  EXECUTE format('ALTER TABLE %s NO FORCE ROW LEVEL SECURITY, ADD COLUMN %I regrole', tab, id_column);
  EXECUTE format('UPDATE %s x SET %I = (SELECT r.oid FROM pg_roles r WHERE r.rolname = x.%I::name)',
                 tab, id_column, name_column);
  RETURN true;
END
$$;

-- Synonyms. A synonym is a row here plus a view named like the synonym that
-- selects everything from its table: a private synonym's view lives in the
-- schema of its owner, a public synonym's view in schema public, which is on
-- every search path. Names are stored exactly as they are spelled in SQL.
-- The SQL dialect layer writes both, in the caller's transaction. A row
-- stands for the one view it was made with (viewid: a regclass, which a dump
-- writes as the view's name and a restore ties to the view restored).
CREATE TABLE IF NOT EXISTS domain.synonym_registry (
  owner       text    NOT NULL,  -- the owner the catalog shows the synonym under
  synonymname text    NOT NULL,
  tableowner  text    NOT NULL,  -- schema of the table the synonym stands for
  tablename   text    NOT NULL,
  ispublic    boolean NOT NULL DEFAULT false,
  comment     text,
  creator     name    NOT NULL DEFAULT current_user,
  viewschema  text GENERATED ALWAYS AS (CASE WHEN ispublic THEN 'public' ELSE owner END) STORED,
  removed     boolean NOT NULL DEFAULT false,  -- set by the statement that removes the row
  viewid      regclass NOT NULL,  -- the view, set when the row is added
  creator_id  regrole DEFAULT domain.current_role_id(),  -- NULL: the creator is gone
  PRIMARY KEY (owner, synonymname)
);
CREATE UNIQUE INDEX IF NOT EXISTS synonym_registry_view
  ON domain.synonym_registry (viewschema, synonymname);
ALTER TABLE domain.synonym_registry ADD COLUMN IF NOT EXISTS removed boolean NOT NULL DEFAULT false;

-- An earlier form knew a row's view by its name alone. Rows get the oid of
-- the view of that name that is the creator's (a role the creator is a
-- member of), of anyone's where the creator is gone. A row whose view is
-- gone was listed nowhere and goes.
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_attribute
                 WHERE attrelid OPERATOR(pg_catalog.=) 'domain.synonym_registry'::pg_catalog.regclass
                   AND attname OPERATOR(pg_catalog.=) 'viewid' AND NOT attisdropped) THEN
    ALTER TABLE domain.synonym_registry ADD COLUMN viewid regclass;
    UPDATE domain.synonym_registry s
    SET viewid = (SELECT v.oid FROM pg_catalog.pg_class v
                  JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) v.relnamespace
                  WHERE n.nspname OPERATOR(pg_catalog.=) s.viewschema::pg_catalog.name
                    AND v.relname OPERATOR(pg_catalog.=) s.synonymname::pg_catalog.name
                    AND v.relkind OPERATOR(pg_catalog.=) 'v'
                    AND coalesce((SELECT pg_catalog.pg_has_role(r.oid, v.relowner, 'MEMBER') FROM pg_catalog.pg_roles r
                                  WHERE r.rolname OPERATOR(pg_catalog.=) s.creator), true));
    DELETE FROM domain.synonym_registry WHERE viewid IS NULL;
    ALTER TABLE domain.synonym_registry ALTER COLUMN viewid SET NOT NULL;
  END IF;
END
$$;
CREATE INDEX IF NOT EXISTS synonym_registry_viewid ON domain.synonym_registry (viewid);
DO $$ BEGIN PERFORM pg_temp.added_role_column('domain.synonym_registry', 'creator_id', 'creator'); END $$;
ALTER TABLE domain.synonym_registry ALTER COLUMN creator_id SET DEFAULT domain.current_role_id();

-- Whether a synonym of the registry stands: its owner's schema (not a
-- temporary one) exists, and its own view still has the synonym's name in
-- the view's schema (the view goes with its table). A synonym whose schema
-- or table was dropped is not listed, and no other view that takes its name
-- later is taken for it.
CREATE OR REPLACE FUNCTION domain.synonym_stands(owner text, viewschema text, synonymname text, viewid oid)
RETURNS boolean LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM pg_namespace o WHERE o.nspname = owner::name AND NOT domain.is_hidden_schema(o.nspname))
     AND EXISTS (SELECT 1 FROM pg_class v JOIN pg_namespace n ON n.oid = v.relnamespace
                 WHERE v.oid = viewid AND n.nspname = viewschema::name AND v.relname = synonymname::name
                   AND v.relkind = 'v')
$$;

-- Whether the current user may keep a synonym row: its owner is a schema the
-- user may create objects in, not a temporary one, and its view is a view of
-- the user's own in such a schema, named like the synonym. So a row never
-- lists a synonym under a schema it has no business in, and never hides
-- another user's view (the catalog lists a synonym's view as the synonym
-- only).
CREATE OR REPLACE FUNCTION domain.may_keep_synonym(owner text, viewschema text, synonymname text, viewid oid)
RETURNS boolean LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM pg_namespace o
                 WHERE o.nspname = owner::name AND NOT domain.is_hidden_schema(o.nspname)
                   AND has_schema_privilege(o.oid, 'CREATE'))
     AND EXISTS (SELECT 1 FROM pg_class v JOIN pg_namespace n ON n.oid = v.relnamespace
                 WHERE v.oid = viewid AND n.nspname = viewschema::name AND v.relname = synonymname::name
                   AND v.relkind = 'v'
                   AND NOT domain.is_hidden_schema(n.nspname) AND has_schema_privilege(n.oid, 'CREATE')
                   AND pg_has_role(v.relowner, 'MEMBER'))
$$;

-- Rows of the registry, of the suggestions and of the file system are never
-- deleted by their users directly: DELETE on a table would also let anyone
-- lock it against every reader (LOCK TABLE asks for no more). A user marks a
-- row removed instead, an UPDATE that the table's policies check as for any
-- change of the row, and this trigger deletes the marked row with the rights
-- of the role that set the database up, the tables' owner. The trigger's
-- arguments name the columns that find the row (compared exactly, also where
-- citext would not).
CREATE OR REPLACE FUNCTION domain.forget_removed_row() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  condition text := 'removed';
  k text;
BEGIN
  FOREACH k IN ARRAY TG_ARGV LOOP
    condition := condition || format(' AND %I OPERATOR(pg_catalog.=) ($1).%I', k, k);
  END LOOP;
  EXECUTE format('DELETE FROM %I.%I WHERE ', TG_TABLE_SCHEMA, TG_TABLE_NAME) || condition USING NEW;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION domain.forget_removed_row() FROM PUBLIC;

CREATE OR REPLACE TRIGGER synonym_removed AFTER UPDATE OF removed ON domain.synonym_registry
  FOR EACH ROW WHEN (NEW.removed) EXECUTE FUNCTION domain.forget_removed_row('owner', 'synonymname');

-- A row written under a key (owner, name) or with a view name: a new row
-- gets the oid of its view; a row is marked removed under the key it has,
-- so that no one's removal holds a key of another's; and a row whose
-- synonym no longer stands, listed nowhere, makes way for the new one
-- instead of refusing it (with the rights of the tables' owner, as
-- domain.forget_removed_row deletes).
CREATE OR REPLACE FUNCTION domain.synonym_row_written() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  view_schema text := CASE WHEN NEW.ispublic THEN 'public' ELSE NEW.owner END;
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.viewid := (SELECT v.oid FROM pg_class v JOIN pg_namespace n ON n.oid = v.relnamespace
                   WHERE n.nspname = view_schema::name AND v.relname = NEW.synonymname::name AND v.relkind = 'v');
  ELSIF NEW.removed AND (NEW.owner, NEW.synonymname) IS DISTINCT FROM (OLD.owner, OLD.synonymname) THEN
    RAISE EXCEPTION 'A synonym is removed under its own owner and name.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  DELETE FROM domain.synonym_registry s
  WHERE s.synonymname = NEW.synonymname AND (s.owner = NEW.owner OR s.viewschema = view_schema)
    AND s.viewid IS DISTINCT FROM NEW.viewid
    AND NOT domain.synonym_stands(s.owner, s.viewschema, s.synonymname, s.viewid);
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION domain.synonym_row_written() FROM PUBLIC;
CREATE OR REPLACE TRIGGER synonym_written BEFORE INSERT OR UPDATE OF owner, synonymname ON domain.synonym_registry
  FOR EACH ROW EXECUTE FUNCTION domain.synonym_row_written();

-- Users write the registry through row-level security, so every statement
-- runs with the caller's own rights: everyone reads every row; a row may be
-- added only by its creator and only as domain.may_keep_synonym allows; a row
-- whose view exists may be changed or marked removed by its creator or by the
-- owner of the view's schema, and changed only into one the user may keep.
-- A creator is the role of both the creator's name and oid.
ALTER TABLE domain.synonym_registry ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS synonym_read ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_add ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_change ON domain.synonym_registry;
DROP POLICY IF EXISTS synonym_remove ON domain.synonym_registry;
CREATE POLICY synonym_read ON domain.synonym_registry FOR SELECT USING (true);
CREATE POLICY synonym_add ON domain.synonym_registry FOR INSERT
  WITH CHECK (creator = current_user AND creator_id = (SELECT domain.current_role_id()) AND NOT removed
              AND domain.may_keep_synonym(owner, viewschema, synonymname, viewid));
CREATE POLICY synonym_change ON domain.synonym_registry FOR UPDATE
  USING ((creator = current_user AND creator_id = (SELECT domain.current_role_id())
          OR EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n
                     WHERE n.nspname::text = viewschema AND pg_has_role(n.nspowner, 'USAGE')))
         AND EXISTS (SELECT 1 FROM pg_catalog.pg_class v WHERE v.oid = viewid AND v.relkind = 'v'))
  WITH CHECK (removed OR domain.may_keep_synonym(owner, viewschema, synonymname, viewid));
DROP FUNCTION IF EXISTS domain.may_keep_synonym(text, text, text);
-- Table-level rights beyond these (UPDATE, DELETE, TRUNCATE) would let a user
-- lock the table against every reader; INSERT locks out DDL only.
REVOKE ALL ON domain.synonym_registry FROM PUBLIC;
GRANT SELECT, INSERT ON domain.synonym_registry TO PUBLIC;
GRANT UPDATE (owner, synonymname, tableowner, comment, removed) ON domain.synonym_registry TO PUBLIC;

-- Roles listed here connect exclusively (connect mode SINGLE); all others
-- may hold several connections (MULTIPLE). Written by administrators only. A
-- row stands for the role of its name and oid (user_id), taken when the row
-- is written; a row of a role that is gone makes way for one of a new role
-- of that name.
CREATE TABLE IF NOT EXISTS domain.exclusive_users (
  username name PRIMARY KEY,
  user_id  regrole
);
DO $$ BEGIN PERFORM pg_temp.added_role_column('domain.exclusive_users', 'user_id', 'username'); END $$;
CREATE OR REPLACE FUNCTION domain.exclusive_user_written() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  NEW.user_id := (SELECT r.oid FROM pg_roles r WHERE r.rolname = NEW.username);
  DELETE FROM domain.exclusive_users e
  WHERE e.username = NEW.username AND e.user_id IS DISTINCT FROM NEW.user_id
    AND NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.oid = e.user_id);
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER exclusive_user_written BEFORE INSERT OR UPDATE OF username ON domain.exclusive_users
  FOR EACH ROW EXECUTE FUNCTION domain.exclusive_user_written();
GRANT SELECT ON domain.exclusive_users TO PUBLIC;

-- Auto-completion suggestions: OWNER is PUBLIC or the owner (user group) the
-- suggestion belongs to, TYPE the kind of suggestion. Everyone reads them;
-- users add and remove only the rows of their own owner name, with the plain
-- INSERT INTO and DELETE FROM sysdba.sys_myautosuppose of the workbench. The
-- rows live in sysdba.sys_myautosuppose_rows; sysdba.sys_myautosuppose is a
-- view of them that checks its reader's own rights (security_invoker), so
-- that the right to DELETE from the view lets nobody lock the rows.
--
-- An earlier form kept the rows in a table of the view's name.
DO $$
BEGIN
  IF (SELECT c.relkind FROM pg_catalog.pg_class c
      WHERE c.oid OPERATOR(pg_catalog.=) pg_catalog.to_regclass('sysdba.sys_myautosuppose'))
     OPERATOR(pg_catalog.=) 'r' THEN
    ALTER TABLE sysdba.sys_myautosuppose RENAME TO sys_myautosuppose_rows;
    ALTER INDEX IF EXISTS sysdba.sys_myautosuppose_type RENAME TO sys_myautosuppose_rows_type;
  END IF;
END
$$;

-- DROP EXTENSION citext CASCADE leaves the suggestions without their owners,
-- and without a first column for the workbench's INSERT ... VALUES: made anew.
DO $$
BEGIN
  IF pg_catalog.to_regclass('sysdba.sys_myautosuppose_rows') IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                     WHERE attrelid OPERATOR(pg_catalog.=) pg_catalog.to_regclass('sysdba.sys_myautosuppose_rows')
                       AND attname OPERATOR(pg_catalog.=) 'owner' AND NOT attisdropped) THEN
    DROP TABLE sysdba.sys_myautosuppose_rows CASCADE;
  END IF;
END
$$;

-- The role an owner name stands for: the role of exactly that name; without
-- one, the one role whose name matches it without regard to letter case.
CREATE OR REPLACE FUNCTION domain.role_of_name(owner public.citext)
RETURNS oid LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce((SELECT r.oid FROM pg_roles r WHERE r.rolname = owner::text),
                  (SELECT min(r.oid) FROM pg_roles r WHERE lower(r.rolname) = lower(owner::text) HAVING count(*) = 1))
$$;

-- A suggestion belongs to the role its owner name stood for when it was
-- added (owner_id; NULL for PUBLIC and for a name of no role), and is one of
-- that role's while the role bears the name; once the role is gone or
-- renamed, no one reads it under that name. An earlier form knew the role
-- by its name alone: its rows get the role the name stands for now, and
-- those of a name no role bears any more the invalid role 0, so that a role
-- made later under that name does not read them.
CREATE TABLE IF NOT EXISTS sysdba.sys_myautosuppose_rows (
  owner    public.citext NOT NULL,
  type     integer NOT NULL,
  suppose  text    NOT NULL,
  removed  boolean NOT NULL DEFAULT false,
  owner_id regrole
);
CREATE INDEX IF NOT EXISTS sys_myautosuppose_rows_type ON sysdba.sys_myautosuppose_rows (type);
ALTER TABLE sysdba.sys_myautosuppose_rows ADD COLUMN IF NOT EXISTS removed boolean NOT NULL DEFAULT false;
DO $$
BEGIN
  IF pg_temp.added_role_column('sysdba.sys_myautosuppose_rows', 'owner_id', 'owner') THEN
    UPDATE sysdba.sys_myautosuppose_rows
    SET owner_id = coalesce(domain.role_of_name(owner), CASE WHEN lower(owner::text) <> 'public' THEN 0 END)
    WHERE owner_id IS NULL;
  END IF;
END
$$;
CREATE OR REPLACE TRIGGER suppose_removed AFTER UPDATE OF removed ON sysdba.sys_myautosuppose_rows
  FOR EACH ROW WHEN (NEW.removed) EXECUTE FUNCTION domain.forget_removed_row('owner', 'type', 'suppose');
CREATE OR REPLACE FUNCTION sysdba.sys_myautosuppose_added() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  NEW.owner_id := domain.role_of_name(NEW.owner);
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER suppose_added BEFORE INSERT ON sysdba.sys_myautosuppose_rows
  FOR EACH ROW EXECUTE FUNCTION sysdba.sys_myautosuppose_added();

-- The suggestions of PUBLIC, of names of no role, and of the roles that
-- still bear their names.
CREATE OR REPLACE VIEW sysdba.sys_myautosuppose WITH (security_invoker = true) AS
SELECT s.owner, s.type, s.suppose FROM sysdba.sys_myautosuppose_rows s
WHERE s.owner_id IS NULL
   OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.oid = s.owner_id AND lower(r.rolname) = lower(s.owner::text));

-- A DELETE from the view marks the caller's own matching rows removed.
CREATE OR REPLACE FUNCTION sysdba.sys_myautosuppose_delete() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  UPDATE sysdba.sys_myautosuppose_rows SET removed = true
  WHERE owner::text = OLD.owner::text AND type = OLD.type AND suppose = OLD.suppose AND NOT removed;
  RETURN CASE WHEN FOUND THEN OLD END;
END
$$;
CREATE OR REPLACE TRIGGER sys_myautosuppose_delete INSTEAD OF DELETE ON sysdba.sys_myautosuppose
  FOR EACH ROW EXECUTE FUNCTION sysdba.sys_myautosuppose_delete();

-- True when the role is the current user or one the current user is a
-- member of, and still bears the owner name.
CREATE OR REPLACE FUNCTION domain.is_own_role(role oid, owner public.citext)
RETURNS boolean LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM pg_roles r
                 WHERE r.oid = role AND lower(r.rolname) = lower(owner::text) AND pg_has_role(r.oid, 'MEMBER'))
$$;

ALTER TABLE sysdba.sys_myautosuppose_rows ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS suppose_read ON sysdba.sys_myautosuppose_rows;
DROP POLICY IF EXISTS suppose_add ON sysdba.sys_myautosuppose_rows;
DROP POLICY IF EXISTS suppose_remove ON sysdba.sys_myautosuppose_rows;
CREATE POLICY suppose_read ON sysdba.sys_myautosuppose_rows FOR SELECT USING (true);
CREATE POLICY suppose_add ON sysdba.sys_myautosuppose_rows FOR INSERT
  WITH CHECK (NOT removed AND domain.is_own_role(owner_id, owner));
CREATE POLICY suppose_remove ON sysdba.sys_myautosuppose_rows FOR UPDATE USING (domain.is_own_role(owner_id, owner))
  WITH CHECK (removed);
DROP FUNCTION IF EXISTS domain.is_own_name(public.citext);
REVOKE ALL ON sysdba.sys_myautosuppose_rows FROM PUBLIC;
GRANT SELECT, INSERT ON sysdba.sys_myautosuppose_rows TO PUBLIC;
GRANT UPDATE (removed) ON sysdba.sys_myautosuppose_rows TO PUBLIC;
GRANT SELECT, INSERT, DELETE ON sysdba.sys_myautosuppose TO PUBLIC;
