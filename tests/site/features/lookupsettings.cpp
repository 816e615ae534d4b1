// The lookup settings on the SQLite site: stored auto-fill pairs do nothing while auto-fill is
// off, a parent slot naming the field's own table makes a child as an empty one does, and a
// lookup table that takes added options is linked from the field allowing adds.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QDir>

#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

QStringList LookupSettingsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec(kind, "CREATE TABLE ls_sources (id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT)");
  Exec(kind, "INSERT INTO ls_sources VALUES (1, 'One', 'A'), (2, 'Two', 'B'), (3, 'Three', 'C')");
  Exec(kind, "CREATE TABLE ls_uses (id INTEGER PRIMARY KEY, src_id INTEGER, sub_id INTEGER, code TEXT, locked_id INTEGER)");
  Exec(kind, "CREATE TABLE ls_locked (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  Exec(kind, "INSERT INTO ls_locked VALUES (1, 'Kept')");
  // Groups of a kind and their members, whose pick is one of the picks of their group's kind.
  Exec(kind, "CREATE TABLE ls_groups (id INTEGER PRIMARY KEY, kind TEXT NOT NULL)");
  Exec(kind, "INSERT INTO ls_groups VALUES (1, 'fruit'), (2, 'tool')");
  Exec(kind, "CREATE TABLE ls_picks (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, name TEXT NOT NULL)");
  Exec(kind, "INSERT INTO ls_picks VALUES (1, 'fruit', 'Apple'), (2, 'tool', 'Saw'), (3, 'fruit', 'Pear')");
  Exec(kind, "CREATE TABLE ls_members (id INTEGER PRIMARY KEY, group_id INTEGER NOT NULL, pick_id INTEGER)");
  return {"ls_sources", "ls_uses", "ls_locked", "ls_groups", "ls_picks", "ls_members"};
}

void SetUpLookupSettings(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  const QString t = "ls_uses";
  for (const char* f : {"src_id", "sub_id"}) {
    Set(model, t, f, FldP_EditTag, "SELECT");
    Set(model, t, f, FldP_LookupSource, "Table");
    Set(model, t, f, FldP_LinkTable, "ls_sources");
    Set(model, t, f, FldP_LinkFld, "id");
    Set(model, t, f, FldP_LinkDispFld, "name");
  }
  // Pairs kept from when auto-fill was on.
  Set(model, t, "src_id", FldP_AutoFill, false);
  Set(model, t, "src_id", FldP_AutoFillTargetFields, "code");
  Set(model, t, "src_id", FldP_AutoFillSourceFields, "code");
  Set(model, t, "sub_id", FldP_ParentTbl1, t);
  Set(model, t, "sub_id", FldP_ParentFld1, "src_id");
  Set(model, t, "sub_id", FldP_FilterFld1, "id");
  Set(model, t, "sub_id", FldP_AllowAdd, true);
  SetObject(model, "ls_sources", TblP_AddOption, true);
  // The option form of the sources offers their name only.
  Set(model, "ls_sources", "name", FldP_AllowAddEdit, true);
  // A lookup table anonymous visitors may list, view and look up, but not add to.
  Set(model, t, "locked_id", FldP_EditTag, "SELECT");
  Set(model, t, "locked_id", FldP_LookupSource, "Table");
  Set(model, t, "locked_id", FldP_LinkTable, "ls_locked");
  Set(model, t, "locked_id", FldP_LinkFld, "id");
  Set(model, t, "locked_id", FldP_LinkDispFld, "name");
  Set(model, t, "locked_id", FldP_AllowAdd, true);
  SetObject(model, "ls_locked", TblP_AddOption, true);
  Set(model, "ls_locked", "name", FldP_AllowAddEdit, true);
  SetObject(model, "ls_locked", TblP_AnonymousUserLevel, 8 | 32 | 256);
  // The member's pick filtered by the kind of its group, the master record.
  const auto members = model.Project()->AddRelationship("ls_groups", "ls_members");
  ASSERT_TRUE(members);
  members->AddFieldPair("id", "group_id");
  Set(model, "ls_members", "pick_id", FldP_EditTag, "SELECT");
  Set(model, "ls_members", "pick_id", FldP_LookupSource, "Table");
  Set(model, "ls_members", "pick_id", FldP_LinkTable, "ls_picks");
  Set(model, "ls_members", "pick_id", FldP_LinkFld, "id");
  Set(model, "ls_members", "pick_id", FldP_LinkDispFld, "name");
  Set(model, "ls_members", "pick_id", FldP_ParentTbl1, "ls_groups");
  Set(model, "ls_members", "pick_id", FldP_ParentFld1, "kind");
  Set(model, "ls_members", "pick_id", FldP_FilterFld1, "kind");
  // The source searched by a typed text; the sub field keeps its plain select.
  Set(model, t, "src_id", FldP_AllowSort, true);
  Set(model, t, "src_id", FldP_AllowSearch, true);
}

