-- The names of the catalog's relations, kept in a table of their own so that
-- lookups by schema and name, and listings of a schema in name order, come
-- from an index. The catalog views compare names as citext, which no index
-- of pg_class serves (and system catalogs take no expression indexes).
--
-- Event triggers keep the table exact in the transaction of every DDL
-- statement; they are enabled ALWAYS, so sessions in replica mode keep it
-- too. The bookkeeping never fails, waits for or deadlocks another user's
-- statement: whatever goes wrong in it (a lock it would wait for, a
-- serialization failure, a missing part of dbsupport) is caught, and the
-- table no longer counts as current. It counts as current only while the
-- triggers it was filled with are unchanged and enabled and nothing
-- declared it stale since; otherwise the views read the catalog itself (the
-- scanning form) until scripts/dbsetup fills the table again. A refill never
-- runs inside a user's statement.
SET client_min_messages = warning;

-- DROP EXTENSION citext CASCADE leaves the table without its name columns.
DO $$
BEGIN
  IF to_regclass('domain.catalog_names') IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                     WHERE attrelid = to_regclass('domain.catalog_names') AND attname = 'name' AND NOT attisdropped) THEN
    DROP TABLE domain.catalog_names;
  END IF;
END
$$;

-- family: t tables, views, materialized and foreign tables; s sequences;
-- i indexes (named SYSPRIMARYKEYINDEX when they are a primary key's).
-- parent: the table of an index, the table that owns a sequence, so that
-- rows of the ones its DDL replaced without notice go with the table's.
CREATE TABLE IF NOT EXISTS domain.catalog_names (
  oid    oid PRIMARY KEY,
  nspoid oid NOT NULL,
  schema citext COLLATE "C" NOT NULL,
  name   citext COLLATE "C" NOT NULL,
  family "char" NOT NULL
);
ALTER TABLE domain.catalog_names ADD COLUMN IF NOT EXISTS parent oid;
-- Lookups by name (with the schema or without it) compare as citext; the
-- catalog tree lists a schema named exactly, in name order; the table
-- definition looks both names up exactly.
CREATE INDEX IF NOT EXISTS catalog_names_by_name ON domain.catalog_names (family, name, schema);
CREATE INDEX IF NOT EXISTS catalog_names_by_exact_schema ON domain.catalog_names (family, (schema::text), name);
CREATE INDEX IF NOT EXISTS catalog_names_by_exact_name ON domain.catalog_names (family, (name::text), (schema::text));
CREATE INDEX IF NOT EXISTS catalog_names_of_schema ON domain.catalog_names (nspoid);
CREATE INDEX IF NOT EXISTS catalog_names_by_parent ON domain.catalog_names (parent);

-- One row: the event triggers' identity and the generation when the table
-- was last filled. The generation is a sequence, which no transaction's
-- outcome undoes and which never waits: drawing from it declares the table
-- stale.
CREATE TABLE IF NOT EXISTS domain.catalog_names_state (
  one      boolean PRIMARY KEY DEFAULT true CHECK (one),
  triggers text NOT NULL,
  version  integer NOT NULL
);
ALTER TABLE domain.catalog_names_state ADD COLUMN IF NOT EXISTS generation bigint;
CREATE SEQUENCE IF NOT EXISTS domain.catalog_names_generation;

CREATE OR REPLACE FUNCTION domain.relation_family(relkind "char")
RETURNS "char" LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN relkind OPERATOR(pg_catalog.=) ANY ('{r,p,f,v,m}'::pg_catalog."char"[]) THEN 't'
              WHEN relkind OPERATOR(pg_catalog.=) 'S'::pg_catalog."char" THEN 's'
              WHEN relkind OPERATOR(pg_catalog.=) ANY ('{i,I}'::pg_catalog."char"[]) THEN 'i' END::pg_catalog."char"
$$;

-- The relations as the catalog itself has them: the scanning form.
CREATE OR REPLACE VIEW domain.catalog_relations AS
SELECT c.oid,
       c.relnamespace AS nspoid,
       n.nspname::citext AS schema,
       (CASE WHEN i.indisprimary THEN 'SYSPRIMARYKEYINDEX' ELSE c.relname::text END)::citext AS name,
       domain.relation_family(c.relkind) AS family,
       CASE WHEN c.relkind = 'S' THEN (SELECT d.refobjid FROM pg_catalog.pg_depend d
                                       WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid
                                         AND d.refclassid = 'pg_catalog.pg_class'::regclass
                                         AND d.deptype IN ('a', 'i')
                                       LIMIT 1)
            ELSE i.indrelid END AS parent
FROM pg_catalog.pg_class c
JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_catalog.pg_index i ON i.indexrelid = c.oid
WHERE domain.relation_family(c.relkind) IS NOT NULL AND NOT domain.is_hidden_schema(n.nspname);

-- The same, read whole: a function the planner does not look into, so that
-- the ordered plans over the table never pay for sorting the catalog in the
-- branch that does not run.
CREATE OR REPLACE FUNCTION domain.catalog_relations_scan()
RETURNS SETOF domain.catalog_relations LANGUAGE sql STABLE ROWS 1 SET search_path = pg_catalog, pg_temp AS $$
  SELECT * FROM domain.catalog_relations
$$;

-- Who keeps the table, with their current state: changed when a trigger is
-- disabled, enabled, replaced or restored. This and the check below are
-- PL/pgSQL, which keeps its plans for the session: a SQL function with a SET
-- clause is planned again at every call, and every DDL statement asks.
CREATE OR REPLACE FUNCTION domain.catalog_names_keepers()
RETURNS text LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN (SELECT string_agg(evtname || ':' || oid || ':' || xmin || ':' || evtenabled::text, ',' ORDER BY evtname)
          FROM pg_event_trigger
          WHERE evtname IN ('tessary_catalog_names_change', 'tessary_catalog_names_drop'));
END
$$;

-- True while the table holds exactly the catalog's relations.
CREATE OR REPLACE FUNCTION domain.catalog_names_filled()
RETURNS boolean LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM domain.catalog_names_state s
                 WHERE s.triggers = domain.catalog_names_keepers()
                   AND s.version = current_setting('server_version_num')::integer
                   AND s.generation = (SELECT g.last_value FROM domain.catalog_names_generation g));
