-- Objects of the demo database beyond the screenshot sample: a view, a
-- sequence, a trigger and a name with an apostrophe. Applied as
-- the demo user after tests/screenshots/sample.sql.
\set ON_ERROR_STOP on

CREATE VIEW "Orders per City" AS
SELECT c.city, count(*) AS orders, sum(o."Total") AS total
FROM orders o JOIN "Customers" c USING ("Customer ID")
GROUP BY c.city;

CREATE SEQUENCE invoice_no START WITH 1000 INCREMENT BY 10;

CREATE TABLE "O'Brien's Notes" (
    id      integer PRIMARY KEY DEFAULT nextval('invoice_no'),
    "Note"  text NOT NULL,
    changed timestamp
);
INSERT INTO "O'Brien's Notes" ("Note") VALUES ('Call back on Monday'), ('It''s quoted');

CREATE FUNCTION note_changed() RETURNS trigger
LANGUAGE plpgsql
AS $$ BEGIN NEW.changed := now(); RETURN NEW; END $$;

CREATE TRIGGER "Note changed"
BEFORE INSERT OR UPDATE ON "O'Brien's Notes"
FOR EACH ROW EXECUTE FUNCTION note_changed();
