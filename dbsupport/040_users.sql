-- Users, groups, schemas, the kernel version and the sysdba views.
--
-- Roles are users and groups: a role that has members (other than the
-- predefined pg_ roles) is a group; a role that can log in or has no members
-- is a user. A user belongs to the alphabetically first group it is a direct
-- member of. The owner of a user or group is each role that may administer
-- it (a superuser; a CREATEROLE role for non-superusers before version 16;
-- a role holding the ADMIN OPTION on it), or the role itself when no other
-- role may; so a role can appear under several owners.
SET client_min_messages = warning;

CREATE OR REPLACE VIEW domain.role_owners AS
WITH roles AS (
  SELECT oid, rolname, rolsuper, rolcreaterole FROM pg_catalog.pg_roles WHERE rolname !~ '^pg_'
), admins AS (
  SELECT r.oid AS role, a.rolname AS owner
  FROM roles r JOIN roles a ON a.oid <> r.oid
  WHERE a.rolsuper
     OR (a.rolcreaterole AND NOT r.rolsuper AND current_setting('server_version_num')::integer < 160000)
     OR EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m
                WHERE m.roleid = r.oid AND m.member = a.oid AND m.admin_option)
)
SELECT role, owner FROM admins
UNION ALL
SELECT r.oid, r.rolname FROM roles r WHERE NOT EXISTS (SELECT 1 FROM admins WHERE admins.role = r.oid);

CREATE OR REPLACE VIEW domain.users AS
WITH roles AS (
  SELECT oid, rolname, rolsuper, rolcreaterole, rolcreatedb, rolcanlogin
  FROM pg_catalog.pg_roles WHERE rolname !~ '^pg_'
), groups AS (
  SELECT DISTINCT m.roleid AS oid
  FROM pg_catalog.pg_auth_members m JOIN roles u ON u.oid = m.member
), membership AS (
  SELECT m.member, min(g.rolname::text) AS groupname
  FROM pg_catalog.pg_auth_members m
  JOIN roles g ON g.oid = m.roleid
  WHERE m.roleid IN (SELECT oid FROM groups)
  GROUP BY m.member
), user_rows AS (
  SELECT o.owner, coalesce(ms.groupname, '') AS groupname, r.rolname::text AS username, r.oid
  FROM roles r
  JOIN domain.role_owners o ON o.role = r.oid
  LEFT JOIN membership ms ON ms.member = r.oid
  WHERE r.rolcanlogin OR r.oid NOT IN (SELECT oid FROM groups)
), group_rows AS (
  -- every owner of a group or of one of its members sees the group row first
  SELECT o.owner, g.rolname::text AS groupname, g.oid
  FROM roles g JOIN domain.role_owners o ON o.role = g.oid
  WHERE g.oid IN (SELECT oid FROM groups)
  UNION
  SELECT u.owner, u.groupname, g.oid
  FROM user_rows u JOIN roles g ON g.rolname::text = u.groupname
)
SELECT x.owner::public.citext AS owner,
       x.groupname::public.citext AS groupname,
       x.username::public.citext AS username,
       CASE WHEN r.rolsuper THEN 'SYSDBA'
            WHEN r.rolcreaterole THEN 'DBA'
            WHEN r.rolcreatedb THEN 'RESOURCE'
            ELSE 'STANDARD' END AS usermode,
       CASE WHEN x.username <> '' AND EXISTS (SELECT 1 FROM domain.exclusive_users e
                                              WHERE e.user_id = r.oid AND e.username = r.rolname)
            THEN 'SINGLE' ELSE 'MULTIPLE' END AS connectmode,
       CASE WHEN r.rolcanlogin THEN 'YES' ELSE 'NO' END AS login,
       shobj_description(r.oid, 'pg_authid') AS comment
FROM (SELECT owner::text, groupname, username, oid FROM user_rows
      UNION ALL
      SELECT owner::text, groupname, '', oid FROM group_rows) x
JOIN roles r ON r.oid = x.oid;

-- Schemas with their owning role.
CREATE OR REPLACE VIEW domain.schemas AS
SELECT n.nspname::public.citext AS schema_name,
       r.rolname::public.citext AS owner,
       obj_description(n.oid, 'pg_namespace') AS comment
