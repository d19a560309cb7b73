-- Procedures the SQL dialect layer calls in place of statements PostgreSQL
-- has no syntax for (synonyms, renaming a user, dropping a procedure by
-- name). They run with the caller's rights, each as one statement, so a
-- failure changes nothing and ROLLBACK undoes them like any DDL.
CREATE SCHEMA IF NOT EXISTS tessary;
GRANT USAGE ON SCHEMA tessary TO PUBLIC;

-- Each procedure either pins its search path or, where it works on the
-- caller's (the schema a synonym goes into, a table or routine named without
-- its schema, a statement to parse), names every function and operator it
-- calls with its schema, so that nothing on the caller's path runs in their
-- place.

-- CREATE [PUBLIC] SYNONYM name FOR [owner.]table: a view named like the
-- synonym that selects everything from the table, in the creator's schema
-- (public synonyms: in schema public, which is on every search path), plus
-- its row in the synonym registry. The view checks the reader's own rights on
-- the table (security_invoker), so a synonym never widens access. A
-- temporary schema holds no synonym: its view would go with the session.
CREATE OR REPLACE PROCEDURE tessary.create_synonym(p_name text, p_table_owner text, p_table text, p_public boolean)
LANGUAGE plpgsql AS $$
DECLARE
  v_owner text := pg_catalog.current_schema();
  v_table_owner text := p_table_owner;
  v_view_schema text;
BEGIN
  IF coalesce(p_name, '') OPERATOR(pg_catalog.=) '' OR coalesce(p_table, '') OPERATOR(pg_catalog.=) '' THEN
    RAISE EXCEPTION 'A synonym needs a name and a table.' USING ERRCODE = 'invalid_name';
  END IF;
  IF v_owner IS NULL OR domain.is_hidden_schema(v_owner::pg_catalog.name) THEN
    RAISE EXCEPTION 'No schema on the search path can hold the synonym.' USING ERRCODE = 'invalid_schema_name';
  END IF;
  IF v_table_owner IS NULL THEN
    SELECT n.nspname INTO v_table_owner
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace
    WHERE c.oid OPERATOR(pg_catalog.=) pg_catalog.to_regclass(pg_catalog.quote_ident(p_table));
    IF v_table_owner IS NULL THEN
      RAISE EXCEPTION 'relation "%" does not exist', p_table USING ERRCODE = 'undefined_table';
    END IF;
  END IF;
  v_view_schema := CASE WHEN p_public THEN 'public' ELSE v_owner END;
  EXECUTE pg_catalog.format('CREATE VIEW %I.%I WITH (security_invoker = true) AS SELECT * FROM %I.%I',
                            v_view_schema, p_name, v_table_owner, p_table);
  IF p_public THEN
    EXECUTE pg_catalog.format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I.%I TO PUBLIC', v_view_schema, p_name);
  END IF;
  INSERT INTO domain.synonym_registry (owner, synonymname, tableowner, tablename, ispublic)
  VALUES (v_owner, p_name, v_table_owner, p_table, p_public);
END
$$;

