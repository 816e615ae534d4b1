/*
 * Shows the project's generation settings on a tab and starts generation runs. Controls write to
 * the project as they change, and TabGenerateShow fills them from the project each time the tab is
 * shown. That works without writing everything back because most handlers listen to signals only
 * the user can cause. A run goes through BtnGenerateClick, which gathers the controls' values with
 * Inputs and hands them to FRun; FRun calls back into the tab to open the Generate dialog and to
 * switch the button.
 */
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/shell/shellroutines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"
#include "program/panels/generate/tfrmgenerate.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

namespace {

// Characters refused in the prefix, infix or suffix, since the text becomes part of a file name.
// EditOutFileExtChange also lists them in its message, in this order.
const QString kAffixCharacters = QStringLiteral("\\/:*?\"<>|");

// A text box with a button at its right, in one row.
QWidget* EditWithButton(QWidget* AParent, QLineEdit*& AEdit, QToolButton*& AButton, const QString& AName) {
  auto* row = new QWidget(AParent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  AEdit = new QLineEdit(row);
  AEdit->setObjectName(AName);
  AButton = new QToolButton(row);
  AButton->setText(QStringLiteral("..."));
  AButton->setObjectName(AName + QStringLiteral("Button"));
  layout->addWidget(AEdit, 1);
  layout->addWidget(AButton);
  return row;
}

}  // namespace

// The controls must exist before ConnectHandlers uses their pointers. The two callbacks let FRun
// reach the user interface: one runs the dialog modally on the stack and returns whether it was
// accepted, the other switches the button.
TGenerateTab::TGenerateTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState), FRun(AState) {
  setObjectName("tabGenerate");
  BuildControls();
  ConnectHandlers();
  FRun.ShowGenerateDialog = [this] {
    TfrmGenerate dialog(FState, this);
    return dialog.Execute();
  };
  FRun.SetGenerateEnabled = [this](bool AEnabled) { BtnGenerate->setEnabled(AEnabled); };
}

void TGenerateTab::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Generate"), this);
  auto* form = new QFormLayout(group);
  form->addRow(tr("Template file"), EditWithButton(group, TemplateFileOpenEdit, TemplateFileButton, "TemplateFileOpenEdit"));
  form->addRow(tr("Project folder"), EditWithButton(group, BrowEditDestFolder, DestFolderButton, "BrowEditDestFolder"));

  gbOutputFileName = new QGroupBox(tr("Output filename"), group);
  gbOutputFileName->setObjectName("gbOutputFileName");
  auto* names = new QFormLayout(gbOutputFileName);
  cbOutputFileName = new QComboBox(gbOutputFileName);
  cbOutputFileName->setObjectName("cbOutputFileName");
  // The order is fixed: the handler in ConnectHandlers and the lookup in TabGenerateShow both
  // translate these positions to style names, with 0 for "None" stored as "Original".
  cbOutputFileName->addItems({tr("None"), tr("Prefix"), tr("Infix"), tr("Suffix")});
  EditOutFileExt = new QLineEdit(gbOutputFileName);
  EditOutFileExt->setObjectName("EditOutFileExt");
  names->addRow(tr("Style"), cbOutputFileName);
  names->addRow(tr("Prefix/Infix/Suffix"), EditOutFileExt);
  form->addRow(gbOutputFileName);
  // Start-up keeps the output file name style hidden.
  gbOutputFileName->setVisible(false);

  chkbxLowercase = new QCheckBox(tr("Lowercase output file name"), group);
  chkbxLowercase->setObjectName("chkbxLowercase");
  form->addRow(chkbxLowercase);
  chkClearFolder = new QCheckBox(tr("Clear project folder first"), group);
  chkClearFolder->setObjectName("chkClearFolder");
  form->addRow(chkClearFolder);

  rgWebServer = new QGroupBox(tr("Testing web server"), group);
  rgWebServer->setObjectName("rgWebServer");
  auto* servers = new QHBoxLayout(rgWebServer);
  rbHttpSys = new QRadioButton(QStringLiteral("Kestrel (dotnet run)"), rgWebServer);
  rbOther = new QRadioButton(tr("Other"), rgWebServer);
  auto* choice = new QButtonGroup(rgWebServer);
  // The ids match the argument of rgWebServerClick; the project stores the same choice one higher,
  // as 1 or 2.
  choice->addButton(rbHttpSys, 0);
  choice->addButton(rbOther, 1);
  servers->addWidget(rbHttpSys);
  servers->addWidget(rbOther);
  form->addRow(rgWebServer);
  edTestingURL = new QLineEdit(group);
  edTestingURL->setObjectName("edTestingURL");
  edTestingURL->setEnabled(false);
  form->addRow(tr("Testing root URL"), edTestingURL);
  edStartPage = new QLineEdit(group);
  edStartPage->setObjectName("edStartPage");
  form->addRow(tr("Start page"), edStartPage);

  QToolButton* appRootButton = nullptr;
  lciAppRoot = EditWithButton(group, edAppRoot, appRootButton, "edAppRoot");
  form->addRow(tr("Application root folder"), lciAppRoot);
  // The hidden row also matters to ExeBrowDestFolderDlg, which takes the application root as a
  // starting folder only while this row is not hidden.
  form->setRowVisible(lciAppRoot, false);
  connect(appRootButton, &QToolButton::clicked, this, Guarded([this] { ExeBrowDestFolderDlg(edAppRoot); }));

  chkbxBrowse = new QCheckBox(tr("Browse after generation"), group);
  chkbxBrowse->setObjectName("chkbxBrowse");
  form->addRow(chkbxBrowse);
  chkPublish = new QCheckBox(tr("Publish"), group);
  chkPublish->setObjectName("chkPublish");
  form->addRow(chkPublish);

  BtnGenerate = new QPushButton(tr("Generate"), this);
  BtnGenerate->setObjectName("BtnGenerate");
  outer->addWidget(group);
  outer->addWidget(BtnGenerate, 0, Qt::AlignLeft);
  outer->addStretch(1);
}

