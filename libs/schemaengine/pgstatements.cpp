#include "libs/schemaengine/pgstatements.h"

TPgStatement PgTableListStatement(int Version, const QString& SchemaFilter) {
  TPgStatement st;
  if (Version < 70300) {
    st.Sql =
        "SELECT tablename, 'TABLE' AS tabletype, '' AS schemaname FROM pg_tables WHERE tablename "
        "NOT LIKE 'pg\\_%' AND tablename NOT IN ('sql_features', 'sql_implementation_info', "
        "'sql_languages', 'sql_packages', 'sql_sizing', 'sql_sizing_profiles') UNION SELECT "
        "viewname, 'VIEW' AS tabletype, '' AS schemaname FROM pg_views WHERE viewname NOT LIKE "
        "'pg\\_%'";
    return st;
  }
  QStringList parts;
  for (const QString& p : SchemaFilter.split(',')) {
    if (!p.trimmed().isEmpty()) parts << p.trimmed();
  }
  QString filter;
  if (!parts.isEmpty()) {
    filter = " AND schemaname = ANY (string_to_array($1, ',')) ";
    st.Params << parts.join(',');
  }
  st.Sql =
      "SELECT tablename, 'TABLE' AS tabletype, schemaname FROM pg_tables WHERE tablename NOT LIKE "
      "'pg\\_%' AND schemaname NOT IN ('pg_catalog','information_schema') " + filter +
      "UNION SELECT viewname, 'VIEW' AS tabletype, schemaname FROM pg_views WHERE viewname NOT "
      "LIKE 'pg\\_%' AND schemaname NOT IN ('pg_catalog','information_schema') " + filter;
  if (Version >= 90400) {
    st.Sql += "UNION SELECT matviewname, 'VIEW' AS tabletype, schemaname FROM pg_matviews WHERE "
              "matviewname NOT LIKE 'pg\\_%' " + filter;
  }
  return st;
}

TPgStatement PgTableOidStatement(int Version, const QString& Name, const QString& Schema) {
  const QString kinds = Version >= 100000  ? "('r','v','m','p')"
                        : Version >= 90400 ? "('r','v','m')"
                                           : "('r','v')";
  if (Version < 70300) {
    return {"SELECT c.oid FROM pg_class c WHERE c.relname = $1 AND c.relkind IN " + kinds,
            {Name}};
  }
  return {"SELECT c.oid FROM pg_catalog.pg_class c, pg_catalog.pg_namespace n WHERE "
          "c.relnamespace = n.oid AND c.relname = $1 AND n.nspname = $2 AND c.relkind IN " +
              kinds,
          {Name, Schema}};
}

namespace {
QString OidTest(bool Many) { return Many ? QStringLiteral(" = ANY ($1::oid[])") : QStringLiteral(" = $1"); }
}  // namespace

TPgStatement PgTableOidsStatement(int Version) {
  const QString kinds = Version >= 100000  ? "('r','v','m','p')"
                        : Version >= 90400 ? "('r','v','m')"
                                           : "('r','v')";
  if (Version < 70300) {
    return {"SELECT c.oid, '' AS nspname, c.relname FROM pg_class c WHERE c.relkind IN " + kinds, {}};
  }
  return {"SELECT c.oid, n.nspname, c.relname FROM pg_catalog.pg_class c, pg_catalog.pg_namespace "
          "n WHERE c.relnamespace = n.oid AND n.nspname NOT IN ('pg_catalog','information_schema') "
          "AND c.relkind IN " + kinds,
          {}};
}

TPgStatement PgDefaultsStatement(int Version, const QString& Oid, bool Many) {
  // No order: the reader looks each default up by its table and column.
  if (Version >= 120000) {
    // A default names no column, so it is written without its relation (which saves the
    // server a lookup per row). A generated column's pg_attrdef row is its expression, which
    // the reader does not take: left out, the few generated columns as one hashed set
    // (joining every default to its pg_attribute row costs more than writing the defaults).
    return {"SELECT d.adnum AS num, pg_get_expr(d.adbin, 0) AS def, d.adrelid AS relid FROM pg_attrdef d "
            "WHERE d.adrelid" + OidTest(Many) + " AND (d.adrelid, d.adnum) NOT IN (SELECT g.attrelid, "
            "g.attnum FROM pg_attribute g WHERE g.attgenerated <> '')",
            {Oid}};
  }
  return {"SELECT d.adnum AS num, d.adsrc AS def, d.adrelid AS relid FROM pg_attrdef d WHERE "
          "d.adrelid" + OidTest(Many),
          {Oid}};
}

