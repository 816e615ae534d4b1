// Routines of the main window's unit that need no window.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>

#include "program/core/approutines.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "support/appfixture.h"

namespace {
using RoutinesTest = TAppFixture;
}  // namespace

// Letters are not limited to ASCII, as the accented name passes, while an empty name is refused
// like one with a blank, hyphen or dot. An accepted name shows no message.
TEST(CheckProjectName, LettersDigitsAndUnderscoreOnly) {
  TScriptedDialogService dialogs;
  EXPECT_TRUE(CheckProjectName("My_Project2"));
  EXPECT_TRUE(CheckProjectName(QString::fromUtf8("Caf\xc3\xa9")));
  EXPECT_TRUE(dialogs.Prompts().isEmpty());
  for (const char* bad : {"My Project", "", "a-b", "x.y"}) {
    // Clearing first makes the list hold the messages of this name alone, so the comparison also
    // proves that exactly one is shown.
    dialogs.Clear();
    EXPECT_FALSE(CheckProjectName(bad)) << bad;
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"A project name should consist of alpha-numerical characters only."});
  }
}

TEST(TreeSearch, ListSearchComparesChildrenBeforeTheNextTopLevelNode) {
  QTreeWidget tree;
  auto* first = new QTreeWidgetItem(&tree, {"Tables"});
  auto* child = new QTreeWidgetItem(first, {"Orders"});
  new QTreeWidgetItem(new QTreeWidgetItem(child, {"deep"}), {"deeper"});
  auto* later = new QTreeWidgetItem(&tree, {"orders"});
  // Both child and later match when case is ignored. The child wins because the search goes
  // through the children of "Tables" before it reaches the second top-level node.
  EXPECT_EQ(FindTreeListNode(&tree, "ORDERS", nullptr), child);
  // The last argument is where the search goes on from. That node's own text matches, but it is
  // not returned, and nothing follows it.
  EXPECT_EQ(FindTreeListNode(&tree, "orders", later), nullptr);
  EXPECT_EQ(FindTreeListNode(&tree, "deep", nullptr), nullptr);  // deeper levels are not searched
  // FindTreeNode looks only at the direct children of the given node, or at the top level when it
  // is null. That is why it finds later here and not the child that FindTreeListNode found. The
  // final true also makes the match the current item.
  EXPECT_EQ(FindTreeNode(&tree, nullptr, "ORDERS", true), later);
  EXPECT_EQ(tree.currentItem(), later);
  EXPECT_EQ(FindTreeNode(&tree, first, "orders", false), child);
  EXPECT_EQ(FindTreeNode(&tree, nullptr, "nothing", false), nullptr);
  // Only ASCII letters fold: "É" and "é" differ here, as in the tree view's own search.
  auto* accented = new QTreeWidgetItem(&tree, {QString::fromUtf8("\xc3\x89t\xc3\xa9")});
  EXPECT_EQ(FindTreeNode(&tree, nullptr, QString::fromUtf8("\xc3\xa9T\xc3\xa9"), false), nullptr);
  EXPECT_EQ(FindTreeNode(&tree, nullptr, QString::fromUtf8("\xc3\x89T\xc3\xa9"), false), accented);
}

TEST(TreeSearch, CompareNodePositionSortsBottomUp) {
  QTreeWidget tree;
  auto* a = new QTreeWidgetItem(&tree, {"a"});
  auto* a1 = new QTreeWidgetItem(a, {"a1"});
  auto* a2 = new QTreeWidgetItem(a, {"a2"});
  auto* a2x = new QTreeWidgetItem(a2, {"a2x"});
  auto* b = new QTreeWidgetItem(&tree, {"b"});
  auto* b1 = new QTreeWidgetItem(b, {"b1"});
  QList<QTreeWidgetItem*> items = {a, b1, a2x, a1, b, a2};
  // A negative result puts x before y. Seen from the top the tree reads a, a1, a2, a2x, b, b1, and
  // the sorted list is exactly the reverse, so a node comes only after everything beneath it.
  std::sort(items.begin(), items.end(), [](QTreeWidgetItem* x, QTreeWidgetItem* y) {
    return CompareNodePosition(x, y) < 0;
  });
  EXPECT_EQ(items, (QList<QTreeWidgetItem*>{b1, b, a2x, a2, a1, a}));
  EXPECT_EQ(CompareNodePosition(a2x, a), -1);
  EXPECT_EQ(CompareNodePosition(a, a2x), 1);
}

