-- The names of the catalog's relations, kept in a table of their own so that
-- lookups by schema and name, and listings of a schema in name order, come
-- from an index. The catalog views compare names as citext, which no index
-- of pg_class serves (and system catalogs take no expression indexes).
--
-- Event triggers note the relations and schemas each DDL statement changed;
-- the table is brought in line with the catalog once, when the transaction
-- commits. Until then the session that made the changes reads the catalog
-- itself (no other session sees them before the commit anyway). The
-- triggers are enabled ALWAYS, so sessions in replica mode keep the table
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

-- What a transaction's DDL changed waits for the refresh at its commit in
-- the session's setting tessary.catalog_names_pending (a SET LOCAL would end
-- with the function that set it; a rollback, also to a savepoint, restores
-- it, and the refresh empties it): '' when nothing waits, else
--   seal;first;token;row;notes
-- token and row name the row of catalog_names_pending that queued the
-- refresh; notes holds one note per statement, relations/schemas as
-- comma-separated oids, the notes separated by '|' ('*': every relation,
-- once the notes would pass 64 KB, which each statement copies). Any user
-- may set the setting, so it is sealed with a key that only the bookkeeping
-- reads and with the transaction's id: first seals the token, each note is
-- sealed after the seal before it, and seal is the last. Every statement
-- checks first (notes made up before the transaction's first DDL would keep
-- its refresh from being queued); the refresh checks all of them once.
-- Notes changed by hand leave the table stale, never wrong.
CREATE TABLE IF NOT EXISTS domain.catalog_names_key (
  one boolean PRIMARY KEY DEFAULT true CHECK (one),
  key text NOT NULL
);
REVOKE ALL ON domain.catalog_names_key FROM PUBLIC;
INSERT INTO domain.catalog_names_key (key) VALUES (gen_random_uuid()::text || gen_random_uuid()::text)
ON CONFLICT DO NOTHING;

-- A row written here queues the refresh at the commit (catalog_names_settle),
-- which deletes it again.
CREATE UNLOGGED TABLE IF NOT EXISTS domain.catalog_names_pending (token uuid NOT NULL);
REVOKE ALL ON domain.catalog_names_pending FROM PUBLIC;

-- The seal of a note following the seal before it ('' for the first).
CREATE OR REPLACE FUNCTION domain.catalog_names_seal(before text, note text)
RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  -- A key dropped by hand must not fail DDL: no seal then, and the notes never hold.
  IF to_regclass('domain.catalog_names_key') IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN md5((SELECT k.key FROM domain.catalog_names_key k) || ';' || pg_current_xact_id()::text || ';'
             || before || ';' || note);
END
$$;

-- Queues the refresh at the commit: the first DDL statement of a
-- transaction calls it. It waits for no lock, and a failure leaves the
-- table stale (NULL) instead of failing the statement.
CREATE OR REPLACE FUNCTION domain.catalog_names_queue(token uuid)
RETURNS tid LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET lock_timeout = 1 AS $$
DECLARE
  pending_row tid;
BEGIN
  INSERT INTO domain.catalog_names_pending VALUES (token) RETURNING ctid INTO pending_row;
  PERFORM pg_sleep(0);  -- lands a cancel a lock wait left pending (see catalog_names_forget)
  RETURN pending_row;
EXCEPTION WHEN OTHERS THEN
  BEGIN
    PERFORM pg_sleep(0);
  EXCEPTION WHEN OTHERS THEN
    NULL;
  END;
  PERFORM domain.catalog_names_forget();
  RETURN NULL;
END
$$;

-- The session's notes in their parts; all of them '' when nothing waits.
CREATE OR REPLACE FUNCTION domain.catalog_names_noted(OUT seal text, OUT first text, OUT token text,
                                                      OUT pending_row text, OUT notes text)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  noted text := coalesce(current_setting('tessary.catalog_names_pending', true), '');
BEGIN
  seal := split_part(noted, ';', 1);
  first := split_part(noted, ';', 2);
  token := split_part(noted, ';', 3);
  pending_row := split_part(noted, ';', 4);
  notes := substr(noted, length(seal) + length(first) + length(token) + length(pending_row) + 5);
END
$$;

