#pragma once
// The HTML tab of the settings page: its General and Styles pages, the theme box and the
// theme preview with its timer.
#include <QTimer>
#include <QWidget>

class QComboBox;
class QTabWidget;
class TAppState;

class THtmlTab : public QWidget {
  Q_OBJECT
 public:
  THtmlTab(TAppState& AState, QWidget* AParent);

  enum TPage { hpGeneral, hpStyles };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;

  // The preview's page and stylesheet from the base folder; any failure only leaves the
  // preview off (PreviewReady false).
  void SetUpPreview();
  bool CreatePreviewBrowser();
  // The preview is drawn again a moment after the tab is shown.
  void RestartPreview();
  void TimedPreview();
  const QTimer& PreviewTimer() const { return Timer5; }

  // Selects the theme of that name (added to the box when missing) and runs its change.
  void SelectTheme(const QString& ATheme);
  QString CurrentTheme() const;
  void ThemeChange();
  void LoadThemes();

 private:
  TAppState& FState;
  QTabWidget* pcHTML;
  QComboBox* cbTheme;
  QTimer Timer5;
};
