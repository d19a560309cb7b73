-- The catalog's relations under the names the catalog views show, read from
-- the catalog itself: nothing is kept beside it, so no DDL of any user pays
-- for bookkeeping or waits on it, and no name is ever stale.
--
-- The views compare names as citext, which no index of pg_class serves.
-- Lookups by name go through domain.relation_oids and domain.index_oids,
-- which find the exact names, and where there are none the names that
-- match without regard to case, through pg_class's own name index, and
-- refuse a name that matches several relations and none exactly; a
-- schema's listing names the schema by oid (domain.schema_oid) and goes in
-- the order of the exact names, as pg_class's index has them.
SET client_min_messages = warning;

CREATE OR REPLACE FUNCTION domain.relation_family(relkind "char")
RETURNS "char" LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN relkind OPERATOR(pg_catalog.=) ANY ('{r,p,f,v,m}'::pg_catalog."char"[]) THEN 't'
              WHEN relkind OPERATOR(pg_catalog.=) 'S'::pg_catalog."char" THEN 's'
              WHEN relkind OPERATOR(pg_catalog.=) ANY ('{i,I}'::pg_catalog."char"[]) THEN 'i' END::pg_catalog."char"
$$;

-- family: t tables, views, materialized and foreign tables; s sequences;
-- i indexes (named SYSPRIMARYKEYINDEX when they are a primary key's).
-- The views filter by relkind, which the planner can estimate (not by
-- family). A plain join, so that the planner takes the views built on it
-- apart and reaches pg_class's indexes with their conditions, in the order
-- of pg_class's name index.
CREATE OR REPLACE VIEW domain.relation_names AS
SELECT c.oid,
       c.relnamespace AS nspoid,
       n.nspname::text::public.citext COLLATE "C" AS schema,
       (CASE WHEN c.relkind = ANY ('{i,I}')
                  AND EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indexrelid = c.oid AND i.indisprimary)
             THEN 'SYSPRIMARYKEYINDEX' ELSE c.relname::text END)::public.citext COLLATE "C" AS name,
       domain.relation_family(c.relkind) AS family,
       c.relkind,
       c.relname AS exactname
FROM pg_catalog.pg_class c
JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
WHERE c.relkind = ANY ('{r,p,f,v,m,S,i,I}') AND NOT domain.is_hidden_schema(n.nspname);

-- Refuses the name `given`, which matches the relations `matched` (`kind`)
-- and none exactly, with an error that names them all.
CREATE OR REPLACE FUNCTION domain.refuse_several(given text, kind text, matched oid[])
RETURNS void LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'cardinality_violation',
    MESSAGE = pg_catalog.format('The name %s matches several %s and none exactly: %s.', given, kind,
      (SELECT pg_catalog.string_agg(pg_catalog.format('%I.%I', n.nspname, c.relname), ', '
                                    ORDER BY n.nspname, c.relname)
       FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
       WHERE c.oid = ANY (matched))),
    HINT = 'Name one of them in its exact letter case.';
END
$$;

-- The first text after every text that starts with `prefix` (in byte order,
-- as pg_class's name index keeps names): the prefix with its last character
-- one code point higher. NULL for none, and for the empty prefix.
CREATE OR REPLACE FUNCTION domain.text_after_prefix(prefix text)
RETURNS text LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  code integer := pg_catalog.ascii(pg_catalog.right(prefix, 1));
BEGIN
  IF prefix = '' OR code = 1114111 THEN
    RETURN NULL;
  END IF;
  -- no character has a code point among the surrogates
  code := CASE WHEN code + 1 BETWEEN 55296 AND 57343 THEN 57344 ELSE code + 1 END;
  RETURN pg_catalog.left(prefix, -1) || pg_catalog.chr(code);
END
$$;

-- The names in pg_class that fold into `folded` (lower() in the database's
-- own collation), found through pg_class's name index: a walk along the
-- index, one character of `folded` at a time, that follows only the
-- prefixes some name has and whose characters fold into those of `folded`
-- (the characters of ASCII that do are known from a table; those beyond it
-- are read from the index one after the other and folded). It reads a few
-- index entries per character where a scan of pg_class folds every name.
-- The walk holds where lower() folds each character alone: under the C
-- library's collations (not ICU's, whose folding looks at neighbours) in
-- UTF-8. Elsewhere NULL: the caller scans.
CREATE OR REPLACE FUNCTION domain.names_folding_into(folded text)
RETURNS pg_catalog.name[] LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  -- position i: what lower() makes of chr(i)
  ascii_folded text[];
  ascii_wanted integer[];
  live text[] := ARRAY[''];
  grown text[];
  prefix text;
  wanted text;
  next_char text;
  from_text text;
  prefix_end text;
  code integer;
