// The window's actions, declared once: name, caption, hint, shortcut, picture, whether it is
// a check button, and the handler it runs (through the handler guard, like every slot).
#include <QAction>
#include <iterator>

#include "program/shell/mainform.h"
#include "program/panels/database/tcustomitems.h"
#include "program/panels/database/tcustomviewcommands.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"

struct TMainForm::TActionDef {
  TActionId Id;
  const char* Name;
  const char* Caption;
  const char* Hint;
  QKeyCombination Shortcut;
  int ImageIndex;  // the picture (libs/ui/ticontable); picNone for none
  bool Checkable;
  void (*Handler)(TMainForm&);
};

namespace {
constexpr QKeyCombination kNone{};
}  // namespace

// clang-format off
const TMainForm::TActionDef TMainForm::ActionTable[] = {
  {actNew, "dxBarBtnNew", "&New", "", Qt::CTRL | Qt::Key_N, picNew, false, [](TMainForm& F) { F.FileNew(); }},
  {actOpen, "dxBarBtnOpen", "&Open...", "", Qt::CTRL | Qt::Key_O, picOpen, false, [](TMainForm& F) { F.FileOpen(true); }},
  {actOpenNoSync, "dxBarBtnOpenNoSync", "Open &without Auto Sync...", "", kNone, picOpen, false, [](TMainForm& F) { F.FileOpen(false); }},
  {actSave, "dxBarBtnSave", "&Save", "", Qt::CTRL | Qt::Key_S, picSave, false, [](TMainForm& F) { F.FileSave(); }},
  {actSaveAs, "dxBarBtnSaveAs", "Save &As...", "", Qt::CTRL | Qt::SHIFT | Qt::Key_S, picSaveAs, false, [](TMainForm& F) { F.SaveProjectAs(); }},
  {actSaveCopy, "dxBarBtnSaveCopy", "Save a Cop&y...", "", Qt::CTRL | Qt::ALT | Qt::Key_S, picSaveCopy, false, [](TMainForm& F) { F.dxBarBtnSaveCopyClick(); }},
  {actClose, "dxBarBtnClose", "&Close", "", Qt::CTRL | Qt::Key_W, picClose, false, [](TMainForm& F) { F.CloseProj(false); }},
  {actHistory, "dxBarBtnHistory", "&History", "", kNone, picHistory, false, [](TMainForm& F) { F.dxBarBtnHistoryClick(); }},
  {actImport, "dxBarBtnImport", "&Import...", "", kNone, picImport, false, [](TMainForm& F) { F.dxBarBtnImportClick(); }},
  {actExit, "dxBarBtnExit", "E&xit", "", Qt::CTRL | Qt::Key_Q, picExit, false, [](TMainForm& F) { F.FileExit(); }},
  {actDbs, "dxBarBtnDbs", "Select Database", "", kNone, picDatabase, false, [](TMainForm& F) { F.dxBarBtnDbsClick(); }},
  {actCode, "dxBarBtnCode", "ASP.NET Settings", "ASP.NET Settings", kNone, picAspNetSettings, false, [](TMainForm& F) { F.dxBarBtnCodeClick(); }},
  {actHTML, "dxBarBtnHTML", "HTML Settings", "", kNone, picHtml, false, [](TMainForm& F) { F.dxBarBtnHTMLClick(); }},
  {actSecu, "dxBarBtnSecu", "Security Settings", "", kNone, picSecurity, false, [](TMainForm& F) { F.dxBarBtnSecuClick(); }},
  {actGen, "dxBarBtnGen", "Generate ASP.NET", "Generate ASP.NET", kNone, picGenerate, false, [](TMainForm& F) { F.dxBarBtnGenClick(); }},
  {actCodeGeneral, "dxBarBtnCodeGeneral", "ASP.NET General Settings", "", kNone, picOptions, false, [](TMainForm& F) { F.dxBarBtnCodeGeneralClick(); }},
  {actScriptListOption, "dxBarBtnScriptListOption", "Page Options (Global)", "", kNone, picPageOptions, false, [](TMainForm& F) { F.dxBarBtnScriptListOptionClick(); }},
  {actEmailSettings, "dxBarBtnEmailSettings", "Email Settings", "", kNone, picEmail, false, [](TMainForm& F) { F.dxBarBtnEmailSettingsClick(); }},
  {actHTMLGeneral, "dxBarBtnHTMLGeneral", "General", "", kNone, picHtml, false, [](TMainForm& F) { F.dxBarBtnHTMLGeneralClick(); }},
  {actStyles, "dxBarBtnStyles", "Styles", "", kNone, picStyles, false, [](TMainForm& F) { F.dxBarBtnStylesClick(); }},
  {actTables, "dxBarBtnTables", "Tables", "", kNone, picTable, false, [](TMainForm& F) { F.dxBarBtnTablesClick(); }},
  {actShowTView, "dxBarBtnShowTView", "&Database", "", kNone, picDatabase, true, [](TMainForm& F) { F.dxBarBtnShowTViewClick(); }},
  {actShowLoadedTablesOnly, "dxBarBtnShowLoadedTablesOnly", "Show Loaded Tables Only", "", kNone, picLoadedTablesOnly, true, [](TMainForm& F) { F.dxBarBtnShowLoadedTablesOnlyClick(); }},
  {actAutoSync, "dxBarBtnAutoSync", "Auto Sync", "", kNone, picSync, true, [](TMainForm& F) { F.dxBarBtnAutoSyncClick(); }},
  {actWordWrap, "dxBarBtnWordWrap", "Word Wrap", "", kNone, picWordWrap, true, nullptr},
  // The keys are shown beside the captions but handled by FormShortCut, so F3 stays free
  // for the code editor.
  {actGenAll, "dxBarBtnGenAll", "&Generate All Scripts\tF9", "", kNone, picGenerate, false, [](TMainForm& F) { F.dxBarBtnGenerateAllClick(); }},
  {actGenLast, "dxBarBtnGenLast", "Ge&nerate Last Selected Files\tCtrl+F9", "", kNone, picGenerateLast, false, [](TMainForm& F) { F.dxBarBtnGenerateLastClick(); }},
  {actViewTag, "dxBarBtnViewTag", "View Tag", "", kNone, picViewTag, true, [](TMainForm& F) { F.dxBarBtnViewTagClick(); }},
  {actEditTag, "dxBarBtnEditTag", "Edit Tag", "", kNone, picEditTag, true, [](TMainForm& F) { F.dxBarBtnEditTagClick(); }},
  {actTableSpecific, "dxBarBtnTableSpecific", "Table-specific Options", "", kNone, picTableSpecific, false, nullptr},
  {actMasterDetail, "dxBarBtnMasterDetail", "Master/Detail", "", kNone, picMasterDetail, false, nullptr},
  {actReportFieldSettings, "dxBarBtnReportFieldSettings", "Report Field Settings", "", kNone, picReportSettings, false, nullptr},
  {actXmlSettings, "dxBarBtnXmlSettings", "XML Settings", "", kNone, picXml, false, nullptr},
  {actRelationships, "dxBarBtnRelationships", "Relationships", "", kNone, picRelationships, false, nullptr},
  {actReportSettings, "dxBarBtnReportSettings", "Report Settings", "", kNone, picReportSettings, false, nullptr},
  {actReportColors, "dxBarBtnReportColors", "Report Colors", "", kNone, picColors, false, nullptr},
  {actCompatibility, "dxBarBtnCompatibility", "Compatibility Properties", "", kNone, picOptions, false, nullptr},
  {actPackageManager, "dxBarBtnPackageManager", "Package Manager", "", kNone, picPackages, false, nullptr},
  {actHelpContents, "HelpContentsItem", "&Contents", "", kNone, picHelpContents, false, [](TMainForm& F) { F.HelpContentsItemClick(); }},
  {actHPage, "dxBarBtnHPage", "Corvane &Home Page", "Corvane Home Page", kNone, picHomePage, false, [](TMainForm& F) { F.dxBarBtnHPageClick(); }},
  {actHelpAbout, "HelpAboutItem", "&About...", "", kNone, picAbout, false, [](TMainForm& F) { F.HelpAbout(); }},
  {actSelectAll, "miSelectAll", "Select &All", "", kNone, picSelectAll, false, [](TMainForm& F) { F.miSelectAllClick(); }},
  {actUnselectAll, "miUnselectAll", "&Unselect All", "", kNone, picUnselectAll, false, [](TMainForm& F) { F.miUnselectAllClick(); }},
  {actCustomSettings, "dxBarBtnCustomSettings", "Ad&vanced Settings", "", kNone, picAdvancedSettings, false, [](TMainForm& F) { F.dxBarBtnCustomSettingsClick(); }},
  {actSync, "dxBarBtnSync", "&Synchronize", "", kNone, picSync, false, [](TMainForm& F) { F.dxBarBtnSyncClick(); }},
  {actSyncTable, "dxBarBtnSyncTable", "S&ynchronize Table/View", "", kNone, picSync, false, [](TMainForm& F) { F.dxBarBtnSyncTableClick(true); }},
  {actUpdateTemplate, "dxBarBtnUpdateTemplate", "&Update Template", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnUpdateTemplateClick(); }},
  {actDeleteTemplateCache, "dxBarBtnDeleteTemplateCache", "&Delete Template Cache", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteTemplateCacheClick(); }},
  // Tools items whose commands come with their own panels have no handler yet.
  {actLanguages, "dxBarBtnLang", "&Languages", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnLangClick(); }},
  {actMultiLangEditor, "dxBarBtnMultiLang", "Multi-Language P&roperty Editor", "", kNone, picNone, false, [](TMainForm& F) { F.ShowPropertyEditor(1); }},
  {actExtensions, "dxBarBtnExt", "&Extensions", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnExtClick(); }},
  {actLocaleSettings, "dxBarBtnLocale", "L&ocale Settings", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnLocaleClick(); }},
  {actCopyTableSettings, "dxBarBtnCopyTableSettings", "Cop&y Table Settings", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnCopyTableSettingsClick(); }},
  {actCopyFieldSettings, "dxBarBtnCopyFieldSettings", "Copy &Field Settings", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnCopyFieldSettingsClick(); }},
  {actSortTables, "dxBarBtnSortTables", "Sort &Tables Alphabetically", "", kNone, picNone, false, [](TMainForm& F) { F.ObjectTree().dxBarBtnSortTablesClick(); }},
  {actMenuEditor, "dxBarBtnMenuEditor", "&Menu Editor", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnMenuEditorClick(); }},
  {actScriptsStylesheets, "dxBarBtnScripts", "S&cripts && Stylesheets", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnScriptsClick(); }},
  {actComposer, "dxBarBtnComposer", "Co&mposer", "", kNone, picNone, false, [](TMainForm&) {}},
  {actNuGetPackages, "dxBarBtnAddPackage", "NuGet &Packages", "", kNone, picPackages, false, [](TMainForm& F) { F.dxBarBtnAddPackageClick(); }},
  {actProperties, "dxBarBtnProperties", "O&bject Properties", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnPropertiesClick(); }},
  {actDeleteCustomView, "dxBarBtnDeleteCustomView", "Delete C&ustom View", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomViewClick(); }},
  {actDeleteView, "dxBarBtnDeleteView", "Dr&op View", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomViewClick(); }},
  {actDeleteReport, "dxBarBtnDeleteReport", "&Delete Report", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomViewClick(); }},
  {actDeleteLinkTable, "dxBarBtnDeleteLinkTable", "Delete &Linked Table", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomViewClick(); }},
  {actDeleteFile, "dxBarBtnDeleteFile", "Delete F&ile", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteFileClick(); }},
  {actDeleteCustomField, "dxBarBtnDeleteCustomField", "Delete Custo&m Field", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomFieldClick(); }},
  {actDeleteCustomFields, "dxBarBtnDeleteCustomFields", "Delete Custom Field(s)", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteCustomFieldsClick(F.SelectedFieldNames()); }},
  {actDeleteInvalidObjects, "dxBarBtnDeleteInvalidObjects", "Delete Invalid Ob&jects", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnDeleteInvalidObjectsClick(); }},
  {actAddCustomField, "dxBarBtnAddCustomField", "Add Cu&stom Field", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnAddCustomFieldClick(); }},
  {actEditCustomField, "dxBarBtnEditCustomField", "Edi&t Custom Field", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnEditCustomFieldClick(); }},
  {actAddFile, "dxBarBtnAddFile", "Add &File", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnAddFileClick(); }},
  {actAddCustomView, "dxBarBtnAddCustomView", "Add Custom &View", "", kNone, picNone, false, [](TMainForm& F) { F.CustomViewCommands().dxBarBtnAddCustomViewClick(); }},
  {actEditCustomView, "dxBarBtnEditCustomView", "Edit &Custom View", "", kNone, picNone, false, [](TMainForm& F) { F.CustomViewCommands().dxBarBtnEditCustomViewClick(); }},
  {actConvertCustomView, "dxBarBtnConvertCustomView", "Co&nvert Custom View to View", "", kNone, picNone, false, [](TMainForm& F) { F.CustomViewCommands().dxBarBtnConvertCustomViewClick(); }},
  {actAddView, "dxBarBtnAddView", "Create Vie&w", "", kNone, picNone, false, [](TMainForm& F) { F.CustomViewCommands().dxBarBtnAddViewClick(); }},
  {actAlterView, "dxBarBtnAlterView", "Alte&r View", "", kNone, picNone, false, [](TMainForm& F) { F.CustomViewCommands().dxBarBtnEditCustomViewClick(); }},
  {actAddLinkTable, "dxBarBtnAddLinkTable", "Add Lin&ked Tables", "", kNone, picNone, false, [](TMainForm& F) { F.dxBarBtnAddLinkTableClick(); }},
  {actEditFile, "dxBarBtnEditFile", "&Edit File", "", kNone, picNone, false, [](TMainForm& F) { F.CustomItems().dxBarBtnEditFileClick(); }},
};
// clang-format on
void TMainForm::BuildActions() {
  static_assert(std::size(ActionTable) == actCount, "one table row per action");
  for (const TActionDef& def : ActionTable) {
    Q_ASSERT(!FActions[def.Id]);
    auto* action = new QAction(tr(def.Caption), this);
    action->setObjectName(QLatin1String(def.Name));
    if (*def.Hint) action->setToolTip(tr(def.Hint));
    if (def.Shortcut != kNone) action->setShortcut(QKeySequence(def.Shortcut));
    action->setProperty("ImageIndex", def.ImageIndex);
    action->setIcon(ProgramIcon(def.ImageIndex));
    action->setCheckable(def.Checkable);
    if (def.Handler)
      connect(action, &QAction::triggered, this, Guarded([this, handler = def.Handler] { handler(*this); }));
    FActions[def.Id] = action;
  }
}
