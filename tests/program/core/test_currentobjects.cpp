// Current objects and bookmarks, field lists and predicates, the database kind: on the real
// component with a small project.
#include <QSqlDatabase>

#include "program/core/tappstate.h"
#include "support/appfixture.h"

namespace {

// The tests work on the shop project opened in the component and on the state's own list of object
// names, which SetUp fills by hand. The field lists need a table to be in both, as the cases
// nosuch and ghost show.
class CurrentObjectsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ShopProject());
    State->ObjectNames.Add("orders", 1);
    State->ObjectNames.Add("customers", 2);
    State->ObjectNames.Add("empty", 5);
  }
  TZKTables Tables() const { return State->Project.Database().Tables(); }
  QString CurrentTable() const { return Tables().CurrentTableName(); }
  // The current field is kept per table, so the table is chosen first and then the field within
  // it. An empty field name leaves that table's current field as it was.
  void SetCurrent(const QString& ATable, const QString& AField = QString()) {
    Tables().SetCurrent(ATable);
    if (!AField.isEmpty()) Tables().Item(ATable).Fields().SetCurrent(AField);
  }
  QString CurrentField(const QString& ATable) const { return Tables().Item(ATable).Fields().CurrentFieldName(); }
  TCurrentObjects& C() { return State->Current; }
};

}  // namespace

TEST_F(CurrentObjectsTest, NestedBookmarksRestoreInReverseOrder) {
  SetCurrent("orders", "customer");
  C().SetBookmark();
  SetCurrent("customers");
  C().SetBookmark();
  SetCurrent("empty");
  // The last bookmark set is the first one restored: customers comes back here, and orders with
  // the next call.
  C().GotoBookmark();
  EXPECT_EQ(CurrentTable(), "customers");
  // Moving the current field of orders to id makes the restore visible. Without this step customer
  // would still be current and the check below would prove nothing.
  SetCurrent("orders", "id");
  C().GotoBookmark();
  EXPECT_EQ(CurrentTable(), "orders");
  EXPECT_EQ(CurrentField("orders"), "customer");
  EXPECT_EQ(C().BookmarkDepth(), 0);
  EXPECT_EQ(C().GetCurrentTable().TableName(), "orders");
  EXPECT_EQ(C().GetCurrentField().FieldName(), "customer");
}

TEST_F(CurrentObjectsTest, InnerBookmarkWithoutCurrentTableKeepsTheOuterOne) {
  SetCurrent("orders");
  C().SetBookmark();
  // An empty name leaves no table current, and GetCurrentTable then gives an object that tests as
  // false.
  SetCurrent(QString());
  EXPECT_FALSE(C().GetCurrentTable());
  C().SetBookmark();  // pushes an empty entry
  EXPECT_EQ(C().BookmarkDepth(), 2);
  SetCurrent("customers");
  C().GotoBookmark();  // pops it, nothing to restore
  EXPECT_EQ(CurrentTable(), "customers");
  C().GotoBookmark();
  EXPECT_EQ(CurrentTable(), "orders");
  EXPECT_EQ(C().BookmarkDepth(), 0);
  C().GotoBookmark();  // an unmatched goto does nothing
  EXPECT_EQ(CurrentTable(), "orders");
}

TEST_F(CurrentObjectsTest, FieldListsStartEmptyAndKeepTheCurrentTable) {
  SetCurrent("customers");
  QStringList list;
  QList<int> types;
  // The table is found in any case. The list opens with an empty entry, and types gets a 0 for it,
  // so both lists keep the same index for a field.
  C().GetFld("ORDERS", list, nullptr, &types);
  EXPECT_EQ(list, (QStringList{"", "id", "customer"}));
  EXPECT_EQ(types, (QList<int>{0, 3, 202}));
  EXPECT_EQ(CurrentTable(), "customers");
  // The same list is passed again without being cleared, and the fields of orders are gone from
  // it: each call fills it afresh.
  C().GetFld6("customers", list);
  EXPECT_EQ(list, (QStringList{"", "notes"}));
  C().GetFld3("customers", list, true);
  EXPECT_EQ(list, (QStringList{"", "id"}));
  // The current field is handed to the predicate.
  SetCurrent("orders", "customer");
  // customer is the current field of orders, so the predicate drops it and id is left.
  C().GetFld("orders", list, IsAutoFillTargetField);
  EXPECT_EQ(list, (QStringList{"", "id"}));
  // Unknown to the object list, or to the component: only the empty entry.
  C().GetFld("nosuch", list, nullptr);
  EXPECT_EQ(list, QStringList{""});
  State->ObjectNames.Add("ghost", 1);
  C().GetFld("ghost", list, nullptr);
  EXPECT_EQ(list, QStringList{""});
  // The look-ups that found nothing also left the bookmark stack even and the current table in
  // place.
  EXPECT_EQ(C().BookmarkDepth(), 0);
  EXPECT_EQ(CurrentTable(), "orders");
}

