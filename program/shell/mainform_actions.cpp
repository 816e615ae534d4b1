// The main window's own commands, declared once: name, caption, hint, shortcut, picture,
// whether it is a check button, the handler it runs and its enabling rule. The panels declare
// theirs; BuildActions collects them all.
#include <QAction>

#include "program/shell/mainform.h"
#include "program/panels/database/tdatabaseactions.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/code/tcodetab.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/reports/treportcommands.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/ticontable.h"

namespace {
// Marks a row that has no shortcut. A default QKeyCombination holds Qt::Key_unknown rather than
// zero, so test a row for "no key" against this constant and not against 0.
constexpr QKeyCombination kNone{};
}  // namespace

// Builds the window's rows as plain data: nothing runs and no panel is touched here, because each
// handler is a lambda that captures this and reads the members only when the command is triggered.
// A row is positional, in the order id, object name, caption, hint, shortcut, picture, check
// button, handler, enabling rule; the rule comes last and may be left out. In captions a single &
// marks the mnemonic and && shows a real ampersand, so "S&cripts && Stylesheets" reads "Scripts &
// Stylesheets". Two rows may share a method and differ by argument: Open passes true to FileOpen,
// Open without Auto Sync passes false.
TActionRowList TMainForm::ShellActionRows() {
  // The enabling rule shared by Save, Save As, Save a Copy, Close and Import. It asks FState each
  // time it is called, so the answer follows the project as it is opened and closed instead of
  // being fixed when the rows are built. Give the same rule to a new command that makes sense only
  // with a project; a row without it, such as New or Open, is not tied to HasProject by this
  // table.
  const auto named = [this] { return FState.HasProject(); };
  // clang-format off
  return {
    {actNew, "dxBarBtnNew", "&New", "", Qt::CTRL | Qt::Key_N, picNew, false, [this] { FileNew(); }},
    {actOpen, "dxBarBtnOpen", "&Open...", "", Qt::CTRL | Qt::Key_O, picOpen, false, [this] { FileOpen(true); }},
    {actOpenNoSync, "dxBarBtnOpenNoSync", "Open &without Auto Sync...", "", kNone, picOpen, false, [this] { FileOpen(false); }},
    {actSave, "dxBarBtnSave", "&Save", "", Qt::CTRL | Qt::Key_S, picSave, false, [this] { FileSave(); }, named},
    {actSaveAs, "dxBarBtnSaveAs", "Save &As...", "", Qt::CTRL | Qt::SHIFT | Qt::Key_S, picSaveAs, false, [this] { SaveProjectAs(); }, named},
    {actSaveCopy, "dxBarBtnSaveCopy", "Save a Cop&y...", "", Qt::CTRL | Qt::ALT | Qt::Key_S, picSaveCopy, false, [this] { dxBarBtnSaveCopyClick(); }, named},
    {actClose, "dxBarBtnClose", "&Close", "", Qt::CTRL | Qt::Key_W, picClose, false, [this] { CloseProj(false); }, named},
    {actHistory, "dxBarBtnHistory", "&History", "", kNone, picHistory, false, [this] { dxBarBtnHistoryClick(); }},
    {actImport, "dxBarBtnImport", "&Import...", "", kNone, picImport, false, [this] { dxBarBtnImportClick(); }, named},
    {actExit, "dxBarBtnExit", "E&xit", "", Qt::CTRL | Qt::Key_Q, picExit, false, [this] { FileExit(); }},
    {actDbs, "dxBarBtnDbs", "Select Database", "", kNone, picDatabase, false, [this] { dxBarBtnDbsClick(); }},
    {actCode, "dxBarBtnCode", "ASP.NET Settings", "ASP.NET Settings", kNone, picAspNetSettings, false, [this] { dxBarBtnCodeClick(); }},
    {actHTML, "dxBarBtnHTML", "HTML Settings", "", kNone, picHtml, false, [this] { dxBarBtnHTMLClick(); }},
    {actSecu, "dxBarBtnSecu", "Security Settings", "", kNone, picSecurity, false, [this] { dxBarBtnSecuClick(); }},
    {actGen, "dxBarBtnGen", "Generate ASP.NET", "Generate ASP.NET", kNone, picGenerate, false, [this] { dxBarBtnGenClick(); }},
    {actCodeGeneral, "dxBarBtnCodeGeneral", "ASP.NET General Settings", "", kNone, picOptions, false, [this] { dxBarBtnCodeGeneralClick(); }},
    {actScriptListOption, "dxBarBtnScriptListOption", "Page Options (Global)", "", kNone, picPageOptions, false, [this] { dxBarBtnScriptListOptionClick(); }},
    {actEmailSettings, "dxBarBtnEmailSettings", "Email Settings", "", kNone, picEmail, false, [this] { dxBarBtnEmailSettingsClick(); }},
    {actHTMLGeneral, "dxBarBtnHTMLGeneral", "General", "", kNone, picHtml, false, [this] { dxBarBtnHTMLGeneralClick(); }},
    {actStyles, "dxBarBtnStyles", "Styles", "", kNone, picStyles, false, [this] { dxBarBtnStylesClick(); }},
    {actTheme, "dxBarBtnTbl", "Theme", "Theme", kNone, picTheme, false, [this] { dxBarBtnTblClick(); }},
    {actTables, "dxBarBtnTables", "Tables", "", kNone, picTable, false, [this] { dxBarBtnTablesClick(); }},
    {actShowTView, "dxBarBtnShowTView", "&Database", "", kNone, picDatabase, true, [this] { dxBarBtnShowTViewClick(); }},
    {actShowLoadedTablesOnly, "dxBarBtnShowLoadedTablesOnly", "Show &Loaded Tables Only", "", kNone, picLoadedTablesOnly, true, [this] { dxBarBtnShowLoadedTablesOnlyClick(); }},
    {actAutoSync, "dxBarBtnAutoSync", "Auto Sync", "", kNone, picSync, true, [this] { dxBarBtnAutoSyncClick(); }},
    {actWordWrap, "dxBarBtnWordWrap", "Word Wrap", "", kNone, picWordWrap, true, [this] {
       // The action's own check state is the source of the new value. Qt flips a checkable action
       // before it emits triggered, so this reads the state after the click: with wrapping off,
       // one click gives true, which is then both stored and applied. Negating it here would turn
       // the setting the wrong way round.
       const bool wrap = Action(actWordWrap)->isChecked();
       // The choice goes to the application's settings store and not into FState, so it is kept
       // apart from the project's own data. The doubled backslash is C++ escaping; the key path
       // holds a single one.
       AppSettings().WriteBool(QStringLiteral("Settings\\General"), QStringLiteral("WordWrap"), wrap);
       // Writing the setting does not reach the page by itself, so the same value is handed over
       // here to keep the display and the stored choice in step. FGridPage is read when the
       // command runs, so the page must exist by then, though not when the row is made.
       FGridPage->SetWordWrap(wrap);
     }},
    // The keys are shown beside the captions but handled by FormShortCut, so F3 stays free
    // for the code editor.
    {actGenAll, "dxBarBtnGenAll", "&Generate All Scripts\tF9", "", kNone, picGenerate, false, [this] { dxBarBtnGenerateAllClick(); }},
    {actGenLast, "dxBarBtnGenLast", "Ge&nerate Last Selected Files\tCtrl+F9", "", kNone, picGenerateLast, false, [this] { dxBarBtnGenerateLastClick(); }},
    {actViewTag, "dxBarBtnViewTag", "View Tag", "", kNone, picViewTag, true, [this] { dxBarBtnViewTagClick(); }},
    {actEditTag, "dxBarBtnEditTag", "Edit Tag", "", kNone, picEditTag, true, [this] { dxBarBtnEditTagClick(); }},
    {actTableSpecific, "dxBarBtnTableSpecific", "Table-specific &Options", "Table-specific Options", kNone, picTableSpecific, true, [this] { dxBarBtnTableSpecificClick(); }},
    {actMasterDetail, "dxBarBtnMasterDetail", "Master/Detail", "", kNone, picMasterDetail, false, nullptr},
    {actReportFieldSettings, "dxBarBtnReportFieldSettings", "Report Field Settings", "", kNone, picReportSettings, false, [this] { dxBarBtnReportFieldSettingsClick(); }},
    {actXmlSettings, "dxBarBtnXmlSettings", "XML Settings", "", kNone, picXml, false, nullptr},
    {actRelationships, "dxBarBtnRelationships", "Relationships", "", kNone, picRelationships, false, nullptr},
    {actReportSettings, "dxBarBtnReportSettings", "Report Settings", "", kNone, picReportSettings, false, nullptr},
    {actReportColors, "dxBarBtnReportColors", "Report Colors", "", kNone, picColors, false, nullptr},
    {actCompatibility, "dxBarBtnCompatibility", "Compatibility Properties", "", kNone, picOptions, false, nullptr},
    {actPackageManager, "dxBarBtnPackageManager", "Package Manager", "", kNone, picPackages, false, nullptr},
    {actHelpContents, "HelpContentsItem", "&Contents", "", kNone, picHelpContents, false, [this] { HelpContentsItemClick(); }},
    {actHPage, "dxBarBtnHPage", "Corvane &Home Page", "Corvane Home Page", kNone, picHomePage, false, [this] { dxBarBtnHPageClick(); }},
    {actHelpAbout, "HelpAboutItem", "&About...", "", kNone, picAbout, false, [this] { HelpAbout(); }},
    {actSelectAll, "miSelectAll", "Select &All", "", kNone, picSelectAll, false, [this] { miSelectAllClick(); }},
    {actUnselectAll, "miUnselectAll", "&Unselect All", "", kNone, picUnselectAll, false, [this] { miUnselectAllClick(); }},
    {actCustomSettings, "dxBarBtnCustomSettings", "Ad&vanced Settings", "", kNone, picAdvancedSettings, false, [this] { dxBarBtnCustomSettingsClick(); }},
    {actSync, "dxBarBtnSync", "&Synchronize", "", kNone, picSync, false, [this] { dxBarBtnSyncClick(); }},
    {actUpdateTemplate, "dxBarBtnUpdateTemplate", "&Update Template", "", kNone, picNone, false, [this] { dxBarBtnUpdateTemplateClick(); }},
    {actDeleteTemplateCache, "dxBarBtnDeleteTemplateCache", "&Delete Template Cache", "", kNone, picNone, false, [this] { dxBarBtnDeleteTemplateCacheClick(); }},
    {actLanguages, "dxBarBtnLang", "&Languages", "", kNone, picNone, false, [this] { dxBarBtnLangClick(); }},
    {actMultiLangEditor, "dxBarBtnMultiLang", "Multi-Language P&roperty Editor", "", kNone, picNone, false, [this] { ShowPropertyEditor(1); }},
    {actExtensions, "dxBarBtnExt", "&Extensions", "", kNone, picNone, false, [this] { dxBarBtnExtClick(); }},
    {actLocaleSettings, "dxBarBtnLocale", "L&ocale Settings", "", kNone, picNone, false, [this] { dxBarBtnLocaleClick(); }},
    {actCopyTableSettings, "dxBarBtnCopyTableSettings", "Cop&y Table Settings", "", kNone, picNone, false, [this] { dxBarBtnCopyTableSettingsClick(); }},
    {actCopyFieldSettings, "dxBarBtnCopyFieldSettings", "Copy &Field Settings", "", kNone, picNone, false, [this] { dxBarBtnCopyFieldSettingsClick(); }},
    {actMenuEditor, "dxBarBtnMenuEditor", "&Menu Editor", "", kNone, picNone, false, [this] { dxBarBtnMenuEditorClick(); }},
    {actScriptsStylesheets, "dxBarBtnScripts", "S&cripts && Stylesheets", "", kNone, picNone, false, [this] { dxBarBtnScriptsClick(); }},
    {actComposer, "dxBarBtnComposer", "Co&mposer", "", kNone, picNone, false, nullptr},
    {actNuGetPackages, "dxBarBtnAddPackage", "NuGet &Packages", "", kNone, picPackages, false, [this] { dxBarBtnAddPackageClick(); }},
  };
  // clang-format on
}

