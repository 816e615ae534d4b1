// The lookup settings on the SQLite site: stored auto-fill pairs do nothing while auto-fill is
// off, a parent slot naming the field's own table makes a child as an empty one does, and a
// lookup table that takes added options is linked from the field allowing adds.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

QStringList LookupSettingsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec(kind, "CREATE TABLE ls_sources (id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT)");
  Exec(kind, "INSERT INTO ls_sources VALUES (1, 'One', 'A'), (2, 'Two', 'B'), (3, 'Three', 'C')");
  Exec(kind, "CREATE TABLE ls_uses (id INTEGER PRIMARY KEY, src_id INTEGER, sub_id INTEGER, code TEXT)");
  return {"ls_sources", "ls_uses"};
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

}  // namespace

}  // namespace sitetest
