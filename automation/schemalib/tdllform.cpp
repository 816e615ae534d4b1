#include "automation/schemalib/tdllform.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include "libs/platform/winmsg/tmessagewindow.h"

namespace {

class TDLLForm : public QWidget {
 public:
  explicit TDLLForm(QWidget* AOwner)
      : QWidget(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("DLLForm");
    setFont(QFont("MS Shell Dlg 2", 8));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 16, 360, 16);
    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName("RzProgressBar1");
    RzProgressBar1->setGeometry(16, 40, 360, 20);
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(158, 76, 75, 25);
  }
  QLabel* Label1;
  QProgressBar* RzProgressBar1;
  QPushButton* btnCancel;
};

QMap<int, QPointer<TDLLForm>>& Forms() {
  static QMap<int, QPointer<TDLLForm>> forms;
  return forms;
}

TDLLForm* FindForm(int Form) {
  if (Form <= 0) return nullptr;
  return Forms().value(Form).data();
}

// Whether Qt can open its platform here: a window system needs its display, the others
// (offscreen, minimal, linuxfb, ...) need none. Qt ends the process when it cannot.
bool HaveDisplay() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(':', 0, 0).trimmed();
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.isEmpty()) return x11 || wayland;
  if (platform.startsWith("xcb")) return x11;
  if (platform.startsWith("wayland")) return wayland;
  return true;
}

// The client's window that a handle stands for: a window of this process, on this thread (a
// window owns only windows of its own thread); none for any other handle.
QWidget* OwnerOf(int AppHandle) {
  auto* owner = qobject_cast<QWidget*>(TMessageWindow::WindowObjectOf(AppHandle));
  if (!owner || owner->thread() != QThread::currentThread()) return nullptr;
  return owner->window();
}

}  // namespace

bool QzWidgetsAvailable() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    return qobject_cast<QApplication*>(app) != nullptr;
  }
  if (!HaveDisplay()) return false;
  // A client without Qt: the application object lives for the rest of the process, on the
  // client's thread, as the windows it shows need.
  static int argc = 1;
  static char name[] = "qzsqlx2";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}

int ShowProgressForm(int AppHandle, const QString& Caption) {
  try {
    if (!QzWidgetsAvailable()) return 0;
    static int next = 0;
    // Owned by the client's window, it stays above it (and goes with it).
    auto* f = new TDLLForm(OwnerOf(AppHandle));
    f->setWindowTitle(Caption.trimmed().isEmpty() ? QString() : Caption.left(255));
    f->btnCancel->hide();
    f->resize(400, 110);
    f->show();
    const int id = ++next;
    Forms().insert(id, f);
    return id;
  } catch (const std::exception& e) {
    qWarning("qzsqlx2: the progress form cannot be shown: %s", e.what());
    return 0;
  }
}

void SetProgressText(int Form, const QString& Text) {
  if (TDLLForm* f = FindForm(Form)) f->Label1->setText(Text.left(255));
}

void SetProgressPercent(int Form, int Percent) {
  if (TDLLForm* f = FindForm(Form)) f->RzProgressBar1->setValue(Percent);
}

void CloseProgressForm(int Form) {
  if (Form <= 0) return;
  if (TDLLForm* f = Forms().take(Form).data()) {
    f->close();
    delete f;
  }
}

void PumpMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
