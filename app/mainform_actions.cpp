// The window's actions, declared once: name, caption, hint, shortcut, picture, whether it is
// a check button, and the handler it runs (through the handler guard, like every slot).
#include <QAction>
#include <iterator>

#include "app/mainform.h"
#include "ui/thandlerguard.h"

// Builds the main window's actions from one static table, so that a row holds an action's texts,
// key, picture and handler together. BuildActions walks the table once, makes a QAction per row,
// connects its triggered signal to the row's handler and stores the action in FActions under the
// row's Id. From then on a click or shortcut reaches the form through the guarded lambda, which
// passes the form itself to the handler. Rows without a handler still give an action, which other
// code can show, hide, enable or check.
struct TMainForm::TActionDef {
  // Index of the action's slot in FActions. Rows are placed by this value, so their order in the
  // table need not follow the enumeration.
  TActionId Id;
  // Becomes the QAction's object name. FormCreate asks for actions by these same texts, so a
  // renamed row needs its callers changed too.
  const char* Name;
  // An ampersand marks the mnemonic letter. Text after a tab, as in "\tF9", is shown in the
  // shortcut column of a menu but binds no key.
  const char* Caption;
  // Must point to a string, never be null, because BuildActions reads its first character. With an
  // empty hint Qt derives the tooltip from the caption.
  const char* Hint;
  QKeyCombination Shortcut;
  int ImageIndex;  // position in the program's image list; -1 for none
  bool Checkable;
  // A plain function pointer, so a row's lambda cannot capture anything and gets the form as its
  // argument. A null pointer means that triggering the action runs nothing from this table.
  void (*Handler)(TMainForm&);
};

namespace {
// A default QKeyCombination holds Qt::Key_unknown, not zero, so "no shortcut" has to be tested by
// comparing with this constant.
constexpr QKeyCombination kNone{};
}  // namespace

