// The Tools menu's program-level commands.
#include <QAction>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "program/core/approutines.h"
#include "program/core/loadedobjects.h"
#include "program/core/ttablegridrows.h"
#include "program/shell/mainform.h"
#include "projectmodel/api/templatecachefolder.h"
#include "program/dialogs/tlanguages.h"
#include "program/panels/options/toptionstab.h"
#include "program/dialogs/tfrmsetting.h"
#include "program/dialogs/tzksettingdialogmodel.h"
#include "program/editors/tfrmextension.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/thandlerguard.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagdocks.h"
#include "libs/ui/tregistrybinding.h"

namespace {

const QString kGeneral = QStringLiteral("Settings\\General");

QString WithoutTrailingSlash(QString AFolder) {
  while (AFolder.size() > 1 && AFolder.endsWith('/')) AFolder.chop(1);
  return AFolder;
}

}  // namespace

bool TMainForm::CheckNodeFolder(const QString& AFolder) {
  const QString folder = WithoutTrailingSlash(AFolder);
  if (QFileInfo(QDir(folder).filePath("node")).isFile()) return true;
  ErrorBox(QString("node (>= %1.%2) not found in %3.").arg(10).arg(12).arg(folder));
  return false;
}

void TMainForm::dxBarBtnCustomSettingsClick() {
  // 1. The definition file.
  QString file = AppSettings().ReadString("Settings", "ConfigFile", QString());
  if (file.isEmpty()) file = FState.BaseFolder + "src/settings.xml";
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " not found.");
    return;
  }

  // 2. The dialog, owned by the window (so it keeps its search box). Its rows show the
  // registry's and the project's values; OK hands them back here, nothing is written before.
  TZKSettingDialogModel model(FState.ProjectModel);
  TfrmSetting dlg(this);
  frmSetting = &dlg;
  dlg.setWindowTitle("Advanced Settings");
  dlg.Help = "tools.htm#custom";
  dlg.OnHelp = [this](const QString& ATopic) { OpenHelpFile(ATopic); };
  dlg.SetBaseFolder(FState.BaseFolder);
  if (FState.ProjectModel) dlg.SetModel(&model);
  dlg.LoadFromFile(file, false);

  // 3.
  if (!dlg.Execute()) return;

  // A NodePath that is not blank names node's folder when node is there, and is reported
  // otherwise (the value stays written).
  const auto TakeNodePath = [this](const QString& AValue) {
    if (!AValue.trimmed().isEmpty() && CheckNodeFolder(AValue)) FState.NodeFolder = WithoutTrailingSlash(AValue);
  };

  // 4. Every editor row in grid order.
  const bool projectOpen = FState.IsProjectOpen();
  for (TPropertyRow* row : dlg.vgSetting()->Rows()) {
    // A read-only row shows what was there when the dialog opened; writing it back could only
    // put an older value over a newer one.
    if (row->IsCategory() || row->ReadOnly()) continue;
    const QString name = row->Name();
    const QString value = row->Text();
    TPropertyRow* category = row->Parent();
    if (category && category->IsCategory() && category->Name() == "General") {
      // A row left without a value removes the registry value, so its default holds again
      // (an empty text would be read as a value and replace it).
      TRegistryBinding target(kGeneral, name, row->Kind() == ekSpin ? rvInteger : rvText);
      QString error;
      if (!target.Write(value.isEmpty() ? QVariant() : row->Value(), error)) throw ECorvaneError(error);
      if (name == "CustomValidationFunctions") {
        // (The edit-tag grid, whose open editor is closed first, comes with the tag panels.)
        FEditTag->LoadValidationFormats();
      } else if (name == "AutoUpdateValues") {
        // (The field grid, whose editing ends first, comes with the field settings.)
        FGridPage->LoadAutoUpdateValues();
      } else if (name == "NodePath") {
        TakeNodePath(value);
      } else if (name == "ScrollbarMode") {
        // The scroll-bar mode is kept for the widgets that follow it; Qt's scroll bars have
        // no such modes to switch.
        const int mode = int(TAppState::ScrollbarModes().indexOf(value));
        if (mode >= 0) FState.ScrollbarMode = mode;
      }
    } else if (projectOpen) {
      FState.ProjectModel.SetSetting(name, value);
      if (name == "ProjName") {
        // A row left empty keeps the name: without one the window would hold no project.
        if (!value.trimmed().isEmpty()) RenameProject(FState.ProjectName(), value);
      } else if (name == "NodePath") {
        TakeNodePath(value);
      }
    }
  }
}