TPgStatement PgKeysStatement(int Version, const QString& Oid, bool Many) {
  const QString head =
      "SELECT ic.relname AS index_name, a.attname AS column_name, i.indisunique AS unique_key, "
      "i.indisprimary AS primary_key, i.indnatts AS column_count, i.indrelid AS relid FROM "
      "pg_class ic, pg_index i, "
      "pg_attribute a WHERE ic.oid = i.indexrelid AND ";
  // Rows come in the key's own column order (PRIMARY KEY (b, a) lists b first).
  QString match, position;
  if (Version < 80000) {
    QStringList any, at;
    for (int k = 0; k < 16; ++k) {
      any << QStringLiteral("i.indkey[%1] = a.attnum").arg(k);
      at << QStringLiteral("WHEN i.indkey[%1] = a.attnum THEN %1").arg(k);
    }
    match = "(" + any.join(" OR ") + ")";
    position = "CASE " + at.join(' ') + " END";
  } else if (Version >= 90400) {
    // The key's columns with their positions from one unnest: the subqueries over
    // generate_series below are estimated so high that the server compiles them (JIT). Each
    // column's name is one lookup of the attribute index by table and number; joined, the
    // planner reads every attribute of the table per key. An expression (number 0) has none.
    return {"SELECT ic.relname AS index_name, k.attname AS column_name, i.indisunique AS unique_key, "
            "i.indisprimary AS primary_key, i.indnatts AS column_count, i.indrelid AS relid FROM "
            "pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid CROSS JOIN LATERAL (SELECT n.attname, "
            "min(n.ord) AS ord FROM (SELECT u.ord, (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = "
            "i.indrelid AND a.attnum = u.attnum) AS attname FROM unnest(i.indkey::int2[]) WITH ORDINALITY "
            "AS u(attnum, ord)) n WHERE n.attname IS NOT NULL GROUP BY n.attname) k WHERE "
            "i.indrelid" + OidTest(Many) + " ORDER BY i.indrelid, ic.relname, k.ord",
            {Oid}};
  } else {
    match = "a.attnum IN (SELECT i.indkey[s.i] FROM generate_series(0, i.indnatts - 1) AS s(i))";
    position = "(SELECT min(s.i) FROM generate_series(0, i.indnatts - 1) AS s(i) WHERE "
               "i.indkey[s.i] = a.attnum)";
  }
  return {head + match + " AND a.attrelid = i.indrelid AND i.indrelid" + OidTest(Many) +
              " ORDER BY i.indrelid, ic.relname, " + position,
          {Oid}};
}

TPgStatement PgColumnsStatement(int Version, const QString& Oid, bool Many) {
  const QString identity = Version >= 100000 ? "a.attidentity" : "''::text AS attidentity";
  const QString generated = Version >= 120000 ? "a.attgenerated" : "''::text AS attgenerated";
  const QString dropped = Version >= 70300 ? " AND NOT a.attisdropped" : "";
  // Domains are read as their base type; an enum brings its labels in order. No order: the
  // reader puts each table's columns in their order (a sort of every row of the schema
  // costs the server more than the rest of the statement).
  const QString enums =
      Version >= 90100
          ? "CASE WHEN t.typtype = 'e' THEN (SELECT string_agg(quote_literal(e.enumlabel), ',' ORDER BY "
            "e.enumsortorder) FROM pg_enum e WHERE e.enumtypid = t.oid) END"
          : "NULL::text";
  return {"SELECT a.attname, t.typname, a.attlen, a.atttypmod, a.attnotnull, a.atthasdef, "
          "a.attnum, a.atttypid, " + identity + ", " + generated +
              ", t.typtype::text AS typtype, bt.typname AS basetypname, t.typtypmod, " + enums +
              " AS enumlabels, a.attrelid AS relid FROM pg_attribute a JOIN pg_type t ON "
              "a.atttypid = t.oid LEFT JOIN pg_type bt ON bt.oid = t.typbasetype WHERE "
              "a.attrelid" + OidTest(Many) + " AND a.attname NOT LIKE "
              "'....%' AND a.attnum > 0" + dropped,
          {Oid}};
}

TPgStatement PgOriginColumnsStatement(int Version, unsigned TableOid) {
  const QString identity = Version >= 100000 ? "a.attidentity" : "''::text";
  const QString generated = Version >= 120000 ? "a.attgenerated" : "''::text";
  return {"SELECT a.attnum, a.attnotnull, pg_get_expr(d.adbin, d.adrelid), " + identity +
              ", " + generated + " FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND "
              "d.adnum = a.attnum WHERE a.attrelid = $1 AND a.attnum > 0",
          {QString::number(TableOid)}};
}

qint64 PgColumnSize(const QString& TypeName, int AttLen, int TypMod) {
  qint64 size = AttLen;
  // PostGIS keeps a column's geometry type and spatial reference in the modifier, not a length.
  if (TypeName == "geometry" || TypeName == "geography") return 0;
  if (size < 1) {
    if (TypeName.compare("bit", Qt::CaseInsensitive) == 0 ||
        TypeName.compare("varbit", Qt::CaseInsensitive) == 0) {
      size = TypMod;
    } else {
      size = qint64(TypMod) - 4;
    }
    if (size < 1) size = 0;
  }
  if (TypeName == "numeric") size >>= 16;
  return size;
}

int PgColumnScale(const QString& TypeName, int TypMod) {
  // numeric's modifier is ((precision << 16) | scale) + 4; -1 when it has none.
  if (TypeName != "numeric" || TypMod < 4) return 0;
  return (TypMod - 4) & 0xffff;
}
