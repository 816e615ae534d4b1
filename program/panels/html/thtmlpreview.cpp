/*
 * Turns the project's theme settings and styles into a sample page and shows it in an embedded
 * browser. SetUpPreview has to succeed first: it loads the page template and SCSS text into the
 * shared TAppState and sets PreviewReady, without which BuildStylePreview does nothing. A request
 * restarts the timer, whose tick runs TimedPreview and then BuildStylePreview; that has
 * WritePreviewPage compile the CSS and write the page, then loads or reloads it. The theme editor
 * is part of this path, because its grid values are committed to the project just before
 * compiling.
 */
#include "program/panels/html/thtmlpreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#ifdef CORVANE_HAVE_WEBENGINE
#include <QWebEngineView>
#include <unistd.h>
#endif

#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/tappstate.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/html/thtmlthemeeditor.h"

namespace {

// Only the file name goes into the link, so the browser looks for the stylesheet in the folder of
// the page itself: /home/a/site.css becomes href "site.css". The name is escaped because it lands
// inside an attribute.
QString StylesheetLink(const QString& AFile) {
  return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
      .arg(QFileInfo(AFile).fileName().toHtmlEscaped());
}

}  // namespace

THtmlPreview::THtmlPreview(TAppState& AState, THtmlThemeEditor& ATheme, QWidget* AParent)
    : QWidget(AParent), FState(AState), FTheme(ATheme) {
  setObjectName("plWB");
  plWBCaption = new QLabel(QStringLiteral("No web browser component (QtWebEngine) available"), this);
  plWBCaption->setObjectName("plWBCaption");
  plWBCaption->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(this))->addWidget(plWBCaption);
  layout()->setContentsMargins(0, 0, 0, 0);
  setMinimumWidth(200);

  Timer5.setInterval(250);
  Timer5.setSingleShot(false);
  connect(&Timer5, &QTimer::timeout, this, Guarded([this] {
            // The timer repeats, so it is stopped first; one request then leads to one build.
            // While the project is being read aside it is started again, which retries 250 ms
            // later instead of losing the request.
            Timer5.stop();
            // The preview reads the project, which the database thread may be changing.
            if (ReadingAside()) return Timer5.start();
            // Pending paints and other events are handled before the long build, but clicks and
            // keys wait, so the user cannot change the project from inside this call.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TimedPreview();
          }));
}

void THtmlPreview::SetUpPreview() {
  FState.PreviewReady = false;
  try {
    if (!CreatePreviewBrowser()) return;
    FState.PreviewHtml.clear();
    QFile page(FState.BaseFolder + "themes/preview/qz.htm");
    if (!page.open(QIODevice::ReadOnly)) return;
    // The two-character break comes first in the pattern so that it counts once: "a\r\nb" gives
    // two lines, not three.
    FState.PreviewHtml = QString::fromUtf8(page.readAll()).split(QRegularExpression("\r\n|\r|\n"));
    FState.ThemeScss = QStringList{ReadUtf8File(FState.BaseFolder + "themes/qz.scss")};
  } catch (const std::exception& e) {
    qInfo().noquote() << "no theme preview:" << ExceptionText(e);
    return;
  }
  FState.PreviewReady = true;
}

bool THtmlPreview::CreatePreviewBrowser() {
  if (FBrowser) return true;
#ifdef CORVANE_HAVE_WEBENGINE
  // The browser's engine needs a real display; without one the panel says there is none.
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return false;
  // The engine refuses to run as root inside its sandbox and ends the whole process; the
  // sandbox is switched off only by the one who starts the program.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
      !QCoreApplication::arguments().contains("--no-sandbox"))
    return false;
  auto* view = new QWebEngineView(this);
  view->setObjectName("PreviewBrowser");
  view->setZoomFactor(0.75);  // the sample page's layout is meant for a wider window
  layout()->addWidget(view);
  plWBCaption->hide();
  FBrowser = view;
  return true;
#else
  return false;
#endif
}

// Ignored without a project model, or while an open project's database is not loaded yet.
// Restarting the timer merges bursts: requests at 0 and 200 ms give one build at about 450 ms.
void THtmlPreview::RefreshPreview() {
  if (!FState.ProjectModel) return;
  if (FState.IsProjectOpen() && !FState.LoadedDatabase()) return;
  Timer5.stop();
  Timer5.start();
}

