// The menu editor: the menu table's tree and its operations, the dialog on the real
// component opened from the Tools menu (editing, the rules and their refusals, writing back
// and round tripping through save and open), and the import of a related project's items.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QTest>
#include <QToolBar>

#include "program/shell/apptest.h"
#include "program/editors/tfrmdbtree.h"
#include "program/editors/tmenueditor.h"
#include "program/editors/tmenutable.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/ui/ticontable.h"
#include "support/testsupport.h"

namespace {

// ---- the table without a window -----------------------------------------------------------

struct TRowSpec {
  int Id;
  int ParentId;
  int DisplayOrder;
  const char* Text;
  bool CustomUrl = true;
};

class MenuEditorTableTest : public ::testing::Test {
 protected:
  void Fill(std::initializer_list<TRowSpec> ARows) {
    Table.Clear();
    for (const TRowSpec& spec : ARows) {
      TMenuRow row;
      row.Id = spec.Id;
      row.ParentId = spec.ParentId;
      row.DisplayOrder = spec.DisplayOrder;
      row.Text = spec.Text;
      row.CustomUrl = spec.CustomUrl;
      Table.Append(row);
    }
  }
  int IdOf(const QString& AText) const {
    for (const TMenuRow& row : Table.Rows())
      if (row.Text == AText) return row.Id;
    ADD_FAILURE() << "no row " << AText.toStdString();
    return 0;
  }
  // The shown tree as "A(A1,A2),B".
  QString Tree(int AParent = -1) const {
    QStringList parts;
    for (int id : Table.Children(AParent)) {
      const QString below = Tree(id);
      parts << Table.Find(id)->Text + (below.isEmpty() ? QString() : "(" + below + ")");
    }
    return parts.join(',');
  }
  // Every row as "Text:level:parent:order", in tree order.
  QString Stored() const {
    QStringList parts;
    for (int id : Table.TreeOrder()) {
      const TMenuRow& row = *Table.Find(id);
      parts << QString("%1:%2:%3:%4").arg(row.Text).arg(row.Level).arg(row.ParentId).arg(row.DisplayOrder);
    }
    return parts.join(' ');
  }
  // A(A1,A2),B,C(C1) with ids out of order and display orders with gaps.
  void Sample() {
    Fill({{22, -1, 250, "B"}, {31, 5, 70, "C1"}, {13, 40, 900, "A2"}, {40, -1, 10, "A"}, {5, -1, 300, "C"},
          {7, 40, 800, "A1"}});
  }
  int NextId = 1;
  TMenuTable Table{NextId};
};

TEST_F(MenuEditorTableTest, TheTreeFollowsParentsAndDisplayOrderAndSavingTheLevelsNumbersIt) {
  Sample();
  EXPECT_EQ(Tree(), "A(A1,A2),B,C(C1)");
  EXPECT_EQ(Table.Depth(31), 1);
  EXPECT_EQ(NextId, 41);  // past the highest id, whatever the order the rows came in
  // A parent that is missing, or a loop of parents, puts the rows at the root.
  Fill({{9, 77, 100, "Orphan"}, {3, 4, 200, "Loop1"}, {4, 3, 300, "Loop2"}, {6, 3, 100, "UnderLoop"}});
  EXPECT_EQ(Tree(), "Orphan,Loop1(UnderLoop),Loop2");
  Table.SaveNodeLevels();
  EXPECT_EQ(Stored(), "Orphan:0:-1:100 Loop1:0:-1:200 UnderLoop:1:3:100 Loop2:0:-1:300");

  Sample();
  Table.SaveNodeLevels();
  EXPECT_EQ(Stored(), "A:0:-1:100 A1:1:40:100 A2:1:40:200 B:0:-1:200 C:0:-1:300 C1:1:5:100");
}

TEST_F(MenuEditorTableTest, EachMoveAsTheToolbarDoesIt) {
  struct TCase {
    const char* Move;
    const char* Row;
    bool Moved;
    const char* Tree;
  };
  const QList<TCase> cases = {
      // Up: into the previous sibling's subtree, past a sibling, out before the parent.
      {"up", "B", true, "A(A1,A2,B),C(C1)"},
      {"up", "A2", true, "A(A2,A1),B,C(C1)"},
      {"up", "A1", true, "A1,A(A2),B,C(C1)"},
      {"up", "A", false, "A(A1,A2),B,C(C1)"},
      // Down: a swap with a leaf, out of the parent, into a sibling with children (first child).
      {"down", "A1", true, "A(A2,A1),B,C(C1)"},
      {"down", "A2", true, "A(A1),A2,B,C(C1)"},
      {"down", "B", true, "A(A1,A2),C(B,C1)"},
      {"down", "C", false, "A(A1,A2),B,C(C1)"},
      {"down", "C1", false, "A(A1,A2),B,C(C1)"},
      {"up one level", "A2", true, "A(A1),A2,B,C(C1)"},
      {"up one level", "A1", true, "A(A2),A1,B,C(C1)"},
      {"up one level", "B", false, "A(A1,A2),B,C(C1)"},
      {"down one level", "B", true, "A(A1,A2,B),C(C1)"},
      {"down one level", "C", true, "A(A1,A2),B(C(C1))"},
      {"down one level", "A1", false, "A(A1,A2),B,C(C1)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Move) + " " + c.Row);
    Sample();
    const int id = IdOf(c.Row);
    const QString move = c.Move;
    const bool moved = move == "up"               ? Table.MoveUp(id)
                       : move == "down"           ? Table.MoveDown(id)
                       : move == "up one level"   ? Table.MoveUpOneLevel(id)
                                                  : Table.MoveDownOneLevel(id);
    EXPECT_EQ(moved, c.Moved);
    EXPECT_EQ(Tree(), c.Tree);
    // The row's new siblings are numbered 100, 200, ... with their parent's id.
    const QList<int> siblings = Table.Children(Table.ParentOf(id));
    for (int i = 0; moved && i < siblings.size(); ++i) {
      EXPECT_EQ(Table.Find(siblings.at(i))->DisplayOrder, 100 * (i + 1));
      EXPECT_EQ(Table.Find(siblings.at(i))->ParentId, Table.ParentOf(id));
    }
  }
}

TEST_F(MenuEditorTableTest, NewRowsTakeTheNextIdAFreeCaptionAndTheOrderAfterTheirLastSibling) {
  Sample();
  const int first = Table.AddItem(false, IdOf("A1"), "Menu Item");
  const TMenuRow row = *Table.Find(first);
  EXPECT_EQ(row.Id, 41);
  EXPECT_EQ(row.Text, "New Menu Item");
  EXPECT_EQ(row.ParentId, 40);
  EXPECT_EQ(row.DisplayOrder, 1000);  // after A2's 900
  EXPECT_TRUE(row.CustomUrl && row.Show);
  EXPECT_EQ(row.Anonymous, 8);
  EXPECT_TRUE(row.Source.isEmpty() && !row.Group && !row.Navbar);

  // The caption is taken ignoring case; a child of C goes after C1; without a focused row
  // the new row goes to the root.
  Table.Find(first)->Text = "new menu item";
  const int child = Table.AddItem(true, IdOf("C"), "Menu Item");
  EXPECT_EQ(Table.Find(child)->Text, "New Menu Item (2)");
  EXPECT_EQ(Table.Find(child)->ParentId, 5);
  EXPECT_EQ(Table.Find(child)->DisplayOrder, 170);
  const int root = Table.AddItem(true, 0, "Entry");
  EXPECT_EQ(Table.Find(root)->Text, "New Entry");
  EXPECT_EQ(Table.Find(root)->ParentId, -1);
  EXPECT_EQ(Table.Find(root)->DisplayOrder, 400);
  EXPECT_EQ(Tree(), "A(A1,A2,new menu item),B,C(C1,New Menu Item (2)),New Entry");
  EXPECT_EQ(NextId, 44);
}

TEST_F(MenuEditorTableTest, TheButtonsFollowTheFocusedRowAndDeletingKeepsTheChildren) {
  Fill({{12, -1, 100, "Orders", false}, {30, 12, 100, "Custom"}, {8, 12, 200, "Last"}, {2, -1, 200, "Alone"}});
  struct TCase {
    int Id;
    const char* Expected;  // add child, delete, edit, up one level, down one level, up, down
  };
  const auto text = [](const TMenuButtons& B) {
    return QString("%1%2%3%4%5%6%7")
        .arg(B.AddChild).arg(B.Delete).arg(B.Edit).arg(B.MoveUpOneLevel).arg(B.MoveDownOneLevel).arg(B.MoveUp)
        .arg(B.MoveDown);
  };
  for (const TCase& c : {TCase{0, "0000000"}, TCase{12, "1010001"}, TCase{30, "1111011"}, TCase{8, "1111111"},
                         TCase{2, "1110110"}}) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(text(Table.Buttons(c.Id)), c.Expected);
  }
  // The children of a deleted row take its place.
  Fill({{12, -1, 100, "Top"}, {30, 12, 100, "Mid"}, {8, 30, 100, "Leaf", false}, {9, 30, 200, "Leaf2", false},
        {4, 12, 200, "After"}});
  EXPECT_TRUE(Table.Delete(30));
  EXPECT_EQ(Tree(), "Top(Leaf,Leaf2,After)");
}

TEST_F(MenuEditorTableTest, TheFilterHidesUncheckedRowsWithWhatIsBelowThemAndKeepsTheTree) {
  Sample();
  Table.Find(40)->Show = false;  // A
  Table.Find(31)->Show = false;  // C1
  Table.SetFiltered(true);
  EXPECT_EQ(Tree(), "B,C");
  EXPECT_FALSE(Table.Visible(7));
  // A move under the filter places the row among all siblings, hidden ones included.
  EXPECT_TRUE(Table.MoveDownOneLevel(5));
  Table.SaveNodeLevels();
  Table.SetFiltered(false);
  EXPECT_EQ(Tree(), "A(A1,A2),B(C(C1))");
  EXPECT_EQ(Stored(), "A:0:-1:100 A1:1:40:100 A2:1:40:200 B:0:-1:200 C:1:22:100 C1:2:5:100");
}

// A flat list (no parent field) and a tree without a sequence field: what is shown, what the
// focused row allows, where a new row goes and what saving the levels writes.
TEST_F(MenuEditorTableTest, FlatAndUnsequencedBindingsLeaveTheUnboundFieldsAlone) {
  struct TCase {
    bool Flat, Sequenced;
    const char* Tree;
    const char* Buttons;  // of A2: add child, delete, edit, up one level, down one level, up, down
    bool MovedUp;
    bool MovedUpOneLevel;
    int NewParent, NewOrder;  // of a row added beside A2
    const char* Saved;  // A2 after saving the levels, as text:level:parent:order
  };
  const TCase cases[] = {
      {false, true, "A(A1,A2),B,C(C1)", "1111111", true, true, 40, 1000, "A2:1:40:200"},
      {false, false, "B,A(A2,A1),C(C1)", "1111000", false, true, 40, 0, "A2:1:40:900"},
      {true, true, "B,C1,A2,A,C,A1", "0110000", false, false, -1, 1000, "A2:0:40:300"},
      {true, false, "B,C1,A2,A,C,A1", "0110000", false, false, -1, 0, "A2:0:40:900"},
  };
  const auto text = [](const TMenuButtons& B) {
    return QString("%1%2%3%4%5%6%7")
        .arg(B.AddChild).arg(B.Delete).arg(B.Edit).arg(B.MoveUpOneLevel).arg(B.MoveDownOneLevel).arg(B.MoveUp)
        .arg(B.MoveDown);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString("flat %1, sequenced %2").arg(c.Flat).arg(c.Sequenced).toStdString());
    Table.SetFlat(c.Flat);
    Table.SetSequenced(c.Sequenced);
    Sample();
    EXPECT_EQ(Tree(), c.Tree);
    EXPECT_EQ(text(Table.Buttons(13)), c.Buttons);
    const int added = Table.AddItem(false, 13, "Menu Item");
    EXPECT_EQ(Table.Find(added)->ParentId, c.NewParent);
    EXPECT_EQ(Table.Find(added)->DisplayOrder, c.NewOrder);
    Table.Delete(added);
    Table.SaveNodeLevels();
    const TMenuRow& a2 = *Table.Find(13);
    EXPECT_EQ(QString("%1:%2:%3:%4").arg(a2.Text).arg(a2.Level).arg(a2.ParentId).arg(a2.DisplayOrder), c.Saved);
    Sample();
    EXPECT_EQ(Table.MoveUp(13), c.MovedUp);
    Sample();
    EXPECT_EQ(Table.MoveUpOneLevel(13), c.MovedUpOneLevel);
    if (c.MovedUpOneLevel && !c.Sequenced) EXPECT_EQ(Table.Find(13)->DisplayOrder, 900) << "no order written";
  }
}

