#pragma once
// The dashboard report dialog: its name, its layout type and its items (reports and charts of
// generated objects, each with a width and height), and the two commands that run it.
#include <QDialog>
#include <functional>

#include "program/dialogs/tdashboarditems.h"

class QComboBox;
class QLineEdit;
class QTableWidget;
class TAppState;

class TfrmDashboard : public QDialog {
  Q_OBJECT
 public:
  enum TColumn { colItem, colWidth, colHeight };
  explicit TfrmDashboard(TAppState& AState, QWidget* AParent = nullptr);

  QString ReportName;
  QString OldReportName;
  bool IsAdd = false;
  QString HelpPage = QStringLiteral("dashboardsetup.htm");
  void SetTypeText(const QString& AText);
  QString TypeText() const;
  QString NameText() const;

  // Fills the item list and the rows; true on OK.
  bool Execute();
  // The rows with an item, in row order (sizes 0 when empty).
  QList<TDashboardItemData> Items() const;

  QLineEdit* edName;
  QComboBox* cbType;
  QTableWidget* grid;
  // Puts an entry (by its text; empty for none) and the sizes into a row, as the user does.
  void SetRow(int ARow, const QString& AItemText, const QString& AWidth, const QString& AHeight);

 protected:
  void done(int AResult) override;

 private:
  void LoadRows();
  void UpdateCaption();

  TAppState& FState;
  QList<TDashboardEntry> FEntries;
};

// Add Dashboard Report: a new dashboard from the dialog, its node selected through
// ASelectNode (the name); false when cancelled or refused (the component's error shown).
bool AddDashboardReport(TAppState& AState, const QString& AProposedName,
                        const std::function<void(const TZKTable&)>& AAddNode);
// Edits the current dashboard; ARename renames the object (old, new name; false refused).
bool EditDashboardReport(TAppState& AState, const std::function<bool(const QString&, const QString&)>& ARename);
