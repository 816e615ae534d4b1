#pragma once
// The colour palette dialog of a chart: an ordered list of colours, stored as "#RRGGBB"
// texts joined by "|".
#include <QDialog>

class TPropertyGrid;
class QToolBar;

class TfrmPalette : public QDialog {
  Q_OBJECT
 public:
  enum TButton { pbAdd, pbRemove, pbMoveUp, pbMoveDown };
  explicit TfrmPalette(QWidget* AParent = nullptr);

  void SetColors(const QString& AValue);
  // The rows' colours in order; rows without a colour are left out.
  QString GetColors() const;
  bool Execute();
  void plButtonButtonClick(int AIndex);
  TPropertyGrid* Grid() const { return inspPalette; }

 private:
  void AddColorRow(const QString& AColor);
  // Row headers read the rows' positions from 1.
  void inspPaletteDrawRowHeader();

  TPropertyGrid* inspPalette;
  QToolBar* plButton;
};
