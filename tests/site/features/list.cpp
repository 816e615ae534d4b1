// The list pages on the shared sites: the setup step and the tests.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// Tasks with their own page options; notes listed only after a search; items with the list's
// other forms (inline add and copy, grid edit, multi-update, confirmation steps, record pagers).
const char* const kTasks = "list_tasks";
const char* const kNotes = "list_notes";
const char* const kItems = "list_items";
// Locked: its list forms, which anonymous visitors may see the list of but not use.
const char* const kLocked = "list_locked";
// Pages opened in the dialog over the list.
const char* const kDialog = "list_dialog";
// An upload carried through the add form's confirmation step.
const char* const kFiles = "list_files";
// Edited in the grid with a duplicate check (the database itself takes any code).
const char* const kCodes = "list_codes";
const int kItemRows = 5;
const int kTaskRows = 25;
// Tasks the table's filter (state <> 'hidden') keeps out of the list.
const QList<int> kHiddenTasks = {3, 7};

QString Title(int i) { return QString("Task %1").arg(i, 2, 10, QChar('0')); }

}  // namespace

QStringList ListsTables(const QString& kind) {
  const QString id = kind == "postgresql" ? "id SERIAL PRIMARY KEY"
                     : kind == "mysql"    ? "id INT AUTO_INCREMENT PRIMARY KEY"
                                          : "id INTEGER PRIMARY KEY";
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kTasks));
  Exec(kind, QString("CREATE TABLE %1 (%2, title VARCHAR(40) NOT NULL UNIQUE, prio INTEGER, state VARCHAR(20))")
                 .arg(kTasks, id));
  for (int i = 1; i <= kTaskRows; ++i)
    Exec(kind, QString("INSERT INTO %1 (title, prio, state) VALUES ('%2', %3, '%4')")
                   .arg(kTasks, Title(i)).arg(i % 5).arg(kHiddenTasks.contains(i) ? "hidden" : i % 2 ? "open" : "done"));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kNotes));
  Exec(kind, QString("CREATE TABLE %1 (%2, body VARCHAR(40))").arg(kNotes, id));
  Exec(kind, QString("INSERT INTO %1 (body) VALUES ('first note'), ('second note')").arg(kNotes));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kItems));
  Exec(kind, QString("CREATE TABLE %1 (%2, name VARCHAR(40) NOT NULL UNIQUE, qty INTEGER, note VARCHAR(40))").arg(kItems, id));
  for (int i = 1; i <= kItemRows; ++i)
    Exec(kind, QString("INSERT INTO %1 (name, qty, note) VALUES ('Item %2', %2, 'note %2')").arg(kItems).arg(i));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kLocked));
  Exec(kind, QString("CREATE TABLE %1 (%2, name VARCHAR(40))").arg(kLocked, id));
  Exec(kind, QString("INSERT INTO %1 (name) VALUES ('kept 1'), ('kept 2')").arg(kLocked));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kDialog));
  Exec(kind, QString("CREATE TABLE %1 (%2, name VARCHAR(40) NOT NULL UNIQUE, qty INTEGER, shade VARCHAR(10))").arg(kDialog, id));
  Exec(kind, QString("INSERT INTO %1 (name, qty) VALUES ('Dialog 1', 1), ('Dialog 2', 2), ('Dialog 3', 3)").arg(kDialog));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kFiles));
  Exec(kind, QString("CREATE TABLE %1 (%2, name VARCHAR(40), doc VARCHAR(200) NOT NULL)").arg(kFiles, id));
  Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(kCodes));
  Exec(kind, QString("CREATE TABLE %1 (%2, code VARCHAR(20), note VARCHAR(40))").arg(kCodes, id));
  Exec(kind, QString("INSERT INTO %1 (code, note) VALUES ('one', 'first'), ('two', 'second')").arg(kCodes));
  return {kTasks, kNotes, kItems, kLocked, kDialog, kFiles, kCodes};
}

void SetUpLists(const QString& kind, TModel& model) {
  // A text the database keeps not NULL may be empty unless its validation demands a value:
  // these names and titles do.
  for (const auto& [table, field] : {std::pair{kTasks, "title"}, {kItems, "name"}, {kDialog, "name"}})
    Set(model, table, field, FldP_ValidateRequired, true);
  // The other features' lists keep their links in the last column (their tests read the cells
  // by position): the project's option, and that of the tables with options of their own.
  model.Project()->Store(PrjP_LinkOnLeft, false);
  // Tables with records per page of their own.
  const auto perPage = [&](const QString& table, int n) {
    SetObject(model, table, TblP_UseGlobalTableOptions, false);
    SetObject(model, table, TblP_RecPerPage, n);
    SetObject(model, table, TblP_LinksOnLeft, false);
  };
  if (kind != "sqlite") {
    perPage(ServerTable(kind), 5);
  } else {
    perPage("customers", 15);
    perPage("orders", 25);
    perPage("order_details", 30);
    perPage("order lines", 1000);
  }
  perPage(kTasks, 10);
  for (const auto& [property, value] : QList<QPair<int, QVariant>>{
           {TblP_PagerStyle, 2},
           {TblP_TopPager, false},
           {TblP_PageSizes, "10, 20,abc,-5"},
           {TblP_SortType, 2},
           {TblP_Filter, "\"state <> 'hidden'\""},
           {TblP_MultiDelete, true},
           {TblP_InlineEdit, true},
           {TblP_GridAdd, true},
           {TblP_CheckConflicts, true},
           {TblP_MultiPageEdit, true},
           {TblP_MultiPageLabels, "Basics \"More details\""},
           {TblP_ReturnOnEdit, "https://example.invalid/"},
           {TblP_ReturnOnGridAdd, "_GRIDADD"},
           {TblP_SequenceNo, true},
       })
    SetObject(model, kTasks, property, value);
  // The default sort: priority, then title backwards.
  Set(model, kTasks, "prio", FldP_SortSeq, 1);
  Set(model, kTasks, "title", FldP_SortSeq, 2);
  Set(model, kTasks, "title", FldP_SortOrder, "DESC");
  // The edit form's second page holds the state.
  for (const char* f : {"id", "title", "prio"}) Set(model, kTasks, f, FldP_PageNo, 1);
  Set(model, kTasks, "state", FldP_PageNo, 2);
  SetObject(model, kTasks, TblP_ListOptionBtnDropdown, true);
  SetObject(model, kNotes, TblP_SearchCriteria, true);
  // Items: links on the left as buttons; the record after add is viewed by its new key.
  SetObject(model, kItems, TblP_UseGlobalTableOptions, false);
  for (const auto& [property, value] : QList<QPair<int, QVariant>>{
           {TblP_LinkButton, true},
           {TblP_InlineAdd, true},
           {TblP_InlineCopy, true},
           {TblP_GridEdit, true},
           {TblP_MultiUpdate, true},
           {TblP_AddConfirm, true},
           {TblP_EditConfirm, true},
           {TblP_ViewPagePager, true},
           {TblP_EditPagePager, true},
           {TblP_ReturnOnAdd, "_VIEW"},
       })
    SetObject(model, kItems, property, value);
  for (const char* f : {"qty", "note"}) Set(model, kItems, f, FldP_MultiUpdate, true);
  // Anonymous visitors may list and view the locked table only.
  SetObject(model, kLocked, TblP_UseGlobalTableOptions, false);
  SetObject(model, kLocked, TblP_LinksOnLeft, false);
  for (int property : {TblP_MultiDelete, TblP_InlineEdit, TblP_InlineAdd, TblP_GridAdd, TblP_GridEdit, TblP_MultiUpdate})
    SetObject(model, kLocked, property, true);
  Set(model, kLocked, "name", FldP_MultiUpdate, true);
  SetObject(model, kLocked, TblP_AnonymousUserLevel, 8 | 32);
  for (int property : {TblP_ViewModal, TblP_AddModal, TblP_EditModal, TblP_DeleteModal, TblP_MultiUpdate, TblP_MultiUpdateModal})
    SetObject(model, kDialog, property, true);
  Set(model, kDialog, "qty", FldP_MultiUpdate, true);
  // Its grid rows are checked as the add and edit pages check their lookup and a value's range.
  Set(model, kDialog, "qty", FldP_Validate, "RANGE");
  Set(model, kDialog, "qty", FldP_Min, "0");
  Set(model, kDialog, "qty", FldP_Max, "100");
  SetObject(model, kDialog, TblP_GridAdd, true);
  SetObject(model, kDialog, TblP_GridEdit, true);
  Set(model, kDialog, "shade", FldP_EditTag, "SELECT");
  Set(model, kDialog, "shade", FldP_LookupSource, "Values");
  Set(model, kDialog, "shade", FldP_UserValues, R"("dark","Dark"|"light","Light")");
  model.Project()->Store(PrjP_ModalLogin, true);
  SetObject(model, kCodes, TblP_GridEdit, true);
  Set(model, kCodes, "code", FldP_CheckDuplicate, true);
  SetObject(model, kFiles, TblP_AddConfirm, true);
  SetObject(model, kFiles, TblP_EditConfirm, true);
  Set(model, kFiles, "doc", FldP_EditTag, "FILE");
  Set(model, kFiles, "doc", FldP_UploadFolder, "list-files");
  Set(model, kFiles, "doc", FldP_AllowedFileExt, "txt");
}

