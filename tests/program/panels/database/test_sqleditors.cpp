// The SQL text of the view editor and of the properties dialog in the code editor: coloured in
// the project's SQL syntax, read-only where only shown, and what it hands back.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "libs/ui/ticontable.h"
#include "program/core/objectkinds.h"
#include "program/panels/database/tfrmproperties.h"
#include "program/panels/database/tfrmquerybuilder.h"
#include "libs/datamodule/tdmunidac.h"
#include "program/core/tappstate.h"
#include "sqlitefile.h"
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLabel>
#include "program/core/tquerybuildermodel.h"
#include <QApplication>
#include "support/appfixture.h"
#include "libs/ui/tcodeeditor.h"

namespace {

const QString kJoin = "SELECT o.id, `c`.name FROM orders o\r\n  INNER JOIN customers c ON c.id = o.customer;";

int StyleOf(const TCodeEditor& AEditor, const QString& AWord) {
  const int at = AEditor.toPlainText().indexOf(AWord);
  EXPECT_GE(at, 0) << AWord.toStdString();
  return AEditor.StyleAt(at);
}

class SqlEditorsTest : public TAppFixture {};

}  // namespace

TEST_F(SqlEditorsTest, QueryBuilderColoursTheStatementInTheSyntaxOfItsType) {
  const struct {
    TqbType Type;
    TCodeLanguage Scheme;
  } cases[] = {{qbMySQL, clMySQL}, {qbSQLite, clSQL}, {qbPostgreSQL, clSQL}, {qbMSSQL, clSQL}, {qbSQL, clSQL}};
  TfrmQueryBuilder qb(*State, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    qb.QBType = c.Type;
    qb.SetSQL(kJoin);
    bool shown = false;
    Dialogs->AnswerDialog([&](QDialog&) {
      shown = true;
      EXPECT_EQ(qb.memSQL->Language(), c.Scheme);
      EXPECT_FALSE(qb.memSQL->isReadOnly());
      EXPECT_EQ(qb.memSQL->toPlainText(), kJoin);
      const int keyword = StyleOf(*qb.memSQL, "JOIN");
      EXPECT_EQ(StyleOf(*qb.memSQL, "SELECT"), keyword);
      EXPECT_NE(StyleOf(*qb.memSQL, "customers"), keyword);
      EXPECT_NE(StyleOf(*qb.memSQL, "customers"), 0);
      // Back quotes enclose a name in MySQL's syntax; elsewhere they stay uncoloured.
      EXPECT_EQ(StyleOf(*qb.memSQL, "`c`") == 0, c.Scheme == clSQL);
      return int(QDialog::Rejected);
    });
    EXPECT_FALSE(qb.Execute());
    EXPECT_TRUE(shown);
  }
  // What the editor hands back from the typed text.
  qb.memSQL->setPlainText("");
  QTest::keyClicks(qb.memSQL->focusProxy(), "SELECT  a\tFROM t ;");
  EXPECT_EQ(qb.SQL(), "SELECT a FROM t");
}

TEST_F(SqlEditorsTest, PropertiesShowTheStatementColouredAndReadOnly) {
  for (const QString kind : {"SQLite", "MySQL"}) {
    SCOPED_TRACE(kind.toStdString());
    State->DbTypeChoice = kind;
    TfrmProperties dialog(*State);
    dialog.FSQL = kJoin;
    dialog.FError = "no such table: customers";
    Dialogs->AnswerDialog([&](QDialog&) {
      EXPECT_TRUE(dialog.memSQL->isReadOnly());
      EXPECT_EQ(dialog.memSQL->toPlainText(), kJoin);
      EXPECT_EQ(dialog.memSQL->Language(), kind == "MySQL" ? clMySQL : clSQL);
      EXPECT_NE(StyleOf(*dialog.memSQL, "JOIN"), StyleOf(*dialog.memSQL, "orders"));
      QTest::keyClicks(dialog.memSQL->focusProxy(), "x");
      EXPECT_EQ(dialog.memSQL->toPlainText(), kJoin);
      EXPECT_EQ(dialog.memError->toPlainText(), "no such table: customers");
      return int(QDialog::Rejected);
    });
    dialog.Execute();
    EXPECT_EQ(Dialogs->Pending(), 0);
  }
}