void TGenerateTab::ConnectHandlers() {
  // Reads FState.Project anew on each signal, so the handlers follow a project that is opened or
  // closed after they were connected. They still have to test it, as there may be none.
  const auto project = [this] { return FState.Project; };
  // textChanged also fires when code sets the text, so filling the box or choosing a file stores
  // the value as typing does.
  connect(TemplateFileOpenEdit, &QLineEdit::textChanged, this, Guarded([this, project] {
            if (project()) project().SetTemplateFile(TemplateFileOpenEdit->text());
          }));
  connect(BrowEditDestFolder, &QLineEdit::textChanged, this, Guarded([this, project] {
            if (!project()) return;
            project().SetProjectFolder(BrowEditDestFolder->text());
            project().SetProjectFolder2(BrowEditDestFolder->text());
          }));
  connect(TemplateFileButton, &QToolButton::clicked, this, Guarded([this] { TemplateSource1Click(); }));
  connect(DestFolderButton, &QToolButton::clicked, this, Guarded([this] { ExeBrowDestFolderDlg(BrowEditDestFolder); }));
  connect(cbOutputFileName, &QComboBox::currentIndexChanged, this, Guarded([this, project] {
            const int item = cbOutputFileName->currentIndex();
            // Positions match the combo box entries. With nothing selected the index is -1, an
            // empty style is stored and the affix box is disabled, as it is for "Original".
            static const QStringList styles{"Original", "Prefix", "Infix", "Suffix"};
            if (project()) project().SetOutputFileNameStyle(item >= 0 ? styles.value(item) : QString());
            EditOutFileExt->setEnabled(item > 0);
          }));
  connect(EditOutFileExt, &QLineEdit::textChanged, this, Guarded([this] { EditOutFileExtChange(); }));
  // clicked fires for the user's click but not for setChecked, so TabGenerateShow can fill this
  // and the other check boxes without writing to the project.
  connect(chkbxLowercase, &QCheckBox::clicked, this, Guarded([this, project] {
            if (project()) project().SetLowercaseFileNames(chkbxLowercase->isChecked());
          }));
  connect(chkPublish, &QCheckBox::clicked, this, Guarded([this, project] {
            if (project()) project().SetPublish(chkPublish->isChecked());
          }));
  connect(chkbxBrowse, &QCheckBox::clicked, this, Guarded([this, project] {
            if (!project()) return;
            project().SetBrowse(chkbxBrowse->isChecked());
            edTestingURL->setEnabled(project().WebServer() == 2 && project().Browse());
          }));
  connect(chkClearFolder, &QCheckBox::clicked, this, Guarded([this] {
            if (FState.ProjectModel) FState.ProjectModel.SetSetting("ClearFolder", chkClearFolder->isChecked() ? 1 : 0);
          }));
  connect(rbHttpSys, &QRadioButton::clicked, this, Guarded([this] { rgWebServerClick(0); }));
  connect(rbOther, &QRadioButton::clicked, this, Guarded([this] { rgWebServerClick(1); }));
  // textEdited, unlike textChanged, stays silent when code sets the text, so showing the stored
  // URL does not store it again.
  connect(edTestingURL, &QLineEdit::textEdited, this, Guarded([this, project] {
            if (project()) project().SetTestingURL(edTestingURL->text().trimmed());
          }));
  connect(edStartPage, &QLineEdit::textEdited, this, Guarded([this, project] {
            if (project()) project().SetStartPage(edStartPage->text());
          }));
  connect(BtnGenerate, &QPushButton::clicked, this, Guarded([this] { BtnGenerateClick(true); }));
}