TEST_F(MenuEditorTableTest, GroupTitleAndNavbarWarnings) {
  Fill({{14, -1, 100, "Top"}, {3, 14, 100, "Under"}});
  TMenuRow& top = *Table.Find(14);
  TMenuRow& under = *Table.Find(3);
  const QString groupNavbar =
      "Using Group Title as navbar item at root level is not recommended.\nIf enabled, it will only be rendered as a "
      "dropdown menu.";
  EXPECT_TRUE(Table.GroupTitleWarnings(14).isEmpty());
  under.Url = "https://example.org/x";
  EXPECT_EQ(Table.GroupTitleWarnings(3),
            (QStringList{"Group Title does not support URL.",
                         "Using Group Title only at the root level for vertical menu is recommended."}));
  under.Navbar = true;
  EXPECT_EQ(Table.GroupTitleWarnings(3), QStringList{"Group Title does not support URL."});
  top.Navbar = true;
  EXPECT_EQ(Table.GroupTitleWarnings(14), QStringList{groupNavbar});

  EXPECT_TRUE(Table.NavbarWarnings(14).isEmpty());
  top.Url = "Orders";
  top.Group = true;
  EXPECT_EQ(Table.NavbarWarnings(14),
            (QStringList{"Root level navbar menu item with sub menu does not support URL. Clicking the menu item will "
                         "always open sub menu.",
                         groupNavbar}));
  EXPECT_TRUE(Table.NavbarWarnings(3).isEmpty());  // below the root, without children
}