void THtmlPreview::TimedPreview() {
  // One build at a time: a request while one runs is dropped.
  if (FBuilding) return;
  FBuilding = true;
  RunHandler([this] { BuildStylePreview(); });
  FBuilding = false;
}

// The name is the same for each build, which is what lets BuildStylePreview reload the address
// already shown.
QString THtmlPreview::PreviewPageFile() { return QDir::tempPath() + QStringLiteral("/corvane_preview.html"); }

QString THtmlPreview::PreviewLocation() const {
#ifdef CORVANE_HAVE_WEBENGINE
  if (auto* view = qobject_cast<QWebEngineView*>(FBrowser)) return view->url().toString();
#endif
  return QString();
}

TCssBuild THtmlPreview::CssBuild() const {
  TCssBuild build;
  build.Model = FState.ProjectModel;
  build.BaseFolder = FState.BaseFolder;
  build.NodeFolder = FState.NodeFolder;
  build.FilePrefix = FState.ProjectName();
  return build;
}

void THtmlPreview::BuildStylePreview() {
  if (!FState.PreviewReady) return;
  if (!WritePreviewPage()) return;
#ifdef CORVANE_HAVE_WEBENGINE
  if (auto* view = qobject_cast<QWebEngineView*>(FBrowser)) {
    // The address never changes between builds while the page and its CSS do, so after the first
    // load the cache has to be bypassed or old styles could stay visible.
    if (view->url().isEmpty())
      view->setUrl(QUrl::fromLocalFile(PreviewPageFile()));
    else
      view->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
  }
#endif
}

bool THtmlPreview::WritePreviewPage() {
  QString page;
  for (const QString& line : FState.PreviewHtml) page += line + "\r\n";
  // Must come before the compile: it writes the grid's values, including one still being typed,
  // into the settings the CSS is built from.
  FTheme.CommitThemeEditor();
  const QString css = BuildProjectStyles(CssBuild(), FTheme.ThemeDefs(), FState.ThemeScss.join(QString()));
  if (css.isEmpty() || !QFileInfo::exists(css)) return false;
  const TZK& model = FState.ProjectModel;
  const auto setting = [&model](const char* AName) { return model.GetSetting(AName).toString().toHtmlEscaped(); };
  // The base CSS is placed inline ahead of the project's link, so that at equal specificity the
  // project's rules win.
  page.replace("<!--STYLE-->",
               "<style>" + ReadUtf8File(FState.BaseFolder + "themes/preview/adminlte.min.css") + "</style>" +
                   StylesheetLink(css),
               Qt::CaseInsensitive);
  const QString stylesheet = FState.Project.StylesheetFile();
  if (!stylesheet.isEmpty() && QFileInfo(stylesheet).isFile()) {
    // The link carries no folder, so the user's stylesheet has to lie beside the page. The old
    // copy is removed first because QFile::copy does not overwrite.
    const QString copy = QDir::tempPath() + '/' + QFileInfo(stylesheet).fileName();
    QFile::remove(copy);
    QFile::copy(stylesheet, copy);  // a failed copy leaves whatever file of that name is there
    page.replace("<!--STYLESHEET-->", StylesheetLink(copy), Qt::CaseInsensitive);
  }
  page.replace("{ThemeSidebarClass}", setting("ThemeSidebarClass"), Qt::CaseInsensitive);
  page.replace("{ThemeNavbarClass}", NavbarClass(model.GetSetting("ThemeNavbarClass").toString()).toHtmlEscaped(),
               Qt::CaseInsensitive);
  page.replace("{ThemeBrandLogoClass}", setting("ThemeBrandLogoClass"), Qt::CaseInsensitive);
  page.replace("{ThemeAccentColor}", setting("ThemeAccentColor"), Qt::CaseInsensitive);
  page.replace("{ThemeNavbarBorder}",
               TextToBool(model.GetSetting("ThemeNavbarBorder").toString()) ? QStringLiteral("border-bottom") : QString(),
               Qt::CaseInsensitive);
  QFile file(PreviewPageFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(page.toUtf8());
  // Closed before returning, so the whole page is on disk when the caller tells the browser to
  // load it.
  file.close();
  const QString compiled = ReadUtf8File(css);
  emit StylesBuilt(SystemStylesSection(compiled) + "\r\n\r\n" + UserStylesSection(compiled));
  return true;
}
