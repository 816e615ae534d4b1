#pragma once
// The HTML tab of the settings page: the General page (charset, title, font, brand, footer,
// icon), the Theme page (the theme list and the theme editor), the Styles page (the user
// stylesheet, the user styles and the compiled styles) and, beside them, the live preview
// with its timer. Every control writes its project value at once.
#include <QTimer>
#include <QWidget>
#include <functional>

#include "libs/descriptors/qztheme.h"
#include "program/core/tcssbuild.h"

class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class TAppState;
class TPropertyGrid;
class TPropertyRow;
class TWebColordlg;

// One entry of the charset list: its name, the charset text and the code page.
struct TCharsetEntry {
  const char* Name;
  const char* Charset;
  const char* CodePage;
};
const QList<TCharsetEntry>& CharsetList();
// The code page of the first entry whose charset equals the text exactly; 0 for none.
int CharsetCodePage(const QString& ACharset);

class THtmlTab : public QWidget {
  Q_OBJECT
 public:
  THtmlTab(TAppState& AState, QWidget* AParent);
  ~THtmlTab() override;

  enum TPage { hpGeneral, hpTheme, hpStyles };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;

  // Start-up: the preview (any failure only leaves PreviewReady false, the panel's caption
  // saying so), the theme grid and the theme list.
  void SetUpPreview();
  bool CreatePreviewBrowser();
  bool HasPreviewBrowser() const { return FBrowser != nullptr; }
  void LoadThemes();
  void LoadThemeGrid();
  void LoadThemeList();

  // Asks for the preview to be built again 250 ms after the last request.
  void RefreshPreview();
  void TimedPreview();
  const QTimer& PreviewTimer() const { return Timer5; }
  // The build: nothing without the browser; else the page written and shown.
  void BuildStylePreview();
  // Compiles the project styles and writes the page file and the compiled-styles view;
  // false (the page file untouched) when no CSS was built.
  bool WritePreviewPage();
  static QString PreviewPageFile();
  QString PreviewLocation() const;

  // Showing the tab: every control from the project.
  void TabHTMLShow();

  // The theme list and editor.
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
  TPropertyGrid* ThemeGrid() const { return vgTheme; }
  // A colour row's own colour: the web colour picker below the row, at the grid's right edge.
  void SelectCustomColor(TPropertyRow* ARow);
  const QList<TThemeStyleDef>& ThemeDefs() const { return FDefs; }

  // General page.
  void CharsetChange();
  // The charset popup closed (by Esc or otherwise) with the item selected.
  void CharsetCloseUp(bool AEscape);
  void LogoButtonClick();
  void SiteIconButtonClick();
  // The multi-language editor of the title and the footer (its entry name); set by the window.
  std::function<void(const QString& AEntry)> OnPropertyEditor;

  // The stylesheet editors and the theme grid in a font of that pixel size.
  void SetEditorPixelSize(int APixels);

  // Styles page.
  void StylesheetChange();
  void StylesheetBrowseClick();
  void StylesheetEditClick();
  void CompileUserStyles();
  // How the stylesheet's edit button edits the file; set by the window (the code editor).
  std::function<void(const QString& AFileName)> OnEditStylesheet;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildThemePage();
  QWidget* BuildStylesPage();
  TCssBuild CssBuild() const;
  // A browse dialog into the box: the folder of its file when it exists; the project value
  // is set when the chosen file exists.
  QString BrowseFile(const QString& ACurrent, const QString& AFilter);
  bool FLoading = false;  // controls are being filled from the project

  TAppState& FState;
  QList<TThemeStyleDef> FDefs;
  QTabWidget* pcHTML;
  // General
  QLineEdit* cbCharSet;
  QTreeWidget* LMDListBox1;
  QLineEdit* EditHTMLTitle;
  QFontComboBox* cbFontName;
  QDoubleSpinBox* CbBxFontSize;
  QLineEdit* edHeaderSiteLogo;
  QLineEdit* edFooterText;
  QLineEdit* edSiteIcon;
  QLineEdit* edBrandHref;
  // Theme
  QComboBox* cbTheme;
  TPropertyGrid* vgTheme;
  // Styles
  QLineEdit* edCSS;
  QTabWidget* pcStyles;
  QPlainTextEdit* mmStyles;
  QPlainTextEdit* mmUserStyles;
  QPushButton* btnCompileUserStyles;
  // Preview
  QSplitter* splHTML;
  QWidget* plWB;
  QLabel* plWBCaption;
  QWidget* FBrowser = nullptr;
  TWebColordlg* WebColordlg1;
  QTimer Timer5;
  bool FBuilding = false;
  bool FCharsetClosing = false;
  bool FSplitterPlaced = false;
};
