// The SQL text of the view editor and of the properties dialog in the code editor: coloured in
// the project's SQL syntax, read-only where only shown, and what it hands back.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>

#include "libs/ui/ticontable.h"
#include "program/core/objectkinds.h"
#include "program/panels/database/tfrmproperties.h"
#include "program/panels/database/tfrmquerybuilder.h"
#include "libs/datamodule/tdmunidac.h"
#include "program/core/tappstate.h"
#include "sqlitefile.h"
#include <QTableView>
#include <QTableWidget>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>
#include "projectmodel/api/tzkconnectionvalues.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzktables.h"
#include "projectmodel/api/tzkfields.h"
#include "libs/canvas/tcanvasmodel.h"
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLabel>
#include "program/core/tquerybuildermodel.h"
#include <QApplication>
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "libs/ui/tcodeeditor.h"
#include "libs/platform/registry/tsettingsstore.h"

namespace {

const QString kJoin = "SELECT o.id, `c`.name FROM orders o\r\n  INNER JOIN customers c ON c.id = o.customer;";

int StyleOf(const TCodeEditor& AEditor, const QString& AWord) {
  const int at = AEditor.toPlainText().indexOf(AWord);
  EXPECT_GE(at, 0) << AWord.toStdString();
  return AEditor.StyleAt(at);
}

class SqlEditorsTest : public TAppFixture {
 protected:
  // A new project on an SQLite file, its objects read.
  void ConnectSqlite(const QString& AFile) {
    CreateComponent();
    ASSERT_TRUE(State->Model().NewProject("Music"));
    State->FetchProject();
    TZKConnectionValues values;
    values.DbType = "SQLITE";
    values.DbName = QFileInfo(AFile).fileName();
    values.DbPhyPath = AFile;
    ASSERT_TRUE(State->Model().Connect(values)) << State->Model().LastError().toStdString();
    State->FetchProject();
  }
};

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
  // The editor opens the project's database itself: nothing is connected before.
  ConnectSqlite(file);
  ASSERT_FALSE(State->dmUniDac && State->dmUniDac->Connected());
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
  ASSERT_EQ(Dialogs->MessageTexts().size(), 3);
  EXPECT_EQ(Dialogs->MessageTexts()[2], "SQL has been executed successfully.");

  qb.SetSQL("SELECT a, a * 10 AS b FROM t");
  EXPECT_FALSE(qb.pcPages->isTabVisible(qb.pcPages->indexOf(qb.grdResult))) << "no result before a SELECT ran";
  EXPECT_TRUE(qb.ExecuteClick());
  EXPECT_EQ(Dialogs->MessageTexts().size(), 3) << "a SELECT runs unasked";
  EXPECT_EQ(qb.pcPages->currentWidget(), qb.grdResult);
  ASSERT_EQ(qb.grdResult->model()->rowCount(), 1);
  EXPECT_EQ(qb.grdResult->model()->index(0, 1).data().toInt(), 10);
  // Clear: the statement and the result gone.
  qb.actClear->trigger();
  EXPECT_EQ(qb.memSQL->toPlainText(), "");
  EXPECT_FALSE(qb.pcPages->isTabVisible(qb.pcPages->indexOf(qb.grdResult)));

  // A SELECT without FROM is refused before it runs ("from" in a literal or a comment is none).
  for (const char* sql : {"SELECT 1 + 1", "select 'from' -- from t"}) {
    Dialogs->Clear();
    qb.SetSQL(sql);
    EXPECT_FALSE(qb.ExecuteClick()) << sql;
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"SELECT statement must contain a FROM clause."}) << sql;
  }
}