namespace {

// What the properties dialog shows, read while it runs.
struct TPropertiesShown {
  QString Title;
  QStringList Rows, Pages;
  QList<int> Pictures;
  bool Close = false;
  QString Current;
};

TPropertiesShown ShowProperties(TAppState& AState, TScriptedDialogService& ADialogs, const QString& ASql,
                                const QString& AError) {
  TfrmProperties dialog(AState);
  dialog.FSQL = ASql;
  dialog.FError = AError;
  TPropertiesShown shown;
  ADialogs.AnswerDialog([&](QDialog&) {
    shown.Title = dialog.windowTitle();
    for (int i = 0; i < dialog.vgVariables->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = dialog.vgVariables->topLevelItem(i);
      shown.Rows << row->text(0) + "=" + row->text(1);
      shown.Pictures << row->data(0, Qt::UserRole).toInt();
      EXPECT_FALSE(row->icon(0).isNull()) << row->text(0).toStdString();
    }
    for (int i = 0; i < dialog.pcProperties->count(); ++i)
      if (dialog.pcProperties->isTabVisible(i)) shown.Pages << dialog.pcProperties->tabText(i);
    shown.Current = dialog.pcProperties->tabText(dialog.pcProperties->currentIndex());
    shown.Close = !dialog.btnBox->button(QDialogButtonBox::Close)->isHidden();
    return int(QDialog::Accepted);
  });
  dialog.Execute();
  return shown;
}

}  // namespace

TEST_F(SqlEditorsTest, PropertiesListTheCodeIdentifiersAndOnlyThePagesWithContent) {
  OpenInComponent(ShopProject());
  TZKTables tables = State->Project.Database().Tables();
  // No current object: no rows, and no name in the caption.
  TPropertiesShown shown = ShowProperties(*State, *Dialogs, "", "");
  EXPECT_EQ(shown.Title, "Properties");
  EXPECT_TRUE(shown.Rows.isEmpty());
  EXPECT_EQ(shown.Pages, QStringList{"Variables"});
  tables.SetCurrent("customers");
  const TZKTable view = tables.Item("customers");
  shown = ShowProperties(*State, *Dialogs, "SELECT 1", "");
  EXPECT_EQ(shown.Title, "Properties - customers");
  QStringList rows{"customers=" + view.TableVar()};
  for (int i = 1; i <= view.Fields().Count(); ++i)
    rows << view.Fields().ItemByIndex(i).FieldName() + "=" + view.Fields().ItemByIndex(i).FieldVar();
  EXPECT_EQ(shown.Rows, rows);
  EXPECT_EQ(shown.Rows.size(), 4);
  EXPECT_EQ(shown.Pictures, (QList<int>{picView, picField, picField, picField}));
  EXPECT_EQ(shown.Pages, (QStringList{"Variables", "SQL"}));
  EXPECT_EQ(shown.Current, "Variables");
  EXPECT_TRUE(shown.Close);
  // A report without fields: its own row, the error page, and OK only.
  tables.SetCurrent("empty");
  shown = ShowProperties(*State, *Dialogs, "", "broken");
  EXPECT_EQ(shown.Rows.size(), 1);
  EXPECT_EQ(shown.Pictures, QList<int>{GetReportImageIndex(tables.Item("empty"))});
  EXPECT_EQ(shown.Pages, (QStringList{"Variables", "Error"}));
  EXPECT_FALSE(shown.Close);
}

