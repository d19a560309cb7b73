-- What the database owner's backup reads. pg_dump reads every row of every
-- table and the state of every sequence; row-level security keeps other
-- users' file-system entries from everyone but their owner, and only the
-- owner of the support's objects may read its sequences. The role that
-- owns the database (pg_database_owner stands for it, whoever it is at the
-- time) reads them all, so that its dump, taken with --enable-row-security,
-- is whole. It changes nothing through these rights.
SET client_min_messages = warning;

DROP POLICY IF EXISTS owners_backup ON "SYSDBFILESYSTEM"."MY_INODE";
DROP POLICY IF EXISTS owners_backup ON "SYSDBFILESYSTEM"."MY_CONTAINER";
DROP POLICY IF EXISTS owners_backup ON "SYSDBFILESYSTEM"."MY_CONTENT";
CREATE POLICY owners_backup ON "SYSDBFILESYSTEM"."MY_INODE" FOR SELECT TO pg_database_owner USING (true);
CREATE POLICY owners_backup ON "SYSDBFILESYSTEM"."MY_CONTAINER" FOR SELECT TO pg_database_owner USING (true);
CREATE POLICY owners_backup ON "SYSDBFILESYSTEM"."MY_CONTENT" FOR SELECT TO pg_database_owner USING (true);
GRANT SELECT ON SEQUENCE domain.stamp_sequence TO pg_database_owner;
GRANT SELECT ON ALL SEQUENCES IN SCHEMA "SYSDBFILESYSTEM" TO pg_database_owner;
