-- Before the set-up changes anything: whom the support belongs to, and that
-- it takes over nothing another role made. CREATE ... IF NOT EXISTS and
-- CREATE OR REPLACE keep the owner of what they find: a schema, function or
-- table that another role made first under one of the support's names would
-- stay that role's, and everyone who uses the support would run its code.
-- So the set-up stops, changing nothing, wherever one of the support's
-- schemas or anything in them belongs to another role than the support's
-- owner, and names each such object with its owner.
--
-- The support belongs to the owner of schema domain where that role also
-- owns the function domain.is_system_schema, which every form of the
-- support has made (the workbench's connection looks for the same). Before
-- the first set-up there is no such owner: the support's schemas that exist
-- already must then be the caller's own and hold nothing at all.
--
-- An upgrade is run by the support's owner, or by a superuser where the
-- support belongs to a superuser or to the database's owner (who decides
-- what every session in the database runs anyway); the set-up then goes on
-- as the support's owner, so that everything it makes belongs to one role.
SET client_min_messages = warning;

DO $$
DECLARE
  support_schemas name[] := '{domain,sysdba,sysodbc,tessary,SYSDBFILESYSTEM}';
  caller pg_catalog.pg_roles := (SELECT r FROM pg_catalog.pg_roles r
                                 WHERE r.rolname OPERATOR(pg_catalog.=) current_user);
  keeper pg_catalog.pg_roles;
  database_owner oid := (SELECT d.datdba FROM pg_catalog.pg_database d
                         WHERE d.datname OPERATOR(pg_catalog.=) pg_catalog.current_database());
  kind record;
  objects text[];
  found text[];
  foreign_objects text;
BEGIN
  SELECT r.* INTO keeper
  FROM pg_catalog.pg_namespace n
  JOIN pg_catalog.pg_proc p ON p.pronamespace OPERATOR(pg_catalog.=) n.oid
  JOIN pg_catalog.pg_roles r ON r.oid OPERATOR(pg_catalog.=) n.nspowner
  WHERE n.nspname OPERATOR(pg_catalog.=) 'domain' AND p.proname OPERATOR(pg_catalog.=) 'is_system_schema'
    AND p.proowner OPERATOR(pg_catalog.=) n.nspowner
  LIMIT 1;

  IF keeper.oid IS NOT NULL AND keeper.oid OPERATOR(pg_catalog.<>) caller.oid
     AND NOT (caller.rolsuper AND (keeper.rolsuper OR keeper.oid OPERATOR(pg_catalog.=) database_owner)) THEN
    RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege',
      MESSAGE = pg_catalog.format('The support in this database belongs to role %I; role %I may not set it up again.',
                                  keeper.rolname, caller.rolname),
      HINT = pg_catalog.format('Run the set-up as role %I%s. Nothing was changed.', keeper.rolname,
                               CASE WHEN keeper.oid OPERATOR(pg_catalog.=) database_owner THEN ' or as a superuser'
                                    ELSE '' END);
  END IF;

  -- A second set-up at the same time waits here until the first has ended,
  -- then sees what it made. Only set-ups write this table; the catalog's
  -- readers, who only read it, go on.
  IF keeper.oid IS NOT NULL AND pg_catalog.to_regclass('domain.datatypes') IS NOT NULL THEN
    LOCK TABLE domain.datatypes IN SHARE ROW EXCLUSIVE MODE;
  END IF;

  -- The schemas, then every kind of object that lives in a schema and has
  -- an owner: its catalog, the columns of its schema and owner, and which of
  -- its rows stand for an object of their own (a relation's row type and a
  -- type's array go with the relation or type).
  found := ARRAY(SELECT pg_catalog.format('schema %I (owner %I)', n.nspname, pg_catalog.pg_get_userbyid(n.nspowner))
                 FROM pg_catalog.pg_namespace n
                 WHERE n.nspname OPERATOR(pg_catalog.=) ANY (support_schemas)
                   AND n.nspowner OPERATOR(pg_catalog.<>) coalesce(keeper.oid, caller.oid));
  FOR kind IN SELECT * FROM (VALUES
      ('pg_class', 'relnamespace', 'relowner', 'true'),
      ('pg_proc', 'pronamespace', 'proowner', 'true'),
      ('pg_type', 'typnamespace', 'typowner', 'o.typrelid OPERATOR(pg_catalog.=) 0 AND NOT EXISTS (SELECT FROM '
         'pg_catalog.pg_type e WHERE e.typarray OPERATOR(pg_catalog.=) o.oid)'),
      ('pg_operator', 'oprnamespace', 'oprowner', 'true'),
      ('pg_opclass', 'opcnamespace', 'opcowner', 'true'),
      ('pg_opfamily', 'opfnamespace', 'opfowner', 'true'),
      ('pg_collation', 'collnamespace', 'collowner', 'true'),
      ('pg_conversion', 'connamespace', 'conowner', 'true'),
      ('pg_ts_dict', 'dictnamespace', 'dictowner', 'true'),
      ('pg_ts_config', 'cfgnamespace', 'cfgowner', 'true'),
      ('pg_statistic_ext', 'stxnamespace', 'stxowner', 'true'),
      ('pg_extension', 'extnamespace', 'extowner', 'true')) k (catalog, schema_column, owner_column, own_object)
  LOOP
    -- before the first set-up everything counts
    EXECUTE pg_catalog.format(
      'SELECT ARRAY(SELECT pg_catalog.format(''%%s (owner %%I)'', '
      'pg_catalog.pg_describe_object(''pg_catalog.%I''::pg_catalog.regclass, o.oid, 0), pg_catalog.pg_get_userbyid(o.%I)) '
      'FROM pg_catalog.%I o JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) o.%I '
      'WHERE n.nspname OPERATOR(pg_catalog.=) ANY ($1) AND ($2 IS NULL OR o.%I OPERATOR(pg_catalog.<>) $2) AND %s)',
      kind.catalog, kind.owner_column, kind.catalog, kind.schema_column, kind.owner_column, kind.own_object)
    INTO objects USING support_schemas, keeper.oid;
    found := found OPERATOR(pg_catalog.||) objects;
  END LOOP;
  foreign_objects := pg_catalog.array_to_string(ARRAY(SELECT f FROM pg_catalog.unnest(found) f ORDER BY f), ', ');

  IF foreign_objects OPERATOR(pg_catalog.<>) '' THEN
    RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege',
      MESSAGE = CASE WHEN keeper.oid IS NULL
                     THEN 'The support''s schemas already hold what the set-up did not make: ' OPERATOR(pg_catalog.||)
                          foreign_objects OPERATOR(pg_catalog.||) '.'
                     ELSE pg_catalog.format('The support belongs to role %I, and the set-up would take over what '
                                            'other roles made in its schemas: %s.', keeper.rolname, foreign_objects)
                END,
      HINT = 'Nothing was changed. Once these are gone (their owners may drop them), run the set-up again.';
  END IF;

  IF keeper.oid OPERATOR(pg_catalog.<>) caller.oid THEN
    EXECUTE pg_catalog.format('SET ROLE %I', keeper.rolname);
  END IF;
END
$$;