// Turns the 0-based button into the project's value: Kestrel is stored as 1, Other as 2.
// TabGenerateShow calls this too, so showing the tab also writes the choice.
void TGenerateTab::rgWebServerClick(int AItem) {
  if (FState.Project) FState.Project.SetWebServer(AItem + 1);
  UpdateTestingUrlEnabled();
}

// The URL can be edited only when the project has a name, Other is chosen and browsing after
// generation is on.
void TGenerateTab::UpdateTestingUrlEnabled() {
  const bool other = rbOther->isChecked();
  edTestingURL->setEnabled(!FState.ProjectName().trimmed().isEmpty() && other && FState.Project &&
                           FState.Project.Browse());
}

// Checks the whole text on each change and stores it only when no refused character is found. With
// "a" stored, typing "a:" shows the message and puts "a" back.
void TGenerateTab::EditOutFileExtChange() {
  if (!FState.Project) return;
  const QString text = EditOutFileExt->text();
  for (const QChar c : kAffixCharacters) {
    if (!text.contains(c)) continue;
    QStringList shown;
    for (const QChar d : kAffixCharacters) shown << QString(d);
    ErrorBox(QStringLiteral("Prefix/Infix/Suffix cannot contain ") + shown.join(' '));
    // Without the blocker, putting the old text back would fire textChanged and run this method
    // again from within itself.
    const QSignalBlocker block(EditOutFileExt);
    EditOutFileExt->setText(FState.Project.OutputFileNameAffix());
    EditOutFileExt->setCursorPosition(int(EditOutFileExt->text().size()));
    return;
  }
  FState.Project.SetOutputFileNameAffix(text);
}

// Showing the tab is what refreshes it, so project changes made elsewhere appear the next time it
// is shown.
void TGenerateTab::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  RunHandler([this] { TabGenerateShow(); });
}

void TGenerateTab::TabGenerateShow() {
  TZKProject project = FState.Project;
  if (!project) return;
  // 1. - 2.
  if (project.TemplateFile().isEmpty()) {
    TemplateFileOpenEdit->setText(
        LongPathName(AppSettings().ReadString("Settings\\Project", "Template", DefaultTemplateFile(FState.BaseFolder))));
    // Needed besides the textChanged handler, which does not fire when the box already holds this
    // same text; the project would then keep an empty template.
    project.SetTemplateFile(TemplateFileOpenEdit->text());
  } else {
    TemplateFileOpenEdit->setText(LongPathName(project.TemplateFile()));
  }
  BrowEditDestFolder->setText(project.ProjectFolder());
  // 3. The default folder under the user's folder, per project.
  QString websites = GetUserFolder() + QStringLiteral("WebSites");
  const auto withSlash = [](QString AFolder) { return AFolder.endsWith('/') ? AFolder : AFolder + '/'; };
  const QString current = project.ProjectFolder();
  // Replaces the folder only if it is empty or is the bare WebSites folder, ignoring case and a
  // final slash. For a project named "Shop" it becomes WebSites/Shop/, which no longer matches and
  // is kept from then on. Without a name it stays WebSites, so a name given later still takes
  // effect.
  if (current.isEmpty() || withSlash(current).toUpper() == withSlash(websites).toUpper()) {
    if (!FState.ProjectName().isEmpty()) websites += '/' + FState.ProjectName() + '/';
    BrowEditDestFolder->setText(websites);
    project.SetProjectFolder(BrowEditDestFolder->text());
  }
  // 4. - 5.
  const QString style = project.OutputFileNameStyle();
  // An empty or unknown style, as well as "Original", selects entry 0.
  const int item = style == QLatin1String("Prefix") ? 1 : style == QLatin1String("Infix") ? 2 : style == QLatin1String("Suffix") ? 3 : 0;
  {
    // Keeps the change handler from storing a style merely because the tab is shown; an empty one
    // would become "Original". The affix box must then be enabled by hand below.
    const QSignalBlocker block(cbOutputFileName);
    cbOutputFileName->setCurrentIndex(item);
  }
  EditOutFileExt->setEnabled(item > 0);
  if (item > 0) EditOutFileExt->setText(project.OutputFileNameAffix());
  chkbxLowercase->setChecked(project.LowercaseFileNames());
  // 6.
  const bool named = !FState.ProjectName().trimmed().isEmpty();
  for (QWidget* w : std::initializer_list<QWidget*>{chkClearFolder, rgWebServer, chkPublish, chkbxBrowse}) w->setEnabled(named);
  edTestingURL->setEnabled(named && project.WebServer() == 2);
  // 7.
  const int server = project.WebServer();
  // A stored value other than 1 or 2 falls back to the first button.
  const int choice = server == 1 || server == 2 ? server - 1 : 0;
  (choice == 1 ? rbOther : rbHttpSys)->setChecked(true);
  // setChecked does not fire clicked, so the handler is called directly. It stores the choice and
  // settles whether the URL box is enabled, this time with browsing taken into account.
  rgWebServerClick(choice);
  // 8.
  chkPublish->setChecked(project.Publish());
  // This setting lives in the model's settings, not in a project property; the check box handler
  // writes it there as 1 or 0.
  chkClearFolder->setChecked(TextToBool(FState.Model().GetSetting("ClearFolder").toString()));
  chkbxBrowse->setChecked(project.Browse());
  edTestingURL->setText(project.TestingURL());
  edStartPage->setText(project.StartPage());
  // 9.
  BtnGenerate->setEnabled(FState.Model().DatabaseCount() > 0);
}

