#pragma once
// The HTML tab of the settings page: the General page, the Theme page (the theme list and the
// theme editor) and the Styles page (the user stylesheet, the user styles and the compiled
// styles) on the left, the live preview behind a splitter on the right. Every control writes
// its project value at once; every change the preview shows asks the preview for a refresh.
#include <QWidget>
#include <functional>

#include "libs/ui/tmadeonuse.h"

class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class TAppState;
class TCodeEditor;
class THtmlGeneralPage;
class THtmlPreview;
class THtmlThemeEditor;

class THtmlTab : public TMadeOnUse<QWidget> {
  Q_OBJECT
 public:
  THtmlTab(TAppState& AState, QWidget* AParent);
  ~THtmlTab() override;

  // The pages and the preview are made when the tab is first shown or reached through any of
  // its functions; what the window asks of a tab not made yet waits for it (WhenMade).
  THtmlGeneralPage* General() const { return Reached(FGeneral); }
  THtmlThemeEditor* Theme() const { return Reached(FTheme); }
  THtmlPreview* Preview() const { return Reached(FPreview); }

  enum TPage { hpGeneral, hpTheme, hpStyles };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;

  // Start-up: the preview, the theme grid and the theme list.
  void SetUpPreview();
  void LoadThemes();
  // LoadThemes for a tab that may not be made yet: the theme definitions are read at once (a
  // base folder without them is reported now), the grid and the list filled once it is made.
  void LoadThemesWhenMade();
  void RefreshPreview();
  const QTimer& PreviewTimer() const;

  // Showing the tab: every control from the project, then a preview refresh.
  void TabHTMLShow();

  void SelectTheme(const QString& ATheme);
  void ThemeChange();

  // The multi-language editor of the title and the footer (its entry name); set by the window.
  std::function<void(const QString& AEntry)> OnPropertyEditor;
  // How the stylesheet's edit button edits the file; set by the window (the code editor).
  std::function<void(const QString& AFileName)> OnEditStylesheet;

  // The stylesheet editors and the theme grid in a font of that pixel size.
  void SetEditorPixelSize(int APixels);

  // Styles page.
  void StylesheetChange();
  void StylesheetBrowseClick();
  void StylesheetEditClick();
  void CompileUserStyles();

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void MakeContent() override;
  QWidget* BuildStylesPage();
  bool FLoading = false;  // controls are being filled from the project

  TAppState& FState;
  QSplitter* splHTML = nullptr;
  QTabWidget* pcHTML = nullptr;
  THtmlGeneralPage* FGeneral = nullptr;
  THtmlThemeEditor* FTheme = nullptr;
  THtmlPreview* FPreview = nullptr;
  // Styles
  QLineEdit* edCSS = nullptr;
  QTabWidget* pcStyles = nullptr;
  TCodeEditor* mmStyles = nullptr;
  TCodeEditor* mmUserStyles = nullptr;
  QPushButton* btnCompileUserStyles = nullptr;
  bool FSplitterPlaced = false;
};
