-- The database file system: folders, files and links that keep stored objects
-- inside the database. Every user has a tree of their own below a root folder;
-- row-level security lets each user see and change only their own rows.
--
-- The functions below run with the caller's rights, so the same rules hold for
-- them. No user holds DELETE on the tables (it would let anyone lock them
-- against every user): an entry is removed by marking it so, which
-- domain.forget_removed_row turns into its deletion. They fail with messages "VLT<id>: <text>"; the client library reads the
-- id from there (4 not found, 5 exists, 6 not a folder, 7 not a file,
-- 8 folder into itself, 9 folder not empty, 3 bad name, 16 not a link,
-- 17 too many links, 18 rename across folders).

SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS "SYSDBFILESYSTEM";
GRANT USAGE ON SCHEMA "SYSDBFILESYSTEM" TO PUBLIC;

-- Every entry, content and container belongs to the role of both its owner
-- name and its owner_id (the role's oid), so that a role created later under
-- a dropped role's name gets none of its rows; RENAME User carries the name
-- (domain.carry_role_name). owner_id is NULL only on rows an upgrade found of
-- a role that was gone already: no one reaches them.
--
-- kind: 1 folder, 2 file, 3 link. The root of a tree has no parent and the empty name.
CREATE TABLE IF NOT EXISTS "SYSDBFILESYSTEM"."MY_INODE" (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    parent_id bigint,
    name text NOT NULL,
    kind smallint NOT NULL,
    link_target text,
    size bigint NOT NULL DEFAULT 0,
    owner name NOT NULL DEFAULT current_user,
    created timestamptz NOT NULL DEFAULT now(),
    modified timestamptz NOT NULL DEFAULT now(),
    removed boolean NOT NULL DEFAULT false,
    owner_id regrole DEFAULT domain.current_role_id(),
    CONSTRAINT my_inode_kind CHECK (kind IN (1, 2, 3)),
    CONSTRAINT my_inode_link CHECK ((kind = 3) = (link_target IS NOT NULL)),
    CONSTRAINT my_inode_root CHECK ((parent_id IS NULL) = (name = '') AND (parent_id IS NOT NULL OR kind = 1)),
    CONSTRAINT my_inode_name CHECK (name NOT IN ('.', '..') AND strpos(name, '/') = 0
                                    AND name !~ '[\x01-\x1f\x7f\u0080-\u009f]' AND length(name) <= 255),
    CONSTRAINT my_inode_id_owner UNIQUE (id, owner_id),
    -- A parent always belongs to the same owner: nobody can place rows into another user's tree.
    CONSTRAINT my_inode_parent FOREIGN KEY (parent_id, owner_id)
        REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE
);
DROP INDEX IF EXISTS "SYSDBFILESYSTEM".my_inode_entry;
-- Ids are the system's alone: nobody claims an id another user's next entry would get.
ALTER TABLE "SYSDBFILESYSTEM"."MY_INODE" ALTER COLUMN id SET GENERATED ALWAYS;
ALTER TABLE "SYSDBFILESYSTEM"."MY_INODE" ADD COLUMN IF NOT EXISTS removed boolean NOT NULL DEFAULT false;
CREATE OR REPLACE TRIGGER my_inode_removed AFTER UPDATE OF removed ON "SYSDBFILESYSTEM"."MY_INODE"
    FOR EACH ROW WHEN (NEW.removed) EXECUTE FUNCTION domain.forget_removed_row('id');

-- One row per user's file system.
CREATE TABLE IF NOT EXISTS "SYSDBFILESYSTEM"."MY_CONTAINER" (
    owner name NOT NULL DEFAULT current_user,
    root_id bigint NOT NULL,
    created timestamptz NOT NULL DEFAULT now(),
    owner_id regrole DEFAULT domain.current_role_id(),
    CONSTRAINT my_container_owner UNIQUE (owner_id),
    CONSTRAINT my_container_root FOREIGN KEY (root_id, owner_id)
        REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE
);

-- The content of every file, replaced as a whole.
CREATE TABLE IF NOT EXISTS "SYSDBFILESYSTEM"."MY_CONTENT" (
    inode_id bigint NOT NULL,
    owner name NOT NULL DEFAULT current_user,
    data bytea NOT NULL,
    owner_id regrole DEFAULT domain.current_role_id(),
    CONSTRAINT my_content_key UNIQUE (owner_id, inode_id),
    CONSTRAINT my_content_inode FOREIGN KEY (inode_id, owner_id)
        REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE
);
-- Older databases keyed the content by the file id alone.
ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTENT" DROP CONSTRAINT IF EXISTS "MY_CONTENT_pkey";

-- An earlier form knew the owner by its name alone: every row gets the role
-- its name stands for now, and the keys that held the name hold the role.
DO $$
BEGIN
    IF pg_temp.added_role_column('"SYSDBFILESYSTEM"."MY_INODE"', 'owner_id', 'owner') THEN
        PERFORM pg_temp.added_role_column('"SYSDBFILESYSTEM"."MY_CONTAINER"', 'owner_id', 'owner'),
                pg_temp.added_role_column('"SYSDBFILESYSTEM"."MY_CONTENT"', 'owner_id', 'owner');
        ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTENT" DROP CONSTRAINT IF EXISTS my_content_inode,
            DROP CONSTRAINT IF EXISTS my_content_key,
            ADD CONSTRAINT my_content_key UNIQUE (owner_id, inode_id);
        ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTAINER" DROP CONSTRAINT IF EXISTS my_container_root,
            DROP CONSTRAINT IF EXISTS "MY_CONTAINER_pkey",
            ADD CONSTRAINT my_container_owner UNIQUE (owner_id);
        ALTER TABLE "SYSDBFILESYSTEM"."MY_INODE" DROP CONSTRAINT IF EXISTS my_inode_parent,
            DROP CONSTRAINT IF EXISTS my_inode_id_owner,
            ADD CONSTRAINT my_inode_id_owner UNIQUE (id, owner_id),
            ADD CONSTRAINT my_inode_parent FOREIGN KEY (parent_id, owner_id)
                REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE;
        ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTAINER" ADD CONSTRAINT my_container_root FOREIGN KEY (root_id, owner_id)
            REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE;
        ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTENT" ADD CONSTRAINT my_content_inode FOREIGN KEY (inode_id, owner_id)
            REFERENCES "SYSDBFILESYSTEM"."MY_INODE" (id, owner_id) ON DELETE CASCADE;
        DROP INDEX IF EXISTS "SYSDBFILESYSTEM".my_inode_owner_entry, "SYSDBFILESYSTEM".my_inode_tree_root;
    END IF;
END
$$;
ALTER TABLE "SYSDBFILESYSTEM"."MY_INODE" ALTER COLUMN owner_id SET DEFAULT domain.current_role_id();
ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTAINER" ALTER COLUMN owner_id SET DEFAULT domain.current_role_id();
ALTER TABLE "SYSDBFILESYSTEM"."MY_CONTENT" ALTER COLUMN owner_id SET DEFAULT domain.current_role_id();
-- Names are unique per folder, and a folder has a single owner. The owner
-- leads the key so that a name clash never answers for another user's rows.
CREATE UNIQUE INDEX IF NOT EXISTS my_inode_owner_entry ON "SYSDBFILESYSTEM"."MY_INODE" (owner_id, parent_id, name);
CREATE UNIQUE INDEX IF NOT EXISTS my_inode_tree_root ON "SYSDBFILESYSTEM"."MY_INODE" (owner_id) WHERE parent_id IS NULL;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['MY_INODE', 'MY_CONTAINER', 'MY_CONTENT'] LOOP
        EXECUTE pg_catalog.format('ALTER TABLE "SYSDBFILESYSTEM".%I ENABLE ROW LEVEL SECURITY', t);
        EXECUTE pg_catalog.format('ALTER TABLE "SYSDBFILESYSTEM".%I FORCE ROW LEVEL SECURITY', t);
        EXECUTE pg_catalog.format('DROP POLICY IF EXISTS own_tree ON "SYSDBFILESYSTEM".%I', t);
        EXECUTE pg_catalog.format('CREATE POLICY own_tree ON "SYSDBFILESYSTEM".%I '
                                  'USING (owner_id = (SELECT domain.current_role_id()) AND owner = current_user) '
                                  'WITH CHECK (owner_id = (SELECT domain.current_role_id()) AND owner = current_user)', t);
        -- domain.carry_role_name rewrites the name on a renamed role's rows
        -- as the tables' owner, naming the role in a setting of its own
        -- transaction. The policy serves the owner alone, who may lift the
        -- policies anyway.
        EXECUTE pg_catalog.format('DROP POLICY IF EXISTS carried ON "SYSDBFILESYSTEM".%I', t);
        EXECUTE pg_catalog.format('CREATE POLICY carried ON "SYSDBFILESYSTEM".%1$I TO %2$I '
                                  'USING (owner_id = NULLIF(pg_catalog.current_setting(%3$L, true), %4$L)::pg_catalog.oid)',
                                  t, (SELECT pg_catalog.pg_get_userbyid(c.relowner) FROM pg_catalog.pg_class c
                                      WHERE c.oid OPERATOR(pg_catalog.=) pg_catalog.format('"SYSDBFILESYSTEM".%I', t)::pg_catalog.regclass),
                                  'tessary.carried_role', '');
        -- Revoking at table level takes the column privileges with it.
        EXECUTE pg_catalog.format('REVOKE ALL ON "SYSDBFILESYSTEM".%I FROM PUBLIC', t);
        EXECUTE pg_catalog.format('GRANT SELECT ON "SYSDBFILESYSTEM".%I TO PUBLIC', t);
    END LOOP;
END
$$;
-- An entry marked removed is deleted by the owner of the tables, whom the
-- policies bind as well (everything below it goes with it by the keys). It
-- is marked and deleted in one statement: no other session ever sees it.
DROP POLICY IF EXISTS removal ON "SYSDBFILESYSTEM"."MY_INODE";
DROP POLICY IF EXISTS removal_seen ON "SYSDBFILESYSTEM"."MY_INODE";
CREATE POLICY removal ON "SYSDBFILESYSTEM"."MY_INODE" FOR DELETE USING (removed);
CREATE POLICY removal_seen ON "SYSDBFILESYSTEM"."MY_INODE" FOR SELECT USING (removed);
-- Ids and owners are never written by a client: the owner is the current user
-- by default and by policy, ids come from the identity alone. Only
-- column-level rights: they let nobody lock a table.
GRANT INSERT (parent_id, name, kind, link_target, size), UPDATE (parent_id, name, size, modified, removed)
    ON "SYSDBFILESYSTEM"."MY_INODE" TO PUBLIC;
GRANT INSERT (root_id) ON "SYSDBFILESYSTEM"."MY_CONTAINER" TO PUBLIC;
GRANT INSERT (inode_id, data), UPDATE (data) ON "SYSDBFILESYSTEM"."MY_CONTENT" TO PUBLIC;
-- The identity needs no sequence rights; without them nobody reads or uses up the ids.
REVOKE ALL ON ALL SEQUENCES IN SCHEMA "SYSDBFILESYSTEM" FROM PUBLIC;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_fail(code integer, message text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = format('VLT%s: %s', code, message);
END
$$;

-- The caller's root folder, made on first use (by vlt_make_root). Every open
-- asks for it: a lookup in plain SQL spares a new session loading the
-- procedural language for it.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_make_root() RETURNS bigint
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    r bigint;
BEGIN
    SELECT id INTO r FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id IS NULL AND owner = current_user;
    IF r IS NULL THEN
        INSERT INTO "SYSDBFILESYSTEM"."MY_INODE" (parent_id, name, kind) VALUES (NULL, '', 1)
            ON CONFLICT DO NOTHING RETURNING id INTO r;
        IF r IS NULL THEN
            SELECT id INTO r FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id IS NULL AND owner = current_user;
        ELSE
            INSERT INTO "SYSDBFILESYSTEM"."MY_CONTAINER" (root_id) VALUES (r)
                ON CONFLICT DO NOTHING;
        END IF;
    END IF;
    RETURN r;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_root() RETURNS bigint
LANGUAGE sql SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((SELECT id FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id IS NULL AND owner = current_user),
                    "SYSDBFILESYSTEM".vlt_make_root())
$$;

-- The entry at an absolute path, links not followed: one index lookup per name.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_node(path text) RETURNS "SYSDBFILESYSTEM"."MY_INODE"
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE";
    part text;
BEGIN
    SELECT * INTO node FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id IS NULL AND owner = current_user;
    IF NOT FOUND THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(4, 'No such file or folder: ' || path);
    END IF;
    FOREACH part IN ARRAY string_to_array(btrim(path, '/'), '/') LOOP
        IF node.kind <> 1 THEN
            PERFORM "SYSDBFILESYSTEM".vlt_fail(6, 'Not a folder on the way to: ' || path);
        END IF;
        SELECT * INTO node FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = node.id AND name = part;
        IF NOT FOUND THEN
            PERFORM "SYSDBFILESYSTEM".vlt_fail(4, 'No such file or folder: ' || path);
        END IF;
    END LOOP;
    RETURN node;
END
$$;

-- The entry at a path with links followed to what they point at.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_follow(path text) RETURNS "SYSDBFILESYSTEM"."MY_INODE"
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_node(path);
BEGIN
    FOR i IN 1..8 LOOP
        EXIT WHEN node.kind <> 3;
        node := "SYSDBFILESYSTEM".vlt_node(node.link_target);
    END LOOP;
    IF node.kind = 3 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(17, 'Too many links on the way to: ' || path);
    END IF;
    RETURN node;
END
$$;

-- The names of a folder's entries in name order.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_list(path text) RETURNS SETOF text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    folder "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_node(path);
BEGIN
    IF folder.kind <> 1 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(6, 'Not a folder: ' || path);
    END IF;
    RETURN QUERY SELECT i.name FROM "SYSDBFILESYSTEM"."MY_INODE" i WHERE i.parent_id = folder.id ORDER BY i.name;
END
$$;

-- The folder that a new entry at `path` goes into, after checking that the
-- folder exists and the name is free.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_free_slot(path text, OUT folder_id bigint, OUT leaf text)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    trimmed text := btrim(path, '/');
    folder "SYSDBFILESYSTEM"."MY_INODE";
BEGIN
    leaf := substring(trimmed FROM '[^/]*$');
    IF leaf = '' THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(5, 'Already exists: /');
    END IF;
    folder := "SYSDBFILESYSTEM".vlt_node('/' || regexp_replace(trimmed, '/?[^/]*$', ''));
    IF folder.kind <> 1 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(6, 'Not a folder on the way to: ' || path);
    END IF;
    IF EXISTS (SELECT 1 FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = folder.id AND name = leaf) THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(5, 'Already exists: ' || path);
    END IF;
    folder_id := folder.id;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_mkdir(path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    slot record := "SYSDBFILESYSTEM".vlt_free_slot(path);
BEGIN
    INSERT INTO "SYSDBFILESYSTEM"."MY_INODE" (parent_id, name, kind) VALUES (slot.folder_id, slot.leaf, 1);
END
$$;

-- A new file with its whole content, in one statement.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_store_new(path text, content bytea) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    slot record := "SYSDBFILESYSTEM".vlt_free_slot(path);
    new_id bigint;
BEGIN
    INSERT INTO "SYSDBFILESYSTEM"."MY_INODE" (parent_id, name, kind, size)
        VALUES (slot.folder_id, slot.leaf, 2, length(content)) RETURNING id INTO new_id;
    INSERT INTO "SYSDBFILESYSTEM"."MY_CONTENT" (inode_id, data) VALUES (new_id, content);
END
$$;

-- The file a path names (through links) for replacing its content.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_open_write(path text) RETURNS bigint
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_follow(path);
BEGIN
    IF node.kind <> 2 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(7, 'Not a file: ' || path);
    END IF;
    RETURN node.id;
END
$$;

-- Replaces the whole content of a file, in one statement.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_store(file_id bigint, content bytea) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    UPDATE "SYSDBFILESYSTEM"."MY_CONTENT" SET data = content WHERE inode_id = file_id;
    IF NOT FOUND THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(4, 'The file was removed while it was open');
    END IF;
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET size = length(content), modified = now() WHERE id = file_id;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_read(path text) RETURNS bytea
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_follow(path);
BEGIN
    IF node.kind <> 2 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(7, 'Not a file: ' || path);
    END IF;
    RETURN (SELECT data FROM "SYSDBFILESYSTEM"."MY_CONTENT" WHERE inode_id = node.id);
END
$$;

-- Removes a file or a link (never what the link points at).
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_delete(path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_node(path);
BEGIN
    IF node.kind = 1 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(7, 'Is a folder: ' || path);
    END IF;
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET removed = true WHERE id = node.id;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_rmdir(path text, recursive boolean) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_node(path);
BEGIN
    IF node.kind <> 1 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(6, 'Not a folder: ' || path);
    END IF;
    IF node.parent_id IS NULL THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(3, 'The root folder cannot be removed');
    END IF;
    IF NOT recursive AND EXISTS (SELECT 1 FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = node.id) THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(9, 'The folder is not empty: ' || path);
    END IF;
    -- Everything below goes with it (ON DELETE CASCADE).
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET removed = true WHERE id = node.id;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_rename(old_path text, new_path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    old_trimmed text := btrim(old_path, '/');
    new_trimmed text := btrim(new_path, '/');
    node "SYSDBFILESYSTEM"."MY_INODE" := "SYSDBFILESYSTEM".vlt_node(old_path);
    new_name text := substring(new_trimmed FROM '[^/]*$');
BEGIN
    IF node.parent_id IS NULL OR new_name = '' THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(3, 'The root folder cannot be renamed');
    END IF;
    IF regexp_replace(old_trimmed, '/?[^/]*$', '') <> regexp_replace(new_trimmed, '/?[^/]*$', '') THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(18, 'A new name stays in the same folder: ' || new_path);
    END IF;
    IF new_name = node.name THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = node.parent_id AND name = new_name) THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(5, 'Already exists: ' || new_path);
    END IF;
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET name = new_name, modified = now() WHERE id = node.id;
END
$$;

-- The entry to copy or move and the folder it goes into, after the checks
-- both share: the target is a folder, not the entry itself nor below it, and
-- holds no entry of the same name.
--
-- Copies and moves of one user run one at a time until their transaction
-- ends: two moves that each pass the check on their own could otherwise
-- together put two folders into each other, cut off from the root. They
-- write the user's root entry, a row no other user can see or lock (an
-- advisory lock's key anyone could take). The write comes before the
-- lookups, which then see what an earlier move committed; where the
-- transaction reads one snapshot throughout (REPEATABLE READ, SERIALIZABLE)
-- and an earlier move of the user committed after it, the write fails with
-- a serialization failure, for the caller to try again.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_transfer_check(item_path text, folder_path text,
                                                             OUT item_id bigint, OUT folder_id bigint)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    item "SYSDBFILESYSTEM"."MY_INODE";
    folder "SYSDBFILESYSTEM"."MY_INODE";
    up bigint;
BEGIN
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET modified = modified WHERE parent_id IS NULL AND owner = current_user;
    item := "SYSDBFILESYSTEM".vlt_node(item_path);
    folder := "SYSDBFILESYSTEM".vlt_node(folder_path);
    up := folder.id;
    IF item.parent_id IS NULL THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(8, 'The root folder cannot be copied or moved');
    END IF;
    IF folder.kind <> 1 THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(6, 'Not a folder: ' || folder_path);
    END IF;
    WHILE up IS NOT NULL LOOP
        IF up = item.id THEN
            PERFORM "SYSDBFILESYSTEM".vlt_fail(8, 'A folder cannot go into itself or below itself: ' || item_path);
        END IF;
        SELECT parent_id INTO up FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE id = up;
    END LOOP;
    IF EXISTS (SELECT 1 FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = folder.id AND name = item.name) THEN
        PERFORM "SYSDBFILESYSTEM".vlt_fail(5, 'Already exists in ' || folder_path || ': ' || item.name);
    END IF;
    item_id := item.id;
    folder_id := folder.id;
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_copy_tree(source_id bigint, target_folder bigint) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    source "SYSDBFILESYSTEM"."MY_INODE";
    new_id bigint;
    child bigint;
BEGIN
    SELECT * INTO source FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE id = source_id;
    INSERT INTO "SYSDBFILESYSTEM"."MY_INODE" (parent_id, name, kind, link_target, size)
        VALUES (target_folder, source.name, source.kind, source.link_target, source.size) RETURNING id INTO new_id;
    IF source.kind = 2 THEN
        INSERT INTO "SYSDBFILESYSTEM"."MY_CONTENT" (inode_id, data)
            SELECT new_id, data FROM "SYSDBFILESYSTEM"."MY_CONTENT" WHERE inode_id = source_id;
    END IF;
    FOR child IN SELECT id FROM "SYSDBFILESYSTEM"."MY_INODE" WHERE parent_id = source_id LOOP
        PERFORM "SYSDBFILESYSTEM".vlt_copy_tree(child, new_id);
    END LOOP;
END
$$;

-- Copies an entry (a folder with everything in it) into a folder under its own name.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_copy(item_path text, folder_path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    checked record := "SYSDBFILESYSTEM".vlt_transfer_check(item_path, folder_path);
BEGIN
    PERFORM "SYSDBFILESYSTEM".vlt_copy_tree(checked.item_id, checked.folder_id);
END
$$;

CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_move(item_path text, folder_path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    checked record := "SYSDBFILESYSTEM".vlt_transfer_check(item_path, folder_path);
BEGIN
    UPDATE "SYSDBFILESYSTEM"."MY_INODE" SET parent_id = checked.folder_id, modified = now()
        WHERE id = checked.item_id;
END
$$;

-- A link at `link_path` to the existing entry at `target_path`.
CREATE OR REPLACE FUNCTION "SYSDBFILESYSTEM".vlt_link(target_path text, link_path text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    slot record := "SYSDBFILESYSTEM".vlt_free_slot(link_path);
BEGIN
    PERFORM "SYSDBFILESYSTEM".vlt_node(target_path);
    INSERT INTO "SYSDBFILESYSTEM"."MY_INODE" (parent_id, name, kind, link_target)
        VALUES (slot.folder_id, slot.leaf, 3, '/' || btrim(target_path, '/'));
END
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA "SYSDBFILESYSTEM" TO PUBLIC;