namespace {

// The columns of a task's row in the list: selection, sequence number, id, title, prio, state.
enum { kSelect, kSeq, kId, kTitle, kPrio, kState };

QStringList Column(const QList<QStringList>& rows, int column) {
  QStringList cells;
  for (const QStringList& r : rows) cells << r.value(column);
  return cells;
}

QStringList Titles(const QString& kind, const QString& orderBy, int limit) {
  QStringList titles;
  QSqlQuery q(Connect(kind));
  EXPECT_TRUE(q.exec(QString("SELECT title FROM %1 WHERE state <> 'hidden' ORDER BY %2 LIMIT %3").arg(kTasks, orderBy).arg(limit)));
  while (q.next()) titles << q.value(0).toString();
  return titles;
}

QString TaskId(const QString& kind, const QString& title) {
  return Value(kind, QString("SELECT id FROM %1 WHERE title = '%2'").arg(kTasks, title));
}

// Multi-delete of two rows with its one confirmation, and a grid add of three rows that is kept
// whole or, when one row fails in the database, not at all: on each kind's own transactions.
void DeletesSelectedAndAddsAGridInOneTransaction(const QString& kind, const std::function<QString(QString)>& url) {
  Http http;
  const QString list = url("/ListTasks");
  const QString first = TaskId(kind, Title(1)), second = TaskId(kind, Title(2));
  const QList<QPair<QString, QString>> chosen = {{"sel", "k0=" + first}, {"sel", "k0=" + second}};
  Response r = Submit(http, list + "?handler=DeleteSelected", chosen);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("Do you want to delete these 2 records?"));
  EXPECT_EQ(Column(TableRows(r.body), 1), (QStringList{Title(1), Title(2)})) << "the chosen records, shown once";
  EXPECT_EQ(Value(kind, QString("SELECT COUNT(*) FROM %1 WHERE id IN (%2, %3)").arg(kTasks, first, second)), "2")
      << "nothing is deleted before the confirmation";
  // Without the form's token nothing happens.
  r = http.Post(list + "?handler=DeleteSelected", chosen + QList<QPair<QString, QString>>{{"confirmed", "true"}}, false);
  EXPECT_EQ(r.status, 400);
  r = Submit(http, list + "?handler=DeleteSelected", chosen + QList<QPair<QString, QString>>{{"confirmed", "true"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, QString("SELECT COUNT(*) FROM %1 WHERE id IN (%2, %3)").arg(kTasks, first, second)), "0");

  const QString count = QString("SELECT COUNT(*) FROM %1").arg(kTasks);
  const int before = Value(kind, count).toInt();
  const auto grid = [](const QStringList& titles) {
    QList<QPair<QString, QString>> fields;
    for (int i = 0; i < titles.size(); ++i) {
      const QString row = QString("NewRows[%1].").arg(i);
      fields << qMakePair(row + "Title", titles[i]) << qMakePair(row + "Prio", QString::number(i))
             << qMakePair(row + "State", QString("open"));
    }
    return fields;
  };
  const QString form = list + "?handler=GridAdd&gridadd=3";
  const Response empty = http.Get(form);
  ASSERT_EQ(empty.status, 200);
  EXPECT_TRUE(empty.body.contains(R"(name="NewRows[2].Title")")) << "three blank rows";
  // The third title is taken: the database refuses it, and the two before it are not kept.
  r = Submit(http, form, grid({"Grid A", "Grid B", Title(5)}));
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("No record was added")) << r.body.toStdString();
  EXPECT_EQ(Value(kind, count).toInt(), before);
  // A row without its title is refused before the database is asked.
  r = Submit(http, form, grid({"Grid A", "", "Grid C"}));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "NewRows[1].Title"), "title is required.");
  EXPECT_EQ(Value(kind, count).toInt(), before);
  r = Submit(http, form, grid({"Grid A", "Grid B", "Grid C"}));
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_TRUE(r.location.contains("handler=GridAdd")) << "the return page after grid add: its form again";
  EXPECT_EQ(Value(kind, count).toInt(), before + 3);
  EXPECT_EQ(Value(kind, QString("SELECT prio FROM %1 WHERE title = 'Grid C'").arg(kTasks)), "2");
}