// ---- the dialog on the real component -----------------------------------------------------

struct TItemSpec {
  int Id;
  int ParentId;
  int DisplayOrder;
  const char* Text;
  const char* Url;
  bool CustomUrl;
  int Anonymous = 0;
  const char* Source = "";
};

class MenuEditorTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
    OpenInComponent(ShopProject());
  }
  void AddItems(std::initializer_list<TItemSpec> AItems) {
    for (const TItemSpec& spec : AItems) {
      TZKMenuItemValues values;
      values.Id = spec.Id;
      values.ParentId = spec.ParentId;
      values.DisplayOrder = spec.DisplayOrder;
      values.Text = spec.Text;
      values.Url = spec.Url;
      values.CustomUrl = spec.CustomUrl;
      values.Anonymous = spec.Anonymous;
      values.Source = spec.Source;
      ASSERT_TRUE(State->Project.AddMenuItem(values)) << State->Model().LastError().toStdString();
    }
  }
  // A shop menu: Sales (orders, a custom link), People (customers), ids out of order.
  void ShopMenu() {
    AddItems({{57, -1, 200, "People", "", true},
              {9, 21, 100, "Orders", "orders", false},
              {21, -1, 100, "Sales", "", true},
              {34, 21, 200, "Help", "https://example.org/help", true, 8},
              {3, 57, 100, "Customers", "customers", false}});
  }
  // Runs Tools > Menu Editor; AEdit works on the dialog, which answers OK or Cancel.
  void RunEditor(const std::function<void(TfrmDbTree&)>& AEdit, bool AOk = true) {
    bool ran = false;
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmDbTree*>(&ADialog);
      EXPECT_TRUE(dlg);
      if (!dlg) return int(QDialog::Rejected);
      ran = true;
      dlg->show();
      AEdit(*dlg);
      dlg->hide();
      return int(AOk ? QDialog::Accepted : QDialog::Rejected);
    });
    Form->ToolsMenuPopup();
    ASSERT_TRUE(Form->Action(actMenuEditor)->isEnabled());
    Form->Action(actMenuEditor)->trigger();
    ASSERT_TRUE(ran);
  }
  // The project's menu (every item the component holds) as "Text@level", children in
  // brackets, in display order.
  QString ProjectMenu(int AParent = -1) const {
    QList<TZKMenuItem> items;
    const TZKMenus menus = State->Model().Menus();
    for (int i = 1; i <= menus.Count(); ++i)
      if (menus.Item(i).ParentId() == AParent) items << menus.Item(i);
    std::stable_sort(items.begin(), items.end(),
                     [](const TZKMenuItem& A, const TZKMenuItem& B) { return A.DisplayOrder() < B.DisplayOrder(); });
    QStringList parts;
    for (const TZKMenuItem& item : items) {
      const QString below = ProjectMenu(item.Id());
      parts << QString("%1@%2").arg(item.Text()).arg(item.Level()) + (below.isEmpty() ? QString() : "(" + below + ")");
    }
    return parts.join(',');
  }
  TZKMenuItem ItemOf(int AId) const {
    const TZKMenus menus = State->Model().Menus();
    for (int i = 1; i <= menus.Count(); ++i)
      if (menus.Item(i).Id() == AId) return menus.Item(i);
    return {};
  }
  // The grid's rows as "Text", children in brackets.
  static QString GridTree(const TTreeGridNode* AParent) {
    QStringList parts;
    for (int i = 0; i < AParent->ChildCount(); ++i) {
      const QString below = GridTree(AParent->Child(i));
      parts << AParent->Child(i)->Text(TfrmDbTree::colText) + (below.isEmpty() ? QString() : "(" + below + ")");
    }
    return parts.join(',');
  }
  void ExpectNoMessages() {
    EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  }
  TMainForm* Form = nullptr;
};

TEST_F(MenuEditorTest, TheToolsCommandShowsTheProjectsItemsAsATree) {
  ShopMenu();
  State->LoadedDatabase().Table("orders").SetAnonymousUserLevel(8 | 1);
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), "Menu Editor");
    EXPECT_EQ(ADialog.size(), QSize(800, 600));
    QStringList columns;
    for (int i = 0; i < ADialog.Grid()->ColumnCount(); ++i)
      if (!ADialog.tlMenu->isColumnHidden(i)) columns << ADialog.Grid()->Column(i).Caption;
    EXPECT_EQ(columns, (QStringList{"Menu Item", "Icon Class Name", "URL", "Allow Anonymous User", "Group Title",
                                    "Navbar Item"}));
    QStringList tools;
    for (QAction* action : ADialog.ToolBar->actions()) tools << action->text();
    EXPECT_EQ(tools, (QStringList{"Add", "Add Child", "Delete", "Edit", "Move Up One Level", "Move Down One Level",
                                  "Move Up", "Move Down", "Full Expand", "Full Collapse", "Import",
                                  "Delete Imported Items ", "Multi-Language", "Show checked items only"}));
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help),People(Customers)");
    // Anonymous access: a table item shows its table's bit 8, a custom item its own, a view
    // without the bit none.
    EXPECT_EQ(ADialog.NodeOfId(9)->Text(TfrmDbTree::colAnonymous), "True");
    EXPECT_EQ(ADialog.NodeOfId(34)->Text(TfrmDbTree::colAnonymous), "True");
    EXPECT_EQ(ADialog.NodeOfId(3)->Text(TfrmDbTree::colAnonymous), "False");
    EXPECT_EQ(ADialog.tlMenu->FocusedNode(), ADialog.NodeOfId(21));
  });
  ExpectNoMessages();
}

