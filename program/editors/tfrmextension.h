#pragma once
// The Extensions dialog: the template's extensions (XML descriptors), at most one enabled per
// extension type, with the attributes they declare at project, table and field level. With an
// open project the choice and the attributes go into the project; without one the dialog
// chooses the default extension per type that new projects start with (in the registry). The
// same dialog chooses a custom view tag or edit tag template for a field ("Custom View Tag",
// "Custom Edit Tag" as Caption), whose settings travel as the JSON text of Settings.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

#include "libs/descriptors/descriptorroutines.h"

class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class TAppState;
class TCodeEditor;
class TPropertyGrid;
class TPropertyRow;
class TTreeGrid;
class TTreeGridModel;
class TTreeGridNode;

class TfrmExtension : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmExtension(TAppState& AState, QWidget* AParent = nullptr);
  ~TfrmExtension() override;

  // The mode: "Extensions" at creation; "Custom View Tag" / "Custom Edit Tag" (any case)
  // choose a field's template instead. Set before Execute.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption) { FCaption = ACaption; }
  bool IsExtensionsMode() const;
  // Read: the focused extension's settings as JSON text (empty when it is not enabled);
  // write: the settings the custom-tag modes preselect from.
  QString Settings() const;
  void SetSettings(const QString& ASettings) { FSettings = ASettings; }

  // Shows the dialog modally; true when it closed with OK. The attribute grids are written
  // back when it closes, whichever way.
  bool Execute();
  // The list from the mode's descriptor folder.
  void LoadExtensions();
  // On the Tables or Fields page: the focused cell's value, or every attribute of the
  // focused row, into every row of the page, after a Yes to the confirmation.
  void ApplyColToAll();
  void ApplyRowToAll();
  // The main window's two items, which the Tables and Fields grids show as their popup.
  void SetGridPopupItems(QAction* AColItem, QAction* ARowItem);
  // Enables the two items for the page and cell in focus.
  void UpdatePopupItems();

  // The user ticks or unticks a row's Enabled box.
  void SetRowEnabled(TTreeGridNode* ANode, bool AEnabled);
  void UpdateCaption();
  // The attribute grids into the project (only while a project is open).
  void WriteProjectRows();
  void WriteTableRows();
  void WriteFieldRows();

  // "|"-separated lists: A and B merged, or A without B's items; sorted and without
  // duplicates (letter case ignored), empty items dropped. An empty B leaves A as it is.
  static QString MergeListText(const QString& A, const QString& B);
  static QString RemoveListText(const QString& A, const QString& B);
  // Object kinds: "TABLE" 1, "VIEW" 2, "CUSTOMVIEW" 3, "REPORT" 4, "LINKTABLE" 6, else 0.
  static int StrToObjectType(const QString& AType);
  static QString ObjectTypeCaption(int AType);

  // The rows of the list (in the grid's order) and the focused one (null for none).
  const QList<TExtensionEntry>& Entries() const { return FEntries; }
  const TExtensionEntry* FocusedEntry() const;
  TTreeGridNode* EntryNode(const QString& AName) const;

  // Widgets.
  TTreeGrid* tvExt;
  QTabWidget* pcMain;  // "General", "Advanced"
  QTabWidget* pcInfo;  // "Notes", "Code", "Scripts", "Stylesheets"
  QTextEdit* memNotes;
  TCodeEditor* memCode;  // read-only, HTML highlighted
  QPlainTextEdit* memScripts;
  QPlainTextEdit* memStylesheets;
  QTabWidget* pcExt;   // "Project", "Tables", "Fields"
  TPropertyGrid* vgProject;
  TTreeGrid* tvTables;
  TTreeGrid* tvFields;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  // One declared attribute and the value kind its cells hold.
  enum TValueType { vtText, vtBoolean, vtInteger, vtFloat };
  struct TAttribute {
    TExtensionSetting Setting;
    TValueType ValueType = vtText;
    bool Color = false;
  };
  // One row of the table or field grid: the object it stands for and a value per attribute.
  struct TAttributeRow {
    int Id = 0;
    QString TblName;
    int TblType = 0;
    QString FldName;
    QList<QVariant> Values;
    TTreeGridNode* Node = nullptr;
  };
  const QList<TAttributeRow>& TableRows() const { return FTableRows; }
  const QList<TAttributeRow>& FieldRows() const { return FFieldRows; }
  const QList<TAttribute>& TableAttributes() const { return FTableAttributes; }
  const QList<TAttribute>& FieldAttributes() const { return FFieldAttributes; }
  // The project row of an attribute (by its name), or null.
  TPropertyRow* ProjectRow(const QString& AName) const;

  // A stored value in the cells' terms: Null for nothing (or an empty text), a colour as
  // "#RRGGBB"; and back.
  static QVariant ValueFromModel(const QVariant& AValue, const TAttribute& AAttribute);
  static QVariant ValueToModel(const QVariant& AValue, const TAttribute& AAttribute);

 public slots:
  // Without a Cancel button, Escape answers as OK does.
  void reject() override;

 private:
  class TProjectBinding;
  enum TPage { pgProject, pgTables, pgFields };
  void FormShow();
  void FocusChanged();
  // The open cell edits posted and the three grids written back.
  void WriteAllRows();
  void pcMainChanging(int AIndex);
  void pcExtChange();
  void BuildAttributeGrids(const IXMLQzextensionType& ADescriptor);
  void FillAttributeGrids();
  void FillGridRows(TTreeGridModel* AModel, QList<TAttributeRow>& ARows, const QList<TAttribute>& AAttributes,
                    int AFixed, bool AByTable);
  void ApplySettings();
  void ApplyToAll(bool ARow);
  void CellClicked(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn);
  void CellEdited(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn, const QString& AText);
  void ClearCell(TTreeGrid* AGrid);
  void PickColor(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn);
  void ApplicationFocusChanged(QWidget* AOld, QWidget* ANow);
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
  // The grid's rows, attributes and the column of its first attribute.
  QList<TAttributeRow>& RowsOf(TTreeGrid* AGrid);
  const QList<TAttribute>& AttributesOf(TTreeGrid* AGrid) const;
  int FixedColumns(TTreeGrid* AGrid) const;
  TAttributeRow* RowOfNode(TTreeGrid* AGrid, TTreeGridNode* ANode);
  // The cell text of a value (a Boolean as "True"/"False", Null as "False" in check cells).
  static QString CellText(const QVariant& AValue, const TAttribute& AAttribute);
  void ShowRow(TTreeGrid* AGrid, TAttributeRow& ARow);
  QString ModeCaption() const;
  QString ExtensionFolderPath() const;
  bool ProjectOpen() const;

  TAppState& FState;
  QString FCaption;
  QString FSettings;
  QList<TExtensionEntry> FEntries;
  TTreeGridModel* FListModel;
  TTreeGridModel* FTableModel;
  TTreeGridModel* FFieldModel;
  QList<TAttribute> FProjectAttributes;
  QList<TPropertyRow*> FProjectRows;
  QList<TAttribute> FTableAttributes;
  QList<TAttribute> FFieldAttributes;
  QList<TAttributeRow> FTableRows;
  QList<TAttributeRow> FFieldRows;
  QString FGridsFor;   // the descriptor the attribute grids were built for
  QString FGridsName;  // and its extension's name and type
  QString FGridsType;
  int FNextId = 0;    // the running row number of the attribute rows
  bool FChangingPage = false;
  QPointer<QAction> FColItem;
  QPointer<QAction> FRowItem;
};

// The dialog while it runs (the main window's two popup items reach it here).
extern TfrmExtension* frmExtension;