TEST(FieldPredicates, TypesFlagsAndLookups) {
  auto field = [](int AType, int AFlags, int ASize) {
    TFieldFacts f;
    f.FieldName = "f";
    f.FieldType = AType;
    f.Flags = AFlags;
    f.Size = ASize;
    return f;
  };
  // The variants are copies that differ in one setting from the one they are made from. A TEXT
  // field needs ForceSelection to count as a table lookup, a RADIO field does not, and without a
  // link table RADIO does not count either.
  TFieldFacts lookup = field(202, 4, 50);
  lookup.LookupSource = "Table";
  lookup.LinkTable = "customers";
  lookup.EditTag = "TEXT";
  TFieldFacts forced = lookup;
  forced.ForceSelection = true;
  TFieldFacts radio = lookup;
  radio.EditTag = "RADIO";
  TFieldFacts unlinked = radio;
  unlinked.LinkTable.clear();
  struct Case {
    TFieldFacts Field;
    bool (*Predicate)(const TFieldFacts&, const TFieldFacts*);
    bool Expected;
  };
  // The first four rows vary one thing at a time: type 202 passes with size 0 and fails with 50,
  // type 201 passes with size 50, and fails once its flags are 0.
  const Case cases[] = {
      {field(202, 4, 0), IsUpdatableTextField, true},
      {field(202, 4, 50), IsUpdatableTextField, false},
      {field(201, 4, 50), IsUpdatableTextField, true},
      {field(201, 0, 0), IsUpdatableTextField, false},
      {field(3, 8, 0), IsUpdatableNumericField, true},  // unknown whether updatable counts
      {field(205, 4, 0), IsLinkableField, false},
      {field(132, 4, 0), IsLinkableField, false},
      {field(135, 4, 0), IsSimpleTypeField, true},
      {field(145, 4, 0), IsSimpleTypeField, false},
      {field(300, 4, 0), IsNumericField, false},
      {lookup, IsTableLookupField, false},
      {forced, IsTableLookupField, true},
      {radio, IsTableLookupField, true},
      {unlinked, IsTableLookupField, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Predicate(c.Field, nullptr), c.Expected) << c.Field.FieldType << "/" << c.Field.Flags;
  // The auto-fill target drops the current field itself, not one differing only in case.
  TFieldFacts upper = field(202, 4, 0), lower = field(202, 4, 0);
  upper.FieldName = "Name";
  lower.FieldName = "name";
  EXPECT_FALSE(IsAutoFillTargetField(upper, &upper));
  EXPECT_TRUE(IsAutoFillTargetField(lower, &upper));
  // Without a current field there is nothing to leave out, so the same field that was refused
  // above is accepted.
  EXPECT_TRUE(IsAutoFillTargetField(upper, nullptr));

  // A number without a name in the table is given back as its own digits.
  EXPECT_EQ(TCurrentObjects::DataTypeToText(15), "15");
  EXPECT_EQ(TCurrentObjects::DataTypeToText(64), "adFileTime");
  EXPECT_EQ(TCurrentObjects::DataTypeToText(202), "adVarWChar");
  EXPECT_EQ(TCurrentObjects::DataTypeToText(139), "adVarNumeric");
}

TEST_F(CurrentObjectsTest, FieldFactsAreReadFromTheComponent) {
  // FieldFacts copies a field's settings into a plain struct. That is why the predicates can be
  // tested above with made-up fields and no component.
  const TFieldFacts id = FieldFacts(Tables().Item("orders").Fields().Item("id"));
  EXPECT_EQ(id.FieldName, "id");
  EXPECT_EQ(id.FieldType, 3);
  EXPECT_TRUE(id.PrimaryKey);
  EXPECT_TRUE(IsPrimaryKeyField(id, nullptr));
  const TFieldFacts customer = FieldFacts(Tables().Item("orders").Fields().Item("customer"));
  EXPECT_EQ(customer.Size, 50);
  EXPECT_EQ(customer.Flags, 4);
  EXPECT_FALSE(customer.PrimaryKey);
}

TEST_F(CurrentObjectsTest, DatabaseKindFromServerTypeAndTypeText) {
  struct Case {
    const char* Server;
    const char* Type;
    TdbType Kind;
    const char* QuoteStart;
  };
  // The server text is tried for a kind, and where it is empty the type text decides. A server
  // text naming both MySQL and Microsoft SQL gives dbMySQL, so MySQL has to win over the other
  // match.
  const Case cases[] = {
      {"Microsoft SQL Server", "", dbMSSQL, "["},  {"Microsoft Access", "", dbAccess, "["},
      {"MySQL on Microsoft SQL", "", dbMySQL, "`"}, {"", "SQLITE", dbSQLite, "\""},
      {"", "PostgreSQL", dbPostgreSQL, "\""},       {"", "Oracle", dbOracle, "\""},
      {"", "ODBC", dbODBC, ""},                     {"", "CONNECTIONSTRING", dbOther, ""},
  };
  TZKDatabase db = State->Project.Database();
  for (const Case& c : cases) {
    // Both texts are set for every case, the empty ones too, so nothing of the case before can
    // decide the kind.
    db.SetServerType(c.Server);
    db.SetDbType(c.Type);
    EXPECT_EQ(State->DbKind.GetDbType(), c.Kind) << c.Server << c.Type;
    QString s, e;
    State->DbKind.GetSQLQuote(s, e);
    EXPECT_EQ(s, c.QuoteStart) << c.Server << c.Type;
  }
  db.SetServerType("");
  db.SetDbType("SQLITE");
  EXPECT_TRUE(State->DbKind.IsSQLite());
  EXPECT_FALSE(State->DbKind.IsMySQL());
  // No database: the kind is dbOther, the predicates read the Database tab's choice alone.
  State->ProjectModel.NewProject("nodb");
  // The state's project has to be fetched again after NewProject, or the checks below would still
  // ask the old project, which has a database.
  State->FetchProject();
  State->DbTypeChoice = "MySQL";
  EXPECT_EQ(State->DbKind.GetDbType(), dbOther);
  EXPECT_TRUE(State->DbKind.IsMySQL());
  EXPECT_FALSE(State->DbKind.IsSQLite());
  EXPECT_FALSE(State->DbKind.IsPostgreSQL());
}

TEST_F(CurrentObjectsTest, OracleSchemaIsSelectedAfterConnect) {
  TZKDatabase db = State->Project.Database();
  db.SetDbType("Oracle");
  db.SetDbSchema("SALES\"X");
  // A quote inside the schema name is doubled within the quoted name, so SALES\"X in the source,
  // five letters, a quote and an X, becomes \"SALES\"\"X\".
  EXPECT_EQ(State->DbKind.CurrentSchemaStatement(), "ALTER SESSION SET CURRENT_SCHEMA = \"SALES\"\"X\"");
  // A schema of blanks counts as none, and the statement is then empty.
  db.SetDbSchema("  ");
  EXPECT_EQ(State->DbKind.CurrentSchemaStatement(), "");
  db.SetDbSchema("SALES");
  db.SetDbType("PostgreSQL");
  EXPECT_EQ(State->DbKind.CurrentSchemaStatement(), "");
  // Nothing runs on a connection when there is nothing to select.
  {
    // The connection object lives in its own block because Qt wants no object using a connection
    // when removeDatabase is called.
    QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "afterconnect");
    conn.setDatabaseName(":memory:");
    ASSERT_TRUE(conn.open());
    // The type is still PostgreSQL here, so the statement is empty and the connection is left
    // alone. Switching to Oracle below makes the same call run it.
    EXPECT_NO_THROW(State->DbKind.ADOConnectionAfterConnect(conn));
    db.SetDbType("Oracle");
    EXPECT_THROW(State->DbKind.ADOConnectionAfterConnect(conn), ECorvaneError);  // SQLite refuses it
    conn.close();
  }
  QSqlDatabase::removeDatabase("afterconnect");
}