TEST_F(MenuEditorTest, AddEditMoveAndDeleteAreWrittenOnOkAndSurviveSaveAndOpen) {
  ShopMenu();
  RunEditor([&](TfrmDbTree& ADialog) {
    // Add Child under Help, typed in place; Help moves up one level to the root, after Sales.
    ADialog.FocusId(34);
    ADialog.btnAddChild->trigger();
    const int added = ADialog.FocusedId();
    EXPECT_EQ(added, 58);
    ADialog.Grid()->setData(ADialog.Grid()->IndexOf(ADialog.NodeOfId(added), TfrmDbTree::colText), "Contact",
                            Qt::EditRole);
    ADialog.Grid()->setData(ADialog.Grid()->IndexOf(ADialog.NodeOfId(added), TfrmDbTree::colUrl), "/contact",
                            Qt::EditRole);
    ADialog.Grid()->setData(ADialog.Grid()->IndexOf(ADialog.NodeOfId(added), TfrmDbTree::colIconClass), "fa-phone",
                            Qt::EditRole);
    ADialog.FocusId(34);
    ADialog.btnMoveUpOneLevel->trigger();
    // Customers moves up past nothing in its folder: it leaves People before it.
    ADialog.FocusId(3);
    ADialog.btnMoveUp->trigger();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders),Help(Contact),Customers,People");
    // People (custom, no children now) is deleted.
    ADialog.FocusId(57);
    ASSERT_TRUE(ADialog.btnDelete->isEnabled());
    ADialog.btnDelete->trigger();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders),Help(Contact),Customers");
  });
  ExpectNoMessages();
  const QString expected = "Sales@0(Orders@1),Help@0(Contact@1),Customers@0";
  EXPECT_EQ(ProjectMenu(), expected);
  EXPECT_FALSE(ItemOf(57));
  const TZKMenuItem contact = ItemOf(58);
  ASSERT_TRUE(contact);
  EXPECT_EQ(contact.Url() + "|" + contact.IconClass(), "/contact|fa-phone");
  EXPECT_TRUE(contact.CustomUrl());
  EXPECT_EQ(contact.Anonymous(), 8);
  EXPECT_EQ(ItemOf(3).DisplayOrder(), 300);

  const QString file = Home() + "/Documents/Corvane/Projects/Shop.vnx";
  ASSERT_TRUE(State->ProjectModel.Save(file)) << State->Model().LastError().toStdString();
  State->Model().ClearProject();
  OpenInComponent(file);
  EXPECT_EQ(ProjectMenu(), expected);
  EXPECT_EQ(ItemOf(58).IconClass(), "fa-phone");
  EXPECT_EQ(ItemOf(58).ParentId(), 34);
}

TEST_F(MenuEditorTest, ItemsOfProjectObjectsCannotBeDeletedNorTheirUrlEditedAndCancelChangesNothing) {
  ShopMenu();
  const QString before = ProjectMenu();
  RunEditor(
      [&](TfrmDbTree& ADialog) {
        ADialog.FocusId(9);  // Orders, the table's item
        EXPECT_FALSE(ADialog.btnDelete->isEnabled());
        ADialog.btnDelete->trigger();
        const QModelIndex url = ADialog.Grid()->IndexOf(ADialog.NodeOfId(9), TfrmDbTree::colUrl);
        EXPECT_FALSE(ADialog.Grid()->flags(url) & Qt::ItemIsEditable);
        // Its URL is grey, but in its own row while another cell has the focus; a row that
        // points to another object is grey whatever is focused.
        const auto grey = [&](int AId) {
          const QModelIndex at = ADialog.Grid()->IndexOf(ADialog.NodeOfId(AId), TfrmDbTree::colUrl);
          const QVariant brush = ADialog.Grid()->data(at, Qt::ForegroundRole);
          return brush.isValid() && brush.value<QBrush>().color() == QColor(Qt::gray);
        };
        EXPECT_FALSE(grey(9));
        EXPECT_TRUE(grey(3));
        ADialog.tlMenu->FocusNode(ADialog.NodeOfId(9), TfrmDbTree::colUrl);
        EXPECT_TRUE(grey(9));
        EXPECT_TRUE(grey(3));
        EXPECT_FALSE(grey(34)) << "a custom URL";
        const QModelIndex custom = ADialog.Grid()->IndexOf(ADialog.NodeOfId(34), TfrmDbTree::colUrl);
        EXPECT_TRUE(ADialog.Grid()->flags(custom) & Qt::ItemIsEditable);
        EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help),People(Customers)");
        // Changes that Cancel throws away.
        ADialog.btnAdd->trigger();
        ADialog.FocusId(34);
        ADialog.btnDelete->trigger();
      },
      false);
  EXPECT_EQ(ProjectMenu(), before);
  EXPECT_EQ(State->Project.MenuItemCount(), 5);
}

TEST_F(MenuEditorTest, AllowAnonymousUserSetsAndClearsTheTablesAnonymousBits) {
  AddItems({{15, -1, 100, "Orders", "orders", false}, {6, -1, 200, "Customers", "customers", false}});
  const TZKDatabase db = State->LoadedDatabase();
  db.Table("orders").SetAnonymousUserLevel(8 | 64 | 2);
  db.Table("customers").SetAnonymousUserLevel(1);
  RunEditor([&](TfrmDbTree& ADialog) {
    ADialog.CellClicked(ADialog.NodeOfId(15), TfrmDbTree::colAnonymous);
    ADialog.CellClicked(ADialog.NodeOfId(6), TfrmDbTree::colAnonymous);
  });
  ExpectNoMessages();
  EXPECT_EQ(db.Table("orders").AnonymousUserLevel(), 2);
  EXPECT_EQ(db.Table("customers").AnonymousUserLevel(), 1 | 8 | 64);
  EXPECT_EQ(ItemOf(6).Anonymous(), 8);
  // The header popup's Unselect all, on a check column only.
  RunEditor([&](TfrmDbTree& ADialog) {
    ADialog.PrepareHeaderMenu(TfrmDbTree::colUrl);
    EXPECT_FALSE(ADialog.miUnselectAll->isEnabled());
    ADialog.PrepareHeaderMenu(TfrmDbTree::colAnonymous);
    ASSERT_TRUE(ADialog.miUnselectAll->isEnabled());
    ADialog.miUnselectAll->trigger();
  });
  EXPECT_EQ(db.Table("customers").AnonymousUserLevel(), 1);
}