FROM pg_catalog.pg_namespace n
JOIN pg_catalog.pg_roles r ON r.oid = n.nspowner
WHERE NOT domain.is_hidden_schema(n.nspname);

-- Which user or group may use and create objects in which schema; only
-- pairs with at least the right to use the schema are listed.
CREATE OR REPLACE VIEW domain.schemaprivileges AS
SELECT n.nspname::public.citext AS schema,
       r.rolname::public.citext AS grantee,
       CASE WHEN has_schema_privilege(r.oid, n.oid, 'CREATE') THEN 'YES' ELSE 'NO' END AS createin,
       CASE WHEN has_schema_privilege(r.oid, n.oid, 'USAGE') THEN 'YES' ELSE 'NO' END AS usage
FROM pg_catalog.pg_namespace n
CROSS JOIN pg_catalog.pg_roles r
WHERE r.rolname !~ '^pg_'
  AND NOT domain.is_system_schema(n.nspname) AND NOT domain.is_hidden_schema(n.nspname)
  AND (has_schema_privilege(r.oid, n.oid, 'USAGE') OR has_schema_privilege(r.oid, n.oid, 'CREATE'));

-- The kernel version: "KERNEL major.minor.0" of this server. The setting
-- tessary.kernel_version, when set (for a session, a role or the database),
-- stands in for it, so that the paths for older kernels can be tried.
CREATE OR REPLACE VIEW domain.versions AS
SELECT coalesce(nullif(current_setting('tessary.kernel_version', true), ''),
                'KERNEL ' || (v / 10000) || '.' || (v % 10000) || '.0') AS kernel,
       version() AS server
FROM (SELECT current_setting('server_version_num')::integer AS v) s;

-- Sessions of this database. applprocess is the number at the end of the
-- session's application name (where a client puts its process id), NULL
-- when there is none.
CREATE OR REPLACE VIEW sysdba.transactions AS
SELECT a.pid AS process,
       substring(a.application_name FROM '(?:^|[^0-9])([0-9]{1,9})$')::integer AS applprocess,
       a.usename::public.citext AS username,
       a.application_name AS application,
       a.client_addr::text AS applnode,
       a.state,
       a.xact_start AS transactionstart
FROM pg_catalog.pg_stat_activity a
WHERE a.datname = current_database();

-- One row, for expressions evaluated without a table.
CREATE OR REPLACE VIEW sysdba.dual AS SELECT 'a'::public.citext AS dummy;

-- After a role is renamed, the rows of the support that belong to it (by
-- its oid) take its new name: file-system entries, suggestions, synonyms
-- it made and its mark as an exclusive user. Only rows whose name is not
-- the role's any more are written, with the rights of the tables' owner,
-- and only for a session whose login may rename roles or is the role.
CREATE OR REPLACE FUNCTION domain.carry_role_name(role oid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  new_name name := (SELECT r.rolname FROM pg_roles r WHERE r.oid = role);
BEGIN
  IF new_name IS NULL THEN
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles s
                 WHERE s.rolname = session_user AND (s.rolsuper OR s.rolcreaterole OR pg_has_role(s.oid, role, 'MEMBER'))) THEN
    RAISE EXCEPTION 'permission denied to carry the rows of role "%"', new_name USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM set_config('tessary.carried_role', role::text, true);
  UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET owner = new_name WHERE owner_id = role AND owner <> new_name;
  UPDATE "SYSDBFILESYSTEM"."MY_CONTAINER" SET owner = new_name WHERE owner_id = role AND owner <> new_name;
  UPDATE "SYSDBFILESYSTEM"."MY_CONTENT" SET owner = new_name WHERE owner_id = role AND owner <> new_name;
  PERFORM set_config('tessary.carried_role', '', true);
  UPDATE sysdba.sys_myautosuppose_rows SET owner = new_name
  WHERE owner_id = role AND lower(owner::text) <> lower(new_name);
  UPDATE domain.synonym_registry SET creator = new_name WHERE creator_id = role AND creator <> new_name;
  UPDATE domain.exclusive_users SET username = new_name WHERE user_id = role AND username <> new_name;
END
$$;

GRANT SELECT ON domain.role_owners, domain.users, domain.schemas, domain.schemaprivileges, domain.versions,
  sysdba.transactions, sysdba.dual TO PUBLIC;
