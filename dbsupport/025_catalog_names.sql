-- The catalog's relations under the names the catalog views show, read from
-- the catalog itself: nothing is kept beside it, so no DDL of any user pays
-- for bookkeeping or waits on it, and no name is ever stale.
--
-- The views compare names as citext, which no index of pg_class serves.
-- Lookups by name go through domain.relation_oids, which asks pg_class's
-- own index first and compares without regard to case only when no
-- relation has the exact name; a schema's listing names the schema by oid
-- (domain.schema_oid) and goes in the order of the exact names, as
-- pg_class's index has them.
SET client_min_messages = warning;

-- An earlier form kept the names in a table of their own, maintained by
-- event triggers at every DDL statement of the database.
DROP EVENT TRIGGER IF EXISTS tessary_catalog_names_change;
DROP EVENT TRIGGER IF EXISTS tessary_catalog_names_drop;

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

-- The relations of family `of_family` named `relation_name` in schema
-- `schema_name`: the schema named exactly so is the only one searched; only
-- when there is none, those whose names match without regard to case (NULL
-- stands for every schema). In them, those with exactly these names if
-- there are any, else those whose names match as citext does, without
-- regard to case in the database's own collation (a primary key's index
-- also as SYSPRIMARYKEYINDEX). Only the second form reads the whole catalog.
CREATE OR REPLACE FUNCTION domain.relation_oids(schema_name text, relation_name text, of_family "char")
RETURNS oid[] LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  schemas oid[];
  found oid[];
BEGIN
  IF schema_name IS NOT NULL THEN
    schemas := ARRAY(SELECT n.oid FROM pg_namespace n WHERE n.nspname = schema_name::name);
    IF cardinality(schemas) = 0 THEN
      schemas := ARRAY(SELECT n.oid FROM pg_namespace n
                       WHERE lower(n.nspname::text COLLATE "default") = lower(schema_name COLLATE "default"));
    END IF;
  END IF;
  -- (x = ANY (NULL)) IS NOT FALSE holds for every x: no schema given, every schema searched.
  found := ARRAY(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                 WHERE c.relname = relation_name::name AND (c.relnamespace = ANY (schemas)) IS NOT FALSE
                   AND domain.relation_family(c.relkind) = of_family AND NOT domain.is_hidden_schema(n.nspname));
  IF cardinality(found) > 0 THEN
    RETURN found;
  END IF;
  RETURN ARRAY(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
               LEFT JOIN pg_index i ON i.indexrelid = c.oid
               WHERE domain.relation_family(c.relkind) = of_family AND NOT domain.is_hidden_schema(n.nspname)
                 AND lower((CASE WHEN i.indisprimary THEN 'SYSPRIMARYKEYINDEX' ELSE c.relname::text END) COLLATE "default")
                     = lower(relation_name COLLATE "default")
                 AND (c.relnamespace = ANY (schemas)) IS NOT FALSE);
END
$$;

-- The oid of the schema named exactly `schema_name`. Opaque to the planner:
-- a condition on it is a key of pg_class's index, not a join.
CREATE OR REPLACE FUNCTION domain.schema_oid(schema_name text)
RETURNS oid LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN (SELECT n.oid FROM pg_namespace n WHERE n.nspname = schema_name::name);
END
$$;

-- What the earlier form left behind.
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
GRANT EXECUTE ON FUNCTION domain.relation_oids(text, text, "char"), domain.schema_oid(text) TO PUBLIC;
