// GetProperty/SetProperty by key, conversions, refusals and Null where a property does not
// apply; the property tables themselves.
#include <gtest/gtest.h>

#include "pmtesthelpers.h"

namespace {

// The rows run in order against one table, so a later row overwrites what an earlier one stored
// for the same key. An accepted value is read back and compared by value and by type. For a
// refused one only the return value and a text in LastError are checked, not what the property
// still holds.
TEST(PmProperties, SetPropertyConvertsTextsAndRefusesWhatCannotStandForTheType) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto T = M.Project()->Database()->Tables().Find("Orders");
  struct Case {
    const char* Key;
    QVariant In;
    bool Ok;
    // What GetProperty has to return afterwards. Refused rows leave it empty because it is not
    // looked at then.
    QVariant Stored;
  };
  // Numbers given as text are trimmed, so " 12 " stores 12. A double passes only without a
  // fraction: 4.0 stores 4 and 4.5 is refused. 99999999999 is beyond a 32-bit int and is refused
  // rather than cut short. Keys match in any case, and the property's own name, such as Caption,
  // works as well as its key.
  const QList<Case> Cases = {
      {"TblGen", "False", true, false},
      {"TblGen", "true", true, true},
      {"TblGen", "0", true, false},
      {"TblGen", -1, true, true},
      {"TblGen", "maybe", false, {}},
      {"TblExtSearchFldPerRow", "3", true, 3},
      {"TblExtSearchFldPerRow", " 12 ", true, 12},
      {"TblExtSearchFldPerRow", 4.0, true, 4},
      {"TblExtSearchFldPerRow", 4.5, false, {}},
      {"TblExtSearchFldPerRow", "three", false, {}},
      {"TblExtSearchFldPerRow", "99999999999", false, {}},
      {"TblCaption", 12, true, "12"},
      {"TblCaption", true, true, "True"},
      {"TblCaption", QVariant(), false, {}},
      {"tblcaption", "any case", true, "any case"},
      {"Caption", "by name", true, "by name"},
      {"RecPerPage", "50", true, 50},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(T->SetProperty(C.Key, C.In), C.Ok) << C.Key << " " << C.In.toString().toStdString();
    if (C.Ok) {
      EXPECT_EQ(T->GetProperty(C.Key), C.Stored) << C.Key;
      // QVariant compares numbers across types, so a stored double 4.0 would pass the check above.
      // Comparing the types shows that the value really was converted to the property's type.
      EXPECT_EQ(T->GetProperty(C.Key).metaType(), C.Stored.metaType()) << C.Key;
    } else {
      EXPECT_FALSE(M.LastError().isEmpty()) << C.Key;
    }
  }
  // The message names the property, Generate, although the caller used the key TblGen. The left
  // side of && has to run first, since it is the call that sets LastError.
  EXPECT_TRUE(T->SetProperty("TblGen", "maybe") == false && M.LastError().contains("Generate"));
}

// Refusals come in two kinds with different messages: a key the object does not have, which the
// message repeats, and a key it has but does not let callers write.
TEST(PmProperties, UnknownAndReadOnlyKeysAreRefused) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto T = M.Project()->Database()->Tables().Find("Orders");
  const auto F = T->Fields().Find("F1");
  EXPECT_FALSE(T->SetProperty("TblNoSuchThing", 1));
  EXPECT_TRUE(M.LastError().contains("TblNoSuchThing"));
  // Reading an unknown key gives an invalid QVariant, where writing it returns false.
  EXPECT_FALSE(T->GetProperty("TblNoSuchThing").isValid());
  EXPECT_FALSE(T->SetProperty("TableName", "Other"));
  EXPECT_TRUE(M.LastError().contains("read-only"));
  // The refused write must not have renamed the table on the way.
  EXPECT_EQ(T->Name(), "Orders");
  EXPECT_FALSE(F->SetProperty("FieldType", 3));
  EXPECT_FALSE(F->SetProperty("FldNoSuch", 3));
  EXPECT_TRUE(F->SetProperty("FldCaption", "Order No."));
  EXPECT_EQ(F->Text(FldP_Caption), "Order No.");
  EXPECT_TRUE(F->SetProperty("FldTagLnkDisp2", "Name"));
  // Written in mixed case and read in capitals: both spellings have to reach the same property.
  EXPECT_EQ(F->GetProperty("FLDTAGLNKDISP2").toString(), "Name");
}