namespace {

TEST_F(SiteSqlite, StoredAutoFillPairsFillNothingWhileAutoFillIsOffAndAParentOfTheOwnTableFilters) {
  Http http;
  const Response page = http.Get(Url("/LsUses/Create"));
  ASSERT_EQ(page.status, 200);
  EXPECT_FALSE(page.body.contains("data-fill=")) << page.body.toStdString();
  EXPECT_TRUE(page.body.contains(R"(data-child="Item_SubId" data-field="SubId" data-parents="Item_SrcId")"));
  // Only the field that allows adding links to the lookup table's add page.
  EXPECT_EQ(page.body.count(R"(<p class="lookup-add"><a href="/LsSources/)"), 1) << page.body.toStdString();
  // Asked to fill, the field answers its choices as any lookup does, not a record's values.
  const Response fill = http.Get(Url("/LsUses/Create?handler=Lookup&field=SrcId&fill=true&Item.SrcId=2"));
  ASSERT_EQ(fill.status, 200);
  const QJsonDocument answer = QJsonDocument::fromJson(fill.body.toUtf8());
  ASSERT_TRUE(answer.isArray()) << fill.body.toStdString();
  EXPECT_EQ(answer.array().size(), 3);
  const Response child = http.Get(Url("/LsUses/Create?handler=Lookup&field=SubId&Item.SrcId=2"));
  EXPECT_EQ(QJsonDocument::fromJson(child.body.toUtf8()).array(),
            QJsonArray({QJsonObject({{"value", "2"}, {"text", "Two"}})}))
      << child.body.toStdString();
}


// The searched select: its box shows with the script and narrows the choices to those holding the
// typed text (the empty choice stays); the other select has none.
TEST_F(SiteSqlite, ASearchedLookupNarrowsItsChoicesToTheTypedText) {
  Http http;
  const Response page = http.Get(Url("/LsUses/Create"));
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains(R"(<input type="search" class="lookup-search" data-search="Item_SrcId" aria-label="Search src_id" autocomplete="off" hidden />)"))
      << page.body.toStdString();
  EXPECT_FALSE(page.body.contains(R"(data-search="Item_SubId")"));
  const QString profile = SitesDir() + "/sqlite/chromium-lookup-search";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/lookup-search.js",
                                        Url("/LsUses/Create"), profile, "Item_SrcId", "T"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  EXPECT_TRUE(o["visible"].toBool()) << r.out.toStdString();
  EXPECT_EQ(o["shown"].toArray(), QJsonArray({"(none)", "Three", "Two"})) << r.out.toStdString();
}


// The add link opens the lookup table's add page as its option form, which shows and takes only
// the fields marked for it (the code posted anyway is not stored) and refuses a posted file; the
// add page itself keeps every field. A lookup table the visitor may not add to gets no link.
TEST_F(SiteSqlite, TheOptionFormOffersTheMarkedFieldsOnlyAndTheLinkNeedsTheAddRight) {
  Http http;
  const Response uses = http.Get(Url("/LsUses/Create"));
  ASSERT_EQ(uses.status, 200);
  EXPECT_TRUE(uses.body.contains(R"(<p class="lookup-add"><a href="/LsSources/Create?option=true" target="_blank">)")) << uses.body.toStdString();
  EXPECT_FALSE(uses.body.contains("/LsLocked/Create")) << "anonymous visitors may not add to it";
  EXPECT_TRUE(uses.body.contains(R"(id="Item_LockedId")")) << "its choices are still shown";

  const Response option = http.Get(Url("/LsSources/Create?option=true"));
  ASSERT_EQ(option.status, 200);
  EXPECT_TRUE(option.body.contains(R"(id="Item_Name")")) << option.body.toStdString();
  EXPECT_FALSE(option.body.contains(R"(id="Item_Code")"));
  Response r = http.Post(Url("/LsSources/Create?option=true"), {{"Item.Name", "Four"}, {"Item.Code", "Z"}});
  ASSERT_EQ(r.status, 302) << r.body.left(2000).toStdString();
  EXPECT_EQ(Db("SELECT COALESCE(code, 'null') FROM ls_sources WHERE name = 'Four'"), "null");
  http.Get(Url("/LsSources/Create?option=true"));
  r = http.PostFiles(Url("/LsSources/Create?option=true"), {{"Item.Name", "Five"}}, {{"Code_Upload", "x.txt", "bytes"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Db("SELECT COUNT(*) FROM ls_sources WHERE name = 'Five'"), "0");

  const Response whole = http.Get(Url("/LsSources/Create"));
  EXPECT_TRUE(whole.body.contains(R"(id="Item_Code")"));
  r = http.Post(Url("/LsSources/Create"), {{"Item.Name", "Six"}, {"Item.Code", "F"}});
  ASSERT_EQ(r.status, 302) << r.body.left(2000).toStdString();
  EXPECT_EQ(Db("SELECT code FROM ls_sources WHERE name = 'Six'"), "F");
  Exec("sqlite", "DELETE FROM ls_sources WHERE id > 3");
}


// A parent slot naming the master table: the choices are those of the kind of the group the
// form names, they follow a change of the group, and a pick of another kind is refused.
TEST_F(SiteSqlite, AParentOfTheMasterTableFiltersByTheMasterRecord) {
  Http http;
  const Response page = http.Get(Url("/LsMembers/Create"));
  ASSERT_EQ(page.status, 200) << page.body.toStdString();
  EXPECT_TRUE(page.body.contains(R"(data-child="Item_PickId" data-field="PickId" data-parents="Item_GroupId")")) << page.body.toStdString();
  const auto choices = [&](const char* group) {
    const Response r = http.Get(Url(QString("/LsMembers/Create?handler=Lookup&field=PickId&Item.GroupId=%1").arg(group)));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    QStringList texts;
    for (const QJsonValue v : QJsonDocument::fromJson(r.body.toUtf8()).array()) texts << v.toObject()["text"].toString();
    return texts.join(',');
  };
  EXPECT_EQ(choices("1"), "Apple,Pear");
  EXPECT_EQ(choices("2"), "Saw");
  EXPECT_EQ(choices("9"), "") << "no such group, no choice";
  http.Get(Url("/LsMembers/Create"));
  Response r = http.Post(Url("/LsMembers/Create"), {{"Item.GroupId", "2"}, {"Item.PickId", "1"}});
  EXPECT_EQ(r.status, 200) << "Apple is no tool";
  EXPECT_EQ(Db("SELECT COUNT(*) FROM ls_members"), "0");
  http.Get(Url("/LsMembers/Create"));
  r = http.Post(Url("/LsMembers/Create"), {{"Item.GroupId", "1"}, {"Item.PickId", "3"}});
  ASSERT_EQ(r.status, 302) << r.body.left(3000).toStdString();
  EXPECT_EQ(Db("SELECT group_id || '/' || pick_id FROM ls_members"), "1/3");
}

}  // namespace

}  // namespace sitetest
