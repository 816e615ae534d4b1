// The rules callers rely on: current objects, display order, letter case, LastError.
#include <gtest/gtest.h>

#include "pmtesthelpers.h"

namespace {

// Gives the names in the order the list itself yields them, so comparing the result checks the
// order as well as the content.
QStringList Names(const TModelList<TModelTable>& L) {
  QStringList R;
  for (const auto& T : L.Items()) R << T->Name();
  return R;
}

TEST(PmRules, FetchingByNameOrPositionMakesCurrentByIndexDoesNot) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Customers", "Products"}, 2);
  const auto D = M.Project()->Database();
  // Building the tables selects none of them.
  EXPECT_EQ(D->CurrentTableName(), "");

  ASSERT_TRUE(D->Table(QStringLiteral("customers")));
  EXPECT_EQ(D->CurrentTableName(), "Customers");  // the object's own spelling
  // Table counts from 1, so 3 is Products.
  ASSERT_TRUE(D->Table(3));
  EXPECT_EQ(D->CurrentTableName(), "Products");

  // These three only look. TableByIndex counts from 1 and At from 0, so both reach the first table
  // here, and Products stays current.
  ASSERT_TRUE(D->TableByIndex(1));
  ASSERT_TRUE(D->Tables().At(0));
  ASSERT_TRUE(D->Tables().Find("Orders"));
  EXPECT_EQ(D->CurrentTableName(), "Products");

  // A failed fetch leaves the selection as it was, whether by name or by position.
  EXPECT_FALSE(D->Table(QStringLiteral("Missing")));
  EXPECT_FALSE(D->Table(9));
  EXPECT_EQ(D->CurrentTableName(), "Products");
  EXPECT_FALSE(M.LastError().isEmpty());

  EXPECT_TRUE(D->SetCurrent("ORDERS"));
  EXPECT_EQ(D->CurrentTableName(), "Orders");
  EXPECT_FALSE(D->SetCurrent("Nope"));
  EXPECT_EQ(D->CurrentTableName(), "Orders");
  // An empty name is a valid request to select nothing, unlike an unknown name, which is refused
  // and changes nothing.
  EXPECT_TRUE(D->SetCurrent(""));
  EXPECT_EQ(D->CurrentTableName(), "");
}

TEST(PmRules, ChartItemMakesTheChartCurrentAndFieldsKeepTheirCurrentName) {
  TModel M;
  pmtest::BuildTables(M, {"Sales"}, 3);
  const auto T = M.Project()->Database()->Tables().Find("Sales");
  ASSERT_TRUE(M.AddChart("ByMonth", "Sales"));
  ASSERT_TRUE(M.AddChart("ByYear", "sales"));
  // Adding charts does not select one; that takes a call of its own.
  EXPECT_EQ(T->CurrentChartName(), "");
  ASSERT_TRUE(T->SetCurrentChart("byyear"));
  EXPECT_EQ(T->CurrentChartName(), "ByYear");
  EXPECT_TRUE(T->SetCurrentField("f2"));
  EXPECT_EQ(T->CurrentFieldName(), "F2");
  EXPECT_FALSE(T->SetCurrentField("F9"));
  EXPECT_EQ(T->CurrentFieldName(), "F2");

  // Renaming and removing follow the current chart.
  ASSERT_TRUE(T->RenameChart("BYYEAR", "PerYear"));
  EXPECT_EQ(T->CurrentChartName(), "PerYear");
  ASSERT_TRUE(T->RemoveChart("peryear"));
  // The removed chart was the current one. The selection becomes empty and does not move on to
  // ByMonth, which is still there.
  EXPECT_EQ(T->CurrentChartName(), "");
  EXPECT_EQ(T->Charts().Count(), 1);
}