// Which keys apply depends on the kind of object and, for a report, on its ReportType. The same
// report R therefore answers Null for TblRowSum while it is a summary and false once it is a
// crosstab.
TEST(PmProperties, NullWhereAPropertyDoesNotApply) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto D = M.Project()->Database();
  ASSERT_TRUE(M.AddReport("Summary1", "Orders"));
  const auto R = D->Tables().Find("Summary1");
  // The type has to be set before the checks, as it decides which keys the report answers for.
  ASSERT_TRUE(R->Put(TblP_ReportType, "summary"));
  const auto T = D->Tables().Find("Orders");

  // Crosstab-only key on a table and a summary report; table-only key on a report.
  EXPECT_TRUE(PmIsNull(T->GetProperty("TblRowSum")));
  EXPECT_TRUE(PmIsNull(R->GetProperty("TblRowSum")));
  EXPECT_TRUE(PmIsNull(R->GetProperty("TblInlineAdd")));
  // Where reading gives Null, writing is refused too, so a value cannot be stored where it would
  // not apply.
  EXPECT_FALSE(R->SetProperty("TblInlineAdd", true));
  EXPECT_EQ(R->GetProperty("TblRptShowDetails"), QVariant(true));
  EXPECT_FALSE(PmIsNull(T->GetProperty("TblInlineAdd")));
  // Empty text is not Null.
  EXPECT_EQ(T->GetProperty("TblCaption"), QVariant(QString("")));
  EXPECT_FALSE(PmIsNull(T->GetProperty("TblCaption")));
  // A field answers for the kind of its object.
  EXPECT_TRUE(PmIsNull(T->Fields().Find("F1")->GetProperty("GroupSeq")));
  // The table's F1 has just answered Null for this key; the report's F1 answers with a number. The
  // report has an F1 although none is added to it here.
  EXPECT_EQ(R->Fields().Find("F1")->GetProperty("GroupSeq"), QVariant(0));
  ASSERT_TRUE(R->Put(TblP_ReportType, "crosstab"));
  EXPECT_EQ(R->GetProperty("TblRowSum"), QVariant(false));
}

// The labels are kept joined in one property. TblPageCaption1, TblPageCaption3 and so on read
// single labels out of it, counting from 1.
TEST(PmProperties, NumberedPageCaptionsComeFromThePageLabels) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto T = M.Project()->Database()->Tables().Find("Orders");
  ASSERT_TRUE(T->Put(TblP_MultiPageLabels, TModelTable::JoinPageLabels({"Main Data", "Notes", "Say \"hi\""})));
  // Labels are joined with a bar. "Main Data" is quoted for its space, Notes stays bare, and in
  // the third label the quotes around hi are doubled inside the outer pair.
  EXPECT_EQ(T->Text(TblP_MultiPageLabels), "\"Main Data\"|Notes|\"Say \"\"hi\"\"\"");
  EXPECT_EQ(T->GetProperty("TblPageCaption1").toString(), "Main Data");
  EXPECT_EQ(T->GetProperty("TblPageCaption3").toString(), "Say \"hi\"");
  // There are three labels, so the fourth reads as empty text instead of failing.
  EXPECT_EQ(T->GetProperty("TblPageCaption4").toString(), "");
  // Outside quotes a space separates just as a bar does, so "A B|C" gives three labels. This is
  // why a label with a space must be quoted when joined.
  EXPECT_EQ(TModelTable::SplitPageLabels("A B|C"), QStringList({"A", "B", "C"}));
}

// Walks the property table of each kind and checks what lookups depend on. A new property with a
// clashing name or key, or with a default that does not convert, fails here.
TEST(PmProperties, TablesAreConsistent) {
  for (int K = 0; K < PmkCount; ++K) {
    const TModelPropTable& P = TModelPropTable::Of(TModelKind(K));
    // The sets start empty for each kind, so two kinds may share a name or key; only a repeat
    // within one kind is an error. Entries are lowered first because lookups ignore case, and two
    // spellings of one name would clash.
    QSet<QString> Names, Keys;
    for (int I = 0; I < P.Count(); ++I) {
      EXPECT_FALSE(Names.contains(P.Name(I).toLower())) << P.ElementName().toStdString() << "." << P.Name(I).toStdString();
      Names.insert(P.Name(I).toLower());
      // A property may have no key, and any number may lack one, so empty keys are left out of the
      // duplicate check.
      if (!P.Key(I).isEmpty()) {
        EXPECT_FALSE(Keys.contains(P.Key(I).toLower())) << P.Key(I).toStdString();
        Keys.insert(P.Key(I).toLower());
      }
      EXPECT_EQ(P.IndexOfNameOrKey(P.Name(I).toUpper()), I);
      // The spelling as declared answers as any other case does.
      EXPECT_EQ(P.IndexOfNameOrKey(P.Name(I)), I);
      if (!P.Key(I).isEmpty()) {
        // Only the two spellings are compared with each other, not with I. A key that is also the
        // name of a different property is therefore not reported here.
        EXPECT_EQ(P.IndexOfNameOrKey(P.Key(I)), P.IndexOfNameOrKey(P.Key(I).toLower()));
      }
      // The default of a .def literal is of the property's type.
      QVariant V;
      QString E;
      // A property without a default is tried with empty text, which has to convert to its type as
      // well.
      EXPECT_TRUE(PmConvert(P.At(I), P.DefaultValue(I).isValid() ? P.DefaultValue(I) : QVariant(""), V, E)) << E.toStdString();
    }
  }
  // The enumerators double as positions in the table, so an enumerator out of step with its entry
  // would read or write the wrong property. These lines pin a few of them, including a key that
  // looks nothing like its property's name.
  EXPECT_EQ(TModelPropTable::Of(PmkTable).IndexOfKey("TblGen"), int(TblP_Generate));
  EXPECT_EQ(TModelPropTable::Of(PmkTable).IndexOfKey("TblShowBlankListPage"), int(TblP_SearchCriteria));
  EXPECT_EQ(TModelPropTable::Of(PmkField).IndexOfKey("FldCaption"), int(FldP_Caption));
}

