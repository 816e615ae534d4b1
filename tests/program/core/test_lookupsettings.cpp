// The lookup settings' rules on the real component: search operators per field, the sort/search
// and allow-add settings, changing the lookup table, the link-field check, child fields and
// auto-fill pairs; and the user values' store format with their translations.
#include "program/core/tlookupsettings.h"
#include "program/core/tuservalues.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzklanguage.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktables.h"
#include "support/appfixture.h"

namespace {

// The tests share a project in which visits has a field for each kind of type the rules tell
// apart, and regions and cities serve as lookup tables. The helpers fetch a field by name from the
// open project, so a check reads what the function under test has stored.
class LookupSettingsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    QByteArray xml = testsupport::ProjectXml(
        "Lookups", {"visits:TABLE=id:3:0:16:pk,region:3:0:4,city:3:0:4,code:202:10:4,big:20:0:4,flag:11:0:4,"
                    "note:202:50:4,when:135:0:4,blob:128:0:4",
                    "regions:TABLE=region_id:3:0:16:pk,name:202:50:4,short:202:5:4,serial:3:0:16",
                    "cities:TABLE=city_id:3:0:16:pk,region_id:3:0:4,name:202:50:4"});
    // A field that may not be null.
    xml.replace(R"(FieldName="code" FieldType="202" Size="10" Flags="4")",
                R"(FieldName="code" FieldType="202" Size="10" Flags="4" NotNull="True")");
    // The text is changed before the component reads it. The replacement does nothing if the
    // attributes are written in another order, and code would then be offered the null operators
    // as well.
    OpenInComponent(ProjectsFile("Lookups.vnx", xml));
  }
  TZKDatabase Db() const { return State->Project.Database(); }
  TZKTable Table(const QString& AName) const { return Db().Tables().Item(AName); }
  TZKField Field(const QString& ATable, const QString& AName) const { return Table(ATable).Fields().Item(AName); }
  TZKField Visit(const QString& AName) const { return Field("visits", AName); }
  // Makes a field of visits a lookup: the table, the field whose value is stored, and the field
  // that is shown.
  void LookUp(const QString& AField, const QString& ATable, const QString& ALink, const QString& ADisplay) {
    const TZKField f = Visit(AField);
    f.SetLinkTable(ATable);
    f.SetLinkFld(ALink);
    f.SetLinkDispFld(ADisplay);
  }
};

}  // namespace

TEST_F(LookupSettingsTest, SearchOperatorsFollowTheFieldsTypeNullabilityAndLookup) {
  // The expected lists are put together from these three groups, always in this sequence, and the
  // comparison checks the sequence too.
  const QStringList order = {"USER SELECT", "=", "<>", "<", "<=", ">", ">=", "BETWEEN"};
  const QStringList text = {"LIKE", "NOT LIKE", "STARTS WITH", "ENDS WITH"};
  const QStringList nulls = {"IS NULL", "IS NOT NULL"};
  struct Case {
    const char* field;
    QStringList operators;
  } cases[] = {
      {"flag", QStringList{"USER SELECT", "=", "<>"} + nulls},
      {"note", order + text + nulls},
      {"code", order + text},  // not null
      {"big", order + nulls},
      {"when", order + nulls},
      {"blob", {}},  // a type search does not support
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const TSearchOperators ops = LoadSearchOperators(Visit(c.field));
    EXPECT_EQ(ops.Operator, c.operators);
    // For an unsupported type the second list is empty as well, without even the blank entry it
    // otherwise starts with.
    if (c.operators.isEmpty()) {
      EXPECT_TRUE(ops.Operator2.isEmpty());
      continue;
    }
    // The second operator may be left out, hence the blank first entry, and BETWEEN is not offered
    // for it. For flag there is no BETWEEN to remove, so the list is the same apart from the
    // blank.
    QStringList second = c.operators;
    second.removeAll("BETWEEN");
    EXPECT_EQ(ops.Operator2, QStringList{QString()} + second);
  }
  // A numeric lookup field takes the text operators once sort/search is allowed, and loses them again.
  LookUp("region", "regions", "region_id", "name");
  // The text operators are stored before sort/search is allowed, to show that allowing it keeps
  // them.
  Visit("region").SetSearchOperator("LIKE");
  Visit("region").SetSearchOperator2("ENDS WITH");
  EXPECT_TRUE(SetAllowSort(Visit("region"), "True").isEmpty());
  EXPECT_EQ(LoadSearchOperators(Visit("region")).Operator, order + text + nulls);
  EXPECT_EQ(Visit("region").SearchOperator(), "LIKE");
  // Turning the setting off takes LIKE and ENDS WITH out of the list, so both stored operators
  // fall back to the equals sign. The second one does not become blank.
  SetAllowSort(Visit("region"), "False");
  EXPECT_EQ(LoadSearchOperators(Visit("region")).Operator, order + nulls);
  EXPECT_EQ(Visit("region").SearchOperator(), "=");
  EXPECT_EQ(Visit("region").SearchOperator2(), "=");
}

