#pragma once
// The generic settings dialog: a property grid of named values, filled from a
// setting-definition document, the language files, XML nodes that name fields, or a JSON
// object, above OK, Cancel and Help. A search box filters the rows by caption, or, in add
// mode, searches the package service and adds the chosen package as a row. OK runs the input
// checks that the caption selects; the caller reads the rows afterwards.
//
// Rows of a definition document whose section names a source are bound to it: "General" to
// the registry value of "Settings\General", "Project" and "Locale" to the project's named
// setting (while the model is given). The grid keeps the user's changes; a caller that
// stores the rows where they came from lets OK write them (SetApplyOnOK), so a refused value
// keeps the dialog open. Cancel, or a caller that writes elsewhere (a locale file), leaves
// the sources alone.
#include <QDialog>
#include <QDomElement>
#include <QList>
#include <QString>
#include <functional>

#include "program/dialogs/tnugetpackagesearch.h"
#include "libs/ui/tpropertygrid.h"

class QComboBox;
class QDialogButtonBox;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QWidget;
class TSettingDialogModel;

// One language file for LoadFromFiles: the file name inside "languages/" and, when the
// caller knows it, whether the project uses it.
struct TLanguageFileEntry {
  QString FileName;
  bool HasSelection = false;
  bool Selected = false;
};

class TfrmSetting : public QDialog {
  Q_OBJECT
 public:
  // Row pictures.
  enum { imgUnchecked = 0, imgChecked = 1, imgField = 3, imgTable = 4, imgLanguage = 5 };
  // Row type codes (the row's Tag).
  enum { rtText = 0, rtImage = 2, rtInteger = 3, rtBoolean = 4 };

  // Without an owner the search pane is left out.
  explicit TfrmSetting(QWidget* owner = nullptr);
  ~TfrmSetting() override;

  // Shows the dialog modally (through the dialog service); true when it closed with OK.
  bool Execute();

  // A path, or the document's text itself when it begins with "<?xml" (any letter case).
  // Raises what the binding or the grid raises; the grid keeps what it got so far.
  void LoadFromFile(const QString& FileName, bool UseCheckbox);
  void LoadFromFiles(const QList<TLanguageFileEntry>& SL);
  void LoadFromNodes(const QList<QDomElement>& NodeList);
  void LoadFromJson(const QString& Json);
  void SetAllowAdd(bool value);
  bool AllowAdd() const { return FAllowAdd; }
  // OK writes the bound rows back after the input checks (off by default).
  bool ApplyOnOK() const { return FApplyOnOK; }
  void SetApplyOnOK(bool value) { FApplyOnOK = value; }

  TPropertyGrid* vgSetting() const { return FGrid; }
  TPropertyRow* rSourceTable() const;
  TPropertyRow* rTargetTable() const;
  QComboBox* edSearch() const { return FSearch; }
  QPushButton* Button() const { return FButton; }
  QTimer* Timer1() const { return FTimer; }
  QMenu* SettingsPopupMenu() const { return FPopup; }
  QAction* DeleteAction() const { return FDeleteAction; }
  TNuGetPackageSearch* PackageSearch() const { return FPackages; }
  bool SearchPaneShown() const { return FSearchPaneShown; }

  QString Help;
  // 1 when the custom-file dialog edits an existing custom file.
  int Tag = 0;
  // 1 in check-selection mode.
  int GridTag() const { return FGridTag; }
  // The section a row was loaded from ("" for rows of other sources).
  QString RowSection(const TPropertyRow* row) const;

  // Collaborators; the defaults do nothing (no project, no help, always online).
  void SetModel(TSettingDialogModel* model) { FModel = model; }
  // The base folder; a missing trailing "/" is added.
  void SetBaseFolder(const QString& folder);
  std::function<void(const QString& topic)> OnHelp;
  std::function<bool()> IsInternetConnected;

  // Runs the filter or the package search now (what the timer does after 200 ms).
  void Timer1Timer();
  // The button: Clear in filter mode, Add in add mode.
  void ButtonClick();
  // The input checks of OK: true when the dialog may close.
  bool CheckInput();
  // Delete of the popup menu (asks first).
  void DeleteCurrentRow();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateDesignedRows();
  void ClearRows();
  void Filter();
  void StartPackageSearch();
  void PackageReplied(TNuGetPackageSearch::TReplyKind kind, const QList<TNuGetPackage>& packages);
  void PackageFailed();
  void ValueChanged(TPropertyRow* row);
  void ImageClicked(TPropertyRow* row);
  void TargetTableChanged();
  void SourceTableChanged();
  void UpdatePopup();
  bool Refuse(const QString& message, TPropertyRow* focus = nullptr);
  QString RowText(const QString& name) const;

  TPropertyGrid* FGrid;
  QWidget* FSearchPane;
  QComboBox* FSearch;
  QPushButton* FButton;
  QDialogButtonBox* FButtons;
  QTimer* FTimer;
  QMenu* FPopup;
  QAction* FDeleteAction;
  TNuGetPackageSearch* FPackages;
  TSettingDialogModel* FModel = nullptr;
  QString FBaseFolder;
  QHash<const TPropertyRow*, QString> FSections;
  bool FAllowAdd = false;
  bool FApplyOnOK = false;
  bool FSearchPaneShown = true;
  bool FCursorShown = false;
  int FGridTag = 0;
};

// The dialog a caller is running, as a rule: callers that need to reach the open dialog from
// elsewhere set and clear it.
extern TfrmSetting* frmSetting;