TEST(PmProperties, CopyTableAndFieldSettings) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Archive"}, 2);
  const auto D = M.Project()->Database();
  const auto S = D->Tables().Find("Orders");
  ASSERT_TRUE(S->Put(TblP_Caption, "Orders!"));
  ASSERT_TRUE(S->Put(TblP_InlineAdd, true));
  ASSERT_TRUE(S->Put(TblP_RecPerPage, 50));
  // An unusual number, so that finding it in Archive later can only mean the display order was
  // copied by mistake.
  ASSERT_TRUE(S->Put(TblP_DisplayOrder, 77));
  ASSERT_TRUE(M.CopyTableSettings("orders", "ARCHIVE")) << M.LastError().toStdString();
  const auto T = D->Tables().Find("Archive");
  EXPECT_EQ(T->Text(TblP_Caption), "Orders!");
  EXPECT_TRUE(T->Bool(TblP_InlineAdd));
  EXPECT_EQ(T->Int(TblP_RecPerPage), 50);
  EXPECT_EQ(T->Name(), "Archive");
  EXPECT_NE(T->Int(TblP_DisplayOrder), 77);

  const auto SF = S->Fields().Find("F1");
  ASSERT_TRUE(SF->Put(FldP_EditTag, "SELECT"));
  ASSERT_TRUE(SF->Put(FldP_Caption, "Number"));
  // The target differs in both table and field name. F2 takes the settings of F1 and keeps its own
  // name.
  ASSERT_TRUE(M.CopyFieldSettings("Orders", "F1", "Archive", "f2"));
  EXPECT_EQ(T->Fields().Find("F2")->Text(FldP_EditTag), "SELECT");
  EXPECT_EQ(T->Fields().Find("F2")->Text(FldP_Caption), "Number");
  EXPECT_EQ(T->Fields().Find("F2")->Name(), "F2");
  EXPECT_FALSE(M.CopyFieldSettings("Orders", "Nope", "Archive", "F2"));
  EXPECT_FALSE(M.CopyTableSettings("Orders", "Nope"));
}

// Copying settings takes every property callers write and the file keeps, except the
// object's identity and content: these stay the target's own.
TEST(PmProperties, CopyingSettingsLeavesIdentityAndContent) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Archive"}, 1);
  const auto D = M.Project()->Database();
  const auto S = D->Tables().Find("Orders"), T = D->Tables().Find("Archive");
  const auto SF = S->Fields().Find("F1"), TF = T->Fields().Find("F1");
  // The targets keep their defaults, so that every value the source gives differs.
  pmtest::FillAll(*S, 1, [](int I) { return I == TblP_TableName; });
  pmtest::FillAll(*SF, 2, [](int I) { return I == FldP_FieldName; });
  const struct {
    const TModelObject& Source;
    const TModelObject& Target;
    // Names as the property table spells them, since the list is searched with regard to case. A
    // misspelled entry would be expected to be copied.
    QStringList Kept;
  } Cases[] = {
      {*S, *T, {"DisplayOrder", "ReportType", "Type", "StatusText", "GenerateError", "TableVar", "SourceTable",
                "CustomViewStatement", "ViewStatement", "LinkDatabaseId", "KeyFields", "Default"}},
      {*SF, *TF, {"DisplayOrder", "FieldVar", "IsExpression", "Expression", "CustomViewExpression", "PrimaryKey"}},
  };
  // Before[K] belongs to Cases[K] and is indexed by property. It has to be filled ahead of both
  // copies, because Target refers to the live object and shows the new values afterwards.
  std::vector<QVariantList> Before;
  for (const auto& C : Cases) {
    Before.emplace_back();
    for (int I = 0; I < C.Target.Props().Count(); ++I) Before.back() << C.Target.Value(I);
  }
  ASSERT_TRUE(M.CopyTableSettings("Orders", "Archive")) << M.LastError().toStdString();
  ASSERT_TRUE(M.CopyFieldSettings("Orders", "F1", "Archive", "F1")) << M.LastError().toStdString();
  for (size_t K = 0; K < std::size(Cases); ++K) {
    const auto& C = Cases[K];
    const TModelPropTable& P = C.Source.Props();
    for (int I = 0; I < P.Count(); ++I) {
      // A property stays the target's if it is read-only, not kept in the file, or listed above.
      // Any other one must be copied, so a new property that belongs to an object's identity has
      // to be added to the list.
      const bool Kept = (P.At(I).Flags & (PmRO | PmNoFile)) || C.Kept.contains(P.Name(I));
      EXPECT_EQ(C.Target.Value(I), Kept ? Before[K][I] : C.Source.Value(I)) << P.ElementName().toStdString() << "." << P.Name(I).toStdString();
    }
  }
}

