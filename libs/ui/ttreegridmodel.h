#pragma once
// The model of a tree grid: rows of text cells under folder rows (or a plain list), columns
// with fixed ids, captions, bands and editor kinds. Every cell holds text; a check column's
// cell holds "True", "False" or "" (not applicable, or on a folder row the mixed state).
// Rows carry a picture and a state picture. The owner fills it inside BeginUpdate/EndUpdate,
// so that a fill of thousands of rows tells the views once.
#include <QAbstractItemModel>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

enum class TGridColumnKind { ReadOnly, Text, Check, Button, Ellipsis, List, FixedList, Spin };

struct TGridColumn {
  int Id = 0;  // the column's number in the model, which never changes
  QString Name;
  QString Caption;
  int Band = 0;
  TGridColumnKind Kind = TGridColumnKind::Text;
  QStringList Items;  // choices of list columns
  bool Visible = true;
  bool FolderAggregate = true;  // a folder row's cell sums up its rows (else it shows no box)
};

struct TGridBand {
  QString Caption;
  bool Visible = true;
};

// A column and a grid's bands from the entries of a column table.
TGridColumn GridColumn(int AId, const char* AName, const char* ACaption, int ABand, TGridColumnKind AKind);
QList<TGridBand> GridBands(std::initializer_list<const char*> ACaptions);

class TTreeGridNode {
 public:
  TTreeGridNode* Parent() const { return FParent; }
  int Row() const { return FRow; }
  int ChildCount() const { return int(FChildren.size()); }
  TTreeGridNode* Child(int ARow) const { return FChildren[size_t(ARow)].get(); }
  int Level() const;  // 0 for a top-level row
  QString Text(int AColumn) const {
    if (AColumn == 0) return FFirst;
    return AColumn - 1 < FCells.size() ? FCells.at(AColumn - 1) : QString();
  }
  int Picture = -1;
  int StatePicture = -1;
  bool Folder = false;   // an empty check cell reads as the mixed state
  bool Enabled = true;   // drawn greyed when false
  bool Expanded = false;
  int Tag = 0;  // the owner's own number (the field grid keeps the field's type here)

 private:
  friend class TTreeGridModel;
  TTreeGridNode* FParent = nullptr;
  int FRow = 0;
  // The first column's cell apart from the others: a tree of one column (mostly field rows)
  // holds no list per row.
  QString FFirst;
  QStringList FCells;  // the cells from the second column on
  std::vector<std::unique_ptr<TTreeGridNode>> FChildren;
};

class TTreeGridModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TTreeGridModel(QObject* AParent = nullptr);
  ~TTreeGridModel() override;

  // Columns and bands, set once before rows exist; column i must have id i.
  void SetColumns(const QList<TGridColumn>& AColumns, const QList<TGridBand>& ABands = {});
  const TGridColumn& Column(int AId) const { return FColumns.at(AId); }
  int ColumnCount() const { return int(FColumns.size()); }
  void SetColumnVisible(int AId, bool AVisible);
  void SetColumnCaption(int AId, const QString& ACaption);
  void SetColumnItems(int AId, const QStringList& AItems) { FColumns[AId].Items = AItems; }
  const TGridBand& Band(int ABand) const { return FBands.at(ABand); }
  int BandCount() const { return int(FBands.size()); }
  void SetBandCaption(int ABand, const QString& ACaption);
  void SetBandVisible(int ABand, bool AVisible);

  TTreeGridNode* Root() const { return FRoot.get(); }
  int RowCount() const { return FRoot->ChildCount(); }
  TTreeGridNode* AddRow(TTreeGridNode* AParent, const QString& AText = {});
  void Clear();
  void DeleteChildren(TTreeGridNode* ANode);
  // Deletes a row and the rows below it.
  void DeleteRow(TTreeGridNode* ANode);
  // Moves ANode to position ARow among its siblings (ARow = ChildCount moves it last).
  void MoveRow(TTreeGridNode* ANode, int ARow);

  QString Cell(const TTreeGridNode* ANode, int AColumn) const { return ANode->Text(AColumn); }
  void SetCell(TTreeGridNode* ANode, int AColumn, const QString& AText);
  void SetPicture(TTreeGridNode* ANode, int APicture);
  void SetStatePicture(TTreeGridNode* ANode, int APicture);
  void SetEnabled(TTreeGridNode* ANode, bool AEnabled);
  // Nested; the views hear of the changes once, when the outermost update ends.
  void BeginUpdate();
  void EndUpdate();
  // An update after which the views start over, as after Clear and a fill: they let go of
  // every row now and take them in again when the outermost update ends.
  void BeginRebuild();
  bool Updating() const { return FUpdate > 0; }

  // First child of AParent whose cell in AColumn equals AText.
  // Every row below the root in display order (depth first), and the first of them AMatch
  // takes (nullptr: none).
  QList<TTreeGridNode*> AllRows() const;
  TTreeGridNode* FindRow(const std::function<bool(const TTreeGridNode*)>& AMatch) const;
  TTreeGridNode* FindChild(const TTreeGridNode* AParent, const QString& AText, Qt::CaseSensitivity ACase,
                           int AColumn = 0) const;
  TTreeGridNode* NodeOf(const QModelIndex& AIndex) const;
  QModelIndex IndexOf(const TTreeGridNode* ANode, int AColumn = 0) const;

  // Whether a cell may be edited in place; by default text, button, list and spin cells.
  std::function<bool(const TTreeGridNode*, int)> CellEditable;
  // The picture number's icon (the program's image list).
  std::function<QIcon(int)> PictureIcon;

  // QAbstractItemModel
  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
  QModelIndex parent(const QModelIndex& AIndex) const override;
  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

 signals:
  // An in-place edit changed a cell (the cell already holds the text).
  void CellEdited(TTreeGridNode* ANode, int AColumn, const QString& AText);
  void ColumnsChanged();
  // A fill ended that changed the rows' structure: views put expansion back.
  void StructureRebuilt();

 private:
  void Renumber(TTreeGridNode* AParent, int AFrom);
  std::unique_ptr<TTreeGridNode> FRoot;
  QList<TGridColumn> FColumns;
  QList<TGridBand> FBands;
  int FUpdate = 0;
  bool FStructureChanged = false;
  bool FCellsChanged = false;
};
