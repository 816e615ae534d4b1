// The options tab: its three pages in their order.
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "program/panels/options/toptionstab.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "libs/ui/tpropertygrid.h"

namespace {
using OptionsTabTest = TAppFixture;
}  // namespace

// Runs without an open project, so the three pages and their captions do not depend on one.
TEST_F(OptionsTabTest, ThreePagesShownByTheirPosition) {
  TOptionsTab tab(*State, nullptr);
  EXPECT_EQ(tab.objectName(), "tabASP");
  // The pages are made when the tab is first reached.
  EXPECT_EQ(tab.findChild<QTabWidget*>("pcOptions"), nullptr);
  // Asking for the current page is what builds the pages here, so the check that pcOptions does
  // not exist yet has to come before this call.
  EXPECT_EQ(tab.CurrentPage(), TOptionsTab::opGeneral);
  auto* pages = tab.findChild<QTabWidget*>("pcOptions");
  ASSERT_NE(pages, nullptr);
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  EXPECT_EQ(captions, (QStringList{"General Options", "Page Options (Global)", "Email Settings"}));
  // Starts at the last page because General is already current; this way each step, Email, Page
  // Options, General, is a real change of page.
  const TOptionsTab::TPage order[] = {TOptionsTab::opEmail, TOptionsTab::opPageOptions, TOptionsTab::opGeneral};
  for (TOptionsTab::TPage page : order) {
    tab.ShowPage(page);
    EXPECT_EQ(tab.CurrentPage(), page);
    // The enum value doubles as the tab index, so reordering either the enum or the pages without
    // the other breaks this.
    EXPECT_EQ(pages->currentIndex(), int(page));
  }
}

namespace {

// A wrong name records a failure but does not end the test, since EXPECT carries on, and null is
// returned. Post checks for that; the tests that use the result directly need the name to exist.
TPropertyRow* Row(TOptionsTab& ATab, TOptionsTab::TPage APage, const char* AName) {
  TPropertyRow* row = ATab.Grid(APage)->RowByName(AName);
  EXPECT_NE(row, nullptr) << AName;
  return row;
}

// Posts a value as the user finishes an edit.
void Post(TOptionsTab& ATab, TOptionsTab::TPage APage, const char* AName, const QVariant& AValue) {
  // Goes through the grid instead of the project's setters, so the tab's own conversion, refusal
  // and warning rules run on the value.
  TPropertyRow* row = Row(ATab, APage, AName);
  if (row) ATab.Grid(APage)->PostValue(row, AValue, true);
}

}  // namespace