TEST(PmProperties, LoadTableNeedsNothingForALoadedObject) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Lazy"}, 1);
  // Clears the loaded mark by hand. LoadTable then fails for Lazy and names it, while it succeeds
  // for Orders, which is already loaded.
  M.Project()->Database()->Tables().Find("Lazy")->Load(TblP_Loaded, false);
  EXPECT_TRUE(M.LoadTable("orders"));
  EXPECT_FALSE(M.LoadTable("Lazy"));
  EXPECT_TRUE(M.LastError().contains("Lazy"));
  EXPECT_FALSE(M.LoadTable("Missing"));
}

TEST(PmProperties, CustomFieldsAreExpressionFieldsOnlyTheyCanBeEditedOrDeleted) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 2);
  const auto T = M.Project()->Database()->Tables().Find("Orders");
  ASSERT_TRUE(T->SetCurrentField("F1"));
  ASSERT_TRUE(M.AddCustomField("orders", "Total", "Price * Qty")) << M.LastError().toStdString();
  const auto F = T->Fields().Find("total");
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->Bool(FldP_IsExpression));
  EXPECT_EQ(F->Text(FldP_Expression), "Price * Qty");
  // Positions count from 0, so 2 is the place after F1 and F2.
  EXPECT_EQ(T->Fields().At(2), F);  // last in display order
  EXPECT_FALSE(M.AddCustomField("Orders", "F1", "1"));
  // An expression of blanks alone counts as none.
  EXPECT_FALSE(M.AddCustomField("Orders", "Other", "  "));
  ASSERT_TRUE(M.EditCustomField("Orders", "TOTAL", "Price * Qty * 2"));
  // F was fetched before the edit, so this also shows that editing changes the existing field
  // object instead of replacing it.
  EXPECT_EQ(F->Text(FldP_Expression), "Price * Qty * 2");
  // A field of the database itself is not a custom field.
  EXPECT_FALSE(M.EditCustomField("Orders", "F1", "x"));
  EXPECT_FALSE(M.DeleteCustomField("Orders", "F1"));
  EXPECT_TRUE(M.LastError().contains("not a custom field"));
  EXPECT_TRUE(T->Fields().Find("F1"));
  // Made current so that deleting it can be seen to clear the current name, which must not go on
  // naming a field that is gone.
  ASSERT_TRUE(T->SetCurrentField("Total"));
  ASSERT_TRUE(M.DeleteCustomField("Orders", "total"));
  EXPECT_FALSE(T->Fields().Find("Total"));
  EXPECT_EQ(T->CurrentFieldName(), "");
}

}  // namespace

// Binary types turn TEXT and SELECT into FILE, while numbers and dates turn FILE into TEXT.
// Character types may keep FILE, and NO stays NO. A length such as (20) does not hinder
// recognising the type, and the lower-case "file" is treated like FILE.
TEST(PmProperties, AnEditTagKeepsOnlyWhatTheTypeCanTake) {
  struct Case {
    const char* type;
    const char* tag;
    const char* kept;
  } cases[] = {
      {"BLOB", "TEXT", "FILE"},           {"bytea", "SELECT", "FILE"},      {"VARBINARY(20)", "FILE", "FILE"},
      {"LONGBLOB", "NO", "NO"},           {"VARCHAR(40)", "FILE", "FILE"},  {"text", "FILE", "FILE"},
      {"INTEGER", "FILE", "TEXT"},        {"DOUBLE PRECISION", "CHECKBOX", "CHECKBOX"},
      {"DATE", "file", "TEXT"},           {"nvarchar", "RADIO", "RADIO"},   {"INTEGER", "NO", "NO"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TModelField::FittingEditTag(c.type, c.tag), c.kept) << c.type << " " << c.tag;
}
