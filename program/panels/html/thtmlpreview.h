#pragma once
// The theme preview of the HTML tab: a sample page of the site styled with the project's
// theme settings, user styles and user stylesheet, in a browser beside the pages. Requests are
// debounced by a 250 ms timer; the build compiles the project styles, writes the page into the
// temporary folder and shows it. Without the browser (no QtWebEngine, no display) the panel
// says so and nothing is built.
#include <QTimer>
#include <QWidget>

#include "program/core/tcssbuild.h"

class QLabel;
class TAppState;
class THtmlThemeEditor;

class THtmlPreview : public QWidget {
  Q_OBJECT
 public:
  THtmlPreview(TAppState& AState, THtmlThemeEditor& ATheme, QWidget* AParent);

  // Start-up: the browser, the page template and the SCSS text; any failure only leaves
  // PreviewReady false, the panel's caption saying so.
  void SetUpPreview();
  bool CreatePreviewBrowser();
  bool HasPreviewBrowser() const { return FBrowser != nullptr; }

  // Asks for the preview to be built again 250 ms after the last request.
  void RefreshPreview();
  void TimedPreview();
  const QTimer& PreviewTimer() const { return Timer5; }
  // The build: nothing without the browser; else the page written and shown.
  void BuildStylePreview();
  // Compiles the project styles and writes the page file (announcing the compiled styles);
  // false (the page file untouched) when no CSS was built.
  bool WritePreviewPage();
  static QString PreviewPageFile();
  QString PreviewLocation() const;

 signals:
  // The compiled styles' system and user sections, for the Styles page's view.
  void StylesBuilt(const QString& AText);

 private:
  TCssBuild CssBuild() const;

  TAppState& FState;
  THtmlThemeEditor& FTheme;
  QLabel* plWBCaption;
  QWidget* FBrowser = nullptr;
  QTimer Timer5;
  bool FBuilding = false;
};
