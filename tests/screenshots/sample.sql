-- The sample database of the screenshots: a few related tables with rows, in
-- the user's own schema and in a mixed-case schema, with names that need
-- quoting. Applied as the test user to a fresh database.
\set ON_ERROR_STOP on

CREATE TABLE "Customers" (
    "Customer ID" integer PRIMARY KEY,
    "Name"        varchar(60) NOT NULL,
    city          varchar(40),
    "O'X Rating"  smallint CHECK ("O'X Rating" BETWEEN 0 AND 5)
);
COMMENT ON TABLE "Customers" IS 'Who orders';

CREATE TABLE orders (
    order_no      integer PRIMARY KEY,
    "Customer ID" integer NOT NULL REFERENCES "Customers",
    ordered       date NOT NULL,
    "Total"       numeric(10, 2)
);

CREATE TABLE "Order Lines" (
    order_no   integer NOT NULL REFERENCES orders,
    "Line"     smallint NOT NULL,
    article    varchar(40) NOT NULL,
    quantity   integer NOT NULL,
    "Note ""quoted"""  text,
    PRIMARY KEY (order_no, "Line")
);
CREATE INDEX "Order Lines by article" ON "Order Lines" (article);

INSERT INTO "Customers"
SELECT n, 'Customer ' || n, (ARRAY['Berlin', 'Lyon', 'O''Hara Falls', 'Zürich'])[1 + n % 4], n % 6
FROM generate_series(1, 24) AS n;

INSERT INTO orders
SELECT n, 1 + n % 24, DATE '2026-01-01' + n, round((n * 17.35)::numeric, 2)
FROM generate_series(1, 60) AS n;

-- 240 lines: four per order.
INSERT INTO "Order Lines"
SELECT o, l, 'Article ' || (o * 7 + l) % 31, 1 + (o + l) % 9, CASE WHEN l = 1 THEN 'first line' END
FROM generate_series(1, 60) AS o, generate_series(1, 4) AS l;

-- Wider than a Form Dialog shows at its opening size.
CREATE TABLE "Contacts" (
    "Contact ID"  integer PRIMARY KEY,
    "Customer ID" integer NOT NULL REFERENCES "Customers",
    "First Name"  varchar(30),
    "Last Name"   varchar(30) NOT NULL,
    phone         varchar(20),
    email         varchar(60),
    "Since"       date,
    "Note"        varchar(80)
);
INSERT INTO "Contacts"
SELECT n, 1 + n % 24, 'Jo ' || n, 'O''Brien-' || n, '+41 44 ' || (1000 + n), 'jo' || n || '@example.com',
       DATE '2025-03-01' + n, CASE WHEN n % 2 = 0 THEN 'calls back' END
FROM generate_series(1, 12) AS n;

CREATE VIEW "Big Orders" AS
SELECT o.order_no, c."Name", o."Total" FROM orders o JOIN "Customers" c USING ("Customer ID") WHERE o."Total" > 500;

CREATE SCHEMA "Sales";
CREATE TABLE "Sales"."Regions" ("Region" varchar(20) PRIMARY KEY, "Manager" varchar(40));
INSERT INTO "Sales"."Regions" VALUES ('North', 'Ann O''Neil'), ('South', 'Ben "Bo" Tran'), ('West', NULL);
CREATE TABLE "Sales"."Mixed""Case" (id integer PRIMARY KEY, "Region" varchar(20) REFERENCES "Sales"."Regions");
INSERT INTO "Sales"."Mixed""Case" VALUES (1, 'North'), (2, 'West');

-- An owner with more tables than one batch of the catalog tree.
CREATE SCHEMA "Archive";
DO $$
BEGIN
  FOR i IN 1..40 LOOP
    EXECUTE format('CREATE TABLE "Archive".%I (id integer PRIMARY KEY, logged timestamp)', 'Log ' || lpad(i::text, 3, '0'));
  END LOOP;
END $$;

-- The demo procedure, shown in a DB Procedure Info window.
CREATE PROCEDURE raise_totals(percent numeric)
LANGUAGE sql
AS $$ UPDATE orders SET "Total" = round("Total" * (1 + percent / 100), 2) $$;

-- A public synonym for the customers, with its comment.
CALL tessary.create_synonym('CUSTOMER_LIST', NULL, 'Customers', true);
CALL tessary.comment_synonym('CUSTOMER_LIST', true, 'Everyone''s customers');

-- The invoice numbers, shown in a Sequence Definition window.
CREATE SEQUENCE "Invoice Numbers" START 1000 INCREMENT 10 MAXVALUE 999999 CACHE 20;
COMMENT ON SEQUENCE "Invoice Numbers" IS 'One per invoice';
