#pragma once
// The program's commands by typed id. Every menu item, toolbar button and context-menu item
// that starts a command is the action of one of these; the panels declare the rows of their
// own ids (tactionrows.h) and the main window collects them.
#include <QMetaType>

enum class TActionId {
  // The main window's own: project file, navigation, view, help and tools commands.
  actNew, actOpen, actOpenNoSync, actSave, actSaveAs, actSaveCopy, actClose, actHistory, actImport,
  actExit, actDbs, actCode, actHTML, actSecu, actGen, actCodeGeneral, actScriptListOption,
  actEmailSettings, actHTMLGeneral, actStyles, actTheme, actTables, actShowTView, actShowLoadedTablesOnly,
  actAutoSync, actWordWrap, actGenAll, actGenLast, actViewTag, actEditTag, actTableSpecific,
  actMasterDetail, actReportFieldSettings, actXmlSettings, actRelationships, actReportSettings,
  actReportColors, actCompatibility, actPackageManager, actHelpContents, actHPage, actHelpAbout,
  actSelectAll, actUnselectAll, actCustomSettings, actSync,
  actLanguages, actMultiLangEditor, actExtensions, actLocaleSettings,
  actCopyTableSettings, actCopyFieldSettings, actDeleteTemplateCache, actUpdateTemplate,
  actMenuEditor, actScriptsStylesheets, actComposer, actNuGetPackages,
  // The object tree's (the Database panel's).
  actSyncTable, actSortTables, actProperties, actDeleteCustomView, actDeleteView, actDeleteReport,
  actDeleteLinkTable, actDeleteFile, actDeleteCustomField, actDeleteInvalidObjects, actAddCustomField,
  actEditCustomField, actAddFile, actAddLinkTable, actAddCustomView, actEditCustomView,
  actConvertCustomView, actAddView, actAlterView, actEditFile, actAddReport, actAddReportC,
  actAddReportD, actEditReport,
  // The grid page's.
  actSetFieldProp, actDeleteCustomFields,
  // The Code tab's.
  actEventUndo, actEventRedo, actEventCopy, actEventCut, actEventPaste, actEventSelectAll, actEventFind,
  actEventReplace, actEventFindNext, actEventClear, actCodeRepository, actRepeatForAllFields,
  actCount
};
using enum TActionId;

Q_DECLARE_METATYPE(TActionId)