TEST(PmRules, CollectionsListInDisplayOrder) {
  TModel M;
  pmtest::BuildTables(M, {"A", "B", "C", "D"}, 3);
  const auto D = M.Project()->Database();
  EXPECT_EQ(Names(D->Tables()), QStringList({"A", "B", "C", "D"}));
  // New objects go last.
  EXPECT_EQ(D->Tables().Find("D")->Int(TblP_DisplayOrder), 4);
  // With A at 10 and C at 0, B and D keep their places between them: C, B, D, A. Positions passed
  // to TableByIndex and Table follow this order, not the order of addition.
  ASSERT_TRUE(D->Tables().Find("A")->Put(TblP_DisplayOrder, 10));
  ASSERT_TRUE(D->Tables().Find("C")->Put(TblP_DisplayOrder, 0));
  EXPECT_EQ(Names(D->Tables()), QStringList({"C", "B", "D", "A"}));
  EXPECT_EQ(D->TableByIndex(1)->Name(), "C");
  EXPECT_EQ(D->Table(4)->Name(), "A");

  const auto T = D->Tables().Find("B");
  ASSERT_TRUE(T->Fields().Find("F1")->Put(FldP_DisplayOrder, 99));
  EXPECT_EQ(T->Fields().At(2)->Name(), "F1");
  EXPECT_EQ(T->Fields().At(0)->Name(), "F2");
  // Equal orders keep the order of addition.
  ASSERT_TRUE(T->Fields().Find("F3")->Put(FldP_DisplayOrder, 2));
  EXPECT_EQ(T->Fields().At(0)->Name(), "F2");
  EXPECT_EQ(T->Fields().At(1)->Name(), "F3");

  // The order survives the file.
  QTemporaryDir Dir;
  // Chooses the file store for passwords, so that saving does not depend on a keyring.
  qputenv("CORVANE_SECRET_STORE", "file");
  ASSERT_TRUE(M.Save(Dir.filePath("o.vnx")));
  // A second model, so the order checked below can only come from the file.
  TModel O;
  ASSERT_TRUE(O.Open(Dir.filePath("o.vnx"), false));
  EXPECT_EQ(Names(O.Project()->Database()->Tables()), QStringList({"C", "B", "D", "A"}));
  EXPECT_EQ(O.Project()->Database()->Tables().Find("b")->Fields().At(2)->Name(), "F1");
}

TEST(PmRules, LookupsIgnoreCaseAndRenamesChangingOnlyTheCaseWork) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Customers"}, 2);
  const auto P = M.Project();
  const auto D = P->Database();
  // Fetching by name makes Orders current, which the checks of CurrentTableName after the renames
  // rely on.
  ASSERT_TRUE(D->Table("ORDERS"));
  EXPECT_TRUE(D->Tables().Find("oRdErS"));
  EXPECT_TRUE(D->Tables().Find("orders")->Fields().Find("f1"));
  EXPECT_TRUE(P->GetSetting("x").isNull());

  // From here to the menu items, the table is referred to by name in several places. A rename has
  // to carry them along, or they would point at a table that no longer exists.
  P->AddRelationship("Customers", "Orders")->AddFieldPair("F1", "F2");
  const QStringList Key = {"Server", "Table", "Load", "C#", "list", "Orders", ""};
  P->AddCustomScript(Key);
  P->Language().SetTableCaption("en", "Orders", "TblCaption", "The orders");
  const auto Lookup = D->Tables().Find("Customers")->Fields().Find("F1");
  // Spelled differently from the table on purpose: the rename has to find the reference regardless
  // of case and write the new name as given.
  ASSERT_TRUE(Lookup->Put(FldP_LinkTable, "orders"));
  ASSERT_TRUE(P->Put(PrjP_SecurityTable, "Orders"));
  TModelMenuItemValues Item;
  Item.Id = 1;
  Item.Url = "Orders";
  P->AddMenuItem(Item);
  Item.Id = 2;
  // The second item keeps the same Url but marks it as custom, so it is an address that happens to
  // read like the table's name and must not be renamed.
  Item.CustomUrl = true;
  P->AddMenuItem(Item);

  // Only the case changes, so the name is already taken by the table itself. The check for taken
  // names must not count that as a clash.
  ASSERT_TRUE(P->RenameTable("orders", "ORDERS")) << M.LastError().toStdString();
  EXPECT_EQ(D->Tables().Find("Orders")->Name(), "ORDERS");
  EXPECT_EQ(D->CurrentTableName(), "ORDERS");
  EXPECT_EQ(D->Tables().Count(), 2);

  ASSERT_TRUE(P->RenameTable("ORDERS", "Sales"));
  EXPECT_FALSE(D->Tables().Find("Orders"));
  EXPECT_EQ(D->CurrentTableName(), "Sales");
  EXPECT_TRUE(P->HasRelationship("Customers", "SALES"));
  EXPECT_TRUE(P->HasCustomScript({"Server", "Table", "Load", "C#", "list", "sales", ""}));
  EXPECT_EQ(P->Language().GetTableCaption("en", "Sales", "TblCaption"), "The orders");
  EXPECT_EQ(Lookup->Text(FldP_LinkTable), "Sales");
  EXPECT_EQ(P->Text(PrjP_SecurityTable), "Sales");
  EXPECT_EQ(P->Menus().Find("1")->Text(MnuP_Url), "Sales");
  EXPECT_EQ(P->Menus().Find("2")->Text(MnuP_Url), "Orders");  // a custom address stays

  // A name another object has is refused, in any case.
  EXPECT_FALSE(P->RenameTable("Sales", "customers"));
  EXPECT_TRUE(M.LastError().contains("already exists"));
  EXPECT_TRUE(D->Tables().Find("Sales"));
  // Adding under a taken name is refused as well.
  EXPECT_FALSE(D->AddTable("SALES", "TABLE"));
  EXPECT_FALSE(D->Tables().Find("Sales")->AddField("f1"));
}