TEST_F(MenuEditorTest, ChartItemsMissingFromTheEditorStayWhileChartsAreNotInTheMenu) {
  AddItems({{44, -1, 100, "Sales chart", "", true}, {45, -1, 200, "Link", "", true}});
  ItemOf(44).SetType("Chart");
  for (const bool chartsInMenu : {false, true}) {
    SCOPED_TRACE(chartsInMenu);
    State->Project.SetChartsInMenu(chartsInMenu);
    // The editor removes both rows: a chart item goes only when charts are in the menu; while
    // they are not, the editor does not list it.
    RunEditor([&](TfrmDbTree& ADialog) {
      EXPECT_EQ(ADialog.NodeOfId(44) != nullptr, chartsInMenu);
      for (int id : {44, 45}) {
        ADialog.FocusId(id);
        ADialog.btnDelete->trigger();
      }
    });
    EXPECT_EQ(ProjectMenu(), chartsInMenu ? "" : "Sales chart@0");
    if (!chartsInMenu) AddItems({{45, -1, 200, "Link", "", true}});
  }
  ExpectNoMessages();
}

// The items the component keeps for the objects and charts: their text is the object's
// caption (else its name) until the user gives one, their URL grey and fixed, the row not
// deletable, and Allow Anonymous User is the object's anonymous bit. A new row of the user's
// beside them takes the editor's defaults.
TEST_F(MenuEditorTest, TheItemsOfTheProjectsObjectsAndChartsShowAsTheirObjects) {
  TZK model = State->Model();
  ASSERT_TRUE(model.AddReport("Sales", "orders")) << model.LastError().toStdString();
  ASSERT_TRUE(model.AddChart("Totals", "Sales")) << model.LastError().toStdString();
  ASSERT_TRUE(model.AddChart("Trend", "Sales")) << model.LastError().toStdString();
  const TZKDatabase db = State->LoadedDatabase();
  db.Table("Sales").SetCaption("Sales report");
  db.Table("Sales").SetAnonymousUserLevel(8 | 64);
  db.Table("Sales").Charts().Item("Trend").SetCaption("Sales trend");
  ASSERT_EQ(model.Menus().Count(), 3);
  const int report = model.Menus().Item(1).Id(), totals = model.Menus().Item(2).Id(), trend = model.Menus().Item(3).Id();
  int added = 0;
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales report,Totals,Sales trend");
    for (int id : {report, totals}) {
      const TTreeGridNode* node = ADialog.NodeOfId(id);
      ASSERT_TRUE(node);
      const QModelIndex url = ADialog.Grid()->IndexOf(node, TfrmDbTree::colUrl);
      EXPECT_FALSE(ADialog.Grid()->flags(url) & Qt::ItemIsEditable);
      ADialog.tlMenu->FocusNode(ADialog.NodeOfId(id), TfrmDbTree::colUrl);  // grey also while focused
      EXPECT_EQ(ADialog.Grid()->data(url, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
      ADialog.FocusId(id);
      EXPECT_FALSE(ADialog.btnDelete->isEnabled());
    }
    EXPECT_EQ(ADialog.NodeOfId(report)->Text(TfrmDbTree::colUrl), "Sales");
    EXPECT_EQ(ADialog.NodeOfId(totals)->Text(TfrmDbTree::colUrl), "Sales|Totals");
    EXPECT_EQ(ADialog.NodeOfId(report)->Text(TfrmDbTree::colAnonymous), "True");
    EXPECT_EQ(ADialog.NodeOfId(totals)->Text(TfrmDbTree::colAnonymous), "False");
    // The user names one item; a new row of his own.
    ADialog.Grid()->setData(ADialog.Grid()->IndexOf(ADialog.NodeOfId(totals), TfrmDbTree::colText), "All totals",
                            Qt::EditRole);
    ADialog.FocusId(trend);
    ADialog.btnAdd->trigger();
    added = ADialog.FocusedId();
    EXPECT_EQ(added, trend + 1);
    EXPECT_TRUE(ADialog.btnDelete->isEnabled());
    const QModelIndex url = ADialog.Grid()->IndexOf(ADialog.NodeOfId(added), TfrmDbTree::colUrl);
    EXPECT_TRUE(ADialog.Grid()->flags(url) & Qt::ItemIsEditable);
    EXPECT_EQ(ADialog.NodeOfId(added)->Text(TfrmDbTree::colAnonymous), "True");
  });
  ExpectNoMessages();
  // Only what the user wrote became a text of its own; the others stay the objects' captions.
  EXPECT_EQ(ItemOf(report).Text(), "");
  EXPECT_EQ(ItemOf(totals).Text(), "All totals");
  const TZKMenuItem own = ItemOf(added);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own.CustomUrl());
  EXPECT_EQ(own.Anonymous(), 8);
  EXPECT_FALSE(own.Group());
  EXPECT_FALSE(own.Navbar());
  EXPECT_EQ(own.Source() + own.ExtUrl() + own.Security(), "");
  EXPECT_EQ(db.Table("Sales").AnonymousUserLevel(), 8 | 64);
  // The report leaves the project with its charts' items; the user's stays.
  ASSERT_TRUE(db.Tables().Remove("Sales"));
  EXPECT_EQ(model.Menus().Count(), 1);
  EXPECT_TRUE(ItemOf(added));
}

// The item column was fitted to the rows there were (in an empty menu to its title): a new row
// widens it so that its text shows whole, also as a child.
TEST_F(MenuEditorTest, ANewRowsTextShowsWholeInTheItemColumn) {
  RunEditor([&](TfrmDbTree& ADialog) {
    ASSERT_EQ(ADialog.Grid()->Root()->ChildCount(), 0);
    ADialog.btnAdd->trigger();
    ADialog.btnAddChild->trigger();
    ADialog.btnAddChild->trigger();
    const int deepest = ADialog.FocusedId();
    EXPECT_EQ(ADialog.NodeOfId(deepest)->Text(TfrmDbTree::colText), "New Menu Item (3)");
    QApplication::processEvents();
    // The cell, after the row's indentation, holds the text's width.
    const QModelIndex index = ADialog.Grid()->IndexOf(ADialog.NodeOfId(deepest), TfrmDbTree::colText);
    const int text = ADialog.tlMenu->fontMetrics().horizontalAdvance("New Menu Item (3)");
    EXPECT_GT(text + 3 * ADialog.tlMenu->indentation(), ADialog.tlMenu->header()->sectionSizeHint(TfrmDbTree::colText));
    EXPECT_GE(ADialog.tlMenu->visualRect(index).width(), text);
  });
}