TEST_F(LookupSettingsTest, SortAndSearchSettingsWarnOfAFilterAndOfSortingOff) {
  const TZKField f = Visit("region");
  LookUp("region", "regions", "region_id", "name");
  // A warning does not refuse the change: the value is stored all the same, as the next line
  // checks.
  EXPECT_EQ(SetAllowSearch(f, "True"), QStringList{"Allow Sort/Search is disabled. This setting has no effect."});
  EXPECT_TRUE(LookupBool(f, "AllowSearch"));
  SetLookupText(f, "LinkFilter", "  name <> 'x' ");
  EXPECT_EQ(SetAllowSort(f, "True"), QStringList{"Allow Search/Sort does not support lookup table filter."});
  EXPECT_TRUE(LookupBool(f, "AllowSort"));
  // Even turning search off brings the filter warning, because sorting is still allowed from the
  // call above and the filter is still set.
  EXPECT_EQ(SetAllowSearch(f, "False"), QStringList{"Allow Search/Sort does not support lookup table filter."});
  EXPECT_FALSE(LookupBool(f, "AllowSearch"));
}

TEST_F(LookupSettingsTest, TheLinkFieldCheckComparesTypesOfATableThatExists) {
  const TZKField f = Visit("big");
  f.SetLinkTable("regions");
  // The types differ, 20 against 3, but the check compares kinds of type, and two numeric ones
  // match.
  EXPECT_EQ(CheckLinkField(Db(), f, "region_id").Mismatch, "") << "both numeric";
  TLinkFieldCheck check = CheckLinkField(Db(), f, "name");
  EXPECT_EQ(check.Mismatch,
            "Data types not matching. Data type of current field is adBigInt but that of the selected \"link "
            "field\"\r\nis adVarWChar. Lookup may not work properly.");
  EXPECT_FALSE(check.Exempt);
  EXPECT_FALSE(check.MultipleLink);
  // A check box or a multiple select stores a list: exempt from the type check.
  f.SetEditTag("CHECKBOX");
  // Exempt is a separate answer: the caller gets it next to Mismatch and has to look at both.
  EXPECT_TRUE(CheckLinkField(Db(), f, "name").Exempt);
  f.SetEditTag("SELECT");
  EXPECT_FALSE(CheckLinkField(Db(), f, "name").Exempt);
  // SELECT alone is not exempt. It becomes so with SelectMulti, since the field then holds several
  // values.
  f.SetProperty("SelectMulti", true);
  EXPECT_TRUE(CheckLinkField(Db(), f, "name").Exempt);
  // A link field that allows multiple selection itself.
  Table("regions").Fields().Item("name").SetProperty("SelectMulti", true);
  EXPECT_TRUE(CheckLinkField(Db(), f, "name").MultipleLink);
  // A field or a table that is not there: nothing to say.
  EXPECT_EQ(CheckLinkField(Db(), f, "gone").Mismatch, "");
  f.SetLinkTable("nowhere");
  EXPECT_EQ(CheckLinkField(Db(), f, "region_id").Mismatch, "");
}