// What each Tools item needs, set each time the menu opens.
void TMainForm::ToolsMenuPopup() {
  const bool open = FState.IsProjectOpen();
  for (TActionId id : {actGenAll, actGenLast, actSync, actAutoSync, actLanguages, actMultiLangEditor,
                       actMenuEditor, actScriptsStylesheets, actNuGetPackages})
    Action(id)->setEnabled(open);
  for (TActionId id : {actExtensions, actCustomSettings, actLocaleSettings}) Action(id)->setEnabled(true);
  const TZKDatabase db = open ? FState.Project.Database() : TZKDatabase();
  const bool twoTables = db && db.Tables().Count() >= 2;
  Action(actCopyTableSettings)->setEnabled(twoTables);
  Action(actCopyFieldSettings)->setEnabled(twoTables);
  Action(actSortTables)->setEnabled(open && FState.ProjectModel.DatabaseCount() > 0);
  const QString templateFile = FState.Project ? FState.Project.TemplateFile() : QString();
  const QString cache = TemplateCacheFolderOf(templateFile);
  Action(actDeleteTemplateCache)->setEnabled(!cache.isEmpty() && QFileInfo(cache).isDir());
  // The update check has no worker of its own yet, so none is ever running.
  Action(actUpdateTemplate)->setEnabled(!templateFile.isEmpty() && QFileInfo(templateFile).isFile());
}

void TMainForm::dxBarBtnLangClick() { FOptionsTab->dxBarBtnLangClick(); }
void TMainForm::dxBarBtnLocaleClick() { TLanguages(FState).dxBarBtnLocaleClick(this); }

void TMainForm::PrepareCopyDialog(TfrmSetting& ADialog, const QString& ACaption, const QString& AHelp,
                                  bool AIncludeCustomFiles) {
  ADialog.setWindowTitle(ACaption);
  ADialog.Help = AHelp;
  ADialog.OnHelp = [this](const QString& ATopic) { OpenHelpFile(ATopic); };
  const QStringList items = QStringList{QString()} + LoadedTables(FState, AIncludeCustomFiles);
  ADialog.rSourceTable()->SetItems(items);
  ADialog.rTargetTable()->SetItems(items);
}

void TMainForm::dxBarBtnCopyTableSettingsClick() {
  TZKSettingDialogModel model(FState.Model());
  TfrmSetting dlg;
  dlg.SetModel(&model);
  PrepareCopyDialog(dlg, "Copy Table Settings", "tools.htm#copyt", true);
  if (!dlg.Execute()) return;
  const QString source = dlg.rSourceTable()->Text();
  const QString target = dlg.rTargetTable()->Text();
  TCursorGuard cursor;
  FState.Model().CopyTableSettings(source, target);
  ShowCopiedSettings(target, false);
}

void TMainForm::ShowCopiedSettings(const QString& ATarget, bool AFields) {
  // The target becomes the current table, selected in the tree (which fills the grids), and
  // its grid row shows what it holds now; after a field copy its fields are read again, since
  // a target that was selected already is not selected anew. An empty or unknown target has
  // nothing to show.
  const TZKDatabase db = FState.LoadedDatabase();
  if (!db || ATarget.isEmpty() || FState.ObjectNames.IndexOf(ATarget) < 0) return;
  const TZKTable table = db.Table(ATarget);
  if (!table) return;
  TTreeGridNode* node = FObjectTree->FindObjectNode(table, true);
  static const QHash<QString, QString> folders = {{"TABLE", "Tables"}, {"VIEW", "Views"}, {"CUSTOMVIEW", "Custom Views"},
                                                  {"REPORT", "Reports"}, {"LINKTABLE", "Linked Tables"}};
  TTreeGridNode* row = FindObjectRow(FGridPage->TableGridModel(), folders.value(table.TableType()), table.TableName());
  FObjectTree->RefreshObjectRow(table, node, row);
  if (AFields) FGridPage->FillFieldGrid(table.TableName(), true);
}

void TMainForm::dxBarBtnCopyFieldSettingsClick() {
  TZKSettingDialogModel model(FState.Model());
  TfrmSetting dlg;
  dlg.SetModel(&model);
  PrepareCopyDialog(dlg, "Copy Field Settings", "tools.htm#copy", false);
  if (!dlg.Execute()) return;
  const QString source = dlg.rSourceTable()->Text();
  const QString target = dlg.rTargetTable()->Text();
  TCursorGuard cursor;
  for (TPropertyRow* row : dlg.rTargetTable()->Children()) {
    // A target field left without a source field has nothing to copy from.
    if (row->Caption().isEmpty() || row->Text().isEmpty()) continue;
    FState.Model().CopyFieldSettings(source, row->Text(), target, row->Caption());
  }
  ShowCopiedSettings(target, true);
}