using Fields = QList<QPair<QString, QString>>;

QString ItemId(const QString& kind, const QString& name) {
  return Value(kind, QString("SELECT id FROM %1 WHERE name = '%2'").arg(kItems, name));
}
// An item as "name|qty|note".
QString Item(const QString& kind, const QString& id) {
  const QString row = kind == "mysql" ? "CONCAT_WS('|', name, COALESCE(qty, -1), COALESCE(note, ''))"
                                      : "name || '|' || COALESCE(qty, -1) || '|' || COALESCE(note, '')";
  return Value(kind, QString("SELECT %1 FROM %2 WHERE id = %3").arg(row, kItems, id));
}
QString ItemCount(const QString& kind) { return Value(kind, QString("SELECT COUNT(*) FROM %1").arg(kItems)); }

// Copy (on the add page and inline in the list) and inline add: the add form opens with the
// record's values and its key left for the database; every post passes the add page's checks,
// the add page's through its confirmation step, and leads to the new record's view page.
void CopiesAndAddsInline(const QString& kind, const std::function<QString(QString)>& url) {
  Http http;
  const QString source = ItemId(kind, "Item 2");
  Response r = http.Get(url("/ListItems/Create?copy=" + QUrl::toPercentEncoding("k0=" + source)));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(QRegularExpression(R"re(<input [^>]*name="Item.Name" [^>]*value="Item 2")re").match(r.body).hasMatch())
      << r.body.toStdString();
  EXPECT_TRUE(QRegularExpression(R"re(name="Item.Qty" [^>]*value="2")re").match(r.body).hasMatch());
  EXPECT_FALSE(r.body.contains(R"(name="Item.Id")")) << "the key is the database's";
  const QString before = ItemCount(kind);
  const Fields copy = {{"Item.Name", "Item 2 copy"}, {"Item.Qty", "2"}, {"Item.Note", "note 2"}};
  r = Submit(http, url("/ListItems/Create"), copy);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("Please confirm these values."));
  EXPECT_TRUE(r.body.contains("<td>Item 2 copy</td>"));
  EXPECT_EQ(ItemCount(kind), before) << "nothing is added before the confirmation";
  // The confirmed post passes the checks again: a name emptied meanwhile is refused.
  r = http.Post(url("/ListItems/Create"), {{"Item.Name", ""}, {"Item.Qty", "2"}, {"confirmed", "true"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "Item.Name"), "name is required.");
  r = http.Post(url("/ListItems/Create"), copy + Fields{{"confirmed", "true"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString added = ItemId(kind, "Item 2 copy");
  ASSERT_FALSE(added.isEmpty());
  EXPECT_NE(added, source);
  EXPECT_EQ(Item(kind, added), "Item 2 copy|2|note 2");
  EXPECT_EQ(r.location, url("/ListItems/Details?k0=" + added)) << "the new record's view page by its key";

  // Inline copy: the list's first row is the add form with the record's values.
  const QString list = url("/ListItems");
  r = http.Get(list + "?handler=InlineAdd&copy=" + QUrl::toPercentEncoding("k0=" + source));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(QRegularExpression(R"re(<tr class="inline-add">[\s\S]*name="Item.Name" [^>]*value="Item 2")re").match(r.body).hasMatch())
      << r.body.toStdString();
  // Refused by the add page's checks (a value not a number) and by the database (a name taken).
  for (const auto& [name, qty, problem] : {std::tuple{"Item inline", "many", "Item.Qty"}, {"Item 3", "1", ""}}) {
    SCOPED_TRACE(name);
    r = Submit(http, list + "?handler=InlineAdd", {{"Item.Name", name}, {"Item.Qty", qty}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    if (*problem) EXPECT_FALSE(FieldMessage(r.body, problem).isEmpty()) << r.body.toStdString();
    else EXPECT_TRUE(r.body.contains("The record was not added")) << r.body.toStdString();
    EXPECT_EQ(ItemCount(kind).toInt(), before.toInt() + 1);
  }
  r = Submit(http, list + "?handler=InlineAdd", {{"Item.Name", "Item inline"}, {"Item.Qty", "9"}, {"Item.Note", "<b>x</b>"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Item(kind, ItemId(kind, "Item inline")), "Item inline|9|<b>x</b>");
  // Without the form's token nothing is added.
  r = http.Post(list + "?handler=InlineAdd", {{"Item.Name", "Item forged"}}, false);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(ItemId(kind, "Item forged"), "");
}

// Grid edit saves the page's rows together or not at all; multi-update writes the chosen fields
// of the selected rows in one transaction; the edit page confirms before it saves and leads to
// the previous and next records.
void EditsAGridAndUpdatesSelected(const QString& kind, const std::function<QString(QString)>& url) {
  Http http;
  const QString list = url("/ListItems");
  const QString one = ItemId(kind, "Item 1"), two = ItemId(kind, "Item 4"), three = ItemId(kind, "Item 5");
  Response r = http.Get(list + "?handler=GridEdit");
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.body.contains(R"(name="EditRows[0].Name")")) << r.body.toStdString();
  // The rows as the form holds them, with one row changed.
  static const QRegularExpression row(R"re(name="EditKeys\[(\d+)\]" value="k0=(\d+)")re");
  QMap<QString, int> at;
  for (auto m = row.globalMatch(r.body); m.hasNext();) {
    const auto next = m.next();
    at[next.captured(2)] = next.captured(1).toInt();
  }
  ASSERT_TRUE(at.contains(one) && at.contains(two)) << r.body.toStdString();
  // Each row posted carries its key, whatever its place in the form.
  const auto grid = [&](const QString& firstName, const QString& secondName) {
    Fields f;
    int i = 0;
    for (const auto& [id, name] : {std::pair{two, secondName}, {one, firstName}}) {
      const QString p = QString("EditRows[%1].").arg(i);
      f << qMakePair(QString("EditKeys[%1]").arg(i++), "k0=" + id) << qMakePair(p + "Name", name)
        << qMakePair(p + "Qty", QString("40")) << qMakePair(p + "Note", QString("grid"));
    }
    return f;
  };
  const QString firstBefore = Item(kind, one), secondBefore = Item(kind, two);
  // The second name is taken: neither row is saved.
  r = Submit(http, list + "?handler=GridEdit", grid("Item 1 grid", "Item 5"));
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("No record was saved")) << r.body.toStdString();
  EXPECT_EQ(Item(kind, one), firstBefore);
  EXPECT_EQ(Item(kind, two), secondBefore);
  r = Submit(http, list + "?handler=GridEdit", grid("Item 1 grid", ""));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "EditRows[0].Name"), "name is required.");
  r = Submit(http, list + "?handler=GridEdit", grid("Item 1 grid", "Item 4 grid"));
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Item(kind, one), "Item 1 grid|40|grid");
  EXPECT_EQ(Item(kind, two), "Item 4 grid|40|grid");

  // Multi-update: the selection opens the form; only the chosen field is written, to both rows.
  const Fields chosen = {{"sel", "k0=" + two}, {"sel", "k0=" + three}};
  r = Submit(http, list + "?handler=UpdateSelected", chosen);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(<input type="checkbox" name="chg" value="Qty")")) << r.body.toStdString();
  EXPECT_FALSE(r.body.contains(R"(name="chg" value="Name")")) << "only the fields marked for it";
  const QString threeBefore = Item(kind, three);
  struct Update {
    Fields fields;
    const char* shown;
  } refused[] = {
      {{{"update", "1"}, {"Item.Qty", "7"}}, "No field to change was chosen."},
      {{{"update", "1"}, {"chg", "Qty"}, {"Item.Qty", "seven"}}, "Qty"},
      // A field not offered for it is never written.
      {{{"update", "1"}, {"chg", "Name"}, {"Item.Name", "Taken over"}}, "No field to change was chosen."},
  };
  for (const Update& u : refused) {
    SCOPED_TRACE(u.shown);
    r = http.Post(list + "?handler=UpdateSelected", chosen + u.fields);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(u.shown)) << r.body.toStdString();
    EXPECT_EQ(Item(kind, two), "Item 4 grid|40|grid");
    EXPECT_EQ(Item(kind, three), threeBefore);
  }
  r = http.Post(list + "?handler=UpdateSelected", chosen + Fields{{"update", "1"}, {"chg", "Qty"}, {"Item.Qty", "77"}, {"Item.Note", "ignored"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Item(kind, two), "Item 4 grid|77|grid");
  EXPECT_EQ(Item(kind, three), "Item 5|77|note 5");
  EXPECT_EQ(Item(kind, one), "Item 1 grid|40|grid");

  // The edit page's pager leads to the records beside in the list's order; its post is confirmed first.
  const QString edit = url("/ListItems/Edit?k0=" + two);
  r = http.Get(edit);
  ASSERT_EQ(r.status, 200);
  const QString three1 = Value(kind, QString("SELECT MIN(id) FROM %1 WHERE id > %2").arg(kItems, two));
  const QString before1 = Value(kind, QString("SELECT MAX(id) FROM %1 WHERE id < %2").arg(kItems, two));
  EXPECT_TRUE(r.body.contains(QString(R"(rel="prev" href="/ListItems/Edit?k0=%1")").arg(before1))) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(QString(R"(rel="next" href="/ListItems/Edit?k0=%1")").arg(three1)));
  const Fields mine = {{"Item.Name", "Item 4 edited"}, {"Item.Qty", "4"}, {"Item.Note", "edited"}};
  r = http.Post(edit, mine);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("Please confirm these values."));
  EXPECT_EQ(Item(kind, two), "Item 4 grid|77|grid");
  r = http.Post(edit, FormFields(r.body));
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Item(kind, two), "Item 4 edited|4|edited");
  // The first record has no previous one; the view page pages alike.
  r = http.Get(url("/ListItems/Details?k0=" + Value(kind, QString("SELECT MIN(id) FROM %1").arg(kItems))));
  ASSERT_EQ(r.status, 200);
  EXPECT_FALSE(r.body.contains(R"(rel="prev")"));
  EXPECT_TRUE(r.body.contains(R"(rel="next" href="/ListItems/Details?k0=)")) << r.body.toStdString();
}

}  // namespace