TEST_F(LookupSettingsTest, AllowAddOffersTheUpdatableDisplayAndFilterFieldsOfTheLookupTable) {
  const TZKField f = Visit("region");
  LookUp("region", "regions", "region_id", "name");
  // The fields considered are the display fields name and serial and the filter field short. The
  // link field region_id is not among them and stays unmarked.
  SetLookupText(f, "LinkDispFld2", "serial");  // not updatable
  SetLookupText(f, "FilterFld1", "short");
  // One call writes in three places: AllowAdd on the lookup field, AddOption on the lookup table,
  // and AllowAddEdit on those of its fields that qualify.
  EXPECT_TRUE(SetAllowAdd(Db(), f, "True").isEmpty());
  EXPECT_TRUE(LookupBool(f, "AllowAdd"));
  EXPECT_TRUE(Table("regions").GetProperty("AddOption").toBool());
  EXPECT_TRUE(LookupBool(Field("regions", "name"), "AllowAddEdit"));
  EXPECT_TRUE(LookupBool(Field("regions", "short"), "AllowAddEdit"));
  EXPECT_FALSE(LookupBool(Field("regions", "serial"), "AllowAddEdit"));
  EXPECT_FALSE(LookupBool(Field("regions", "region_id"), "AllowAddEdit"));
  SetLookupText(f, "LinkFilter", "short <> ''");
  // The same call gave no warning above; the filter set in between is what brings it.
  EXPECT_EQ(SetAllowAdd(Db(), f, "True"),
            QStringList{"If you use filter for the lookup table, make sure the new option added by user will not be "
                        "excluded by the filter."});
  SetAllowAdd(Db(), f, "False");
  EXPECT_FALSE(LookupBool(f, "AllowAdd"));
  // A lookup table that is not there marks nothing.
  Visit("city").SetLinkTable("nowhere");
  // The setting is stored on the field itself even though there is no table to mark.
  EXPECT_TRUE(SetAllowAdd(Db(), Visit("city"), "True").isEmpty());
  EXPECT_TRUE(LookupBool(Visit("city"), "AllowAdd"));
}