TEST_F(MenuEditorTest, SwitchingGroupTitleAndNavbarOnWarnsInOneBox) {
  AddItems({{70, -1, 100, "Top", "/top", true}, {71, 70, 100, "Under", "", true}});
  RunEditor([&](TfrmDbTree& ADialog) {
    ADialog.CellClicked(ADialog.NodeOfId(71), TfrmDbTree::colGroup);
    ADialog.CellClicked(ADialog.NodeOfId(70), TfrmDbTree::colNavbar);
    ADialog.CellClicked(ADialog.NodeOfId(70), TfrmDbTree::colGroup);
    ADialog.CellClicked(ADialog.NodeOfId(70), TfrmDbTree::colGroup);  // off again: no warning
  });
  ASSERT_EQ(Dialogs->Prompts().size(), 4);  // the dialog and three warnings
  EXPECT_EQ(Dialogs->Prompts().at(1).Type, mtWarning);
  EXPECT_EQ(Dialogs->MessageTexts(),
            (QStringList{"Using Group Title only at the root level for vertical menu is recommended.",
                         "Root level navbar menu item with sub menu does not support URL. Clicking the menu item will "
                         "always open sub menu.",
                         "Group Title does not support URL.\n\nUsing Group Title as navbar item at root level is not "
                         "recommended.\nIf enabled, it will only be rendered as a dropdown menu."}));
  EXPECT_TRUE(ItemOf(71).Group());
  EXPECT_FALSE(ItemOf(70).Group());
  EXPECT_TRUE(ItemOf(70).Navbar());
}

TEST_F(MenuEditorTest, TheStateBoxAndTheStoredFilterOfCheckedItems) {
  ShopMenu();
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_FALSE(ADialog.btnShowChecked->isChecked());
    // A click on People's state box unticks it.
    TTreeGridNode* people = ADialog.NodeOfId(57);
    QTest::mouseClick(ADialog.tlMenu->viewport(), Qt::LeftButton, {}, ADialog.StateBoxRect(people).center());
    EXPECT_EQ(ADialog.NodeOfId(57)->StatePicture, TfrmDbTree::stHidden);
    ADialog.btnShowChecked->trigger();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help)");
  });
  EXPECT_TRUE(AppSettings().ReadBool("Settings\\General", "FilterMenuItems", false));
  EXPECT_FALSE(ItemOf(57).Show());
  // Customers stays under People, though it was hidden with it.
  EXPECT_EQ(ProjectMenu(), "Sales@0(Orders@1,Help@1),People@0(Customers@1)");
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_TRUE(ADialog.btnShowChecked->isChecked());
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help)");
    ADialog.btnShowChecked->trigger();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help),People(Customers)");
  });
  EXPECT_FALSE(AppSettings().ReadBool("Settings\\General", "FilterMenuItems", true));
}

TEST_F(MenuEditorTest, RowsDraggedAmongTheirSiblingsKeepTheNewOrderAndHiddenSiblingsTheirPlace) {
  AddItems({{80, -1, 100, "First", "", true}, {81, -1, 200, "Hidden", "", true}, {82, -1, 300, "Third", "", true},
            {83, -1, 400, "Fourth", "", true}});
  TZKMenuItem hidden = ItemOf(81);
  hidden.SetShow(false);
  AppSettings().WriteBool("Settings\\General", "FilterMenuItems", true);
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "First,Third,Fourth");
    // Fourth dropped before First.
    ASSERT_TRUE(TTreeGrid::DropRows(ADialog.Grid(), {ADialog.NodeOfId(83)}, ADialog.NodeOfId(80)));
    emit ADialog.tlMenu->RowsDropped();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Fourth,First,Third");
    // Edit opens the focused cell's editor.
    ADialog.FocusId(82);
    ADialog.btnEdit->trigger();
    EXPECT_TRUE(ADialog.tlMenu->Editing());
  });
  ExpectNoMessages();
  EXPECT_EQ(ProjectMenu(), "Fourth@0,Hidden@0,First@0,Third@0");
}

TEST_F(MenuEditorTest, MultiLanguageOpensThePropertyEditorOfTheMenuTexts) {
  ShopMenu();
  State->Project.SetMultiLanguage(false);
  RunEditor([&](TfrmDbTree& ADialog) { ADialog.btnMultiLanguage->trigger(); });
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"Multi-Language is not enabled. It must be enabled if you want to use Multi-Language "
                        "Property Editor to set the properties."});
}

// The tree editor bound as a flat list or without a sequence field: the commands that would
// change what is not bound are hidden, and OK leaves the project's menu as it was.
TEST_F(MenuEditorTest, AFlatListOrATreeWithoutSequenceHidesTheCommandsThatNeedThem) {
  ShopMenu();
  const auto shown = [](TfrmDbTree& ADialog) {
    QStringList tools;
    for (QAction* action : ADialog.ToolBar->actions())
      if (action->isVisible()) tools << action->text();
    return tools.join(',');
  };
  RunEditor([&](TfrmDbTree& ADialog) {
    EXPECT_FALSE(ADialog.IsFlat());
    EXPECT_TRUE(ADialog.tlMenu->rootIsDecorated() && ADialog.tlMenu->dragEnabled() && ADialog.GridLinesShown());
    for (const QString& flat : {QString(), QString("Id")}) {
      SCOPED_TRACE(flat.toStdString());
      ADialog.SetParentField(flat);
      EXPECT_TRUE(ADialog.IsFlat());
      EXPECT_EQ(shown(ADialog), "Add,Delete,Edit,Import,Delete Imported Items ,Multi-Language,Show checked items only");
      EXPECT_FALSE(ADialog.tlMenu->rootIsDecorated());
      EXPECT_FALSE(ADialog.tlMenu->itemsExpandable());
      EXPECT_FALSE(ADialog.tlMenu->dragEnabled());
      EXPECT_FALSE(ADialog.GridLinesShown());
      EXPECT_EQ(GridTree(ADialog.Grid()->Root()).toStdString(), "Orders,Sales,Customers,People,Help") << "the rows as the table holds them";
      ADialog.FocusId(9);
      EXPECT_FALSE(ADialog.btnAddChild->isEnabled());
      ADialog.MoveItem(true);
      ADialog.MoveUpOneLevel();
      EXPECT_EQ(GridTree(ADialog.Grid()->Root()).toStdString(), "Orders,Sales,Customers,People,Help");
    }
    ADialog.SetParentField("ParentId");
    ADialog.SetSeqField("");
    EXPECT_EQ(shown(ADialog), "Add,Add Child,Delete,Edit,Move Up One Level,Move Down One Level,Full Expand,Full Collapse,"
                              "Import,Delete Imported Items ,Multi-Language,Show checked items only");
    EXPECT_TRUE(ADialog.tlMenu->dragEnabled() && ADialog.GridLinesShown());
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()).toStdString(), "Sales(Orders,Help),People(Customers)");
    ADialog.SetLevelField("");
    // The names the menu table lacks for a role are refused, and the binding stays.
    for (const auto& refused : std::vector<std::pair<std::function<void()>, QString>>{
             {[&] { ADialog.SetParentField("Url"); }, "The menu table has no parent field Url."},
             {[&] { ADialog.SetSeqField("Level"); }, "The menu table has no sequence field Level."},
             {[&] { ADialog.SetLevelField("DisplayOrder"); }, "The menu table has no level field DisplayOrder."},
             {[&] { ADialog.SetKeyField("ParentId"); }, "The menu table has no key field ParentId."}}) {
      try {
        refused.first();
        ADD_FAILURE() << "accepted: " << refused.second.toStdString();
      } catch (const ECorvaneError& E) {
        EXPECT_EQ(E.Message(), refused.second);
      }
    }
    EXPECT_EQ(ADialog.ParentField(), "ParentId");
    EXPECT_EQ(ADialog.SeqField(), "");
    // One visible column: no lines between cells.
    for (int column : {TfrmDbTree::colIconClass, TfrmDbTree::colUrl, TfrmDbTree::colAnonymous, TfrmDbTree::colGroup,
                       TfrmDbTree::colNavbar})
      ADialog.Grid()->SetColumnVisible(column, false);
    ADialog.SetParentField("ParentId");
    EXPECT_FALSE(ADialog.GridLinesShown());
  });
  // No level field: the levels stay as the project held them (a bound one writes 1 below the root).
  EXPECT_EQ(ProjectMenu().toStdString(), "Sales@0(Orders@0,Help@0),People@0(Customers@0)");
}