BEGIN
  IF folded IS NULL THEN
    RETURN '{}';
  END IF;
  IF pg_catalog.getdatabaseencoding() <> 'UTF8'
     OR (SELECT d.datlocprovider FROM pg_catalog.pg_database d
         WHERE d.datname = pg_catalog.current_database()) <> 'c' THEN
    RETURN NULL;
  END IF;
  ascii_folded := ARRAY(SELECT pg_catalog.lower(pg_catalog.chr(i) COLLATE "default")
                        FROM pg_catalog.generate_series(1, 127) i ORDER BY i);
  FOR k IN 1 .. pg_catalog.char_length(folded) LOOP
    wanted := pg_catalog.substr(folded, k, 1);
    ascii_wanted := ARRAY(SELECT i FROM pg_catalog.generate_series(1, 127) i WHERE ascii_folded[i] = wanted);
    grown := '{}';
    FOREACH prefix IN ARRAY live LOOP
      -- the characters of ASCII that fold into the wanted one, each where some name goes on with it
      FOREACH code IN ARRAY ascii_wanted LOOP
        next_char := pg_catalog.chr(code);
        IF EXISTS (SELECT FROM (SELECT c.relname FROM pg_catalog.pg_class c
                                WHERE c.relname >= (prefix || next_char) COLLATE "C"
                                  AND c.relname < domain.text_after_prefix(prefix || next_char) COLLATE "C"
                                ORDER BY c.relname LIMIT 1) first) THEN
          grown := grown || (prefix || next_char);
        END IF;
      END LOOP;
      -- the characters beyond ASCII that names go on with, one after the other
      from_text := prefix || pg_catalog.chr(128);
      prefix_end := domain.text_after_prefix(prefix);
      LOOP
        IF prefix_end IS NULL THEN
          next_char := (SELECT pg_catalog.substr(c.relname::text, k, 1) FROM pg_catalog.pg_class c
                        WHERE c.relname >= from_text COLLATE "C" ORDER BY c.relname LIMIT 1);
        ELSE
          next_char := (SELECT pg_catalog.substr(c.relname::text, k, 1) FROM pg_catalog.pg_class c
                        WHERE c.relname >= from_text COLLATE "C" AND c.relname < prefix_end COLLATE "C"
                        ORDER BY c.relname LIMIT 1);
        END IF;
        EXIT WHEN next_char IS NULL;
        IF pg_catalog.lower(next_char COLLATE "default") = wanted THEN
          grown := grown || (prefix || next_char);
        END IF;
        from_text := domain.text_after_prefix(prefix || next_char);
        EXIT WHEN from_text IS NULL;
      END LOOP;
    END LOOP;
    live := grown;
    EXIT WHEN pg_catalog.cardinality(live) = 0;
  END LOOP;
  -- what is left are prefixes of names, and most often the names themselves
  RETURN ARRAY(SELECT DISTINCT c.relname FROM pg_catalog.pg_class c
               WHERE c.relname = ANY (live::pg_catalog.name[]));
END
$$;

-- The relations of family `of_family` that `schema_name`.`relation_name`
-- names. The schema named exactly so is the only one searched; only when
-- there is none, those whose names match without regard to case (NULL
-- stands for every schema). In them, the relations named exactly
-- `relation_name` if there are any, else those whose names match as the
-- views' citext = does: without regard to case in the database's own
-- collation, a primary key's index as SYSPRIMARYKEYINDEX (which names every
-- primary key's index of the schemas: the caller names the table).
--
-- A name in a given schema that matches several relations and none exactly
-- is refused with an error that lists them: nothing is merged or taken as
-- the first. Both the exact names and those that match without regard to
-- case are found through pg_class's name index (domain.names_folding_into);
-- only where that cannot be, a pass over pg_class folds the names of the
-- family's relations in those schemas.
--
-- Opaque to the planner: a condition on it is an index key, not a join.
-- Callers put it in a sub-select, so that it runs once per statement
-- instead of once more for each estimate the planner makes and each view
-- of the query that reads it.
CREATE OR REPLACE FUNCTION domain.relation_oids(schema_name text, relation_name text, of_family "char")
RETURNS oid[] LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  folded text := pg_catalog.lower(relation_name COLLATE "default");
  primary_keys boolean := of_family = 'i' AND folded = pg_catalog.lower('SYSPRIMARYKEYINDEX' COLLATE "default");
  names pg_catalog.name[];
  schemas oid[];
  found oid[];