TEST_F(SiteSqlite, ListsPagesSortsAndFiltersByTheTablesOwnOptions) {
  Http http;
  const int shown = Db(QString("SELECT COUNT(*) FROM %1 WHERE state <> 'hidden'").arg(kTasks)).toInt();
  ASSERT_LT(shown, Db(QString("SELECT COUNT(*) FROM %1").arg(kTasks)).toInt());
  Response r = http.Get(Url("/ListTasks"));
  ASSERT_EQ(r.status, 200);
  // The filter: hidden tasks are neither counted nor listed.
  EXPECT_TRUE(r.body.contains(QString("%1 record(s)").arg(shown))) << r.body.toStdString();
  // Ten a page in the default sort (prio, then title backwards), numbered.
  auto rows = TableRows(r.body);
  EXPECT_EQ(Column(rows, kTitle), Titles("sqlite", "prio, title DESC", 10));
  EXPECT_EQ(Column(rows, kSeq), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  // Only the page sizes that are whole numbers above 0 are offered.
  static const QRegularExpression option(R"re(<option value="([^"]*)"[^>]*>)re");
  QStringList sizes;
  for (auto m = option.globalMatch(r.body); m.hasNext();) sizes << m.next().captured(1);
  EXPECT_EQ(sizes, (QStringList{"10", "20"}));
  // Previous/next paging, at the bottom only.
  EXPECT_EQ(r.body.count("class=\"pager"), 1);
  EXPECT_FALSE(r.body.contains("class=\"page\""));
  EXPECT_TRUE(r.body.contains("Page 1 of 3"));

  // The size shown is the one chosen in the select, and the pager's next page keeps it (and
  // the search and order) in its link.
  static const QRegularExpression selected(R"re(<option value="([^"]*)" selected="selected">)re");
  struct Size {
    const char* query;
    int rows;
    const char* chosen;
    const char* next;
  } requested[] = {{"ps=20", 20, "20", "/ListTasks?ps=20&amp;p=2"},
                   {"ps=10", 10, "10", "/ListTasks?p=2"},
                   {"ps=-5", 10, "10", "/ListTasks?p=2"},
                   {"ps=7&sort=Title&dir=desc", 10, "10", "/ListTasks?sort=Title&amp;dir=desc&amp;p=2"},
                   {"ps=abc&q=Task", 10, "10", "/ListTasks?q=Task&amp;p=2"}};
  for (const Size& s : requested) {
    SCOPED_TRACE(s.query);
    r = http.Get(Url(QString("/ListTasks?") + s.query));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(TableRows(r.body).size(), s.rows);
    QStringList chosen;
    for (auto m = selected.globalMatch(r.body); m.hasNext();) chosen << m.next().captured(1);
    EXPECT_EQ(chosen, QStringList{s.chosen});
    EXPECT_TRUE(r.body.contains(QString(R"(href="%1")").arg(s.next))) << r.body.toStdString();
  }
  // The second page goes on numbering.
  rows = TableRows(http.Get(Url("/ListTasks?p=2")).body);
  EXPECT_EQ(rows.value(0).value(kSeq), "11");
  EXPECT_EQ(Column(rows, kTitle), Titles("sqlite", "prio, title DESC", 20).mid(10));

  // Sorted by several columns as asked; names that are no column of the list are dropped.
  struct Sort {
    const char* query;
    const char* orderBy;
  } sorts[] = {
      {"sort=State,Title&dir=desc,asc", "state DESC, title ASC"},
      {"sort=Prio,State,Title&dir=desc,asc,desc", "prio DESC, state ASC, title DESC"},
      {"sort=nope,Title&dir=asc,desc", "title DESC"},
      {"sort=title%3B%20DROP%20TABLE%20list_tasks", "prio, title DESC"},
  };
  for (const Sort& s : sorts) {
    SCOPED_TRACE(s.query);
    r = http.Get(Url(QString("/ListTasks?") + s.query));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(Column(TableRows(r.body), kTitle), Titles("sqlite", s.orderBy, 10));
  }
  // A click on another column adds it to the order; on a column of the order turns it.
  r = http.Get(Url("/ListTasks?sort=Title"));
  EXPECT_TRUE(r.body.contains(R"(href="/ListTasks?sort=Title,Prio&amp;p=1")")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(href="/ListTasks?sort=Title&amp;dir=desc&amp;p=1")"));

  // The search joins the filter: it never lists a hidden task, whatever it holds.
  for (const QString& q : {Title(kHiddenTasks[0]), QString("' OR 1=1 --"), QString("%")}) {
    SCOPED_TRACE(q.toStdString());
    r = http.Get(Url("/ListTasks?q=" + QUrl::toPercentEncoding(q)));
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("0 record(s)")) << q.toStdString();
  }
  EXPECT_EQ(Db(QString("SELECT COUNT(*) FROM %1 WHERE state = 'hidden'").arg(kTasks)).toInt(), int(kHiddenTasks.size()));
}

TEST_F(SiteSqlite, ListsNothingUntilASearchIsMade) {
  Http http;
  Response r = http.Get(Url("/ListNotes"));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("Please enter search criteria."));
  EXPECT_TRUE(TableRows(r.body).isEmpty());
  EXPECT_EQ(Db("SELECT COUNT(*) FROM list_notes"), "2");
  r = http.Get(Url("/ListNotes?q="));
  EXPECT_EQ(TableRows(r.body).size(), 2);
  EXPECT_FALSE(r.body.contains("Please enter search criteria."));
  r = http.Get(Url("/ListNotes?q=second"));
  ASSERT_EQ(TableRows(r.body).size(), 1);
  EXPECT_EQ(TableRows(r.body)[0].value(1), "second note");
}

TEST_F(SiteSqlite, EditsARowInTheList) {
  Http http;
  // A row of the first page (the newest: the other tests work on the first tasks).
  const QString id = TableRows(http.Get(Url("/ListTasks?sort=Id&dir=desc")).body).value(0).value(kId);
  ASSERT_FALSE(id.isEmpty());
  const QString title = Db("SELECT title FROM list_tasks WHERE id = " + id);
  const QString page = Url("/ListTasks?sort=Id&dir=desc&handler=Edit&edit=" + QUrl::toPercentEncoding("k0=" + id));
  Response r = http.Get(page);
  ASSERT_EQ(r.status, 200);
  const QRegularExpression input(QString(R"re(<input [^>]*name="Item.Title" [^>]*value="%1")re").arg(title));
  EXPECT_TRUE(input.match(r.body).hasMatch()) << r.body.toStdString();
  // The row's form carries the values it was read with, as the edit page's does.
  static const QRegularExpression version(R"re(name="Version" value="([0-9A-F]+)")re");
  const QString read = version.match(r.body).captured(1);
  ASSERT_FALSE(read.isEmpty()) << r.body.toStdString();
  r = Submit(http, page, {{"edit", "k0=" + id}, {"Item.Id", id}, {"Item.Title", "Task inline"}, {"Item.Prio", "4"}, {"Item.State", "done"}, {"Version", read}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT title || '|' || prio || '|' || state FROM list_tasks WHERE id = " + id), "Task inline|4|done");
  // A required value left out is refused in the row, the record kept.
  r = Submit(http, page, {{"edit", "k0=" + id}, {"Item.Id", id}, {"Item.Title", ""}, {"Item.Prio", "1"}, {"Item.State", "open"}, {"Version", read}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "Item.Title"), "title is required.");
  EXPECT_EQ(Db("SELECT title FROM list_tasks WHERE id = " + id), "Task inline");
}

TEST_F(SiteSqlite, RefusesAnEditOfARecordChangedSinceTheFormWasRead) {
  Http http;
  const QString id = TaskId("sqlite", Title(10));
  const QString page = Url("/ListTasks/Edit?k0=" + id);
  Response r = http.Get(page);
  ASSERT_EQ(r.status, 200);
  // Two pages, each a tab with its label, the state on the second.
  const qsizetype one = r.body.indexOf(R"(id="edit-page-1")"), two = r.body.indexOf(R"(id="edit-page-2")");
  ASSERT_TRUE(one > 0 && two > one) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(<a class="nav-link active" href="#edit-page-1" role="tab">Basics</a>)"));
  EXPECT_TRUE(r.body.contains(R"(href="#edit-page-2" role="tab">More details</a>)"));
  const qsizetype title = r.body.indexOf(R"(name="Item.Title")"), state = r.body.indexOf(R"(name="Item.State")");
  EXPECT_TRUE(one < title && title < two && two < state);

  static const QRegularExpression version(R"re(name="Version" value="([0-9A-F]+)")re");
  const QString read = version.match(r.body).captured(1);
  ASSERT_FALSE(read.isEmpty());
  // Someone else changes the record meanwhile.
  Exec("sqlite", "UPDATE list_tasks SET state = 'done by someone' WHERE id = " + id);
  const QList<QPair<QString, QString>> mine = {{"Item.Id", id}, {"Item.Title", Title(10)}, {"Item.Prio", "3"}, {"Item.State", "mine"}};
  r = http.Post(page, mine + QList<QPair<QString, QString>>{{"Version", read}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("was changed by someone else")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("done by someone")) << "the values now are shown";
  EXPECT_EQ(Db("SELECT state FROM list_tasks WHERE id = " + id), "done by someone");
  // Saved against the values now, it is kept; the return page with a host is refused: the list.
  const QString now = version.match(r.body).captured(1);
  ASSERT_FALSE(now.isEmpty());
  EXPECT_NE(now, read);
  r = http.Post(page, mine + QList<QPair<QString, QString>>{{"Version", now}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(r.location, Url("/ListTasks"));
  EXPECT_EQ(Db("SELECT state FROM list_tasks WHERE id = " + id), "mine");
}

TEST_F(SiteSqlite, DeletesSelectedRowsAndAddsAGridInOneTransaction) {
  DeletesSelectedAndAddsAGridInOneTransaction("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, DeletesSelectedRowsAndAddsAGridInOneTransaction) {
  DeletesSelectedAndAddsAGridInOneTransaction(Kind, [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, DeletesSelectedRowsAndAddsAGridInOneTransaction) {
  DeletesSelectedAndAddsAGridInOneTransaction(Kind, [](const QString& p) { return Url(p); });
}

}  // namespace sitetest

namespace sitetest {

// The row's links: on the left as buttons (items), in a dropdown in the last column (tasks).
TEST_F(SiteSqlite, PlacesTheRowLinksAsSet) {
  Http http;
  Response r = http.Get(Url("/ListItems"));
  ASSERT_EQ(r.status, 200);
  const auto rows = TableRows(r.body);
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_TRUE(rows[0].value(0).contains("View")) << rows[0].join("|").toStdString();
  EXPECT_TRUE(rows[0].value(0).contains("Copy"));
  EXPECT_TRUE(QRegularExpression(R"re(<a class="button" href="/ListItems/Details\?k0=)re").match(r.body).hasMatch());
  r = http.Get(Url("/ListTasks"));
  ASSERT_EQ(r.status, 200);
  const auto tasks = TableRows(r.body);
  ASSERT_FALSE(tasks.isEmpty());
  EXPECT_TRUE(tasks[0].last().contains("Options")) << tasks[0].join("|").toStdString();
  EXPECT_EQ(r.body.count(R"(<details class="dropdown">)"), int(tasks.size()));
}

// The list's forms need the rights of the pages they stand in for, not the list right alone.
TEST_F(SiteSqlite, TheListsFormsNeedTheRightsOfTheirPages) {
  Http http;
  Response r = http.Get(Url("/ListLocked"));
  ASSERT_EQ(r.status, 200);
  ASSERT_EQ(TableRows(r.body).size(), 2);
  const QString first = Db("SELECT MIN(id) FROM list_locked");
  const QString rows = "SELECT group_concat(name, '|') FROM (SELECT name FROM list_locked ORDER BY id)";
  const QString before = Db(rows);
  const QString key = "k0=" + first;
  // Each form as posted, and whether the list opens it by a link as well.
  struct Ask {
    const char* handler;
    QList<QPair<QString, QString>> fields;
    bool opened;
  } asks[] = {
      {"DeleteSelected", {{"sel", key}, {"confirmed", "true"}}, false},
      {"UpdateSelected", {{"sel", key}, {"update", "1"}, {"chg", "Name"}, {"Item.Name", "changed"}}, false},
      {"Edit", {{"edit", key}, {"Item.Name", "changed"}}, true},
      {"InlineAdd", {{"Item.Name", "added"}}, true},
      {"GridAdd", {{"NewRows[0].Name", "added"}}, true},
      {"GridEdit", {{"EditKeys[0]", key}, {"EditRows[0].Name", "changed"}}, true},
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.handler);
    if (a.opened) {
      r = http.Get(Url(QString("/ListLocked?handler=%1&edit=%2").arg(a.handler, QUrl::toPercentEncoding(key))));
      EXPECT_EQ(r.status, 302);
      EXPECT_TRUE(r.location.contains("/Login")) << r.location.toStdString();
    }
    http.Get(Url("/ListLocked"));
    r = http.Post(Url(QString("/ListLocked?handler=") + a.handler), a.fields);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.contains("/Login")) << r.location.toStdString();
    EXPECT_EQ(Db(rows), before);
  }
}

TEST_F(SiteSqlite, CopiesAndAddsInline) { CopiesAndAddsInline("sqlite", [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, CopiesAndAddsInline) { CopiesAndAddsInline(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, CopiesAndAddsInline) { CopiesAndAddsInline(Kind, [](const QString& p) { return Url(p); }); }

TEST_F(SiteSqlite, EditsAGridAndUpdatesSelected) { EditsAGridAndUpdatesSelected("sqlite", [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, EditsAGridAndUpdatesSelected) { EditsAGridAndUpdatesSelected(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, EditsAGridAndUpdatesSelected) { EditsAGridAndUpdatesSelected(Kind, [](const QString& p) { return Url(p); }); }

}  // namespace sitetest

namespace sitetest {

namespace {

// The steps of tests/fixtures/site/browser/dialog-form.js on a page (url) of the SQLite site; one
// report per step.
QJsonArray InDialog(const QString& url, const QString& profileName, const QJsonArray& steps) {
  const QString profile = SitesDir() + "/sqlite/" + profileName;
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/dialog-form.js", url, profile,
                                        QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))},
                               {}, {}, 120000);
  EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  return QJsonDocument::fromJson(r.out.trimmed().toUtf8()).array();
}

QJsonObject Open(const QString& selector) { return {{"open", selector}}; }
QJsonObject Post(const QJsonObject& fill, const QJsonArray& tick = {}) { return {{"fill", fill}, {"tick", tick}, {"submit", true}}; }

QString DialogId(const QString& name) { return Value("sqlite", QString("SELECT id FROM %1 WHERE name = '%2'").arg(kDialog, name)); }

}  // namespace

// Without script the pages behind the dialog's links are the pages themselves.
TEST_F(SiteSqlite, TheDialogsLinksLeadToTheirPagesWithoutScript) {
  Http http;
  Response r = http.Get(Url("/ListDialog"));
  ASSERT_EQ(r.status, 200);
  const QString id = DialogId("Dialog 3");
  for (const QString& target : {QString("/ListDialog/Create\""), "/ListDialog/Details?k0=" + id, "/ListDialog/Edit?k0=" + id,
                                "/ListDialog/Delete?k0=" + id}) {
    SCOPED_TRACE(target.toStdString());
    EXPECT_TRUE(QRegularExpression(" data-dialog href=\"" + QRegularExpression::escape(target)).match(r.body).hasMatch()) << r.body.toStdString();
  }
  EXPECT_TRUE(QRegularExpression(R"re(<button type="submit" data-dialog formaction="/ListDialog\?[^"]*handler=UpdateSelected")re").match(r.body).hasMatch());
  EXPECT_TRUE(r.body.contains(R"(<a href="/Login" data-dialog>)"));
  EXPECT_TRUE(r.body.contains(R"(<script src="/js/modal.js?v=)"));
  // A list with no dialog neither marks its links nor loads the script.
  const Response plain = http.Get(Url("/ListItems"));
  EXPECT_FALSE(QRegularExpression(R"(<a [^>]*data-dialog[^>]* href="/ListItems)").match(plain.body).hasMatch());

  r = Submit(http, Url("/ListDialog/Create"), {{"Item.Name", "Dialog plain"}, {"Item.Qty", "7"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db(QString("SELECT qty FROM %1 WHERE name = 'Dialog plain'").arg(kDialog)), "7");
}

// The add, edit, view, delete and multi-update pages and the login in the browser's dialog: a
// refused post shows its error there, over the list; a good one closes it, and the list loaded
// again shows the change.
TEST_F(SiteSqlite, TheBrowserUsesThePagesInADialogOverTheList) {
  const QString first = DialogId("Dialog 1"), edited = DialogId("Dialog 2"), deleted = DialogId("Dialog 3");
  const QString link = "a[data-dialog][href=\"/ListDialog/%1\"]";
  const auto select = [](const QString& id) { return QString("input[name=sel][value=\"k0=%1\"]").arg(id); };
  QJsonObject update = Open("button[data-dialog]");
  update["check"] = QJsonArray{select(first), select(edited)};
  const QJsonArray report = InDialog(Url("/ListDialog"), "chromium-dialog",
                                     {Open(QString(link).arg("Create")),
                                      Post({{"Item.Name", "Dialog 1"}, {"Item.Qty", "5"}}),
                                      Post({{"Item.Name", "Dialog added"}, {"Item.Qty", "6"}}),
                                      Open(QString(link).arg("Edit?k0=" + edited)),
                                      Post({{"Item.Name", "Dialog 1"}}),
                                      Post({{"Item.Name", "Dialog edited"}, {"Item.Qty", "22"}}),
                                      Open(QString(link).arg("Details?k0=" + edited)),
                                      Open(QString(link).arg("Delete?k0=" + deleted)),
                                      Post({}),
                                      update,
                                      Post({{"Item.Qty", "40"}}),
                                      Post({{"Item.Qty", "41"}}, {"input[name=chg][value=Qty]"}),
                                      Open("a[href=\"/Login\"][data-dialog]"),
                                      Post({{"UserName", "nobody-in-dialog"}, {"Password", "not it"}})});
  ASSERT_EQ(report.size(), 14) << QJsonDocument(report).toJson().toStdString();
  const auto step = [&](int i) { return report[i].toObject(); };
  const auto listed = [&](int i, const QString& name) {
    const QVariantList rows = step(i)["rows"].toArray().toVariantList();
    return std::any_of(rows.begin(), rows.end(), [&](const QVariant& r) { return r.toString().contains(name); });
  };
  for (int i = 0; i < report.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(step(i)["url"].toString(), "/ListDialog") << "the dialog never leaves the list";
  }
  struct Refused {
    int step;
    const char* error;
  } refused[] = {{1, "The record was not added: another record has the same name."},
                 {4, "The record was not saved: another record has the same name."},
                 {10, "No field to change was chosen."},
                 {13, "Incorrect user name or password."}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.step);
    EXPECT_TRUE(step(r.step)["open"].toBool());
    EXPECT_FALSE(step(r.step)["reloaded"].toBool());
    EXPECT_EQ(step(r.step)["errors"].toArray(), QJsonArray({r.error})) << QJsonDocument(report).toJson().toStdString();
  }
  for (int opened : {0, 3, 6, 7, 9, 12}) {
    SCOPED_TRACE(opened);
    EXPECT_TRUE(step(opened)["open"].toBool());
    EXPECT_TRUE(step(opened)["errors"].toArray().isEmpty());
  }
  for (int done : {2, 5, 8, 11}) {
    SCOPED_TRACE(done);
    EXPECT_FALSE(step(done)["open"].toBool());
    EXPECT_TRUE(step(done)["reloaded"].toBool());
  }
  EXPECT_TRUE(listed(2, "Dialog added"));
  EXPECT_TRUE(listed(5, "Dialog edited"));
  EXPECT_FALSE(listed(8, "Dialog 3"));
  EXPECT_EQ(Db(QString("SELECT qty FROM %1 WHERE name = 'Dialog added'").arg(kDialog)), "6");
  EXPECT_EQ(Db(QString("SELECT COUNT(*) FROM %1 WHERE id = %2").arg(kDialog, deleted)), "0");
  // The multi-update wrote the chosen field of the two selected rows only.
  EXPECT_EQ(Db(QString("SELECT group_concat(name || '=' || qty, '|') FROM (SELECT name, qty FROM %1 WHERE id IN (%2, %3) ORDER BY id)")
                   .arg(kDialog, first, edited)),
            "Dialog 1=41|Dialog edited=41");
}

}  // namespace sitetest

namespace sitetest {

// A grid's rows are refused a value their lookup does not offer or out of its range, as the add
// and edit pages are; the rows are kept all or none.
TEST_F(SiteSqlite, TheGridsRowsKeepToTheirLookups) {
  Http http;
  const QString count = QString("SELECT COUNT(*) FROM %1").arg(kDialog);
  const int before = Db(count).toInt();
  const QString add = Url("/ListDialog?handler=GridAdd&gridadd=3");
  ASSERT_EQ(http.Get(add).status, 200);
  const auto rows = [](const QString& shade) {
    return QList<QPair<QString, QString>>{{"NewRows[0].Name", "Grid dark"}, {"NewRows[0].Shade", "dark"},
                                          {"NewRows[1].Name", "Grid other"}, {"NewRows[1].Shade", shade}};
  };
  Response r = Submit(http, add, rows("<b>pink</b>"));
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "NewRows[1].Shade"), "shade: choose one of the listed values.");
  EXPECT_TRUE(FieldMessage(r.body, "NewRows[0].Shade").isEmpty());
  EXPECT_EQ(Db(count).toInt(), before);
  // A row's value out of its range is refused by the same check as the add page's.
  QList<QPair<QString, QString>> outOfRange = rows("light");
  outOfRange << qMakePair(QString("NewRows[1].Qty"), QString("500"));
  r = Submit(http, add, outOfRange);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "NewRows[1].Qty"), "qty must be a number from 0 to 100.");
  EXPECT_TRUE(FieldMessage(r.body, "NewRows[0].Qty").isEmpty());
  EXPECT_EQ(Db(count).toInt(), before);
  r = Submit(http, add, rows("light"));
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db(QString("SELECT group_concat(shade, '|') FROM (SELECT shade FROM %1 WHERE name LIKE 'Grid %' ORDER BY name)").arg(kDialog)),
            "dark|light");

  const QString edit = Url("/ListDialog?handler=GridEdit");
  ASSERT_EQ(http.Get(edit).status, 200);
  const QString id = DialogId("Grid dark");
  r = Submit(http, edit, {{"EditKeys[0]", "k0=" + id}, {"EditRows[0].Name", "Grid dark"}, {"EditRows[0].Shade", "pink"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "EditRows[0].Shade"), "shade: choose one of the listed values.");
  EXPECT_EQ(Db(QString("SELECT shade FROM %1 WHERE id = %2").arg(kDialog, id)), "dark");
  r = Submit(http, edit, {{"EditKeys[0]", "k0=" + id}, {"EditRows[0].Name", "Grid dark"}, {"EditRows[0].Shade", "dark"},
                          {"EditRows[0].Qty", "-1"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "EditRows[0].Qty"), "qty must be a number from 0 to 100.");
}

// A code another row holds is refused by the edit page's duplicate check, in the grid as on the
// edit page (the database would take it); the row's own code is no duplicate.
TEST_F(SiteSqlite, AGridRowIsRefusedADuplicateAsTheEditPageRefusesIt) {
  Http http;
  const QString taken = "Another record already holds this code.";
  const auto id = [this](const char* code) { return Db(QString("SELECT id FROM %1 WHERE code = '%2'").arg(kCodes, code)); };
  const QString one = id("one"), two = id("two");
  const QString rows = QString("SELECT group_concat(code || ':' || note, '|') FROM (SELECT code, note FROM %1 ORDER BY id)").arg(kCodes);
  const QString before = Db(rows);
  Response r = Submit(http, Url("/ListCodes/Edit?k0=" + two), {{"Item.Code", "one"}, {"Item.Note", "edit page"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "Item.Code"), taken);
  const QString grid = Url("/ListCodes?handler=GridEdit");
  ASSERT_EQ(http.Get(grid).status, 200);
  r = Submit(http, grid, {{"EditKeys[0]", "k0=" + one}, {"EditRows[0].Code", "one"}, {"EditRows[0].Note", "grid"},
                          {"EditKeys[1]", "k0=" + two}, {"EditRows[1].Code", "one"}, {"EditRows[1].Note", "grid"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(FieldMessage(r.body, "EditRows[1].Code"), taken);
  EXPECT_TRUE(FieldMessage(r.body, "EditRows[0].Code").isEmpty()) << "a row keeping its own code";
  EXPECT_EQ(Db(rows), before) << "neither row is saved";
  r = Submit(http, grid, {{"EditKeys[0]", "k0=" + one}, {"EditRows[0].Code", "one"}, {"EditRows[0].Note", "grid"},
                          {"EditKeys[1]", "k0=" + two}, {"EditRows[1].Code", "three"}, {"EditRows[1].Note", "grid"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db(rows), "one:grid|three:grid");
}

// A list row is written as one text: each value in it is encoded as the page encodes it (markup
// characters and quotes escaped, letters of any script as they are), the cells around it as they were.
TEST_F(SiteSqlite, ListsEachValueEncodedAsThePageEncodesIt) {
  Exec("sqlite", QString("INSERT INTO %1 (code, note) VALUES ('enc', '<b>\"Caf\u00e9\" & ''x''</b>')").arg(kCodes));
  const QString id = Db(QString("SELECT id FROM %1 WHERE code = 'enc'").arg(kCodes));
  Http http;
  const Response r = http.Get(Url("/ListCodes"));
  Exec("sqlite", QString("DELETE FROM %1 WHERE code = 'enc'").arg(kCodes));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains(QString("<td>%1</td><td>enc</td><td>&lt;b&gt;&quot;Caf\u00e9&quot; &amp; &#x27;x&#x27;&lt;/b&gt;</td><td class=\"actions\">").arg(id)))
      << r.body.toStdString();
}

}  // namespace sitetest

namespace sitetest {

// The file of an add form with a confirmation step is kept between its two posts under a token of
// the visitor's own, and stored only when the form is confirmed; a token the visitor does not hold,
// or a path in its place, brings no file.
TEST_F(SiteSqlite, AnUploadIsCarriedThroughTheConfirmationStep) {
  Http http;
  const QString form = Url("/ListFiles/Create");
  http.Get(form);
  Response r = http.PostFiles(form, {{"Item.Name", "with a file"}}, {{"Doc_Upload", "note.txt", "kept bytes"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("<td>note.txt</td>")) << r.body.toStdString();
  static const QRegularExpression pending(R"re(name="pending" value="([0-9A-F]{32})")re");
  const QString token = pending.match(r.body).captured(1);
  ASSERT_FALSE(token.isEmpty()) << r.body.toStdString();
  const QString kept = SiteDir("sqlite") + "/App_Data/pending/" + token;
  EXPECT_TRUE(QDir(kept).exists());
  const QString count = QString("SELECT COUNT(*) FROM %1").arg(kFiles);
  EXPECT_EQ(Db(count), "0") << "nothing stored before the confirmation";

  const QString other = QString(token).replace(0, 1, token[0] == 'A' ? "B" : "A");
  for (const QString& wrong : {other, QString("../../../Program.cs"), QString()}) {
    SCOPED_TRACE(wrong.toStdString());
    r = http.Post(form, {{"Item.Name", "with a file"}, {"confirmed", "true"}, {"pending", wrong}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(FieldMessage(r.body, "Item.Doc"), "doc is required.");
    EXPECT_EQ(Db(count), "0");
    EXPECT_TRUE(QDir(kept).exists()) << "the visitor's own files stay until he confirms";
  }
  r = http.Post(form, {{"Item.Name", "with a file"}, {"confirmed", "true"}, {"pending", token}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString doc = Db(QString("SELECT doc FROM %1 WHERE name = 'with a file'").arg(kFiles));
  EXPECT_TRUE(doc.endsWith("-note.txt")) << doc.toStdString();
  EXPECT_EQ(testsupport::ReadAll(SiteDir("sqlite") + "/App_Data/list-files/" + doc), QByteArray("kept bytes"));
  EXPECT_FALSE(QDir(kept).exists()) << "taken, the kept files are removed";

  // The edit form replaces the file the same way.
  const QString id = Db(QString("SELECT id FROM %1 WHERE name = 'with a file'").arg(kFiles));
  const QString edit = Url("/ListFiles/Edit?k0=" + id);
  http.Get(edit);
  r = http.PostFiles(edit, {{"Item.Id", id}, {"Item.Name", "with a file"}}, {{"Doc_Upload", "other.txt", "new bytes"}});
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  const QString again = pending.match(r.body).captured(1);
  ASSERT_FALSE(again.isEmpty()) << r.body.toStdString();
  EXPECT_EQ(Db(QString("SELECT doc FROM %1 WHERE id = %2").arg(kFiles, id)), doc);
  r = http.Post(edit, {{"Item.Id", id}, {"Item.Name", "with a file"}, {"confirmed", "true"}, {"pending", again}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString replaced = Db(QString("SELECT doc FROM %1 WHERE id = %2").arg(kFiles, id));
  EXPECT_TRUE(replaced.endsWith("-other.txt")) << replaced.toStdString();
  EXPECT_EQ(testsupport::ReadAll(SiteDir("sqlite") + "/App_Data/list-files/" + replaced), QByteArray("new bytes"));
}

}  // namespace sitetest
