// Oracle through an installed Oracle ODBC driver on the data module's connection. Catalog
// statements bind the owner and table name.
#include <sql.h>
#include <sqlext.h>

#include <QRegularExpression>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/odbcbuilders.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

// Throws when there is no data module or no open connection, so the callers use the handle without
// testing it.
void* Dbc(const TReadContext& C) {
  void* d = C.Dm ? C.Dm->OdbcConnection() : nullptr;
  if (!d) throw EDatabaseError("No Oracle database is open");
  return d;
}

}  // namespace

// The catalog statements with "?" take the table name first and the owner second, the order of the
// list GetOracleTable binds. Their result columns are read by position there, so a changed select
// list must be changed in both places.
QString OraDefaultsStatement() {
  return "SELECT COLUMN_NAME, DATA_DEFAULT FROM SYS.ALL_TAB_COLUMNS WHERE TABLE_NAME = ? AND "
         "OWNER = ?";
}
// Constraint names are unique only within an owner, so the join compares the owner as well as the
// name.
QString OraKeysStatement() {
  return "SELECT COLS.TABLE_NAME, COLS.COLUMN_NAME, COLS.POSITION, CONS.STATUS, CONS.OWNER FROM "
         "ALL_CONSTRAINTS CONS, ALL_CONS_COLUMNS COLS WHERE COLS.TABLE_NAME = ? AND CONS.OWNER = ? "
         "AND CONS.CONSTRAINT_TYPE = 'P' AND CONS.CONSTRAINT_NAME = COLS.CONSTRAINT_NAME AND "
         "CONS.OWNER = COLS.OWNER ORDER BY COLS.TABLE_NAME, COLS.POSITION";
}
QString OraColumnsStatement() {
  return "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE FROM "
         "ALL_TAB_COLUMNS WHERE TABLE_NAME = ? AND OWNER = ? ORDER BY COLUMN_ID";
}
// Gives one row for each column of a unique index. BuildOracleTable counts these rows to tell a
// one-column index from a wider one.
QString OraUniqueIndexColumnsStatement() {
  return "SELECT C.INDEX_NAME, C.COLUMN_NAME FROM ALL_IND_COLUMNS C, ALL_INDEXES I WHERE I.OWNER = "
         "C.INDEX_OWNER AND I.INDEX_NAME = C.INDEX_NAME AND I.TABLE_NAME = ? AND I.TABLE_OWNER = ? "
         "AND I.UNIQUENESS = 'UNIQUE' ORDER BY C.INDEX_NAME, C.COLUMN_POSITION";
}
QString OraIdentityStatement() {
  return "SELECT COLUMN_NAME FROM ALL_TAB_IDENTITY_COLS WHERE TABLE_NAME = ? AND OWNER = ?";
}
// Only triggers that fire before a row is inserted, or compound ones, can supply a key value. The
// event is compared as a whole, so a trigger on "INSERT OR UPDATE" is not returned.
QString OraTriggersStatement() {
  return "SELECT TRIGGER_TYPE, TRIGGER_BODY FROM ALL_TRIGGERS WHERE TABLE_NAME = ? AND OWNER = ? "
         "AND (TRIGGER_TYPE = 'BEFORE EACH ROW' OR TRIGGER_TYPE = 'COMPOUND') AND "
         "TRIGGERING_EVENT = 'INSERT'";
}
// Fills the database list, since on Oracle a user's schema takes the place of a database.
QString OraUserListStatement() {
  return "SELECT USERNAME FROM ALL_USERS WHERE USERNAME NOT IN ('SYS','SYSTEM','DBSNMP','OUTLN') "
         "ORDER BY 1";
}

QString TextBetween(const QString& Text, const QString& From, const QString& To) {
  const int a = Text.indexOf(From);
  if (a < 0) return {};
  // The search for the end starts behind the first marker, so the two cannot overlap. The result
  // keeps the first marker and leaves out the second: "xAyBz" with "A" and "B" gives "Ay". Case
  // counts in both.
  const int b = Text.indexOf(To, a + From.size());
  if (b < 0) return {};
  return Text.mid(a, b - a);
}