TEST_F(LookupSettingsTest, ChildFieldsAreWrittenInOrderIntoTheirParentSlotsUntilAnUnknownOne) {
  const TZKTable visits = Table("visits");
  TChildField city;
  city.Field = "city";
  city.EditTag = "SELECT";
  city.LookupTable = "cities";
  city.LinkField = "city_id";
  city.DisplayFields[0] = "name";
  city.FilterField = "region_id";
  // A field of another parent already in slot 1: the new parent takes slot 2.
  SetLookupText(Visit("city"), "ParentFld1", "note");
  SetLookupText(Visit("city"), "FilterFld1", "name");
  QString error;
  QStringList warnings;

  ASSERT_TRUE(SaveChildFields(visits, "region", {city}, error, warnings)) << error.toStdString();
  EXPECT_TRUE(warnings.isEmpty());
  const TZKField c = Visit("city");
  EXPECT_EQ(c.EditTag(), "SELECT");
  EXPECT_EQ(c.LinkTable(), "cities");
  EXPECT_EQ(LookupText(c, "ParentFld1"), "note");
  EXPECT_EQ(LookupText(c, "ParentFld2"), "region");
  EXPECT_EQ(LookupText(c, "FilterFld2"), "region_id");
  EXPECT_TRUE(c.IsChildField());
  // Loading looks for the slot that holds region and takes the filter field from the same slot, so
  // it gives region_id and not the name kept in slot 1.
  const QList<TChildField> loaded = LoadChildFields(visits, "region");
  ASSERT_EQ(loaded.size(), 1);
  EXPECT_EQ(loaded[0].Field, "city");
  EXPECT_EQ(loaded[0].FilterField, "region_id");
  EXPECT_EQ(loaded[0].DisplayFields[0], "name");

  // A field whose four slots hold other parents keeps them, is said so, and is still a child
  // with its other settings stored.
  TChildField full = city;
  full.Field = "code";
  // Fills the slots of code with p1 to p4, so no place is left for region.
  for (int s = 1; s <= 4; ++s) SetLookupText(Visit("code"), ParentFieldProperty(s), "p" + QString::number(s));
  ASSERT_TRUE(SaveChildFields(visits, "region", {city, full}, error, warnings));
  EXPECT_EQ(warnings, QStringList{"The field \"code\" has no free parent slot: it is not linked to \"region\"."});
  EXPECT_TRUE(Visit("code").IsChildField());
  EXPECT_EQ(Visit("code").LinkTable(), "cities") << "its other settings are stored";
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(LookupText(Visit("code"), ParentFieldProperty(s)), "p" + QString::number(s));

  // An unknown field stops the write there: the record before it is written, the one after
  // it and the unlinking of the left-out child (city) are not.
  TChildField unknown = city;
  unknown.Field = "nowhere";
  TChildField note = city;
  note.Field = "note";
  TChildField code = full;
  // code already has the other settings from the save before, so the changed tag is what shows
  // that its record was written this time.
  code.EditTag = "RADIO";
  // The list leaves out city, which a complete save would unlink. Unlinking comes after the
  // records are written, so the stop at the unknown field keeps the link.
  EXPECT_FALSE(SaveChildFields(visits, "region", {code, unknown, note}, error, warnings));
  EXPECT_EQ(error, "The table has no field \"nowhere\"; it and the child fields after it were not saved.");
  EXPECT_EQ(Visit("code").EditTag(), "RADIO");
  EXPECT_EQ(LookupText(Visit("note"), "ParentFld1"), "") << "after the unknown field";
  EXPECT_EQ(LookupText(Visit("city"), "ParentFld2"), "region") << "not unlinked";

  // A child left out is unlinked from this parent only.
  ASSERT_TRUE(SaveChildFields(visits, "region", {}, error, warnings));
  EXPECT_EQ(LookupText(Visit("city"), "ParentFld2"), "");
  EXPECT_EQ(LookupText(Visit("city"), "FilterFld2"), "");
  EXPECT_EQ(LookupText(Visit("city"), "ParentFld1"), "note");
  EXPECT_TRUE(LoadChildFields(visits, "region").isEmpty());
}

TEST_F(LookupSettingsTest, AutoFillStoresOnlyCompletePairs) {
  const TZKField f = Visit("region");
  // The second pair has no source and the third no target, so both are dropped. The first and the
  // fourth are stored side by side, joined by two bars.
  StoreAutoFillPairs(f, {{"note", "name"}, {"code", ""}, {"", "short"}, {"city", "short"}});
  EXPECT_EQ(f.AutoFillTargetFields(), "note||city");
  EXPECT_EQ(f.AutoFillSourceFields(), "name||short");
  const QList<TAutoFillPair> pairs = AutoFillPairs(f);
  // The pairs read back are packed: city, given fourth, is now at index 1.
  ASSERT_EQ(pairs.size(), 2);
  EXPECT_EQ(pairs[1].Target, "city");
  EXPECT_EQ(pairs[1].Source, "short");
}