// Failing and succeeding steps alternate on one model, so each success has to clear the error the
// step before it left.
TEST(PmRules, LastErrorIsClearedAtTheStartOfEveryOperationAndSetOnFailure) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto T = M.Project()->Database()->Tables().Find("Orders");
  struct Step {
    const char* What;
    std::function<bool()> Run;
    bool Ok;
  };
  const QList<Step> Steps = {
      {"unknown key", [&] { return T->SetProperty("TblNoSuch", 1); }, false},
      {"put", [&] { return T->Put(TblP_Caption, "x"); }, true},
      {"read-only", [&] { return T->SetProperty("TableName", "x"); }, false},
      {"setting", [&] { return M.SetSetting("A", 1); }, true},
      {"missing chart", [&] { return M.AddChart("C", "NoTable"); }, false},
      {"chart", [&] { return M.AddChart("C", "Orders"); }, true},
      {"missing backup", [&] { return M.RevertToBackup("/nonexistent/x.vnx", "x"); }, false},
      {"current", [&] { return M.Project()->Database()->SetCurrent("Orders"); }, true},
  };
  for (const Step& S : Steps) {
    EXPECT_EQ(S.Run(), S.Ok) << S.What;
    // LastError must be empty exactly when the step succeeded; a text left after a success is as
    // wrong as none after a failure.
    EXPECT_EQ(M.LastError().isEmpty(), S.Ok) << S.What << ": " << M.LastError().toStdString();
  }
}

TEST(PmRules, ModifiedFollowsEveryChangeButNotRunTimeValuesOrUnchangedPuts) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  QTemporaryDir Dir;
  qputenv("CORVANE_SECRET_STORE", "file");
  ASSERT_TRUE(M.Save(Dir.filePath("m.vnx")));
  EXPECT_FALSE(M.Modified());
  // A run-time value: the Put succeeds, but the project does not become modified.
  ASSERT_TRUE(M.Project()->Put(PrjP_ProgressWindow, 1234));
  EXPECT_FALSE(M.Modified());
  // Putting the value already held is no change either.
  ASSERT_TRUE(M.Project()->Put(PrjP_Theme, M.Project()->Text(PrjP_Theme)));
  EXPECT_FALSE(M.Modified());
  // Storing Null for a setting does count as a change.
  M.SetSetting("GenAll", PmNull());
  EXPECT_TRUE(M.Modified());
  // Saving clears the mark again, so the change to the field below is shown to set it by itself.
  ASSERT_TRUE(M.Save(Dir.filePath("m.vnx")));
  ASSERT_TRUE(M.Project()->Database()->Tables().Find("Orders")->Fields().Find("F1")->Put(FldP_Caption, "No."));
  EXPECT_TRUE(M.Modified());
}

}  // namespace
