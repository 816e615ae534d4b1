#pragma once
// The Generate tab of the settings page: the template file, the project folder, what follows
// the generation (browse, publish, clear the folder first, the testing web server) and the
// Generate button that starts the run.
#include <QWidget>

#include "program/panels/generate/generationtools.h"
#include "program/panels/generate/tgenerationrun.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TAppState;

class TGenerateTab : public QWidget {
  Q_OBJECT
 public:
  TGenerateTab(TAppState& AState, QWidget* AParent);

  // The Generate button (AFromButton: the Generate dialog comes first) and the commands
  // without it.
  void BtnGenerateClick(bool AFromButton = false);
  // Generate All Scripts: the run with the project setting "GenAll" on, put back as it was
  // afterwards (also when the run raised), so the project counts as changed no more than
  // before. Generate Last Selected Files: the run with "GenAll" as it stands. A run that
  // raises is logged, not shown.
  void GenerateAll();
  void GenerateLast();

  // Loads every control from the project (the tab's "on show").
  void TabGenerateShow();
  void TemplateSource1Click();
  // The folder browser for the project folder box or the application-root box.
  void ExeBrowDestFolderDlg(QLineEdit* ASender);

  // What the controls hold now, as the run takes it.
  TGenerateInputs Inputs(bool AFromButton) const;
  TGenerationRun& Run() { return FRun; }

  QLineEdit* TemplateFileOpenEdit = nullptr;
  QToolButton* TemplateFileButton = nullptr;
  QLineEdit* BrowEditDestFolder = nullptr;
  QToolButton* DestFolderButton = nullptr;
  QGroupBox* gbOutputFileName = nullptr;
  QComboBox* cbOutputFileName = nullptr;
  QLineEdit* EditOutFileExt = nullptr;
  QCheckBox* chkbxLowercase = nullptr;
  QGroupBox* rgWebServer = nullptr;
  QRadioButton* rbHttpSys = nullptr;
  QRadioButton* rbOther = nullptr;
  QLineEdit* edTestingURL = nullptr;
  QLineEdit* edStartPage = nullptr;
  QWidget* lciAppRoot = nullptr;
  QLineEdit* edAppRoot = nullptr;
  QCheckBox* chkbxBrowse = nullptr;
  QCheckBox* chkPublish = nullptr;
  QCheckBox* chkClearFolder = nullptr;
  QPushButton* BtnGenerate = nullptr;

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  // The web-server choice: writes it and enables the testing address as the rules say.
  void rgWebServerClick(int AItem);
  void UpdateTestingUrlEnabled();
  void EditOutFileExtChange();

  TAppState& FState;
  TGenerationRun FRun;
};