-- The registry row of a synonym that stands: a public one by its name, a
-- private one by its owner (default: the caller's schema) and name.
CREATE OR REPLACE FUNCTION tessary.find_synonym(p_owner text, p_name text, p_public boolean)
RETURNS domain.synonym_registry
LANGUAGE plpgsql STABLE AS $$
DECLARE
  r domain.synonym_registry;
BEGIN
  SELECT * INTO r FROM domain.synonym_registry s
  WHERE s.synonymname OPERATOR(pg_catalog.=) p_name AND s.ispublic OPERATOR(pg_catalog.=) p_public
    AND (p_public OR s.owner OPERATOR(pg_catalog.=) coalesce(p_owner, pg_catalog.current_schema()))
    AND domain.synonym_stands(s.owner, s.viewschema, s.synonymname, s.viewid);
  IF NOT FOUND THEN
    RAISE EXCEPTION '%synonym "%" does not exist', CASE WHEN p_public THEN 'public ' ELSE '' END, p_name
      USING ERRCODE = 'undefined_object';
  END IF;
  RETURN r;
END
$$;

-- The registry row is marked removed (see domain.forget_removed_row).
CREATE OR REPLACE PROCEDURE tessary.drop_synonym(p_owner text, p_name text, p_public boolean)
LANGUAGE plpgsql AS $$
DECLARE
  r domain.synonym_registry := tessary.find_synonym(p_owner, p_name, p_public);
BEGIN
  UPDATE domain.synonym_registry SET removed = true
  WHERE owner OPERATOR(pg_catalog.=) r.owner AND synonymname OPERATOR(pg_catalog.=) r.synonymname;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'permission denied for synonym "%"', p_name USING ERRCODE = 'insufficient_privilege';
  END IF;
  EXECUTE pg_catalog.format('DROP VIEW IF EXISTS %I.%I', r.viewschema, r.synonymname);
END
$$;

-- RENAME [PUBLIC] SYNONYM [owner.]name TO new name: the owner names the
-- private synonym meant, so another schema's synonym of that name stays.
-- The view is renamed first: the registry keeps only rows whose view exists.
-- The earlier form without the owner goes; looked up first, so a fresh
-- database gets no notice.
DO $$
BEGIN
  IF pg_catalog.to_regprocedure('tessary.rename_synonym(text, text, boolean)') IS NOT NULL THEN
    DROP PROCEDURE tessary.rename_synonym(text, text, boolean);
  END IF;
END
$$;
CREATE OR REPLACE PROCEDURE tessary.rename_synonym(p_owner text, p_name text, p_new_name text, p_public boolean)
LANGUAGE plpgsql AS $$
DECLARE
  r domain.synonym_registry := tessary.find_synonym(p_owner, p_name, p_public);
BEGIN
  EXECUTE pg_catalog.format('ALTER VIEW %I.%I RENAME TO %I', r.viewschema, r.synonymname, p_new_name);
  UPDATE domain.synonym_registry SET synonymname = p_new_name
  WHERE owner OPERATOR(pg_catalog.=) r.owner AND synonymname OPERATOR(pg_catalog.=) r.synonymname;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'permission denied for synonym "%"', p_name USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

CREATE OR REPLACE PROCEDURE tessary.comment_synonym(p_name text, p_public boolean, p_comment text)
LANGUAGE plpgsql AS $$
DECLARE
  r domain.synonym_registry := tessary.find_synonym(NULL, p_name, p_public);
BEGIN
  UPDATE domain.synonym_registry SET comment = p_comment
  WHERE owner OPERATOR(pg_catalog.=) r.owner AND synonymname OPERATOR(pg_catalog.=) r.synonymname;
  EXECUTE pg_catalog.format('COMMENT ON VIEW %I.%I IS %L', r.viewschema, r.synonymname, p_comment);
END
$$;

-- RENAME User: the role with the rows of the support that belong to it, and
-- the schema of the same name that holds the user's objects when the caller
-- may rename it, so the user keeps them.
CREATE OR REPLACE PROCEDURE tessary.rename_user(p_name text, p_new_name text)
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  EXECUTE format('ALTER ROLE %I RENAME TO %I', p_name, p_new_name);
  PERFORM domain.carry_role_name((SELECT r.oid FROM pg_roles r WHERE r.rolname = p_new_name));
  IF EXISTS (SELECT 1 FROM pg_namespace n
             WHERE n.nspname = p_name AND pg_get_userbyid(n.nspowner) = p_new_name
               AND pg_has_role(n.nspowner, 'MEMBER')
               AND has_database_privilege(current_database(), 'CREATE')) THEN
    EXECUTE format('ALTER SCHEMA %I RENAME TO %I', p_name, p_new_name);
    UPDATE domain.synonym_registry SET owner = p_new_name WHERE owner = p_name;
    UPDATE domain.synonym_registry SET tableowner = p_new_name WHERE tableowner = p_name;
  END IF;
END
$$;

-- DROP dbproc owner.name: every function and procedure of that name (the
-- catalog shows one entry per name). Without an owner: those on the search
-- path.
CREATE OR REPLACE PROCEDURE tessary.drop_dbproc(p_schema text, p_name text)
LANGUAGE plpgsql AS $$
DECLARE
  r record;
  dropped boolean := false;
BEGIN
  FOR r IN SELECT p.oid::pg_catalog.regprocedure AS signature
           FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) p.pronamespace
           WHERE p.proname OPERATOR(pg_catalog.=) p_name
             AND p.prokind OPERATOR(pg_catalog.=) ANY ('{f,p}'::pg_catalog."char"[])
             AND (n.nspname OPERATOR(pg_catalog.=) p_schema
                  OR (p_schema IS NULL AND pg_catalog.pg_function_is_visible(p.oid)))
  LOOP
    EXECUTE pg_catalog.format('DROP ROUTINE %s', r.signature);
    dropped := true;
  END LOOP;
  IF NOT dropped THEN
    RAISE EXCEPTION 'dbproc "%" does not exist', p_name USING ERRCODE = 'undefined_function';
  END IF;
END
$$;

-- Whether the server accepts a statement as written: it is parsed and
-- analysed as PREPARE does (SELECT, INSERT, UPDATE, DELETE, MERGE, VALUES),
-- never run. The dialect layer asks this before it rewrites a form that is
-- also valid PostgreSQL, with one statement only. The inner block always
-- ends in an error, so the locks the analysis took are released and nothing
-- reaches the caller's transaction or its open cursors; the caller's search
-- path applies, and its temporary tables are seen.
CREATE OR REPLACE FUNCTION tessary.statement_parses(p_statement text) RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
  BEGIN
    EXECUTE 'PREPARE tessary_statement_check AS ' OPERATOR(pg_catalog.||) p_statement;
    DEALLOCATE tessary_statement_check;
    RAISE SQLSTATE 'TSP01';
  EXCEPTION
    WHEN SQLSTATE 'TSP01' THEN RETURN true;
    WHEN OTHERS THEN RETURN false;
  END;
END
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA tessary TO PUBLIC;
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA tessary TO PUBLIC;
