// Operations on the objects: reports, relationships, menus, scripts and templates,
// extensions, dashboard items.
#include <gtest/gtest.h>

#include "pmtesthelpers.h"

namespace {

TEST(PmObjects, ReportsFollowTheirSourceTable) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 3);
  const auto D = M.Project()->Database();
  const auto Source = D->Tables().Find("Orders");
  ASSERT_TRUE(Source->Fields().Find("F1")->Put(FldP_Caption, "Number"));
  Source->Fields().Find("F2")->Load(FldP_FieldType, 202);
  ASSERT_TRUE(M.AddReport("Sales", "orders")) << M.LastError().toStdString();
  const auto R = D->Tables().Find("Sales");
  EXPECT_EQ(R->TableType(), "REPORT");
  EXPECT_EQ(R->Text(TblP_SourceTable), "Orders");
  ASSERT_EQ(R->Fields().Count(), 3);
  EXPECT_EQ(R->Fields().Find("F1")->Text(FldP_Caption), "Number");
  // Report settings stay; the source's schema values and fields follow on refresh.
  ASSERT_TRUE(R->Fields().Find("F2")->Put(FldP_GroupSeq, 1));
  Source->Fields().Find("F2")->Load(FldP_FieldType, 3);
  ASSERT_TRUE(Source->RemoveField("F3"));
  Source->AddField("F4");
  ASSERT_TRUE(M.RefreshReport("SALES"));
  EXPECT_EQ(R->Fields().Find("F2")->Int(FldP_GroupSeq), 1);
  EXPECT_EQ(R->Fields().Find("F2")->Int(FldP_FieldType), 3);
  EXPECT_FALSE(R->Fields().Find("F3"));
  EXPECT_TRUE(R->Fields().Find("F4"));
  // A custom file: a report without a source.
  ASSERT_TRUE(M.AddReport("About", ""));
  EXPECT_EQ(D->Tables().Find("About")->Fields().Count(), 0);
  EXPECT_FALSE(M.AddReport("sales", "Orders"));
  EXPECT_FALSE(M.AddReport("Other", "Missing"));
  EXPECT_FALSE(M.RefreshReport("Orders"));  // not a report
}

TEST(PmObjects, RelationshipsByTheirPairOfTables) {
  TModel M;
  pmtest::BuildTables(M, {"Customers", "Orders", "Lines"}, 1);
  const auto P = M.Project();
  const auto R1 = P->AddRelationship("Customers", "Orders");
  ASSERT_TRUE(R1);
  EXPECT_EQ(P->AddRelationship("customers", "ORDERS"), R1);  // the pair exists: the same one
  R1->AddFieldPair("Id", "CustomerId");
  R1->AddFieldPair("Region", "Region");
  EXPECT_EQ(R1->FieldCount(), 2);
  EXPECT_EQ(R1->DetailField(1), "CustomerId");
  EXPECT_EQ(R1->MasterField(3), "");
  P->AddRelationship("Orders", "Lines");
  EXPECT_TRUE(P->HasRelationship("Orders", "Lines"));
  EXPECT_FALSE(P->HasRelationship("Lines", "Nope"));
  EXPECT_EQ(P->Relationships().At(1)->MasterTable(), "Orders");
  ASSERT_TRUE(M.DeleteRelationship("orders", "lines"));
  EXPECT_FALSE(M.DeleteRelationship("Orders", "Lines"));
  EXPECT_EQ(P->Relationships().Count(), 1);
  // Removing an object removes its relationships.
  ASSERT_TRUE(P->RemoveTable("Customers"));
  EXPECT_EQ(P->Relationships().Count(), 0);
  P->AddRelationship("Orders", "Lines");
  EXPECT_EQ(P->Relationships().Count(), 1);
}