// Only code is made one line: a comment keeps its line end, literals and quoted names their
// blanks and breaks.
TEST(QueryBuilderSql, NormalisesBlanksOutsideLiteralsQuotedNamesAndComments) {
  const struct {
    const char* Typed;
    const char* Handed;
  } cases[] = {
      {"SELECT a -- the key\nFROM t\r\nWHERE b = 1;", "SELECT a -- the key\nFROM t WHERE b = 1"},
      {"SELECT 'two  blanks\nand a line'  AS x\tFROM t", "SELECT 'two  blanks\nand a line' AS x FROM t"},
      {"SELECT \"odd\n  name\" FROM  t ; ;", "SELECT \"odd\n  name\" FROM t"},
      {"SELECT /* a\n  note */  1", "SELECT /* a\n  note */ 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizedEditorSql(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Handed)) << c.Typed;
}

TEST(QueryBuilderSql, OnlyOneSelectWithoutIntoCountsAsReading) {
  EXPECT_TRUE(IsReadOnlySelect("SELECT a FROM t -- ; DROP TABLE t", qbSQLite));
  EXPECT_TRUE(IsReadOnlySelect("select 'x; delete from t' from t;", qbPostgreSQL));
  for (const char* sql : {"DELETE FROM t", "  drop table t", "SELECT a INTO t2 FROM t", "SELECT 1; DELETE FROM t",
                          "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", "SELECT 'open"})
    EXPECT_FALSE(IsReadOnlySelect(sql, qbPostgreSQL)) << sql;
}

TEST_F(SqlEditorsTest, ExecuteAsksBeforeAStatementThatIsNoSelectAndShowsTheRowsOfOne) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/run.db";
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (1), (2), (3)"}), QString());
  State->dmUniDac = std::make_unique<TdmUniDac>();
  State->dmUniDac->Open("SQLite", "", "", "", "", file);
  TfrmQueryBuilder qb(*State, nullptr);
  qb.QBType = qbSQLite;
  qb.SetSQL("DELETE FROM t WHERE a > 1");
  Dialogs->AnswerMessage(mrNo);
  qb.show();
  qb.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&qb));
  qb.memSQL->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts()[0].contains("not a SELECT statement"));
  EXPECT_EQ(RunSqlite(file, {"SELECT COUNT(*) FROM t"}), QStringList{"3"});
  Dialogs->AnswerMessage(mrYes);
  EXPECT_TRUE(qb.ExecuteClick());
  EXPECT_EQ(RunSqlite(file, {"SELECT COUNT(*) FROM t"}), QStringList{"1"});

  qb.SetSQL("SELECT a, a * 10 AS b FROM t");
  EXPECT_TRUE(qb.ExecuteClick());
  EXPECT_EQ(Dialogs->MessageTexts().size(), 2) << "a SELECT runs unasked";
  EXPECT_EQ(qb.pcPages->currentWidget(), qb.grdResult);
  ASSERT_EQ(qb.grdResult->model()->rowCount(), 1);
  EXPECT_EQ(qb.grdResult->model()->index(0, 1).data().toInt(), 10);
}

TEST_F(SqlEditorsTest, TheBuilderShowsAStatementOfTheProjectAndWritesItsChangesBack) {
  OpenInComponent(ShopProject());
  TfrmQueryBuilder qb(*State, nullptr);
  qb.QBType = qbSQLite;
  const QString sql = "SELECT o.id, c.name AS who, COUNT(*) AS n FROM orders o INNER JOIN customers c ON o.customer = c.id "
                      "GROUP BY o.id, c.name";
  qb.SetSQL(sql);
  qb.pcPages->setCurrentWidget(qb.tabBuilder);
  ASSERT_TRUE(qb.Builder());
  EXPECT_EQ(qb.lblBuilder->text(), "");
  EXPECT_EQ(qb.Builder()->Canvas().BoxCount(), 2);
  EXPECT_EQ(qb.Builder()->Canvas().LinkCount(), 1);
  // A change in the builder is the SQL page's statement at once.
  qb.Builder()->Canvas().RemoveLink(qb.Builder()->Canvas().LinkIds()[0]);
  EXPECT_EQ(qb.SQL(), "SELECT o.id, c.name AS who, COUNT(*) AS n FROM orders o, customers c GROUP BY o.id, c.name");

  // An object the project does not have: the error with its place, the SQL page as typed.
  const QString unknown = "SELECT o.id FROM orders o JOIN nowhere n ON n.id = o.id";
  qb.pcPages->setCurrentWidget(qb.memSQL);
  qb.SetSQL(unknown);
  qb.pcPages->setCurrentWidget(qb.tabBuilder);
  EXPECT_EQ(qb.lblBuilder->text(), "line 1, column 32: Unknown object: nowhere");
  qb.Builder()->Canvas().Clear();
  EXPECT_EQ(qb.SQL(), unknown) << "the builder no longer writes the SQL page";
}