TSchemaTable BuildOracleTable(const QString& AName, int ServerVersion, QChar Quote,
                              const TOraRows& Rows) {
  // Picks the sequence call out of a trigger body: ":new.ID := SEQ.nextval;" yields "SEQ.nextval".
  // It must follow a blank or "=" and be followed by a blank or ";". Being static, the pattern is
  // compiled once.
  static const QRegularExpression seq(QStringLiteral("[=\\s](\\S+\\.nextval)[\\s;]"),
                                      QRegularExpression::CaseInsensitiveOption);
  TSchemaTable table;
  table.Name = AName;
  table.TableType = "TABLE";
  QStringList keys;
  for (const TOraColumnRow& r : Rows.Columns) {
    TSchemaField f;
    f.Name = r.ColumnName;
    f.DataTypeName = r.DataType;
    // The null flags travel beside the numbers because toInt turns a null into 0, and a NUMBER
    // without a scale is not the same as one with scale 0.
    f.ADODataType = OraTypeToAdoType(r.DataType, r.DataPrecision.isNull(),
                                     r.DataPrecision.toInt(), r.DataScale.isNull(),
                                     r.DataScale.toInt());
    f.NativeDataType = f.ADODataType;
    f.Size = r.DataLength;
    // NUMBER(p,s): the catalog's length is its storage; the precision is the size.
    if (r.DataType == "NUMBER" && !r.DataPrecision.isNull()) {
      // NUMBER(10,2) gets size 10 and scale 2, whereas a NUMBER declared without precision keeps
      // the catalog's length.
      f.Size = r.DataPrecision.toInt();
      f.Scale = r.DataScale.toInt();
    }
    const QString def = Rows.Defaults.value(f.Name);
    f.DefaultValue = def;  // Oracle defaults stay as written
    f.SetDbDefault(Rows.Defaults.contains(f.Name), def);
    f.IsPrimaryKey = Rows.KeyColumns.contains(f.Name);
    if (f.IsPrimaryKey) keys << f.Name;
    QString firstIndex;
    for (const TOraIndexColumn& ic : Rows.UniqueIndexColumns) {
      if (ic.ColumnName == f.Name) {
        firstIndex = ic.IndexName;
        break;
      }
    }
    // A unique index makes a column unique only when it has no other column: one on (A, B) counts
    // 2, so neither column is marked through it.
    if (!firstIndex.isEmpty()) {
      int count = 0;
      for (const TOraIndexColumn& ic : Rows.UniqueIndexColumns) count += ic.IndexName == firstIndex;
      f.Unique = count == 1;
    }
    // Automatic numbering is looked for only in a key of one column that has a unique index to
    // itself. The identity list and the default are tried first, and the triggers only if those
    // say nothing.
    if (Rows.KeyColumns.size() == 1 && f.Unique && f.IsPrimaryKey) {
      if (ServerVersion > 119999) {
        f.AutoIncrement = Rows.IdentityColumns.contains(f.Name) ||
                          def.contains(".nextval", Qt::CaseInsensitive);
      }
      if (!f.AutoIncrement) {
        for (const TOraTriggerRow& t : Rows.Triggers) {
          QString body = t.TriggerBody;
          if (t.TriggerType == "COMPOUND") {
            // Narrowed to the section that runs before each row, so a sequence used elsewhere in a
            // compound trigger does not count. Without that section the body becomes empty and
            // fails the test below.
            body = TextBetween(body, "BEFORE EACH ROW IS", "END BEFORE EACH ROW");
          }
          // The body must both draw from a sequence and name this column's new value, either plain
          // as :new.ID or quoted as :new."ID".
          if (body.contains(".nextval", Qt::CaseInsensitive) &&
              (body.contains(":new." + f.Name, Qt::CaseInsensitive) ||
               body.contains(":new." + QuoteName(f.Name, Quote), Qt::CaseInsensitive))) {
            const auto m = seq.match(body);
            if (m.hasMatch()) {
              f.AutoIncrement = true;
              // The sequence call replaces the column's default, and the first trigger that
              // matches decides.
              f.DefaultValue = m.captured(1);
              break;
            }
          }
        }
      }
    }
    f.ReadOnly = f.AutoIncrement;
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = !r.Nullable;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    table.Fields.push_back(std::move(f));
  }
  table.PKField = keys.join(',');
  return table;
}

