// The SQL text of the view editor and of the properties dialog in the code editor: coloured in
// the project's SQL syntax, read-only where only shown, and what it hands back.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "program/panels/database/tfrmproperties.h"
#include "program/panels/database/tfrmquerybuilder.h"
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
    for (int i = 0; i < dialog.vgVariables->topLevelItemCount(); ++i)
      shown.Rows << dialog.vgVariables->topLevelItem(i)->text(0) + "=" + dialog.vgVariables->topLevelItem(i)->text(1);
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
  EXPECT_EQ(shown.Pages, (QStringList{"Variables", "SQL"}));
  EXPECT_EQ(shown.Current, "Variables");
  EXPECT_TRUE(shown.Close);
  // A report without fields: its own row, the error page, and OK only.
  tables.SetCurrent("empty");
  shown = ShowProperties(*State, *Dialogs, "", "broken");
  EXPECT_EQ(shown.Rows.size(), 1);
  EXPECT_EQ(shown.Pages, (QStringList{"Variables", "Error"}));
  EXPECT_FALSE(shown.Close);
}