// A database of another kind runs through the connection string the caller gave: here the
// SQLite ODBC driver the test servers register, on a file of the test's own.
TEST_F(SqlEditorsTest, OtherKindsRunThroughTheConnectionStringAndSayTheStatementWasExecuted) {
  if (testsupport::OdbcSysIni().isEmpty()) {
    if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";
    GTEST_SKIP() << "ODBCSYSINI is not set";
  }
  QTemporaryDir dir;
  const QString file = dir.path() + "/odbc.db";
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE t (a INTEGER, b TEXT)", "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')"}), QString());
  CreateComponent();
  ASSERT_TRUE(State->Model().NewProject("Other"));
  State->FetchProject();
  ASSERT_EQ(State->DbKind.GetDbType(), dbOther);
  TfrmQueryBuilder qb(*State, nullptr);
  qb.QBType = qbSQL;
  // Without a connection string nothing runs.
  qb.SetSQL("SELECT a FROM t");
  EXPECT_FALSE(qb.ExecuteClick());
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_FALSE(qb.pcPages->isTabVisible(qb.pcPages->indexOf(qb.grdResult)));

  qb.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"DRIVER={SQLite3};Database=" + file + "\"";
  qb.SetSQL("UPDATE t SET b = 'TWO' WHERE a = 2");
  Dialogs->AnswerMessage(mrYes);
  ASSERT_TRUE(qb.ExecuteClick()) << Dialogs->MessageTexts().join('\n').toStdString();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_TRUE(Dialogs->MessageTexts()[0].contains("not a SELECT statement"));
  EXPECT_EQ(Dialogs->MessageTexts()[1], "SQL executed.");
  EXPECT_EQ(RunSqlite(file, {"SELECT b FROM t ORDER BY a"}), (QStringList{"one", "TWO", "three"}));

  qb.SetSQL("SELECT a, b FROM t WHERE a >= 2 ORDER BY a");
  ASSERT_TRUE(qb.ExecuteClick());
  EXPECT_EQ(Dialogs->MessageTexts().size(), 2) << "a SELECT shows its rows unasked";
  EXPECT_EQ(qb.pcPages->currentWidget(), qb.grdResult);
  const QAbstractItemModel* rows = qb.grdResult->model();
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(rows->index(0, 0).data().toInt(), 2);
  EXPECT_EQ(rows->index(0, 1).data().toString(), "TWO");
  EXPECT_EQ(rows->index(1, 1).data().toString(), "three");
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

TEST_F(SqlEditorsTest, TheSqlEditorModeHidesTheObjectControlsAndClosesUnchecked) {
  TfrmQueryBuilder qb(*State, nullptr);
  qb.SetQBMode(qbView);
  qb.SetName("v1");
  EXPECT_EQ(qb.windowTitle(), "View - v1");
  QPushButton* ok = qb.btnButtons->button(QDialogButtonBox::Ok);
  QPushButton* cancel = qb.btnButtons->button(QDialogButtonBox::Cancel);
  EXPECT_TRUE(ok->isVisibleTo(&qb));
  EXPECT_EQ(cancel->text(), "Cancel");
  qb.SetQBMode(qbSQLEditor);
  EXPECT_EQ(qb.QBMode(), qbSQLEditor);
  EXPECT_EQ(qb.windowTitle(), "SQL Editor");
  for (QWidget* hidden : std::initializer_list<QWidget*>{qb.edName, qb.btnCopySettings, ok, qb.btnButtons->button(QDialogButtonBox::Help)})
    EXPECT_FALSE(hidden->isVisibleTo(&qb)) << hidden->objectName().toStdString();
  EXPECT_EQ(cancel->text(), "Close");
  qb.memSQL->setPlainText("");
  qb.OKClick();
  EXPECT_EQ(qb.result(), QDialog::Accepted);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  // The object modes come back with their caption.
  qb.SetQBMode(qbCustomView);
  EXPECT_EQ(qb.windowTitle(), "Custom View - v1");
  EXPECT_TRUE(qb.edName->isVisibleTo(&qb));
}

// The copy-settings toggle shows the style's check box: ticked while it is on, empty while off.
TEST_F(SqlEditorsTest, TheCopySettingsButtonShowsTheStylesCheckBoxForItsState) {
  TfrmQueryBuilder qb(*State, nullptr);
  const QIcon icon = qb.btnCopySettings->icon();
  ASSERT_FALSE(icon.isNull());
  const int side = qb.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, qb.btnCopySettings);
  const QImage on = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::On).toImage();
  const QImage off = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off).toImage();
  EXPECT_FALSE(on.isNull());
  EXPECT_NE(on, off);
  // Each drawn, not left blank.
  for (const QImage& picture : {on, off}) {
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
      for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
  }
  EXPECT_TRUE(qb.btnCopySettings->isChecked());
}