void LoadOracleList(const TReadContext& C, const QString& DatabaseName, TListResult& Out) {
  TOdbcStatement st(Dbc(C));
  // DatabaseName only chooses between the two lists: when blank, the users are listed, otherwise
  // the tables and views of C.Schema.
  if (DatabaseName.trimmed().isEmpty()) {
    for (const auto& row : st.Query(OraUserListStatement())) Out.Databases << RowText(row, 0);
    return;
  }
  for (const auto& row : st.Tables(C.Schema, {}, "TABLE,VIEW")) {
    // The owner is a search pattern to the driver ("_" matches any character).
    if (!SameName(RowText(row, 1), C.Schema)) continue;
    TSchemaTableInfo t;
    t.Schema = C.Schema;
    t.Name = RowText(row, 2);
    t.TableType = RowText(row, 3) == "VIEW" ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

// A custom view is described from its SELECT alone. For a table the catalog rows are gathered
// first and BuildOracleTable then works on them without the connection. One statement object
// serves all the queries, as each leaves it reset.
TSchemaTable GetOracleTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  void* dbc = Dbc(C);
  TOdbcStatement st(dbc);
  if (!ASQL.trimmed().isEmpty()) {
    // Described through the driver: no temporary table is created on the server.
    TSchemaTable table;
    table.Name = AName;
    table.TableType = "CUSTOMVIEW";
    for (const TOdbcColumn& c : st.Describe(CustomViewStatement(ASQL, false))) {
      TSchemaField f;
      f.Name = c.Name;
      f.DataTypeName = c.TypeName;
      // A described column has no nulls to report, so precision 0 stands for "not given" and marks
      // the scale as not given too.
      f.ADODataType = OraTypeToAdoType(c.TypeName, c.Precision == 0, c.Precision, c.Precision == 0,
                                       c.Scale);
      f.NativeDataType = f.ADODataType;
      f.Size = c.Size;
      if (c.Precision > 0) f.Scale = c.Scale;
      f.ADOAttributes = adFldUpdatable;
      f.Required = c.Nullable == SQL_NO_NULLS;
      if (!f.Required) f.ADOAttributes |= adFldNullable;
      table.Fields.push_back(std::move(f));
    }
    return table;
  }
  const QStringList p{AName, C.Schema};
  TOraRows rows;
  for (const auto& r : st.Query(OraColumnsStatement(), p)) {
    TOraColumnRow c;
    c.ColumnName = RowText(r, 0);
    c.DataType = RowText(r, 1);
    c.DataLength = RowText(r, 2).toLongLong();
    // Kept as QVariant, since RowText would turn a null precision into an empty text and the
    // builder could no longer tell that it was missing.
    c.DataPrecision = r.size() > 3 ? r[3] : QVariant();
    c.DataScale = r.size() > 4 ? r[4] : QVariant();
    c.Nullable = RowText(r, 5) != "N";
    rows.Columns.push_back(c);
  }
  for (const auto& r : st.Query(OraDefaultsStatement(), p)) {
    rows.Defaults.insert(RowText(r, 0), RowText(r, 1));
  }
  for (const auto& r : st.Query(OraKeysStatement(), p)) rows.KeyColumns << RowText(r, 1);
  for (const auto& r : st.Query(OraUniqueIndexColumnsStatement(), p)) {
    rows.UniqueIndexColumns.push_back({RowText(r, 0), RowText(r, 1)});
  }
  // The same bound as in BuildOracleTable, which looks at IdentityColumns only above it; keep the
  // two equal.
  if (C.ServerVersion > 119999) {
    try {
      for (const auto& r : st.Query(OraIdentityStatement(), p)) rows.IdentityColumns << RowText(r, 0);
    } catch (const EDatabaseError&) {
      // an older dictionary without identity columns
    }
  }
  // Triggers that cannot be read do not stop the table from loading; numbering is then recognized
  // from identity columns and defaults alone. Query returns only complete results, so a failure
  // leaves no partial list.
  try {
    for (const auto& r : st.Query(OraTriggersStatement(), p)) {
      rows.Triggers.push_back({RowText(r, 0), RowText(r, 1)});
    }
  } catch (const EDatabaseError&) {
  }
  // The double quote is Oracle's own identifier quote. The builder needs it only to recognize a
  // quoted column name in trigger text.
  return BuildOracleTable(AName, C.ServerVersion, C.Quote.isNull() ? QChar('"') : C.Quote, rows);
}