END
$$;

-- Declares the table stale, for good whatever becomes of the caller's
-- transaction. It runs where the bookkeeping already failed, so it never
-- fails the caller's statement in turn.
--
-- A lock wait that ends just as lock_timeout strikes leaves its cancel
-- pending: it is raised at the next check for interrupts, wherever that is,
-- even after another error was caught. The callers' blocks and handlers end
-- with pg_sleep(0), which checks at once, so such a cancel lands where it is
-- caught (a user's cancel is not: WHEN OTHERS leaves query_canceled alone).
CREATE OR REPLACE FUNCTION domain.catalog_names_forget()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  FOR attempt IN 1..3 LOOP
    BEGIN
      PERFORM nextval('domain.catalog_names_generation');
      PERFORM pg_sleep(0);
      RETURN;
    EXCEPTION WHEN OTHERS THEN
      NULL;
    END;
  END LOOP;
END
$$;

-- Notes the relations whose rows this transaction wrote, for the check at
-- its commit (catalog_names_settled); '*' stands for every row, and for
-- more rows than a short list holds (a transaction of a hundred thousand
-- statements would copy a long one at each). Only the first write since the
-- last check queues that check. The setting is the session's, not the
-- transaction's: a SET LOCAL would end with the function that wrote the
-- rows. The check empties it, a rollback restores it. No oids (NULL): no
-- write to note.
CREATE OR REPLACE FUNCTION domain.catalog_names_written(oids text)
RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  noted text := current_setting('tessary.catalog_names_written', true);
BEGIN
  IF oids IS NULL THEN
    RETURN;
  END IF;
  PERFORM set_config('tessary.catalog_names_written',
                     CASE WHEN oids = '*' OR noted = '*' OR length(noted) > 65536 THEN '*'
                          WHEN coalesce(noted, '') = '' THEN oids
                          ELSE noted || ',' || oids END,
                     false);
END
$$;

-- Whether the views read the table; the setting tessary.catalog_scan = on
-- makes a session read the catalog itself.
CREATE OR REPLACE FUNCTION domain.catalog_names_current()
RETURNS boolean LANGUAGE sql STABLE AS $$
  SELECT domain.catalog_names_filled()
     AND coalesce(pg_catalog.current_setting('tessary.catalog_scan', true), '') OPERATOR(pg_catalog.<>) 'on'
$$;

-- The relations every catalog view starts from, and the synonyms (without
-- an oid). The choice between table and catalog is a condition on the
-- source: it becomes a one-time filter of each branch, and the branches
-- stay plain scans that an ordered index scan can merge. (OFFSET 0 lets a
-- join filter the catalog's branch by its key, as it reads the table's; the
-- condition is repeated inside, where no outer condition reaches.)
CREATE OR REPLACE VIEW domain.relation_names AS
SELECT r.oid, r.nspoid, r.schema, r.name, r.family
FROM (SELECT k.oid, k.nspoid, k.schema, k.name, k.family, 'kept' AS source FROM domain.catalog_names k
      UNION ALL
      SELECT * FROM (SELECT c.oid, c.nspoid, c.schema, c.name, c.family, 'scan' FROM domain.catalog_relations_scan() c
                     WHERE NOT domain.catalog_names_current() OFFSET 0) c
      UNION ALL
      SELECT NULL::oid, NULL::oid, s.owner::citext, s.synonymname::citext, 't'::"char", 'synonym'
      FROM domain.synonym_registry s) r
WHERE CASE r.source WHEN 'kept' THEN domain.catalog_names_current()
                    WHEN 'scan' THEN NOT domain.catalog_names_current()
                    ELSE true END;

-- Fills the table from the catalog when both triggers fire always (else
-- nothing would keep it: it is left aside).
CREATE OR REPLACE FUNCTION domain.catalog_names_fill()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET tessary.catalog_names_keeping = on AS $$
DECLARE
  generation bigint := nextval('domain.catalog_names_generation');
BEGIN
  IF (SELECT count(*) FROM pg_event_trigger
      WHERE evtname IN ('tessary_catalog_names_change', 'tessary_catalog_names_drop') AND evtenabled = 'A') < 2 THEN
    DELETE FROM domain.catalog_names_state;
    RETURN;
  END IF;
  LOCK TABLE domain.catalog_names IN SHARE ROW EXCLUSIVE MODE;
  DELETE FROM domain.catalog_names_state;
  DELETE FROM domain.catalog_names;
  INSERT INTO domain.catalog_names SELECT * FROM domain.catalog_relations;
  PERFORM domain.catalog_names_written('*');
  ANALYZE domain.catalog_names;
  INSERT INTO domain.catalog_names_state (triggers, version, generation)
  VALUES (domain.catalog_names_keepers(), current_setting('server_version_num')::integer, generation);
END
$$;

-- Brings the rows of the given relations, of their partitions, of their
-- indexes and of the sequences they own in line with the catalog. Only rows
-- that differ are written: most DDL (a column added to a table with many
-- indexes) changes no name.
CREATE OR REPLACE FUNCTION domain.catalog_names_refresh(relations oid[])
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET tessary.catalog_names_keeping = on
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  affected oid[];
  fresh domain.catalog_names[];
  written text;
BEGIN
  -- DDL on a partitioned table or index reaches its partitions unannounced.
  relations := ARRAY(SELECT unnest(relations)
                     UNION SELECT t.relid FROM pg_class c, pg_partition_tree(c.oid) t
                           WHERE c.oid = ANY (relations) AND c.relkind IN ('p', 'I'));
  affected := ARRAY(SELECT unnest(relations)
                    UNION SELECT i.indexrelid FROM pg_index i WHERE i.indrelid = ANY (relations)
                    UNION SELECT d.objid FROM pg_depend d
                          WHERE d.refclassid = 'pg_class'::regclass AND d.refobjid = ANY (relations)
                            AND d.classid = 'pg_class'::regclass);
  fresh := ARRAY(SELECT ROW(c.*)::domain.catalog_names FROM domain.catalog_relations c WHERE c.oid = ANY (affected));
  -- Names compare as text here: a rename that changes only letter case is a change.
  DELETE FROM domain.catalog_names k
  WHERE (k.oid = ANY (affected) OR k.parent = ANY (relations))
    AND NOT EXISTS (SELECT 1 FROM unnest(fresh) f
                    WHERE f.oid = k.oid AND f.nspoid = k.nspoid AND f.schema::text = k.schema::text
                      AND f.name::text = k.name::text AND f.family = k.family
                      AND f.parent IS NOT DISTINCT FROM k.parent);
  WITH inserted AS (INSERT INTO domain.catalog_names
                    SELECT f.* FROM unnest(fresh) f
                    WHERE NOT EXISTS (SELECT 1 FROM domain.catalog_names k WHERE k.oid = f.oid)
                    RETURNING oid)
  SELECT string_agg(oid::text, ',') INTO written FROM inserted;
  PERFORM domain.catalog_names_written(written);
END
$$;

-- The event triggers' functions wait for no lock (lock_timeout: 1 ms) and
-- catch every error: the user's statement goes on, the table goes stale.
-- They and the refresh plan their queries once a session: a plan made for
-- the oids at hand would cost more than the statement that asks.
CREATE OR REPLACE FUNCTION domain.catalog_names_change()
RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET lock_timeout = 1 SET tessary.catalog_names_keeping = on
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  relations oid[];
  schemas oid[];
  extensions oid[];
  renamed text;
BEGIN
  IF NOT domain.catalog_names_filled() THEN
    PERFORM pg_sleep(0);
    RETURN;
  END IF;
  -- ALTER TABLE ... RENAME CONSTRAINT names only the constraint, whose index
  -- it renames. The constraint is looked up by key for each command: a join
  -- would be planned as a scan of every constraint of the database.
  SELECT array_agg(coalesce(e.conrelid, e.objid)) FILTER (WHERE e.classid = 'pg_class'::regclass OR e.conrelid <> 0),
         array_agg(e.objid) FILTER (WHERE e.classid = 'pg_namespace'::regclass),
         array_agg(e.objid) FILTER (WHERE e.classid = 'pg_extension'::regclass)
    INTO relations, schemas, extensions
  FROM (SELECT c.classid, c.objid,
               CASE WHEN c.classid = 'pg_constraint'::regclass
                    THEN (SELECT k.conrelid FROM pg_constraint k WHERE k.oid = c.objid) END AS conrelid
        FROM pg_event_trigger_ddl_commands() c) e;
  -- ALTER EXTENSION ... SET SCHEMA names only the extension.
  IF extensions IS NOT NULL THEN
    relations := relations || ARRAY(SELECT d.objid FROM pg_depend d
                                    WHERE d.refclassid = 'pg_extension'::regclass AND d.refobjid = ANY (extensions)
                                      AND d.classid = 'pg_class'::regclass AND d.deptype = 'e');
  END IF;
  IF schemas IS NOT NULL THEN
    WITH moved AS (UPDATE domain.catalog_names k SET schema = n.nspname::text
                   FROM pg_namespace n
                   WHERE n.oid = ANY (schemas) AND k.nspoid = n.oid AND k.schema::text <> n.nspname::text
                   RETURNING k.oid)
    SELECT string_agg(oid::text, ',') INTO renamed FROM moved;
    PERFORM domain.catalog_names_written(renamed);
  END IF;
  IF cardinality(relations) > 0 THEN
    PERFORM domain.catalog_names_refresh(relations);
  END IF;
  PERFORM pg_sleep(0);  -- lands a cancel a lock wait left pending (see catalog_names_forget)
EXCEPTION WHEN OTHERS THEN
  BEGIN
    PERFORM pg_sleep(0);  -- lands a cancel the failure left pending (see catalog_names_forget)
  EXCEPTION WHEN OTHERS THEN
    NULL;
  END;
  PERFORM domain.catalog_names_forget();
END
$$;

CREATE OR REPLACE FUNCTION domain.catalog_names_drop()
RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET lock_timeout = 1 SET tessary.catalog_names_keeping = on
SET plan_cache_mode = force_generic_plan AS $$
BEGIN
  IF NOT domain.catalog_names_filled() THEN
    PERFORM pg_sleep(0);
    RETURN;
  END IF;
  DELETE FROM domain.catalog_names k
  USING pg_event_trigger_dropped_objects() o
  WHERE (o.classid = 'pg_class'::regclass AND k.oid = o.objid)
     OR (o.classid = 'pg_namespace'::regclass AND k.nspoid = o.objid);
  PERFORM pg_sleep(0);
EXCEPTION WHEN OTHERS THEN
  BEGIN
    PERFORM pg_sleep(0);  -- lands a cancel the failure left pending (see catalog_names_forget)
  EXCEPTION WHEN OTHERS THEN
    NULL;
  END;
  PERFORM domain.catalog_names_forget();
END
$$;

-- Rows written by anyone but the functions above (a superuser's DELETE or
-- TRUNCATE) leave the table stale.
CREATE OR REPLACE FUNCTION domain.catalog_names_touched()
RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF coalesce(current_setting('tessary.catalog_names_keeping', true), '') <> 'on' THEN
    PERFORM domain.catalog_names_forget();
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER catalog_names_touched AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON domain.catalog_names
  FOR EACH STATEMENT EXECUTE FUNCTION domain.catalog_names_touched();
CREATE OR REPLACE TRIGGER catalog_names_touched AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE
  ON domain.catalog_names_state FOR EACH STATEMENT EXECUTE FUNCTION domain.catalog_names_touched();
ALTER TABLE domain.catalog_names ENABLE ALWAYS TRIGGER catalog_names_touched;
ALTER TABLE domain.catalog_names_state ENABLE ALWAYS TRIGGER catalog_names_touched;

-- A schema renamed by another session while this one's rows waited for its
-- commit: checked when this one commits (the check never fails the commit).
-- One check covers every row the transaction wrote (catalog_names_written):
-- a check of its own for each row made committing a thousand CREATE TABLE
-- cost more than half a second.
CREATE OR REPLACE FUNCTION domain.catalog_names_settled()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  written text := current_setting('tessary.catalog_names_written', true);
BEGIN
  IF coalesce(written, '') = '' THEN
    RETURN NULL;  -- checked already by an earlier event of the same writes
  END IF;
  BEGIN
    PERFORM set_config('tessary.catalog_names_written', '', false);
    IF written = '*' THEN
      IF EXISTS (SELECT 1 FROM domain.catalog_names k
                 WHERE NOT EXISTS (SELECT 1 FROM pg_namespace n WHERE n.oid = k.nspoid AND n.nspname = k.schema::text)) THEN
        PERFORM domain.catalog_names_forget();
      END IF;
    ELSIF EXISTS (SELECT 1 FROM domain.catalog_names k
                  WHERE k.oid = ANY (string_to_array(written, ',')::oid[])
                    AND NOT EXISTS (SELECT 1 FROM pg_namespace n WHERE n.oid = k.nspoid AND n.nspname = k.schema::text)) THEN
      PERFORM domain.catalog_names_forget();
    END IF;
    PERFORM pg_sleep(0);
  EXCEPTION WHEN OTHERS THEN
    BEGIN
      PERFORM pg_sleep(0);  -- lands a cancel the failure left pending (see catalog_names_forget)
    EXCEPTION WHEN OTHERS THEN
      NULL;
    END;
    PERFORM set_config('tessary.catalog_names_written', '', false);
    PERFORM domain.catalog_names_forget();
  END;
  RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS catalog_names_settled ON domain.catalog_names;
CREATE CONSTRAINT TRIGGER catalog_names_settled AFTER INSERT OR UPDATE ON domain.catalog_names
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
  WHEN (coalesce(pg_catalog.current_setting('tessary.catalog_names_written', true), '') OPERATOR(pg_catalog.=) '')
  EXECUTE FUNCTION domain.catalog_names_settled();
ALTER TABLE domain.catalog_names ENABLE ALWAYS TRIGGER catalog_names_settled;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname = 'tessary_catalog_names_change') THEN
    CREATE EVENT TRIGGER tessary_catalog_names_change ON ddl_command_end
      EXECUTE FUNCTION domain.catalog_names_change();
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname = 'tessary_catalog_names_drop') THEN
    CREATE EVENT TRIGGER tessary_catalog_names_drop ON sql_drop
      EXECUTE FUNCTION domain.catalog_names_drop();
  END IF;
END
$$;
ALTER EVENT TRIGGER tessary_catalog_names_change ENABLE ALWAYS;
ALTER EVENT TRIGGER tessary_catalog_names_drop ENABLE ALWAYS;

REVOKE ALL ON FUNCTION domain.catalog_names_fill(), domain.catalog_names_refresh(oid[]), domain.catalog_names_forget()
  FROM PUBLIC;
GRANT SELECT ON domain.catalog_names, domain.catalog_names_state, domain.catalog_relations, domain.relation_names,
  domain.catalog_names_generation TO PUBLIC;

DO $$ BEGIN PERFORM domain.catalog_names_fill(); END $$;
