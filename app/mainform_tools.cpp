// The Tools menu's program-level commands.
#include <QDir>
#include <QFileInfo>

#include "app/mainform.h"
#include "app/settingsdialog/tfrmsetting.h"
#include "app/settingsdialog/tzksettingdialogmodel.h"
#include "platform/registry/tsettingsstore.h"
#include "platform/text/ecorvaneerror.h"
#include "settings/tgridpage.h"
#include "settings/ttagdocks.h"
#include "ui/tregistrybinding.h"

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