void TMainForm::dxBarBtnAddPackageClick() {
  TfrmSetting dlg(this);
  frmSetting = &dlg;
  dlg.setWindowTitle("NuGet Packages");
  dlg.Help = "tools.htm#package";
  dlg.OnHelp = [this](const QString& ATopic) { OpenHelpFile(ATopic); };
  dlg.SetAllowAdd(true);
  dlg.LoadFromJson(FState.Project.NuGetPackages());
  if (!dlg.Execute()) return;
  nlohmann::ordered_json packages = nlohmann::ordered_json::object();
  for (TPropertyRow* row : dlg.vgSetting()->Rows())
    if (!row->IsCategory()) packages[row->Caption().toStdString()] = row->Text().toStdString();
  FState.Project.SetNuGetPackages(QString::fromStdString(packages.dump()));
}

void TMainForm::dxBarBtnImportClick() {
  const QString folder = DocumentsFolder() + "/Sorbel/Projects";
  QDir().mkpath(folder);
  TFileDialogOptions options;
  if (QFileInfo(folder).isDir()) options.InitialDir = folder;
  options.Filter =
      "ASP.NET Project Files (*.sbr)|*.SBR|PHP Project Files (*.dsr)|*.DSR|ASP Project Files (*.tsr)|*.TSR|"
      "All Project Files (*.dsr, *.sbr, *.tsr)|*.DSR;*.SBR;*.TSR";
  options.FileMustExist = true;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  if (!ImportReportProject("Import", chosen.first())) return;
  FState.Model().ImportProject(chosen.first());
  if (FState.Project.LastError().isEmpty()) BrowseData();
}

bool TMainForm::ImportReportProject(const QString& AVerb, const QString& AFileName) {
  const QString definition = FState.BaseFolder + "src/convert.xml";
  if (!QFileInfo::exists(definition)) {
    ErrorBox("File " + definition + " not found.");
    return false;
  }
  QString text = ReadUtf8File(definition);
  const QString project = ReadUtf8File(AFileName);
  static const QRegularExpression version(R"re(Version="(\d+)([\d\.]+)")re");
  const QRegularExpressionMatch match = version.match(project);
  const bool version12 = match.hasMatch() && match.captured(1) == "12";
  if (!version12) {
    static const QRegularExpression offered(R"re(<setting[^>]+id="(UpdateReportProject|ReportProjectFolder)"[^>]+/>)re");
    text.remove(offered);
  }
  TfrmSetting dlg;
  dlg.setWindowTitle(AVerb + " Sorbel Project");
  dlg.Help = "integrate.htm";
  dlg.OnHelp = [this](const QString& ATopic) { OpenHelpFile(ATopic); };
  dlg.SetBaseFolder(FState.BaseFolder);
  dlg.LoadFromFile(text, false);
  dlg.resize(dlg.width(), 300);
  if (!dlg.Execute()) return false;
  const TZK& model = FState.Model();
  if (!version12) {
    model.SetSetting("UpdateReportProject", false);
    model.SetSetting("ReportProjectFolder", QString());
  }
  for (TPropertyRow* row : dlg.vgSetting()->Rows())
    if (!row->IsCategory()) model.SetSetting(row->Name(), row->Text());
  return true;
}

void TMainForm::dxBarBtnExtClick() {
  if (!FApplyColToAll) {
    FApplyColToAll = new QAction(tr("Apply current property to all rows"), this);
    FApplyColToAll->setObjectName(QStringLiteral("miApplyColToAll"));
    connect(FApplyColToAll, &QAction::triggered, this, Guarded([this] { miApplyColToAllClick(); }));
    FApplyRowToAll = new QAction(tr("Apply all properties of current row to all rows"), this);
    FApplyRowToAll->setObjectName(QStringLiteral("miApplyRowToAll"));
    connect(FApplyRowToAll, &QAction::triggered, this, Guarded([this] { miApplyRowToAllClick(); }));
  }
  // The dialog is reachable through frmExtension while it runs, and goes on every way out.
  std::unique_ptr<TfrmExtension> dialog = std::make_unique<TfrmExtension>(FState, this);
  frmExtension = dialog.get();
  dialog->btnCancel->hide();
  dialog->SetGridPopupItems(FApplyColToAll, FApplyRowToAll);
  dialog->Execute();
}

void TMainForm::miApplyColToAllClick() {
  if (frmExtension) frmExtension->ApplyColToAll();
}

void TMainForm::miApplyRowToAllClick() {
  if (frmExtension) frmExtension->ApplyRowToAll();
}