void TGenerateTab::TemplateSource1Click() {
  TFileDialogOptions options;
  options.Filter = QStringLiteral("Zip file (*.zip)|*.ZIP");
  options.FileMustExist = true;
  if (FState.Project) {
    // An empty template path would resolve to the current directory, which is why the next line
    // also tests the path itself before using the folder.
    const QString folder = QFileInfo(FState.Project.TemplateFile()).absolutePath();
    if (!FState.Project.TemplateFile().isEmpty() && QFileInfo(folder).isDir()) options.InitialDir = folder;
  }
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  TemplateFileOpenEdit->setText(chosen.first());
  if (FState.IsProjectOpen()) FState.Project.SetTemplateFile(chosen.first());
}

void TGenerateTab::ExeBrowDestFolderDlg(QLineEdit* ASender) {
  const bool projectFolder = ASender == BrowEditDestFolder;
  const QString title = projectFolder ? QStringLiteral("Select project folder") : QStringLiteral("Select folder");
  QString root;
  // Tests isHidden rather than isVisible: a row that was not hidden itself still counts while the
  // whole tab is out of sight.
  if (projectFolder && !lciAppRoot->isHidden() && QFileInfo(edAppRoot->text()).isDir()) root = edAppRoot->text();
  const QString folder = DialogService().SelectDirectory(title, root.isEmpty() ? ASender->text() : root);
  // A cancelled dialog gives an empty folder and leaves the box as it was. For the project folder
  // box, setting the text also stores it through the textChanged handler.
  if (!folder.isEmpty()) ASender->setText(folder);
}

// Takes a snapshot of the controls, so a run uses what they show at the moment it starts.
// WebServerItem is the 0-based button, one less than the value kept in the project.
TGenerateInputs TGenerateTab::Inputs(bool AFromButton) const {
  TGenerateInputs inputs;
  inputs.FromButton = AFromButton;
  inputs.TemplateText = TemplateFileOpenEdit->text();
  inputs.FolderText = BrowEditDestFolder->text();
  inputs.Browse = chkbxBrowse->isChecked();
  inputs.Publish = chkPublish->isChecked();
  inputs.ClearFolderVisible = !chkClearFolder->isHidden();
  inputs.ClearFolder = chkClearFolder->isChecked();
  inputs.WebServerItem = rbOther->isChecked() ? 1 : 0;
  inputs.TestingURL = edTestingURL->text();
  return inputs;
}

void TGenerateTab::BtnGenerateClick(bool AFromButton) {
  FState.Model();  // without the component: its error
  FRun.Execute(Inputs(AFromButton));
}

// The flag must be set before BtnGenerateClick, because the run happens inside that call. The old
// value is read first so that it can be put back: none stays none, while a value that was already
// on ends as false.
void TGenerateTab::GenerateAll() {
  const TZK& model = FState.Model();
  const QVariant before = model.GetSetting("GenAll");
  model.SetSetting("GenAll", true);
  // F9 shows why a run could not start (a project folder that cannot be cleared, say) as
  // the button does.
  RunHandler([this] { BtnGenerateClick(false); });
  // The flag is off again afterwards; putting back the value it had (none, for a project
  // that never held it) keeps a project that was unchanged unchanged.
  model.SetSetting("GenAll", TextToBool(before.toString()) ? QVariant(false) : before);
}

// Starts a run as GenerateAll does, with the button flag off, but leaves the "GenAll" setting
// untouched.
void TGenerateTab::GenerateLast() {
  RunHandler([this] { BtnGenerateClick(false); });
}
