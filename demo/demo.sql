-- The demo database: a small shop. Created at build time into demo.db.
PRAGMA foreign_keys = ON;

CREATE TABLE categories (
  category_id   INTEGER PRIMARY KEY,
  category_name VARCHAR(50) NOT NULL,
  description   TEXT
);

CREATE TABLE customers (
  customer_id INTEGER PRIMARY KEY,
  company     VARCHAR(80) NOT NULL,
  contact     VARCHAR(60),
  city        VARCHAR(40),
  country     VARCHAR(40),
  email       VARCHAR(100),
  active      BOOLEAN NOT NULL DEFAULT 1
);

CREATE TABLE products (
  product_id   INTEGER PRIMARY KEY,
  product_name VARCHAR(80) NOT NULL,
  category_id  INTEGER NOT NULL REFERENCES categories (category_id),
  unit_price   NUMERIC(10, 2) NOT NULL,
  in_stock     INTEGER NOT NULL DEFAULT 0,
  discontinued BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE orders (
  order_id    INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers (customer_id),
  order_date  DATE NOT NULL,
  shipped     DATETIME,
  notes       TEXT
);

CREATE TABLE order_details (
  order_id   INTEGER NOT NULL REFERENCES orders (order_id),
  product_id INTEGER NOT NULL REFERENCES products (product_id),
  quantity   INTEGER NOT NULL,
  unit_price NUMERIC(10, 2) NOT NULL,
  PRIMARY KEY (order_id, product_id)
);

INSERT INTO categories (category_id, category_name, description) VALUES
  (1, 'Beverages', 'Coffee, tea and juices'),
  (2, 'Bakery', 'Bread and pastries'),
  (3, 'Dairy', 'Milk, cheese and yoghurt'),
  (4, 'Produce', 'Fruit and vegetables'),
  (5, 'Pantry', 'Dry goods and spices');

INSERT INTO customers (customer_id, company, contact, city, country, email, active)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
SELECT i,
       'Customer ' || printf('%02d', i),
       'Contact ' || i,
       CASE i % 5 WHEN 0 THEN 'Lisbon' WHEN 1 THEN 'Oslo' WHEN 2 THEN 'Lyon' WHEN 3 THEN 'Graz' ELSE 'Turin' END,
       CASE i % 5 WHEN 0 THEN 'Portugal' WHEN 1 THEN 'Norway' WHEN 2 THEN 'France' WHEN 3 THEN 'Austria' ELSE 'Italy' END,
       'customer' || i || '@example.com',
       i % 7 <> 0
FROM n;

INSERT INTO products (product_id, product_name, category_id, unit_price, in_stock, discontinued)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
SELECT i, 'Product ' || printf('%02d', i), 1 + (i % 5), round(2.5 + (i * 37 % 100) / 4.0, 2),
       (i * 13) % 90, i % 11 = 0
FROM n;

INSERT INTO orders (order_id, customer_id, order_date, shipped, notes)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
SELECT i, 1 + (i * 7) % 40, date('2026-01-01', '+' || (i * 2) || ' days'),
       CASE WHEN i % 6 = 0 THEN NULL ELSE datetime('2026-01-03 10:00:00', '+' || (i * 2) || ' days') END,
       CASE WHEN i % 10 = 0 THEN 'Deliver to the back door' END
FROM n;

INSERT INTO order_details (order_id, product_id, quantity, unit_price)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 360)
SELECT 1 + (i - 1) / 3, 1 + ((i * 11) % 30), 1 + (i % 9),
       (SELECT unit_price FROM products WHERE product_id = 1 + ((i * 11) % 30))
FROM n;

CREATE VIEW order_totals AS
SELECT o.order_id, c.company, o.order_date,
       SUM(d.quantity * d.unit_price) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_details d ON d.order_id = o.order_id
GROUP BY o.order_id, c.company, o.order_date;