// Removing an object takes its relationships, its charts and the menu items that open it;
// items below such an item move up to its parent, custom links stay.
TEST(PmObjects, RemovingAnObjectTakesItsMenuItemsAndCharts) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Lines"}, 1);
  const auto P = M.Project();
  // The chart straight on the object: the items below are all the menu holds.
  ASSERT_TRUE(P->Database()->Tables().Find("Orders")->AddChart("Sales"));
  P->AddRelationship("Orders", "Lines");
  auto add = [&](int AId, const QString& AUrl, int AParent, int ALevel, bool ACustom = false) {
    TModelMenuItemValues V;
    V.Id = AId;
    V.Text = "item" + QString::number(AId);
    V.Url = AUrl;
    V.ParentId = AParent;
    V.Level = ALevel;
    V.CustomUrl = ACustom;
    V.DisplayOrder = AId;
    ASSERT_TRUE(P->AddMenuItem(V));
  };
  add(1, "", -1, 0);           // a group
  add(2, "orders", 1, 1);      // opens Orders (any letter case)
  add(3, "Lines", 2, 2);       // below it
  add(4, "Sub", 3, 3);         // and below that
  add(5, "Orders", -1, 0, true);  // a custom link that only reads like the name
  ASSERT_TRUE(P->RemoveTable("ORDERS"));
  EXPECT_FALSE(P->HasMenuItem(2));
  ASSERT_TRUE(P->HasMenuItem(3));
  EXPECT_EQ(P->Menus().Find("3")->Int(MnuP_ParentId), 1);
  EXPECT_EQ(P->Menus().Find("3")->Int(MnuP_Level), 1);
  EXPECT_EQ(P->Menus().Find("4")->Int(MnuP_ParentId), 3);
  EXPECT_EQ(P->Menus().Find("4")->Int(MnuP_Level), 2);
  EXPECT_TRUE(P->HasMenuItem(1));
  EXPECT_TRUE(P->HasMenuItem(5));
  EXPECT_EQ(P->Relationships().Count(), 0);
  // The chart went with its object: a new object of the name starts without it.
  ASSERT_TRUE(P->Database()->AddTable("Orders", "TABLE"));
  EXPECT_EQ(P->Database()->Tables().Find("Orders")->Charts().Count(), 0);
  // A file whose parents go round in a circle still ends.
  add(6, "Lines", 7, 1);
  add(7, "", 6, 1);
  ASSERT_TRUE(P->RemoveTable("Lines"));
  EXPECT_FALSE(P->HasMenuItem(6));
  EXPECT_FALSE(P->HasMenuItem(3));
  EXPECT_TRUE(P->HasMenuItem(7));
}

// How the relationship editor writes one table's relationships back: clear, remove the
// table's own, then add again every pair that can hold one. The other tables' stay.
TEST(PmObjects, RewritingOneTablesRelationshipsKeepsTheOthers) {
  TModel M;
  pmtest::BuildTables(M, {"Customers", "Orders", "Lines", "Products"}, 1);
  const auto P = M.Project();
  P->AddRelationship("Customers", "Orders")->AddFieldPair("Id", "CustomerId");
  P->AddRelationship("Products", "Lines")->AddFieldPair("Id", "ProductId");
  P->AddRelationship("Orders", "Lines")->AddFieldPair("Id", "OrderId");
  P->AddRelationship("Gone", "Orders");

  P->ClearRelationships();
  EXPECT_EQ(P->Relationships().Count(), 3);  // only the one naming a missing table went
  EXPECT_FALSE(P->HasRelationship("Gone", "Orders"));
  for (int I = P->Relationships().Count(); I >= 1; --I) {
    const auto R = P->Relationships().At(I - 1);
    if (R->MasterTable() == "Orders" || R->DetailTable() == "Orders") {
      ASSERT_TRUE(M.DeleteRelationship(R->MasterTable(), R->DetailTable()));
    }
  }
  ASSERT_EQ(P->Relationships().Count(), 1);
  ASSERT_TRUE(P->HasRelationship("Customers", "Orders"));  // both tables are there: it may be written again
  const auto R = P->AddRelationship("Customers", "Orders");
  ASSERT_TRUE(R);
  R->AddFieldPair("Id", "CustomerId");
  EXPECT_EQ(R->FieldCount(), 1);
  const auto Kept = P->Relationships().Find(TModelRelationship::PairKey("Products", "Lines"));
  ASSERT_TRUE(Kept);
  EXPECT_EQ(Kept->MasterField(1), "Id");
  EXPECT_EQ(P->Relationships().Count(), 2);
}

TEST(PmObjects, MenuItemsAddUpdateRemoveAndRemoveImported) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto P = M.Project();
  TModelMenuItemValues V;
  V.Id = 10;
  V.Text = "Orders";
  V.Url = "Orders";
  V.DisplayOrder = 200;
  ASSERT_TRUE(P->AddMenuItem(V));
  V.Id = 11;
  V.Text = "Imported";
  V.Source = "{REL}";
  V.DisplayOrder = 100;
  ASSERT_TRUE(P->AddMenuItem(V));
  V.Id = 12;
  V.Source = "{OTHER}";
  V.DisplayOrder = 300;
  ASSERT_TRUE(P->AddMenuItem(V));
  EXPECT_FALSE(P->AddMenuItem(V));  // the id is taken
  EXPECT_EQ(P->Menus().At(0)->Id(), 11);  // display order
  EXPECT_TRUE(P->HasMenuItem(10));
  V.Id = 10;
  V.Text = "All orders";
  V.Show = false;
  ASSERT_TRUE(P->UpdateMenuItem(V));
  EXPECT_EQ(P->Menus().Find("10")->Text(MnuP_Text), "All orders");
  EXPECT_FALSE(P->Menus().Find("10")->Bool(MnuP_Show));
  V.Id = 99;
  EXPECT_FALSE(P->UpdateMenuItem(V));
  EXPECT_EQ(P->RemoveImportedMenuItems("{rel}"), 1);
  EXPECT_FALSE(P->HasMenuItem(11));
  EXPECT_TRUE(P->HasMenuItem(12));
  ASSERT_TRUE(P->RemoveMenuItem(12));
  EXPECT_FALSE(P->RemoveMenuItem(12));
  EXPECT_EQ(P->Menus().Count(), 1);
}

