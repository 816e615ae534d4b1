/*
 * Builds a settings page with two inner tabs and loads the files for a theme preview into the
 * shared TAppState. PreviewReady there turns true only after both files have been read. Preview
 * requests go through a restartable timer that ends in TimedPreview, and picking a theme by name
 * ends in ThemeChange.
 */
#include "app/html/thtmltab.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/tappstate.h"
#include "platform/text/fileroutines.h"
#include "ui/thandlerguard.h"
#include "ui/ticontable.h"

THtmlTab::THtmlTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tabHTML");
  pcHTML = new QTabWidget(this);
  pcHTML->setObjectName("pcHTML");
  (new QVBoxLayout(this))->addWidget(pcHTML);
  auto* general = new QWidget(pcHTML);
  general->setObjectName("tabHTMLGeneral");
  // The tabs must be added in TPage order, since ShowPage and CurrentPage convert directly between
  // enum value and tab index.
  pcHTML->addTab(general, ProgramIcon(picHtml), tr("General"));
  auto* styles = new QWidget(pcHTML);
  styles->setObjectName("tabHTMLStyles");
  pcHTML->addTab(styles, ProgramIcon(picStyles), tr("Styles"));
  cbTheme = new QComboBox(general);
  cbTheme->setObjectName("cbTheme");
  pcHTML->setCurrentIndex(hpGeneral);

  Timer5.setInterval(250);
  // Stopping first makes the timer fire once and keeps processEvents from delivering a second
  // timeout inside this one.
  connect(&Timer5, &QTimer::timeout, this, Guarded([this] {
            Timer5.stop();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TimedPreview();
          }));
}

void THtmlTab::ShowPage(TPage APage) { pcHTML->setCurrentIndex(APage); }
THtmlTab::TPage THtmlTab::CurrentPage() const { return TPage(pcHTML->currentIndex()); }

void THtmlTab::SetUpPreview() {
  FState.PreviewReady = false;
  if (!CreatePreviewBrowser()) return;
  QFile page(FState.BaseFolder + "themes/preview/qz.htm");
  if (!page.open(QIODevice::ReadOnly)) return;
  try {
    // "\r\n" must come first in the pattern: "a\r\nb" then gives two lines, not three with an
    // empty one between.
    FState.PreviewHtml = QString::fromUtf8(page.readAll()).split(QRegularExpression("\r\n|\r|\n"));
    FState.ThemeScss = QStringList{ReadUtf8File(FState.BaseFolder + "themes/qz.scss")};
  } catch (const std::exception& e) {
    qInfo().noquote() << "no theme preview:" << ExceptionText(e);
    return;
  }
  FState.PreviewReady = true;
}

bool THtmlTab::CreatePreviewBrowser() {
  // The embedded browser comes with the theme preview.
  return true;
}

void THtmlTab::RestartPreview() {
  // Calls at 0 and 200 ms lead to one timeout, near 450 ms.
  Timer5.stop();
  Timer5.start();
}

void THtmlTab::TimedPreview() {
  // Drawing the preview comes with the theme preview.
}

void THtmlTab::SelectTheme(const QString& ATheme) {
  int index = cbTheme->findText(ATheme);
  // findText matches exactly and with case, so "Blue" and "blue" become separate entries.
  if (index < 0) {
    cbTheme->addItem(ATheme);
    index = cbTheme->count() - 1;
  }
  cbTheme->setCurrentIndex(index);
  ThemeChange();
}

QString THtmlTab::CurrentTheme() const { return cbTheme->currentText(); }

void THtmlTab::ThemeChange() {
  // The theme's settings come with the theme editor.
}

void THtmlTab::LoadThemes() {
  // The theme grid and list come with the theme editor.
}