TEST_F(RoutinesTest, HelpFileArgumentsNameThePageAndFoldersAreUnderDocuments) {
  // The page is appended after "::/". An empty page leaves that separator out too, so the address
  // ends with the help file's name. The folder is joined as given and must already end in a slash.
  EXPECT_EQ(HelpFileArguments("/opt/corvane/", "tools.htm#custom"),
            "-800 mk:@MSITStore:/opt/corvane/Corvane.chm::/tools.htm#custom");
  EXPECT_EQ(HelpFileArguments("/base/", ""), "-800 mk:@MSITStore:/base/Corvane.chm");
  EXPECT_EQ(GetUserFolder(), Home() + "/Documents/Corvane/");
  EXPECT_EQ(GetProjectsFolder(), Home() + "/Documents/Corvane/Projects/");
  // Asking for the folder only builds its path; nothing is created on disk.
  EXPECT_FALSE(QFileInfo::exists(GetUserFolder()));
}

// Without a help file in the base folder, the contents and every page say where one goes.
TEST_F(RoutinesTest, OpeningHelpThatIsNotThereSaysWhereItGoes) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString folder = base.path() + "/";
  QDir(folder).mkpath("help");
  // A help folder holding some other page is not enough: the error must still come for the
  // contents and for a page with or without an anchor.
  QFile other(folder + "help/other.htm");
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  for (const char* page : {"", "tools.htm#custom", "tools.htm"}) {
    try {
      OpenHelpFile(folder, page);
      ADD_FAILURE() << "opened help for \"" << page << "\" that is not there";
    } catch (const ECorvaneError& e) {
      EXPECT_EQ(e.Message(), "There is no help file. Put the help file \"" + folder + "Corvane.chm\" (or its pages, in the folder \"" +
                                 folder + "help/\") into the base folder.")
          << page;
    }
  }
}

TEST_F(RoutinesTest, MachineStringsAndTheToolbarKey) {
  {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Node.js", true));
    reg.WriteString("InstallPath", "/opt/node");
    // The value exists but is an integer, so that reading it as a string can be shown to give an
    // empty text, the same as for a missing value or key.
    reg.WriteInteger("Version", 10);
  }
  EXPECT_EQ(ReadMachineString("SOFTWARE\\Node.js", "InstallPath"), "/opt/node");
  EXPECT_EQ(ReadMachineString("SOFTWARE\\Node.js", "Missing"), "");
  EXPECT_EQ(ReadMachineString("SOFTWARE\\Nowhere", "InstallPath"), "");
  EXPECT_EQ(ReadMachineString("SOFTWARE\\Node.js", "Version"), "");  // not a string
  // The key is removed again once the reads are done, so the test leaves no Node.js entry behind
  // in the machine's part of the registry.
  TRegistry(HKEY_LOCAL_MACHINE).DeleteKey("SOFTWARE\\Node.js");
  EXPECT_FALSE(HasToolbarLayout());
  // The key alone counts as a stored layout; no value has to be written beneath it.
  TRegistry(HKEY_CURRENT_USER).CreateKey("\\Software\\Corvane\\17.0\\Menu");
  EXPECT_TRUE(HasToolbarLayout());
}

TEST_F(RoutinesTest, InternetCheckCanBeSwitchedOffByTheProject) {
  CreateComponent();
  EXPECT_TRUE(IsInternetConnected(State->ProjectModel));  // the fixture's setting: "False"
  // "0" must count as switched off just like "False". With the check off the answer is true, so
  // callers carry on as if connected.
  State->ProjectModel.SetSetting("CheckInternetConnection", "0");
  EXPECT_TRUE(IsInternetConnected(State->ProjectModel));
  EXPECT_FALSE(IsInternetConnected(TZK()));  // no component: not connected
}