BEGIN
  IF schema_name IS NOT NULL THEN
    schemas := ARRAY(SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = schema_name::pg_catalog.name);
    IF pg_catalog.cardinality(schemas) = 0 THEN
      schemas := ARRAY(SELECT n.oid FROM pg_catalog.pg_namespace n
                       WHERE pg_catalog.lower(n.nspname::text COLLATE "default")
                             = pg_catalog.lower(schema_name COLLATE "default"));
    END IF;
  END IF;
  -- (x = ANY (NULL)) IS NOT FALSE holds for every x: no schema given, every schema searched.
  found := ARRAY(SELECT c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                 WHERE c.relname = relation_name::pg_catalog.name AND (c.relnamespace = ANY (schemas)) IS NOT FALSE
                   AND domain.relation_family(c.relkind) = of_family AND NOT domain.is_hidden_schema(n.nspname));
  IF pg_catalog.cardinality(found) = 0 THEN
    names := domain.names_folding_into(folded);
    IF names IS NOT NULL THEN
      found := ARRAY(SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname = ANY (names));
    ELSE
      -- The cheap tests first, whatever the plan: the folding only for the names they leave.
      found := ARRAY(SELECT c.oid FROM pg_catalog.pg_class c
                     WHERE CASE WHEN domain.relation_family(c.relkind) = of_family
                                     AND (c.relnamespace = ANY (schemas)) IS NOT FALSE
                                THEN pg_catalog.lower(c.relname::text COLLATE "default") = folded END);
    END IF;
    found := ARRAY(SELECT c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                   WHERE c.oid = ANY (found) AND (c.relnamespace = ANY (schemas)) IS NOT FALSE
                     AND domain.relation_family(c.relkind) = of_family AND NOT domain.is_hidden_schema(n.nspname)
                     AND NOT EXISTS (SELECT FROM pg_catalog.pg_index i
                                     WHERE i.indexrelid = c.oid AND i.indisprimary));
    IF primary_keys THEN
      found := found || ARRAY(SELECT k.conindid FROM pg_catalog.pg_constraint k
                              JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace
                              WHERE k.contype = 'p' AND (k.connamespace = ANY (schemas)) IS NOT FALSE
                                AND NOT domain.is_hidden_schema(n.nspname));
    END IF;
  END IF;
  IF schema_name IS NOT NULL AND pg_catalog.cardinality(found) > 1 AND NOT primary_keys THEN
    PERFORM domain.refuse_several(
      pg_catalog.quote_ident(schema_name) || '.' || pg_catalog.quote_ident(relation_name), 'relations', found);
  END IF;
  RETURN found;
END
$$;

-- The index `index_name` of the table that `schema_name`.`table_name` names
-- as domain.relation_oids finds it: the index of exactly that name if there
-- is one, else the one whose name matches without regard to case (a primary
-- key's index as SYSPRIMARYKEYINDEX). A name that matches several indexes
-- of the table and none exactly is refused with an error that lists them.
-- Only the table's own indexes are read.
CREATE OR REPLACE FUNCTION domain.index_oids(schema_name text, table_name text, index_name text)
RETURNS oid[] LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  tables oid[] := domain.relation_oids(schema_name, table_name, 't');
  found oid[];
BEGIN
  found := ARRAY(SELECT i.indexrelid FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid
                 WHERE i.indrelid = ANY (tables) AND c.relname = index_name::pg_catalog.name);
  IF pg_catalog.cardinality(found) = 0 THEN
    found := ARRAY(SELECT i.indexrelid FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid
                   WHERE i.indrelid = ANY (tables)
                     AND pg_catalog.lower((CASE WHEN i.indisprimary THEN 'SYSPRIMARYKEYINDEX'
                                                ELSE c.relname::text END) COLLATE "default")
                         = pg_catalog.lower(index_name COLLATE "default"));
  END IF;
  IF pg_catalog.cardinality(found) > 1 THEN
    PERFORM domain.refuse_several(
      pg_catalog.format('%s of an index of %s.%s', pg_catalog.quote_ident(index_name),
                        pg_catalog.quote_ident(schema_name), pg_catalog.quote_ident(table_name)),
      'indexes', found);
  END IF;
  RETURN found;
END
$$;

-- The oid of the schema named exactly `schema_name`. Opaque to the planner:
-- a condition on it is a key of pg_class's index, not a join; callers put it
-- in a sub-select, as domain.relation_oids.
CREATE OR REPLACE FUNCTION domain.schema_oid(schema_name text)
RETURNS oid LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN (SELECT n.oid FROM pg_namespace n WHERE n.nspname = schema_name::name);
END
$$;

-- What the earlier form left behind (its event triggers went first, in
-- 000_schemas.sql).
DROP FUNCTION IF EXISTS domain.catalog_relations_scan();
DROP VIEW IF EXISTS domain.catalog_relations;
DROP TABLE IF EXISTS domain.catalog_names, domain.catalog_names_state, domain.catalog_names_key,
  domain.catalog_names_pending;
DROP SEQUENCE IF EXISTS domain.catalog_names_generation;
DROP FUNCTION IF EXISTS domain.catalog_names_keepers(), domain.catalog_names_filled(), domain.catalog_names_forget(),
  domain.catalog_names_seal(text, text), domain.catalog_names_queue(uuid), domain.catalog_names_noted(),
  domain.catalog_names_note(text, text), domain.catalog_names_oids(text[], integer), domain.catalog_names_current(),
  domain.catalog_names_fill(), domain.catalog_names_refresh(oid[]), domain.catalog_names_resync(),
  domain.catalog_names_change(), domain.catalog_names_drop(), domain.catalog_names_settle(),
  domain.catalog_names_touched();

GRANT SELECT ON domain.relation_names TO PUBLIC;
GRANT EXECUTE ON FUNCTION domain.relation_oids(text, text, "char"), domain.index_oids(text, text, text),
  domain.schema_oid(text), domain.names_folding_into(text), domain.text_after_prefix(text),
  domain.refuse_several(text, text, oid[]) TO PUBLIC;