// The dialog's own settings: its buttons, the first column's title and the toolbar's side;
// activated, the tree takes the focus.
TEST_F(MenuEditorTest, TheDialogsButtonsColumnTitleToolbarSideAndFocusOnActivation) {
  TMenuEditor editor(*State);
  TfrmDbTree dialog(editor);
  QPushButton* ok = dialog.DlgBtns->button(QDialogButtonBox::Ok);
  QPushButton* cancel = dialog.DlgBtns->button(QDialogButtonBox::Cancel);
  EXPECT_TRUE(dialog.ShowButtons() && dialog.ShowCancelButton());
  EXPECT_EQ(dialog.ListFieldCaption(), "Menu Item");
  EXPECT_EQ(dialog.ToolBarDockStyle(), TfrmDbTree::tbdTop);
  dialog.show();
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_TRUE(cancel->isVisible());
  dialog.SetShowCancelButton(false);
  EXPECT_EQ(ok->text(), "Close");
  EXPECT_FALSE(cancel->isVisible());
  ok->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Close answers as OK does";
  dialog.SetShowCancelButton(true);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_TRUE(cancel->isVisibleTo(&dialog));
  dialog.SetShowButtons(false);
  EXPECT_FALSE(dialog.DlgBtns->isVisibleTo(&dialog));
  dialog.SetShowButtons(true);
  EXPECT_TRUE(dialog.DlgBtns->isVisibleTo(&dialog));

  dialog.SetListFieldCaption("Entry");
  EXPECT_EQ(dialog.Grid()->headerData(TfrmDbTree::colText, Qt::Horizontal, Qt::DisplayRole).toString(), "Entry");

  dialog.show();
  struct TCase {
    TfrmDbTree::TToolBarDock Dock;
    Qt::Orientation Orientation;
    std::function<bool(const QRect& ABar, const QRect& ATree)> Placed;
  };
  const TCase cases[] = {
      {TfrmDbTree::tbdBottom, Qt::Horizontal, [](const QRect& B, const QRect& T) { return B.top() >= T.bottom(); }},
      {TfrmDbTree::tbdLeft, Qt::Vertical, [](const QRect& B, const QRect& T) { return B.right() <= T.left(); }},
      {TfrmDbTree::tbdRight, Qt::Vertical, [](const QRect& B, const QRect& T) { return B.left() >= T.right(); }},
      {TfrmDbTree::tbdTop, Qt::Horizontal, [](const QRect& B, const QRect& T) { return B.bottom() <= T.top(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Dock));
    dialog.SetToolBarDockStyle(c.Dock);
    dialog.layout()->activate();
    EXPECT_EQ(dialog.ToolBar->orientation(), c.Orientation);
    EXPECT_TRUE(c.Placed(dialog.ToolBar->geometry(), dialog.tlMenu->geometry()))
        << "bar " << dialog.ToolBar->geometry().x() << "," << dialog.ToolBar->geometry().y() << " tree "
        << dialog.tlMenu->geometry().x() << "," << dialog.tlMenu->geometry().y();
  }

  // Left with the focus on OK for another window and activated again: the tree has it.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ok->setFocus();
  ASSERT_TRUE(ok->hasFocus());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_TRUE(dialog.tlMenu->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  dialog.hide();
}

TEST_F(MenuEditorTest, WithoutADatabaseTheCommandDoesNothing) {
  ASSERT_TRUE(State->Model().NewProject("Bare"));
  State->FetchProject();
  Form->ToolsMenuPopup();
  ASSERT_TRUE(Form->Action(actMenuEditor)->isEnabled());
  Form->Action(actMenuEditor)->trigger();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
}

// ---- the related project's items ------------------------------------------------------------

class MenuEditorImportTest : public MenuEditorTest {
 protected:
  // A related report project file with two items, one under the other.
  QString Related(const QString& AName, const QString& AVersion, const QString& ARoot = "Project",
                  const QString& AProjId = "rp-7731") {
    const QString path = Home() + "/Documents/Sorbel/Projects/" + AName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    testsupport::WriteAll(
        path, QString("<?xml version=\"1.0\"?>\n<%1 Version=\"%2\" ProjID=\"%3\"><Menu>"
                      "<MenuItem Id=\"5\" ParentId=\"-1\" Text=\"Reports\" Url=\"\" CustomUrl=\"True\" "
                      "DisplayOrder=\"100\"/>"
                      "<MenuItem Id=\"6\" ParentId=\"5\" Text=\"Sales by month\" Url=\"SalesByMonth\" "
                      "CustomUrl=\"False\" DisplayOrder=\"100\" Level=\"1\"/>"
                      "</Menu></%1>")
                  .arg(ARoot, AVersion, AProjId)
                  .toUtf8());
    return path;
  }
};

TEST_F(MenuEditorImportTest, TheVersionAndTheRootOfTheRelatedFileAreChecked) {
  ShopMenu();
  struct TCase {
    const char* Version;
    const char* Root;
    const char* Message;  // empty: imported
  };
  for (const TCase& c : {TCase{"10.9.9", "Project", "Sorbel 11.0 project (or later) is required."},
                         TCase{"1.0", "Report", "Unknown file."}, TCase{"11.0.2", "Project", ""},
                         TCase{"12", "Project", ""}}) {
    SCOPED_TRACE(c.Version);
    Dialogs->Clear();
    const QString file = Related(QString("v%1.sbr").arg(c.Version), c.Version, c.Root);
    RunEditor([&](TfrmDbTree& ADialog) {
      ADialog.RelatedProject.clear();
      Dialogs->AnswerFile(" " + file + " ");
      ADialog.btnImport->trigger();
      EXPECT_EQ(Dialogs->Prompts().at(1).Options.InitialDir, DocumentsFolder() + "/Sorbel/Projects");
      EXPECT_EQ(Dialogs->Prompts().at(1).Options.Filter, "Sorbel Project (*.sbr)|*.SBR");
    }, false);
    EXPECT_EQ(Dialogs->MessageTexts(), *c.Message ? QStringList{c.Message} : QStringList());
    EXPECT_EQ(State->Project.MenuItemCount(), *c.Message ? 5 : 7);
  }
  // A file that cannot be parsed (or that declares a document type) is reported and imports nothing.
  for (const QByteArray& content :
       {QByteArray("<Project Version=\"12\"><MenuItem></Project>"),
        QByteArray("<!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><Project Version=\"12\">&x;</Project>")}) {
    SCOPED_TRACE(content.toStdString());
    Dialogs->Clear();
    const QString file = Home() + "/Documents/Sorbel/Projects/broken.sbr";
    testsupport::WriteAll(file, content);
    RunEditor([&](TfrmDbTree& ADialog) {
      ADialog.RelatedProject.clear();
      Dialogs->AnswerFile(file);
      ADialog.btnImport->trigger();
    }, false);
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts().first().contains("broken.sbr")) << Dialogs->MessageTexts().first().toStdString();
    EXPECT_EQ(State->Project.MenuItemCount(), 7);
  }
}

TEST_F(MenuEditorImportTest, ImportedItemsJoinTheMenuAndAreRemovedTogether) {
  ShopMenu();
  const QString file = Related("Shop reports.sbr", "12.0.3");
  State->Project.SetMenuImportSource(file);
  RunEditor(
      [&](TfrmDbTree& ADialog) {
        EXPECT_EQ(ADialog.RelatedProject, file);
        // An unsaved new row goes to the project before the import.
        ADialog.FocusId(57);
        ADialog.btnAdd->trigger();
        Dialogs->AnswerMessage(mrYes);
        ADialog.btnImport->trigger();
        EXPECT_EQ(Dialogs->Prompts().at(1).Text, "Import from " + file + "?");
        EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help),People(Customers),New Menu Item,"
                                                     "Reports(Sales by month)");
        // The imported rows: new ids after the highest, the import picture, the table-like one
        // cannot be deleted.
        EXPECT_EQ(ADialog.NodeOfId(59)->Text(TfrmDbTree::colText), "Reports");
        EXPECT_EQ(ADialog.NodeOfId(60)->Picture, picImport);
        EXPECT_EQ(ADialog.NodeOfId(57)->Picture, picCustomFile);
        ADialog.FocusId(60);
        EXPECT_FALSE(ADialog.btnDelete->isEnabled());
        ADialog.FocusId(59);
        EXPECT_TRUE(ADialog.btnDelete->isEnabled());
      },
      false);
  // Cancel does not take the import back.
  EXPECT_EQ(State->Project.MenuItemCount(), 8);
  EXPECT_EQ(ItemOf(60).Source(), "rp-7731");
  EXPECT_EQ(ItemOf(60).ParentId(), 59);
  EXPECT_EQ(State->Project.MenuImportSource(), file);

  // Deleting them after the file has moved: a warning, then the items' own Source.
  const QString moved = file + ".moved";
  ASSERT_TRUE(QFile::rename(file, moved));
  Dialogs->Clear();
  RunEditor([&](TfrmDbTree& ADialog) {
    Dialogs->AnswerMessage(mrOK);
    Dialogs->AnswerMessage(mrYes);
    ADialog.btnDeleteImported->trigger();
    EXPECT_EQ(GridTree(ADialog.Grid()->Root()), "Sales(Orders,Help),People(Customers),New Menu Item");
    EXPECT_TRUE(ADialog.RelatedProject.isEmpty());
  });
  EXPECT_EQ(Dialogs->MessageTexts(),
            (QStringList{"Related project file " + file + " does not exists.", "Delete imported menu items?"}));
  EXPECT_EQ(State->Project.MenuItemCount(), 6);
  EXPECT_TRUE(State->Project.MenuImportSource().isEmpty());

  // Nothing imported, no related file: only the warning.
  Dialogs->Clear();
  RunEditor([&](TfrmDbTree& ADialog) {
    Dialogs->AnswerMessage(mrOK);
    ADialog.btnDeleteImported->trigger();
  });
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Related project file does not exists."});
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(MenuEditorImportTest, TheQuestionBeforeImportingAndAFileThatIsNotThere) {
  const QString file = Related("Known.sbr", "11");
  State->Project.SetMenuImportSource(file);
  const QString other = Related("Other.sbr", "11", "Project", "");
  RunEditor([&](TfrmDbTree& ADialog) {
    Dialogs->AnswerMessage(mrCancel);
    ADialog.btnImport->trigger();
    EXPECT_EQ(State->Project.MenuItemCount(), 0);
    // No: another file, chosen in a dialog preset to the known one.
    Dialogs->AnswerMessage(mrNo);
    Dialogs->AnswerFile(other);
    ADialog.btnImport->trigger();
    EXPECT_EQ(Dialogs->Prompts().last().Options.FileName, file);
    EXPECT_EQ(ADialog.RelatedProject, other);
    // A chosen file that is not there.
    Dialogs->AnswerMessage(mrNo);
    Dialogs->AnswerFile(other + ".gone");
    ADialog.btnImport->trigger();
  });
  EXPECT_EQ(Dialogs->MessageTexts().last(), "File " + other + ".gone does not exists.");
  // Without a project id the items are Sorbel's.
  EXPECT_EQ(State->Project.MenuItemCount(), 2);
  EXPECT_EQ(State->Project.MenuItem(1).Source(), "Sorbel");
  EXPECT_EQ(State->Project.MenuImportSource(), other);
}

}  // namespace