// Loading a file into the builder, editing its select list and clauses, saving it; what the
// builder cannot show stays on the SQL page with the warning, and saves as typed.
TEST_F(SqlEditorsTest, TheBuilderEditsALoadedStatementAndKeepsWhatItCannotShowOnTheSqlPage) {
  OpenInComponent(ShopProject());
  QTemporaryDir dir;
  const auto write = [&](const QString& AName, const QString& AText) {
    QFile f(dir.filePath(AName));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText.toUtf8());
    return f.fileName();
  };
  const auto read = [](const QString& AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const QString loaded = write("in.sql", "SELECT o.id, c.name AS who, COUNT(*) AS n\r\nFROM orders o\r\n"
                                         "  INNER JOIN customers c ON o.customer = c.id\r\nGROUP BY o.id, c.name;\r\n");
  TfrmQueryBuilder qb(*State, nullptr);
  qb.QBType = qbSQLite;
  qb.SetQBMode(qbCustomView);
  qb.SetSQL("");
  Dialogs->AnswerDialog([&](QDialog&) {
    EXPECT_EQ(qb.pcPages->currentWidget(), qb.tabBuilder) << "a new statement starts on the builder";
    Dialogs->AnswerFile(loaded);
    qb.actLoad->trigger();
    EXPECT_EQ(Dialogs->Prompts().last().Options.Title, "Load SQL File");
    EXPECT_EQ(qb.pcPages->currentWidget(), qb.tabBuilder);
    EXPECT_EQ(qb.Builder()->Canvas().BoxCount(), 2);
    EXPECT_EQ(qb.Builder()->Canvas().LinkCount(), 1);
    EXPECT_EQ(qb.grdColumns->rowCount(), 4) << "three columns and the row of a new one";
    EXPECT_EQ(qb.edGroupBy->text(), "o.id, c.name");
    // An alias, an output flag and a clause, each written to the SQL page at once.
    qb.grdColumns->item(1, 1)->setText("customer");
    qb.grdColumns->item(2, 2)->setCheckState(Qt::Unchecked);
    qb.edWhere->setText("o.id > 1");
    emit qb.edWhere->editingFinished();
    const QString built = "SELECT o.id, c.name AS customer FROM orders o INNER JOIN customers c ON o.customer = c.id "
                          "WHERE o.id > 1 GROUP BY o.id, c.name";
    EXPECT_EQ(qb.memSQL->toPlainText(), built);
    Dialogs->AnswerFile(dir.filePath("out.sql"));
    qb.actSave->trigger();
    EXPECT_EQ(Dialogs->Prompts().last().Options.Title, "Save SQL File");
    EXPECT_EQ(read(dir.filePath("out.sql")), built);

    // Onto the builder only what it can show; the SQL page keeps the text and saves it as typed.
    qb.pcPages->setCurrentWidget(qb.memSQL);
    EXPECT_EQ(qb.memSQL->toPlainText(), built);
    const struct {
      QString Sql, Error;
    } refused[] = {{"SELECT o.id FROM orders o JOIN nowhere n ON n.id = o.id", "line 1, column 32: Unknown object: nowhere"},
                   {"SELECT id FROM orders UNION SELECT id FROM customers", "stays on the SQL page"}};
    for (const auto& c : refused) {
      SCOPED_TRACE(c.Sql.toStdString());
      Dialogs->Clear();
      qb.memSQL->setPlainText(c.Sql);
      qb.pcPages->setCurrentWidget(qb.tabBuilder);
      EXPECT_EQ(qb.pcPages->currentWidget(), qb.memSQL);
      EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
      const QString warning = Dialogs->MessageTexts().value(0);
      EXPECT_TRUE(warning.startsWith("The SQL cannot be parsed and displayed visually by query builder.\r\n\r\nError: "));
      EXPECT_TRUE(warning.contains(c.Error)) << warning.toStdString();
      EXPECT_TRUE(warning.endsWith("If the SQL works, it can\r\nbe used as normal."));
      Dialogs->AnswerFile(dir.filePath("kept.sql"));
      qb.actSave->trigger();
      EXPECT_EQ(read(dir.filePath("kept.sql")), c.Sql);
    }
    // A file the builder cannot show, loaded on the builder page, is not hidden behind it.
    qb.memSQL->setPlainText(built);
    qb.pcPages->setCurrentWidget(qb.tabBuilder);
    EXPECT_EQ(qb.pcPages->currentWidget(), qb.tabBuilder);
    Dialogs->AnswerFile(write("bad.sql", refused[0].Sql));
    qb.actLoad->trigger();
    EXPECT_EQ(qb.pcPages->currentWidget(), qb.memSQL);
    EXPECT_EQ(qb.memSQL->toPlainText(), refused[0].Sql);
    qb.reject();
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(qb.Execute());
  EXPECT_EQ(AppSettings().ReadInteger("CustomViewForm", "Width", 0), qb.width()) << "a close keeps its place";
  // An initial statement the builder can show opens on the builder, one it cannot on the SQL page.
  for (const bool shows : {true, false}) {
    qb.SetSQL(shows ? "SELECT id FROM orders" : "SELECT id FROM nowhere");
    Dialogs->Clear();
    Dialogs->AnswerDialog([&](QDialog&) {
      EXPECT_EQ(qb.pcPages->currentWidget(), shows ? qb.tabBuilder : static_cast<QWidget*>(qb.memSQL));
      return int(QDialog::Rejected);
    });
    qb.Execute();
    EXPECT_EQ(Dialogs->MessageTexts().size(), shows ? 0 : 1) << shows;
  }
}

// The view is made in the database before the model reads it: when the model refuses it, it is
// dropped again, so that the next OK can make it anew.
// Editing an object and keeping its name in another letter case closes without looking at the
// name list or the statement.
TEST_F(SqlEditorsTest, OkOnAnEditKeepingItsNameClosesUnchecked) {
  OpenInComponent(ShopProject());
  State->ObjectNames.Add("orders", 1);
  const int objects = State->Project.Database().Tables().Count();
  TfrmQueryBuilder qb(*State, nullptr);
  qb.SetQBMode(qbCustomView);
  qb.EditMode = true;
  qb.SetName("orders");
  qb.edName->setText("Orders");
  qb.memSQL->setPlainText("");
  qb.OKClick();
  EXPECT_EQ(qb.result(), QDialog::Accepted);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(State->Project.Database().Tables().Count(), objects) << "nothing added";
}

TEST_F(SqlEditorsTest, AViewTheModelCannotAddIsDroppedAgain) {
  OpenInComponent(ShopProject());
  QStringList done;
  TfrmQueryBuilder qb(*State, [&](const QString& AOp, QString& AName, QString&) {
    done << AOp + " " + AName;
    return true;
  });
  qb.SetQBMode(qbView);
  qb.SetName("v_new");
  qb.memSQL->setPlainText("SELECT id FROM orders");
  qb.OKClick();
  EXPECT_NE(qb.result(), QDialog::Accepted);
  EXPECT_EQ(done, (QStringList{"CREATE v_new", "DROP v_new"}));
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_FALSE(Dialogs->MessageTexts().first().isEmpty());
  EXPECT_FALSE(State->Project.Database().Table("v_new"));
}

// The builder as a user drives it: three tables added from the tree (a double click and two
// drags), joined by dragging a field onto another table's field, two output columns chosen in
// the column grid; the SQL page holds the joins, Execute shows the rows, and OK adds the custom
// view, its computed column typed as a number.
TEST_F(SqlEditorsTest, ThreeTablesJoinedByDraggingAndTwoColumnsChosenMakeACustomViewThatRuns) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/music.db";
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE Genre (GenreId INTEGER PRIMARY KEY, Name TEXT)",
                              "CREATE TABLE Track (TrackId INTEGER PRIMARY KEY, Name TEXT, GenreId INTEGER)",
                              "CREATE TABLE InvoiceLine (InvoiceLineId INTEGER PRIMARY KEY, TrackId INTEGER, "
                              "UnitPrice NUMERIC(10,2), Quantity INTEGER)",
                              "INSERT INTO Genre VALUES (1, 'Rock'), (2, 'Jazz')",
                              "INSERT INTO Track VALUES (1, 'A', 1), (2, 'B', 2), (3, 'C', 1)",
                              "INSERT INTO InvoiceLine VALUES (1, 1, 0.99, 2), (2, 2, 1.99, 1), (3, 3, 0.99, 1)"}),
            QString());
  ConnectSqlite(file);
  TfrmQueryBuilder qb(*State, nullptr);
  qb.QBType = qbSQLite;
  qb.SetQBMode(qbCustomView);
  qb.SetName("GenreSales");
  qb.SetSQL(QString());
  qb.EditMode = false;
  QString sql;
  int rows = -1;
  Dialogs->AnswerDialog([&](QDialog&) {
    EXPECT_EQ(qb.pcPages->currentWidget(), qb.tabBuilder);
    TQueryBuilderModel& builder = *qb.Builder();
    TCanvasModel& canvas = builder.Canvas();
    QTreeWidgetItem* invoiceLine = nullptr;
    for (QTreeWidgetItemIterator it(qb.tvObjects); *it; ++it)
      if ((*it)->text(0) == "InvoiceLine") invoiceLine = *it;
    EXPECT_TRUE(invoiceLine);
    if (!invoiceLine) return int(QDialog::Rejected);
    emit qb.tvObjects->itemDoubleClicked(invoiceLine, 0);
    EXPECT_FALSE(canvas.CanDrop("Nowhere")) << "only the project's objects are taken";
    EXPECT_TRUE(canvas.Drop("Track", QPointF(300, 0)));
    EXPECT_TRUE(canvas.Drop("Genre", QPointF(600, 0)));
    EXPECT_EQ(canvas.BoxCount(), 3);
    const std::vector<int> boxes = canvas.BoxIds();
    EXPECT_EQ(canvas.Box(boxes[1])->Position, QPointF(300, 0));
    // Joined by dragging: a field of one box dropped on a field of the next.
    canvas.SelectBox(boxes[0], canvas.LineOf(boxes[0], "TrackId"));
    EXPECT_TRUE(canvas.DropLink(boxes[1], canvas.LineOf(boxes[1], "TrackId")));
    canvas.SelectBox(boxes[1], canvas.LineOf(boxes[1], "GenreId"));
    EXPECT_TRUE(canvas.DropLink(boxes[2], canvas.LineOf(boxes[2], "GenreId")));
    // Two output columns chosen in the grid's empty last row, one of them named.
    const auto choose = [&](const QString& AExpression) {
      qb.grdColumns->item(qb.grdColumns->rowCount() - 1, 0)->setText(AExpression);
    };
    choose("Genre.Name");
    choose("InvoiceLine.UnitPrice * InvoiceLine.Quantity");
    EXPECT_EQ(qb.grdColumns->rowCount(), 3) << "two columns and the empty row";
    qb.grdColumns->item(1, 1)->setText("Amount");
    qb.pcPages->setCurrentWidget(qb.memSQL);
    sql = qb.SQL();
    EXPECT_TRUE(qb.ExecuteClick());
    rows = qb.grdResult->model()->rowCount();
    qb.OKClick();
    return qb.result();
  });
  ASSERT_TRUE(qb.Execute()) << Dialogs->MessageTexts().join('\n').toStdString();
  EXPECT_EQ(sql.toStdString(),
            "SELECT Genre.Name, InvoiceLine.UnitPrice * InvoiceLine.Quantity AS Amount FROM InvoiceLine INNER JOIN Track ON "
            "InvoiceLine.TrackId = Track.TrackId INNER JOIN Genre ON Track.GenreId = Genre.GenreId");
  EXPECT_EQ(rows, 3);
  const TZKTable view = State->LoadedDatabase().Tables().Item("GenreSales");
  ASSERT_TRUE(view);
  EXPECT_EQ(view.TableType(), "CUSTOMVIEW");
  ASSERT_TRUE(view.Fields().Item("Amount"));
  EXPECT_EQ(view.Fields().Item("Amount").FieldType(), 5) << "a number a report can sum, not text";
  EXPECT_EQ(view.Fields().Item("Name").FieldType(), 203);
}