TEST(PmObjects, ScriptsAndTemplatesUnderSevenPartKeys) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto P = M.Project();
  const QStringList Event = {"Client", "Field", "Events", "JavaScript", "", "Orders", "F1"};
  const QStringList Template = {"Template", "Field", "EditTemplate", "C#", "", "Orders", "F1"};
  EXPECT_FALSE(P->HasCustomScript(Event));
  EXPECT_FALSE(P->CustomScriptItem(Event));
  EXPECT_TRUE(P->AddCustomScript(Event));
  EXPECT_TRUE(P->AddCustomScript(Event));  // exists: still true
  P->CustomScriptItem(Event)->Store(ScrP_Code, QStringLiteral("alert(1);"));
  // Table and field names ignore case; the other parts do not.
  EXPECT_EQ(P->CustomScriptItem({"Client", "Field", "Events", "JavaScript", "", "ORDERS", "f1"})->Code(), "alert(1);");
  EXPECT_FALSE(P->HasCustomScript({"client", "Field", "Events", "JavaScript", "", "Orders", "F1"}));
  // Templates share the store under their own script type.
  EXPECT_EQ(M.GetCodeTemplate(Template), "");
  ASSERT_TRUE(M.SetCodeTemplate(Template, QStringLiteral("<b>{{v}}</b>")));
  EXPECT_EQ(M.GetCodeTemplate(Template), "<b>{{v}}</b>");
  EXPECT_TRUE(P->HasCustomScript(Template));
  ASSERT_TRUE(M.SetCodeTemplate(Template, QString()));
  EXPECT_FALSE(P->HasCustomScript(Template));
  ASSERT_TRUE(P->DeleteCustomScript(Event));
  EXPECT_FALSE(P->DeleteCustomScript(Event));
}

TEST(PmObjects, ExtensionPropertiesPerScopeNullWhenNotStored) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  EXPECT_TRUE(PmIsNull(M.GetExtensionProperty("Chartjs", "Theme")));
  ASSERT_TRUE(M.AddExtension("Chartjs", "chart.js", "chartjs.xml"));
  ASSERT_TRUE(M.SetExtensionProperty("chartjs", "Theme", "dark"));
  ASSERT_TRUE(M.SetExtensionTableProperty("Chartjs", "Orders", "Rows", 5));
  ASSERT_TRUE(M.SetExtensionFieldProperty("Chartjs", "Orders", "F1", "On", true));
  ASSERT_TRUE(M.SetExtensionChartProperty("Chartjs", "Orders", "C1", "Empty", QString("")));
  EXPECT_EQ(M.GetExtensionProperty("Chartjs", "theme"), QVariant("dark"));
  EXPECT_EQ(M.GetExtensionTableProperty("Chartjs", "ORDERS", "Rows"), QVariant(5));
  EXPECT_EQ(M.GetExtensionFieldProperty("Chartjs", "Orders", "f1", "On"), QVariant(true));
  EXPECT_EQ(M.GetExtensionChartProperty("Chartjs", "Orders", "C1", "Empty"), QVariant(QString("")));
  // The same name in another scope is another property.
  EXPECT_TRUE(PmIsNull(M.GetExtensionTableProperty("Chartjs", "Orders", "Theme")));
  EXPECT_FALSE(M.SetExtensionProperty("", "Theme", 1));
  const auto E = M.Project()->Extensions().Find("CHARTJS");
  ASSERT_TRUE(E);
  EXPECT_FALSE(E->Bool(ExtP_Enabled));
  ASSERT_TRUE(E->Put(ExtP_Enabled, true));
  EXPECT_TRUE(E->Bool(ExtP_Enabled));
}

TEST(PmObjects, DashboardItemsInTheirOrder) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  ASSERT_TRUE(M.AddReport("Board", ""));
  const auto B = M.Project()->Database()->Tables().Find("Board");
  ASSERT_TRUE(B->Put(TblP_ReportType, "dashboard"));
  B->AddDashboardItem("Item1", "Table", "Orders", "", 6, 300);
  B->AddDashboardItem("Item2", "Chart", "Orders", "ByMonth", 6, 300);
  ASSERT_EQ(B->DashboardItems().size(), 2u);
  EXPECT_EQ(B->DashboardItems()[1]->Text(DshP_ChartName), "ByMonth");
  EXPECT_FALSE(B->DeleteDashboardItem(3));
  ASSERT_TRUE(B->DeleteDashboardItem(1));
  EXPECT_EQ(B->DashboardItems()[0]->Text(DshP_Name), "Item2");
  // Renaming the object follows into the dashboard items that show it.
  ASSERT_TRUE(M.AddChart("ByMonth", "Orders"));
  ASSERT_TRUE(M.Project()->RenameTable("Orders", "Sales"));
  EXPECT_EQ(B->DashboardItems()[0]->Text(DshP_TableName), "Sales");
}

}  // namespace