// One long scenario on a single project: later blocks rely on what earlier ones stored, down to
// the reopened file at the end, so a block cannot be moved or dropped on its own.
TEST_F(OptionsTabTest, RowsWriteTheProjectWithThePagesRules) {
  TOptionsTab tab(*State, nullptr);
  tab.TabASPShow();
  EXPECT_EQ(tab.Grid(TOptionsTab::opGeneral)->RowCount(), 0);  // no project: nothing to edit
  OpenInComponent(ShopProject());
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  TZKProject& p = State->Project;
  // These values are set before the tab loads because loading is what corrects or matches them:
  // the count 0 becomes 1, "pills" selects "Pills", while pager style 0 and export type "all"
  // match no choice and leave their rows null.
  p.SetDefaultLanguage("nosuch.xml");
  p.SetRecPerPage(0);
  p.SetPagerStyle(0);
  p.SetMultiPageType("pills");
  p.SetSMTPSecure("ssl");
  p.SetExportType("all");
  tab.TabASPShow();
  using O = TOptionsTab;
  // Filled from the project: a stored count below 1 becomes 1, unknown codes select nothing,
  // texts are matched ignoring case.
  EXPECT_EQ(p.RecPerPage(), 1);
  EXPECT_EQ(Row(tab, O::opPageOptions, "edRecPerPageGlobal")->Value().toInt(), 1);
  EXPECT_TRUE(Row(tab, O::opPageOptions, "cbPagerStyleGlobal")->IsNull());
  EXPECT_EQ(Row(tab, O::opPageOptions, "cbMultiPageType")->Text(), "Pills");
  EXPECT_EQ(Row(tab, O::opEmail, "cbSMTPSecure")->Text(), "SSL");
  EXPECT_TRUE(Row(tab, O::opPageOptions, "cbExportType")->IsNull());
  // The row is the inverse of the stored flag: ticking "no cache" stores AllowCache as false, as
  // the first case below checks.
  EXPECT_EQ(Row(tab, O::opGeneral, "ChkBxNoCache")->IsChecked(), !p.AllowCache());
  // The default language not among the languages: the first becomes the default.
  EXPECT_EQ(Row(tab, O::opGeneral, "cbDefLang")->Items(), (QStringList{"English", "Deutsch"}));
  EXPECT_EQ(Row(tab, O::opGeneral, "cbDefLang")->Text(), "English");
  EXPECT_EQ(p.DefaultLanguage(), "english.xml");
  // Looking a row up by caption and by name must give the same row object, not merely an equal
  // one.
  EXPECT_EQ(tab.Grid(O::opGeneral)->RowByCaption("Multi-language"), Row(tab, O::opGeneral, "chkMultiLang"));

  // Stored is a function because it has to read the project after the post, not when the table is
  // built. The order of the cases matters: the null posted to cbDefLang must leave the
  // "german.xml" of the case before it, and "x" must turn the 7 just stored into 0.
  const struct {
    O::TPage Page;
    const char* Row;
    QVariant Value;
    std::function<QVariant()> Stored;
    QVariant Expected;
  } cases[] = {
      {O::opGeneral, "ChkBxNoCache", true, [&] { return QVariant(p.AllowCache()); }, false},
      {O::opGeneral, "cbDefLang", "Deutsch", [&] { return QVariant(p.DefaultLanguage()); }, "german.xml"},
      {O::opGeneral, "cbDefLang", QVariant(), [&] { return QVariant(p.DefaultLanguage()); }, "german.xml"},
      {O::opGeneral, "edUploadPath", "\\uploads\\\\img", [&] { return QVariant(p.UploadPath()); }, "/uploads/img/"},
      {O::opGeneral, "edAuditTrailFolder", "C:\\logs", [&] { return QVariant(p.AuditTrailFolder()); }, "C:\\logs\\"},
      {O::opGeneral, "edMaxFileSize", " 4096 ", [&] { return QVariant(p.Database().MaxFileSize()); }, 4096},
      {O::opPageOptions, "edPageSizesGlobal", "10, 20 ,ALL", [&] { return QVariant(p.PageSizes()); }, "10,20,ALL"},
      {O::opPageOptions, "cbPagerStyleGlobal", "NextPrev", [&] { return QVariant(p.PagerStyle()); }, 2},
      {O::opPageOptions, "cbSortTypeGlobal", "Multiple column", [&] { return QVariant(p.SortType()); }, 2},
      {O::opPageOptions, "edRecPerRowGlobal", "7", [&] { return QVariant(p.RecPerRow()); }, 7},
      {O::opPageOptions, "edRecPerRowGlobal", "x", [&] { return QVariant(p.RecPerRow()); }, 0},
      {O::opPageOptions, "cbExportType", "Current page", [&] { return QVariant(p.ExportType()); }, "PAGE"},
      {O::opPageOptions, "chkMultipleDelGlobal", true, [&] { return QVariant(p.MultipleDel()); }, true},
      {O::opEmail, "edSMTPServerPort", "", [&] { return QVariant(p.SMTPServerPort()); }, 0},
      {O::opEmail, "edSMTPServerPort", "2525", [&] { return QVariant(p.SMTPServerPort()); }, 2525},
      {O::opEmail, "cbSMTPSecure", "SSL", [&] { return QVariant(p.SMTPSecure()); }, "ssl"},
      {O::opEmail, "edSMTPServerPassword", "s3;cret", [&] { return QVariant(p.SMTPServerPassword()); }, "s3;cret"},
  };
  for (const auto& c : cases) {
    Post(tab, c.Page, c.Row, c.Value);
    EXPECT_EQ(c.Stored().toString(), c.Expected.toString()) << c.Row << " " << c.Value.toString().toStdString();
  }
  // None of the cases may prompt, not even the export type "Current page". It also means the two
  // refusals below are the only messages in the list.
  EXPECT_TRUE(Dialogs->Prompts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  // The folder row shows what was stored.
  EXPECT_EQ(Row(tab, O::opGeneral, "edUploadPath")->Text(), "/uploads/img/");

  // Values that do not convert are refused with the page's message and change nothing.
  Post(tab, O::opEmail, "edSMTPServerPort", "25x");
  // Empty text is refused here, whereas the empty port in the table above was accepted and stored
  // as 0.
  Post(tab, O::opGeneral, "edMaxFileSize", "");
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{"Port is not a valid integer.", "Max file size is not a valid integer"}));
  EXPECT_EQ(p.SMTPServerPort(), 2525);
  EXPECT_EQ(p.Database().MaxFileSize(), 4096);
  // After the refusal the row is back to the stored 2525 instead of keeping the typed 25x.
  EXPECT_EQ(Row(tab, O::opEmail, "edSMTPServerPort")->Text(), "2525");

  // "Selected records" and PDF warn first, through the show-again message box.
  TqzMessageBoxDlg box;
  // The state only points to this local box, so the pointer is set to null again after each block
  // that uses it and must not be left set when the test ends.
  State->MessageBoxDlg = &box;
  QStringList warnings;
  Dialogs->Clear();
  // Both answers are queued before the posts, one for each expected warning. The label texts are
  // collected while the dialog is open, for checking afterwards.
  for (int i = 0; i < 2; ++i)
    Dialogs->AnswerDialog([&](QDialog& dlg) {
      QStringList texts;
      for (QLabel* label : dlg.findChildren<QLabel*>()) texts << label->text();
      warnings << texts.join(" ");
      return int(QDialog::Accepted);
    });
  Post(tab, O::opPageOptions, "cbExportType", "Selected records");
  Post(tab, O::opPageOptions, "chkExportPdfGlobal", true);
  // Accepting the warning lets the value through, so both settings are stored.
  EXPECT_EQ(p.ExportType(), "SELECTED");
  EXPECT_TRUE(p.ExportPdf());
  // Ends the test if a warning did not appear, since the next lines index both entries.
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains("Note that 'Selected records' export type")) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[1].contains("Note that this feature requires PDF Export extension")) << warnings[1].toStdString();
  // Loading again shows no PDF message.
  Dialogs->Clear();
  // ExportPdf is now true, so filling the row ticks it; that must not count as the user ticking
  // it, on the first load or on a repeated one.
  tab.TabASPShow();
  tab.TabASPShow();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  State->MessageBoxDlg = nullptr;

  // Multi-language: on sets the charset, tells message 33 and leaves only the project's
  // languages for the default; loading with it on changes nothing and says nothing.
  p.SetCodePage(1252);
  // Starting from a code page and charset other than UTF-8 makes the switch to 65001 and "utf-8"
  // visible.
  p.SetHtmlCharset("windows-1252");
  p.SetLanguages("german.xml");
  State->MessageBoxDlg = &box;
  // Makes sure message 33 is still allowed to appear, whatever the flag held before.
  State->ShowAgainFlags[33] = true;
  warnings.clear();
  Dialogs->Clear();
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    for (QLabel* label : dlg.findChildren<QLabel*>()) warnings << label->text();
    return int(QDialog::Accepted);
  });
  Post(tab, O::opGeneral, "chkMultiLang", true);
  EXPECT_TRUE(p.MultiLanguage());
  EXPECT_EQ(p.CodePage(), 65001);
  EXPECT_EQ(p.HtmlCharset(), "utf-8");
  EXPECT_TRUE(warnings.join(" ").contains("multi-language to work properly")) << warnings.join(" ").toStdString();
  EXPECT_EQ(Row(tab, O::opGeneral, "cbDefLang")->Items(), QStringList{"Deutsch"});
  EXPECT_EQ(Row(tab, O::opGeneral, "cbDefLang")->Text(), "Deutsch");
  // Put back on purpose while multi-language stays on: if loading ran the same steps as the tick,
  // the code page would turn into 65001 again.
  p.SetCodePage(1252);
  Dialogs->Clear();
  tab.TabASPShow();
  EXPECT_TRUE(Row(tab, O::opGeneral, "chkMultiLang")->IsChecked());
  EXPECT_EQ(p.CodePage(), 1252);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  State->MessageBoxDlg = nullptr;

  // The folder rows put their hints into the status bar while the mouse is over them.
  QStringList hints;
  QObject::connect(State.get(), &TAppState::PassingStatus, [&](const QString& AText, quintptr) { hints << AText; });
  QTreeWidget* tree = tab.Grid(O::opGeneral)->Tree();
  // The tree needs a size and has to be shown before its items have positions to aim the mouse at.
  tab.resize(600, 800);
  tab.show();
  // The third caption is the counter-check: three rows are passed over, but only the two folder
  // rows may send a hint.
  for (const char* caption : {"Upload folder", "Log file folder", "Allowed file types"}) {
    const QList<QTreeWidgetItem*> items = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_EQ(items.size(), 1) << caption;
    const QPointF at = tree->visualItemRect(items.first()).center();
    QMouseEvent move(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent to the viewport, which is where an item view receives its mouse events, and handled
    // before the call returns, so the hints are complete when compared.
    QCoreApplication::sendEvent(tree->viewport(), &move);
  }
  EXPECT_EQ(hints, (QStringList{"This path should be relative to wwwroot, e.g. \"uploads/\"",
                                "This path should be a subfolder relative to wwwroot, e.g. \"logs/\""}));

  // "Use database table" switches between the log folder and the table.
  Post(tab, O::opGeneral, "chkAuditTrailToDb", true);
  EXPECT_TRUE(p.AuditTrailToDb());
  EXPECT_FALSE(Row(tab, O::opGeneral, "edAuditTrailFolder")->Enabled());
  EXPECT_TRUE(Row(tab, O::opGeneral, "cbAuditTrailTable")->Enabled());
  Post(tab, O::opGeneral, "chkAuditTrailToDb", false);
  EXPECT_TRUE(Row(tab, O::opGeneral, "edAuditTrailFolder")->Enabled());
  EXPECT_FALSE(Row(tab, O::opGeneral, "cbAuditTrailTable")->Enabled());
  // The password row never shows the password.
  TPropCell cell;
  // Asks the row's editor kind for the cell it would draw, because the row itself holds the real
  // value. The cell must not be empty either, so something stands in for the password.
  TPropEditorFactory::Instance().Kind(Row(tab, O::opEmail, "edSMTPServerPassword")->Kind())
      .ShowInCell(*Row(tab, O::opEmail, "edSMTPServerPassword"), cell);
  EXPECT_FALSE(cell.Text.contains("cret"));
  EXPECT_FALSE(cell.Text.isEmpty());

  // Saved and opened again, the pages show what was written.
  const QString file = Home() + "/Options.vnx";
  // The values expected after reopening are the last accepted ones: port 2525 and not 25x, export
  // type "Selected records" and not the earlier "Current page".
  ASSERT_TRUE(State->ProjectModel.Save(file)) << State->ProjectModel.LastError().toStdString();
  OpenInComponent(file);
  tab.TabASPShow();
  EXPECT_EQ(Row(tab, O::opGeneral, "edUploadPath")->Text(), "/uploads/img/");
  EXPECT_EQ(Row(tab, O::opPageOptions, "edPageSizesGlobal")->Text(), "10,20,ALL");
  EXPECT_EQ(Row(tab, O::opPageOptions, "cbSortTypeGlobal")->Text(), "Multiple column");
  EXPECT_EQ(Row(tab, O::opPageOptions, "cbExportType")->Text(), "Selected records");
  EXPECT_EQ(Row(tab, O::opEmail, "edSMTPServerPort")->Text(), "2525");
  EXPECT_EQ(Row(tab, O::opEmail, "cbSMTPSecure")->Text(), "SSL");
  EXPECT_EQ(Row(tab, O::opGeneral, "edMaxFileSize")->Text(), "4096");
  EXPECT_TRUE(Row(tab, O::opGeneral, "ChkBxNoCache")->IsChecked());
  EXPECT_TRUE(Row(tab, O::opGeneral, "chkMultiLang")->IsChecked());
  EXPECT_EQ(Row(tab, O::opGeneral, "cbDefLang")->Text(), "Deutsch");
  EXPECT_EQ(State->Project.DefaultLanguage(), "german.xml");
  EXPECT_EQ(State->Project.SMTPServerPassword(), "s3;cret");
  EXPECT_FALSE(testsupport::ReadAll(file).contains("s3;cret"));  // the secret store keeps it
}

// A failed check elsewhere puts the user in front of a row of this tab: its page shown, the
// row focused.
TEST_F(OptionsTabTest, FocusTargetShowsTheRowsPageAndFocusesIt) {
  OpenInComponent(ShopProject());
  TOptionsTab tab(*State, nullptr);
  // Fills the grids first; without a loaded project there are no rows to focus.
  tab.TabASPShow();
  const struct {
    TFocusTarget target;
    TOptionsTab::TPage page;
    const char* row;
  } cases[] = {{TFocusTarget::FromEmail, TOptionsTab::opEmail, "edFromEmail"},
               {TFocusTarget::UploadFolder, TOptionsTab::opGeneral, "edUploadPath"}};
  // Email comes first because General is the page shown at the start, so both cases have to switch
  // pages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(tab.FocusTarget(c.target));
    EXPECT_EQ(tab.CurrentPage(), c.page);
    EXPECT_EQ(tab.Grid(c.page)->FocusedRow(), Row(tab, c.page, c.row));
  }
  // False tells the caller that this tab has no row for the target.
  EXPECT_FALSE(tab.FocusTarget(TFocusTarget::AdminLogin)) << "a box of another tab";
}