// clang-format off
const TMainForm::TActionDef TMainForm::ActionTable[] = {
  {actNew, "dxBarBtnNew", "&New", "", Qt::CTRL | Qt::Key_N, -1, false, [](TMainForm& F) { F.FileNew(); }},
  {actOpen, "dxBarBtnOpen", "&Open...", "", Qt::CTRL | Qt::Key_O, -1, false, [](TMainForm& F) { F.FileOpen(true); }},
  {actOpenNoSync, "dxBarBtnOpenNoSync", "Open &without Auto Sync...", "", kNone, -1, false, [](TMainForm& F) { F.FileOpen(false); }},
  {actSave, "dxBarBtnSave", "&Save", "", Qt::CTRL | Qt::Key_S, -1, false, [](TMainForm& F) { F.FileSave(); }},
  {actSaveAs, "dxBarBtnSaveAs", "Save &As...", "", Qt::CTRL | Qt::SHIFT | Qt::Key_S, -1, false, [](TMainForm& F) { F.SaveProjectAs(); }},
  {actSaveCopy, "dxBarBtnSaveCopy", "Save a Cop&y...", "", Qt::CTRL | Qt::ALT | Qt::Key_S, -1, false, [](TMainForm& F) { F.dxBarBtnSaveCopyClick(); }},
  {actClose, "dxBarBtnClose", "&Close", "", Qt::CTRL | Qt::Key_W, -1, false, [](TMainForm& F) { F.CloseProj(false); }},
  {actHistory, "dxBarBtnHistory", "&History", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnHistoryClick(); }},
  {actImport, "dxBarBtnImport", "&Import...", "", kNone, -1, false, nullptr},
  {actExit, "dxBarBtnExit", "E&xit", "", Qt::CTRL | Qt::Key_Q, -1, false, [](TMainForm& F) { F.FileExit(); }},
  {actDbs, "dxBarBtnDbs", "Select Database", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnDbsClick(); }},
  {actCode, "dxBarBtnCode", "ASP.NET Settings", "ASP.NET Settings", kNone, 42, false, [](TMainForm& F) { F.dxBarBtnCodeClick(); }},
  {actHTML, "dxBarBtnHTML", "HTML Settings", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnHTMLClick(); }},
  {actSecu, "dxBarBtnSecu", "Security Settings", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnSecuClick(); }},
  {actGen, "dxBarBtnGen", "Generate ASP.NET", "Generate ASP.NET", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnGenClick(); }},
  {actCodeGeneral, "dxBarBtnCodeGeneral", "ASP.NET General Settings", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnCodeGeneralClick(); }},
  {actScriptListOption, "dxBarBtnScriptListOption", "Page Options (Global)", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnScriptListOptionClick(); }},
  {actEmailSettings, "dxBarBtnEmailSettings", "Email Settings", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnEmailSettingsClick(); }},
  {actHTMLGeneral, "dxBarBtnHTMLGeneral", "General", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnHTMLGeneralClick(); }},
  {actStyles, "dxBarBtnStyles", "Styles", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnStylesClick(); }},
  {actTables, "dxBarBtnTables", "Tables", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnTablesClick(); }},
  {actShowTView, "dxBarBtnShowTView", "&Database", "", kNone, -1, true, [](TMainForm& F) { F.dxBarBtnShowTViewClick(); }},
  {actShowLoadedTablesOnly, "dxBarBtnShowLoadedTablesOnly", "Show Loaded Tables Only", "", kNone, -1, true, [](TMainForm& F) { F.dxBarBtnShowLoadedTablesOnlyClick(); }},
  {actAutoSync, "dxBarBtnAutoSync", "Auto Sync", "", kNone, -1, true, nullptr},
  {actWordWrap, "dxBarBtnWordWrap", "Word Wrap", "", kNone, -1, true, nullptr},
  // The keys are shown beside the captions but handled by FormShortCut, so F3 stays free
  // for the code editor.
  {actGenAll, "dxBarBtnGenAll", "&Generate All Scripts\tF9", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnGenerateAllClick(); }},
  {actGenLast, "dxBarBtnGenLast", "Ge&nerate Last Selected Files\tCtrl+F9", "", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnGenerateLastClick(); }},
  {actViewTag, "dxBarBtnViewTag", "View Tag", "", kNone, -1, false, nullptr},
  {actEditTag, "dxBarBtnEditTag", "Edit Tag", "", kNone, -1, false, nullptr},
  {actTableSpecific, "dxBarBtnTableSpecific", "Table-specific Options", "", kNone, -1, false, nullptr},
  {actMasterDetail, "dxBarBtnMasterDetail", "Master/Detail", "", kNone, -1, false, nullptr},
  {actReportFieldSettings, "dxBarBtnReportFieldSettings", "Report Field Settings", "", kNone, -1, false, nullptr},
  {actXmlSettings, "dxBarBtnXmlSettings", "XML Settings", "", kNone, -1, false, nullptr},
  {actRelationships, "dxBarBtnRelationships", "Relationships", "", kNone, -1, false, nullptr},
  {actReportSettings, "dxBarBtnReportSettings", "Report Settings", "", kNone, -1, false, nullptr},
  {actReportColors, "dxBarBtnReportColors", "Report Colors", "", kNone, -1, false, nullptr},
  {actCompatibility, "dxBarBtnCompatibility", "Compatibility Properties", "", kNone, -1, false, nullptr},
  {actPackageManager, "dxBarBtnPackageManager", "Package Manager", "", kNone, -1, false, nullptr},
  {actHelpContents, "HelpContentsItem", "&Contents", "", kNone, -1, false, [](TMainForm& F) { F.HelpContentsItemClick(); }},
  {actHPage, "dxBarBtnHPage", "Corvane &Home Page", "Corvane Home Page", kNone, -1, false, [](TMainForm& F) { F.dxBarBtnHPageClick(); }},
  {actHelpAbout, "HelpAboutItem", "&About...", "", kNone, -1, false, [](TMainForm& F) { F.HelpAbout(); }},
  {actSelectAll, "miSelectAll", "Select &All", "", kNone, -1, false, [](TMainForm& F) { F.miSelectAllClick(); }},
  {actUnselectAll, "miUnselectAll", "&Unselect All", "", kNone, -1, false, [](TMainForm& F) { F.miUnselectAllClick(); }},
};
// clang-format on
void TMainForm::BuildActions() {
  // Stops the build when an action is added to the enumeration without a row. It compares counts
  // only: one Id used twice and another left out would still pass.
  static_assert(std::size(ActionTable) == actCount, "one table row per action");
  for (const TActionDef& def : ActionTable) {
    // Catches in debug builds what the count cannot, a second row with the same Id. It also fires
    // if BuildActions runs twice, and it relies on FActions starting out null.
    Q_ASSERT(!FActions[def.Id]);
    // The form is the parent and so deletes the action. The caption is translated here, at run
    // time, so a translator must be installed before this call to have an effect.
    auto* action = new QAction(tr(def.Caption), this);
    action->setObjectName(QLatin1String(def.Name));
    if (*def.Hint) action->setToolTip(tr(def.Hint));
    if (def.Shortcut != kNone) action->setShortcut(QKeySequence(def.Shortcut));
    action->setProperty("ImageIndex", def.ImageIndex);
    action->setCheckable(def.Checkable);
    // The lambda keeps a copy of the function pointer instead of a reference to the loop's row.
    // With the form as the connection's context, the connection ends when the form is destroyed.
    if (def.Handler)
      connect(action, &QAction::triggered, this, Guarded([this, handler = def.Handler] { handler(*this); }));
    FActions[def.Id] = action;
  }
}