-- Notes relations and schemas (comma-separated oids, NULL for none) for the
-- refresh at the commit. Every DDL statement calls it: it only appends to
-- the session's notes, and the one thing in it that can fail, queueing the
-- refresh, is caught.
CREATE OR REPLACE FUNCTION domain.catalog_names_note(relations text, schemas text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  seal text;
  first text;
  token text;
  pending_row text;
  notes text;
  note text := coalesce(relations, '') || '/' || coalesce(schemas, '');
  queued tid;
BEGIN
  IF relations IS NULL AND schemas IS NULL THEN
    RETURN;
  END IF;
  SELECT * INTO seal, first, token, pending_row, notes FROM domain.catalog_names_noted();
  IF token = '' THEN
    -- The notes come first: after SET CONSTRAINTS ALL IMMEDIATE the refresh
    -- runs as soon as the row that queues it is written.
    token := gen_random_uuid()::text;
    first := domain.catalog_names_seal('', token);
    seal := domain.catalog_names_seal(first, note);
    PERFORM set_config('tessary.catalog_names_pending', concat_ws(';', seal, first, token, '', note), false);
    queued := domain.catalog_names_queue(token::uuid);
    IF queued IS NULL THEN
      PERFORM set_config('tessary.catalog_names_pending', '', false);
    ELSIF current_setting('tessary.catalog_names_pending') = '' THEN
      DELETE FROM domain.catalog_names_pending WHERE ctid = queued;
    ELSE
      PERFORM set_config('tessary.catalog_names_pending', concat_ws(';', seal, first, token, queued::text, note), false);
    END IF;
    RETURN;
  END IF;
  IF first IS DISTINCT FROM domain.catalog_names_seal('', token) THEN
    PERFORM domain.catalog_names_forget();
    RETURN;
  END IF;
  IF notes = '*' THEN
    RETURN;
  ELSIF length(notes) > 65536 THEN
    notes := '*';
    seal := domain.catalog_names_seal(first, '*');
  ELSE
    notes := notes || '|' || note;
    seal := domain.catalog_names_seal(seal, note);
  END IF;
  PERFORM set_config('tessary.catalog_names_pending', concat_ws(';', seal, first, token, pending_row, notes), false);
END
$$;

-- The oids of one part of the notes: 1 relations, 2 schemas.
CREATE OR REPLACE FUNCTION domain.catalog_names_oids(notes text[], part integer)
RETURNS oid[] LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN ARRAY(SELECT DISTINCT o::oid
               FROM unnest(notes) n, unnest(string_to_array(split_part(n, '/', part), ',')) o
               WHERE o <> '');
END
$$;
DROP FUNCTION IF EXISTS domain.catalog_names_oids(text);

-- Whether the views read the table: not while the session's own DDL waits
-- for the refresh at its commit; the setting tessary.catalog_scan = on makes
-- a session read the catalog itself.
CREATE OR REPLACE FUNCTION domain.catalog_names_current()
RETURNS boolean LANGUAGE sql STABLE AS $$
  SELECT domain.catalog_names_filled()
     AND coalesce(pg_catalog.current_setting('tessary.catalog_names_pending', true), '') OPERATOR(pg_catalog.=) ''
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
  -- rows of transactions whose notes were changed by hand
  DELETE FROM domain.catalog_names_pending;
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
  INSERT INTO domain.catalog_names
  SELECT f.* FROM unnest(fresh) f
  WHERE NOT EXISTS (SELECT 1 FROM domain.catalog_names k WHERE k.oid = f.oid);
END
$$;

-- Brings every row in line with the catalog, for a transaction that noted
-- more than a list holds. Unlike a refill it takes no lock beyond the rows
-- it writes.
CREATE OR REPLACE FUNCTION domain.catalog_names_resync()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET tessary.catalog_names_keeping = on AS $$
BEGIN
  DELETE FROM domain.catalog_names k
  WHERE NOT EXISTS (SELECT 1 FROM domain.catalog_relations c
                    WHERE c.oid = k.oid AND c.nspoid = k.nspoid AND c.schema::text = k.schema::text
                      AND c.name::text = k.name::text AND c.family = k.family
                      AND c.parent IS NOT DISTINCT FROM k.parent);
  INSERT INTO domain.catalog_names
  SELECT c.* FROM domain.catalog_relations c
  WHERE NOT EXISTS (SELECT 1 FROM domain.catalog_names k WHERE k.oid = c.oid);
END
$$;

-- The event triggers' functions only note what changed: they run at every
-- DDL statement of every user, and a subtransaction, which catching a
-- failure takes, costs a statement more the more its transaction did before.
CREATE OR REPLACE FUNCTION domain.catalog_names_change()
RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  relations text;
  schemas text;
  extensions oid[];
BEGIN
  -- ALTER TABLE ... RENAME CONSTRAINT names only the constraint, whose index
  -- it renames. The constraint is looked up by key for each command: a join
  -- would be planned as a scan of every constraint of the database.
  SELECT string_agg(coalesce(e.conrelid, e.objid)::text, ',')
           FILTER (WHERE e.classid = 'pg_class'::regclass OR e.conrelid <> 0),
         string_agg(e.objid::text, ',') FILTER (WHERE e.classid = 'pg_namespace'::regclass),
         array_agg(e.objid) FILTER (WHERE e.classid = 'pg_extension'::regclass)
    INTO relations, schemas, extensions
  FROM (SELECT c.classid, c.objid,
               CASE WHEN c.classid = 'pg_constraint'::regclass
                    THEN (SELECT k.conrelid FROM pg_constraint k WHERE k.oid = c.objid) END AS conrelid
        FROM pg_event_trigger_ddl_commands() c) e;
  -- ALTER EXTENSION ... SET SCHEMA names only the extension.
  IF extensions IS NOT NULL THEN
    relations := concat_ws(',', relations,
                           (SELECT string_agg(d.objid::text, ',') FROM pg_depend d
                            WHERE d.refclassid = 'pg_extension'::regclass AND d.refobjid = ANY (extensions)
                              AND d.classid = 'pg_class'::regclass AND d.deptype = 'e'));
  END IF;
  PERFORM domain.catalog_names_note(nullif(relations, ''), schemas);
END
$$;

CREATE OR REPLACE FUNCTION domain.catalog_names_drop()
RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  relations text;
  schemas text;
BEGIN
  SELECT string_agg(o.objid::text, ',') FILTER (WHERE o.classid = 'pg_class'::regclass),
         string_agg(o.objid::text, ',') FILTER (WHERE o.classid = 'pg_namespace'::regclass)
    INTO relations, schemas
  FROM pg_event_trigger_dropped_objects() o;
  PERFORM domain.catalog_names_note(relations, schemas);
END
$$;

-- The refresh at the commit (or at SET CONSTRAINTS ... IMMEDIATE) of a
-- transaction whose DDL noted changes. It waits for no lock and catches
-- every error: the commit goes on, the table goes stale. So do notes
-- changed by hand, and a row whose notes were replaced. It and the refresh
-- plan their queries once a session: a plan made for the oids at hand would
-- cost more than the statement that asks.
CREATE OR REPLACE FUNCTION domain.catalog_names_settle()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET lock_timeout = 1 SET tessary.catalog_names_keeping = on
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  seal text;
  first text;
  token text;
  pending_row text;
  notes text[];
  expected text;
  note text;
  schemas oid[];
BEGIN
  SELECT n.seal, n.first, n.token, n.pending_row, string_to_array(n.notes, '|')
    INTO seal, first, token, pending_row, notes
  FROM domain.catalog_names_noted() n;
  PERFORM set_config('tessary.catalog_names_pending', '', false);
  BEGIN
    -- No row yet: the refresh runs at once (SET CONSTRAINTS ALL IMMEDIATE),
    -- and the writer of the row deletes it.
    IF pending_row <> '' THEN
      DELETE FROM domain.catalog_names_pending
      WHERE ctid = pending_row::tid AND catalog_names_pending.token = NEW.token;
    END IF;
    IF token = NEW.token::text AND first = domain.catalog_names_seal('', token) THEN
      expected := first;
      FOREACH note IN ARRAY notes LOOP
        expected := domain.catalog_names_seal(expected, note);
      END LOOP;
    END IF;
    IF expected IS DISTINCT FROM seal THEN
      -- changed by hand, or queued anew after that
      PERFORM domain.catalog_names_forget();
    ELSIF domain.catalog_names_filled() THEN
      schemas := domain.catalog_names_oids(notes, 2);
      IF cardinality(schemas) > 0 THEN
        UPDATE domain.catalog_names k SET schema = n.nspname::text
        FROM pg_namespace n
        WHERE n.oid = ANY (schemas) AND k.nspoid = n.oid AND k.schema::text <> n.nspname::text;
        DELETE FROM domain.catalog_names k
        WHERE k.nspoid = ANY (schemas) AND NOT EXISTS (SELECT 1 FROM pg_namespace n WHERE n.oid = k.nspoid);
      END IF;
      IF notes = '{*}' THEN
        PERFORM domain.catalog_names_resync();
      ELSE
        PERFORM domain.catalog_names_refresh(domain.catalog_names_oids(notes, 1));
      END IF;
    END IF;
    PERFORM pg_sleep(0);  -- lands a cancel a lock wait left pending (see catalog_names_forget)
  EXCEPTION WHEN OTHERS THEN
    BEGIN
      PERFORM pg_sleep(0);
      IF pending_row <> '' THEN
        DELETE FROM domain.catalog_names_pending
        WHERE ctid = pending_row::tid AND catalog_names_pending.token = NEW.token;
      END IF;
    EXCEPTION WHEN OTHERS THEN
      NULL;
    END;
    PERFORM domain.catalog_names_forget();
  END;
  RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS catalog_names_settle ON domain.catalog_names_pending;
CREATE CONSTRAINT TRIGGER catalog_names_settle AFTER INSERT ON domain.catalog_names_pending
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION domain.catalog_names_settle();
ALTER TABLE domain.catalog_names_pending ENABLE ALWAYS TRIGGER catalog_names_settle;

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

-- Left by an earlier form of the bookkeeping, which checked the rows it wrote at the commit.
DROP TRIGGER IF EXISTS catalog_names_settled ON domain.catalog_names;
DROP FUNCTION IF EXISTS domain.catalog_names_settled();
DROP FUNCTION IF EXISTS domain.catalog_names_written(text);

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

REVOKE ALL ON FUNCTION domain.catalog_names_fill(), domain.catalog_names_refresh(oid[]), domain.catalog_names_forget(),
  domain.catalog_names_seal(text, text), domain.catalog_names_queue(uuid), domain.catalog_names_note(text, text),
  domain.catalog_names_resync() FROM PUBLIC;
GRANT SELECT ON domain.catalog_names, domain.catalog_names_state, domain.catalog_relations, domain.relation_names,
  domain.catalog_names_generation TO PUBLIC;

DO $$ BEGIN PERFORM domain.catalog_names_fill(); END $$;