TEST(UserValues, RoundTripTheirStoreFormat) {
  const QList<TUserValue> rows = {{"a=b", "x, y", 0}, {"q\"t", "bar|pipe", 0}, {"", "", 0}};
  const QString stored = FormatUserValues(rows);
  // The comma parts a value from its label and the bar parts the rows, so both are written as
  // character codes inside the text, as is the equals sign. A quote is doubled, and an empty row
  // is still written as a pair of empty strings.
  EXPECT_EQ(stored, R"("a&#61;b","x&#44; y"|"q""t","bar&#124;pipe"|"","")");
  const QList<TUserValue> back = ParseUserValues(stored);
  ASSERT_EQ(back.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].Value, rows[i].Value);
    EXPECT_EQ(back[i].Label, rows[i].Label);
    // Reading numbers the rows from 1, whatever Place they had when they were written.
    EXPECT_EQ(back[i].Place, i + 1);
  }
  EXPECT_EQ(FormatUserValues({}), "");
  // A piece that is no pair is dropped but keeps its place; an empty piece ends the list.
  const QList<TUserValue> odd = ParseUserValues("\"1\",\"One\"|\"lonely\"|\"3\",\"Three\"\r\n\"4\",\"Four\"||\"6\",\"Six\"");
  ASSERT_EQ(odd.size(), 3);
  EXPECT_EQ(odd[1].Value, "3");
  EXPECT_EQ(odd[1].Place, 3);
  EXPECT_EQ(odd[2].Label, "Four");
}

TEST(UserValues, MoveUpAndDownWithinTheList) {
  QList<TUserValue> rows = ParseUserValues(R"("a","A"|"b","B"|"c","C")");
  // The first row cannot go up nor the last one down. The call returns false and leaves the list
  // as it was.
  EXPECT_FALSE(MoveUserValueUp(rows, 0));
  EXPECT_FALSE(MoveUserValueDown(rows, 2));
  EXPECT_TRUE(MoveUserValueDown(rows, 1));  // the second-to-last becomes the last
  EXPECT_EQ(FormatUserValues(rows), R"("a","A"|"c","C"|"b","B")");
  // The list is a, c, b by now, so moving index 1 up swaps a and c.
  EXPECT_TRUE(MoveUserValueUp(rows, 1));
  EXPECT_EQ(FormatUserValues(rows), R"("c","C"|"a","A"|"b","B")");
}

TEST_F(LookupSettingsTest, TranslatedLabelsMoveWithTheirRows) {
  const TZKLanguage store = State->Project.Language();
  const QStringList langs = {"de", "fr"};
  Visit("note").SetUserValues(R"("a","A"|"b","B"|"c","C")");
  for (const QString& lang : langs)
    for (int i = 1; i <= 3; ++i)
      store.SetFieldCaption(lang, "visits", "note", UserValueCaptionKey(i), lang + QString("ABC").at(i - 1));
  // The rows are numbered 1 to 3 when they are read. Each keeps its number while it is moved, and
  // that is how its old caption is found later.
  QList<TUserValue> rows = ParseUserValues(Visit("note").UserValues());
  MoveUserValueDown(rows, 0);  // b, a, c
  rows.removeAt(2);            // b, a
  // The 3 is the number of rows before the removal, so that the caption left at key 3 is cleared.
  // Rows b and a carry places 2 and 1, so their captions trade keys, and writing one before the
  // other was read would lose a label.
  MoveUserValueCaptions(store, langs, "visits", "note", rows, 3);
  for (const QString& lang : langs) {
    SCOPED_TRACE(lang.toStdString());
    EXPECT_EQ(store.GetFieldCaption(lang, "visits", "note", UserValueCaptionKey(1)), lang + "B");
    EXPECT_EQ(store.GetFieldCaption(lang, "visits", "note", UserValueCaptionKey(2)), lang + "A");
    EXPECT_EQ(store.GetFieldCaption(lang, "visits", "note", UserValueCaptionKey(3)), "");
  }
  // The places are renumbered to the new positions, so a further move starts from the captions as
  // they are now stored.
  EXPECT_EQ(rows[0].Place, 1);
  EXPECT_EQ(rows[1].Place, 2);
}
