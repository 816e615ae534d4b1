#pragma once
// The Theme page of the HTML tab: the theme list and the theme editor, a grid with one row
// per theme setting of "themes/theme.xml". Choosing or importing a theme sets the rows; the
// rows are stored as project settings when the editor is committed (before every style build),
// which also deselects a theme that no longer matches.
#include <QWidget>

#include "libs/descriptors/qztheme.h"
#include "program/core/tcssbuild.h"

class QComboBox;
class TAppState;
class TPropertyGrid;
class TPropertyRow;
class TWebColordlg;

class THtmlThemeEditor : public QWidget {
  Q_OBJECT
 public:
  THtmlThemeEditor(TAppState& AState, QWidget* AParent);

  void LoadThemeGrid();
  // The grid's rows from definitions read before (ReadThemeDefs).
  void LoadThemeGrid(const QList<TThemeStyleDef>& ADefs);
  // The theme settings of the base folder's "themes/theme.xml".
  static QList<TThemeStyleDef> ReadThemeDefs(const TAppState& AState);
  void LoadThemeList();
  // Showing the tab: the project's theme selected, or the rows loaded from the project's
  // settings (the program's default theme for a project that never set one).
  void ShowProjectTheme();

  void SelectTheme(const QString& ATheme);
  QString CurrentTheme() const;
  void ThemeChange();
  void ApplyThemeFile(const IXMLThemeType& ATheme);
  QString ThemeRowText(TPropertyRow* ARow) const;
  void SetThemeRowText(TPropertyRow* ARow, const QString& AText);
  void SetColourRowValue(TPropertyRow* ARow, bool AColourMode, const QVariant& AValue);
  void CommitThemeEditor();
  void ImportTheme();
  void ExportTheme();
  // A colour row's own colour: the web colour picker below the row, at the grid's right edge.
  void SelectCustomColor(TPropertyRow* ARow);

  TPropertyGrid* ThemeGrid() const { return vgTheme; }
  const QList<TThemeStyleDef>& ThemeDefs() const { return FDefs; }

 signals:
  // A theme was chosen or imported, or a row's value changed: the preview is out of date.
  void Changed();

 private:
  TAppState& FState;
  QList<TThemeStyleDef> FDefs;
  QComboBox* cbTheme;
  TPropertyGrid* vgTheme;
  TWebColordlg* WebColordlg1;
};
