// Builds the demo: runs the SQL script into a fresh SQLite database, then makes a project on
// it the way the program does (connecting reads its tables and views), with the captions,
// edit controls and lookups that make the generated site pleasant to try.
//   corv_makedemo <script.sql> <out.db> <out.vnx>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"

namespace {

// Runs every statement in the text. sqlite3_exec stops at the first error, and what ran before it
// stays unless the script opened a transaction. The error text is allocated by SQLite and must go
// back through sqlite3_free, which accepts null.
bool Exec(sqlite3* ADb, const QByteArray& ASql) {
  char* error = nullptr;
  if (sqlite3_exec(ADb, ASql.constData(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "corv_makedemo: %s\n", error ? error : "error");
  sqlite3_free(error);
  return false;
}

// One row of settings for one field, applied by Configure. The strings must never be null, because
// Configure tests for empty by reading the first character; rows that leave out the lookup get ""
// for the last three.
struct TFieldSetting {
  const char* Table;
  const char* Field;
  const char* Caption;
  const char* EditTag;  // empty: the default
  // A lookup table, its key and the field shown instead of the key.
  const char* LinkTable = "";
  const char* LinkFld = "";
  const char* LinkDispFld = "";
};

const TFieldSetting FieldSettings[] = {
    {"categories", "category_id", "ID", ""},
    {"categories", "category_name", "Category", ""},
    {"categories", "description", "Description", "TEXTAREA"},
    {"customers", "customer_id", "ID", ""},
    {"customers", "company", "Company", ""},
    {"customers", "contact", "Contact", ""},
    {"customers", "city", "City", ""},
    {"customers", "country", "Country", "RADIO"},
    {"customers", "email", "E-mail", ""},
    {"customers", "active", "Active", "CHECKBOX"},
    {"products", "product_id", "ID", ""},
    {"products", "product_name", "Product", ""},
    {"products", "category_id", "Category", "SELECT", "categories", "category_id", "category_name"},
    {"products", "unit_price", "Unit price", ""},
    {"products", "in_stock", "In stock", ""},
    {"products", "discontinued", "Discontinued", "CHECKBOX"},
    {"orders", "order_id", "Order", ""},
    {"orders", "customer_id", "Customer", "SELECT", "customers", "customer_id", "company"},
    {"orders", "order_date", "Order date", ""},
    {"orders", "shipped", "Shipped", ""},
    {"orders", "notes", "Notes", "TEXTAREA"},
    {"order_details", "order_id", "Order", ""},
    {"order_details", "product_id", "Product", "SELECT", "products", "product_id", "product_name"},
    {"order_details", "quantity", "Quantity", ""},
    {"order_details", "unit_price", "Unit price", ""},
    {"order_totals", "order_id", "Order", ""},
    {"order_totals", "company", "Customer", ""},
    {"order_totals", "order_date", "Order date", ""},
    {"order_totals", "total", "Total", ""},
};

const QPair<const char*, const char*> TableCaptions[] = {
    {"categories", "Categories"}, {"customers", "Customers"},         {"products", "Products"},
    {"orders", "Orders"},         {"order_details", "Order Details"}, {"order_totals", "Order totals"},
};

// The demo's settings; false with the reason on stderr when the project lacks what they name.
bool Configure(TModel& AModel) {
  auto database = AModel.Project()->Database();
  bool ok = true;
  // Reports a missing name and carries on, so one run lists all of them instead of stopping at the
  // first.
  const auto fail = [&](const QString& AWhat) {
    std::fprintf(stderr, "corv_makedemo: %s\n", qPrintable(AWhat));
    ok = false;
  };
  for (const auto& [name, caption] : TableCaptions) {
    if (const auto table = database->Tables().Find(name)) table->Store(TblP_Caption, QString::fromUtf8(caption));
    else fail(QStringLiteral("no table %1").arg(name));
  }
  for (const TFieldSetting& s : FieldSettings) {
    const auto table = database->Tables().Find(s.Table);
    // A missing table also ends up here as a missing field. Without "orders", for example, the run
    // prints one "no table" line and then five "no field" lines, one for each of its rows.
    const auto field = table ? table->Fields().Find(s.Field) : nullptr;
    if (!field) {
      fail(QStringLiteral("no field %1.%2").arg(s.Table, s.Field));
      continue;
    }
    field->Store(FldP_Caption, QString::fromUtf8(s.Caption));
    // The caption is stored for each row, but an empty edit tag or lookup table leaves the field
    // as connecting made it.
    if (*s.EditTag) field->Store(FldP_EditTag, QString::fromUtf8(s.EditTag));
    // For products.category_id this links to categories by category_id and displays category_name
    // in place of the number.
    if (*s.LinkTable) {
      field->Store(FldP_LookupSource, QStringLiteral("Table"));
      field->Store(FldP_LinkTable, QString::fromUtf8(s.LinkTable));
      field->Store(FldP_LinkFld, QString::fromUtf8(s.LinkFld));
      field->Store(FldP_LinkDispFld, QString::fromUtf8(s.LinkDispFld));
    }
  }
  // The lines below use what Find returns without checking it. They may do so because each table
  // and field they name also has a row in FieldSettings, so a missing one has already ended the
  // function here. Taking such a row out, or naming a new field below, calls for a check of its
  // own.
  if (!ok) return false;
  const auto customers = database->Tables().Find("customers");
  const auto country = customers->Fields().Find("country");
  country->Store(FldP_LookupSource, QStringLiteral("Values"));
  // Five entries parted by bars, each a pair of quoted strings; the raw literal keeps the quotes
  // as they are, and fromUtf8 is needed for the "Ö".
  country->Store(FldP_UserValues, QString::fromUtf8(
      R"("Norway","Norge"|"France","France"|"Austria","Österreich"|"Italy","Italia"|"Portugal","Portugal")"));
  customers->Fields().Find("email")->Store(FldP_List, false);
  for (const char* f : {"company", "city"}) customers->Fields().Find(f)->Store(FldP_QuickSearch, true);
  database->Tables().Find("categories")->Fields().Find("category_name")->Store(FldP_QuickSearch, true);
  database->Tables().Find("products")->Fields().Find("product_name")->Store(FldP_QuickSearch, true);
  const auto project = AModel.Project();
  project->Store(PrjP_HtmlTitle, QStringLiteral("Corvane Demo Shop"));
  project->Store(PrjP_FooterText, QStringLiteral("Generated by Corvane"));
  project->Store(PrjP_CsprojName, QStringLiteral("Demo"));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Exit codes: 2 for a wrong number of arguments, 1 for a step that failed, 0 once the project is
  // saved.
  if (argc != 4) {
    std::fprintf(stderr, "usage: corv_makedemo <script.sql> <out.db> <out.vnx>\n");
    return 2;
  }
  const QString script = QString::fromLocal8Bit(argv[1]);
  // Made absolute because this path also goes into the project's connection values, where a
  // relative one would depend on the folder the tool was started in.
  const QString dbFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString vnxFile = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();

  // Opened before the old database is removed, so an unreadable script leaves the earlier output
  // in place.
  QFile sql(script);
  if (!sql.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "corv_makedemo: cannot read %s\n", argv[1]);
    return 1;
  }
  // sqlite3_open would reuse an existing file, and the script would then run into the tables of
  // the last run.
  QFile::remove(dbFile);
  sqlite3* db = nullptr;
  if (sqlite3_open(dbFile.toUtf8().constData(), &db) != SQLITE_OK) return 1;
  const bool filled = Exec(db, sql.readAll());
  // Closed whether or not the script succeeded, and before the model connects to the same file.
  sqlite3_close(db);
  if (!filled) return 1;

  TModel model;
  model.NewProject("demo");
  TZKConnectionValues values;
  // DbName takes the bare file name and the two paths the full one: "out/shop.db" gives "shop.db"
  // here.
  values.DbName = QFileInfo(dbFile).fileName();
  values.DbType = QStringLiteral("SQLITE");
  values.DbPath = dbFile;
  values.DbPhyPath = dbFile;
  if (!model.Connect(values)) {
    std::fprintf(stderr, "corv_makedemo: %s\n", qPrintable(model.LastError()));
    return 1;
  }
  // Needs the tables and fields that Connect has just read, so it cannot move above it.
  if (!Configure(model)) return 1;

  // The old project goes only now, so a run that fails earlier keeps it, although the database
  // beside it has been replaced by then.
  QFile::remove(vnxFile);
  if (!model.Save(vnxFile)) {
    std::fprintf(stderr, "corv_makedemo: %s\n", qPrintable(model.LastError()));
    return 1;
  }
  return 0;
}