// Fills the command table in two passes: first every Add, then the table is handed to the panels
// that look actions up in it. The database tab, object tree, grid page, code tab and the command
// objects used below must already have been created, since their pointers are dereferenced here
// and start out null. A new panel with commands gets its Add line in the first pass, before any
// SetActions call.
void TMainForm::BuildActions() {
  // One line per panel that declares commands.
  FCommands.Add(ShellActionRows());
  // These rows work on several objects of the window at once, so they are passed in together
  // instead of being declared by one panel. The field selection goes in as a function, because it
  // changes while the program runs: calling it gives the field grid's selection at that moment,
  // where a list taken here would stay as it was at start.
  FCommands.Add(DatabaseActionRows({FState, *FDatabaseTab, *FObjectTree, *FSync, *FObjectCommands, *FCustomViewCommands,
                                    *FCustomItems, [this] { return SelectedFieldNames(); }}));
  // The report commands are an object the window owns, not a page or dock, so it only contributes
  // rows and has no SetActions call below.
  FCommands.Add(FReportCommands->ActionRows());
  FCommands.Add(FGridPage->ActionRows());
  FCommands.Add(FCodeTab->ActionRows());
  // From here on the table holds the rows of every source above. The tree, grid page and code tab
  // receive the whole table and not just their own rows, so they can also reach commands declared
  // elsewhere. Moving one of these calls above an Add would show that panel a table still lacking
  // the later rows.
  FObjectTree->SetActions(FCommands);
  FGridPage->SetActions(FCommands);
  FCodeTab->SetActions(FCommands);
}
