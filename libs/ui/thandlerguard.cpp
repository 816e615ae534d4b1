/*
 * Calls a handler inside a try block and turns what it throws into a text and a false result.
 * RunHandler and RunSilently share that core and differ in the reporter they pass to it: an error
 * box or a log warning.
 */
#include "libs/ui/thandlerguard.h"

#include <QDebug>

#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tdialogservice.h"

namespace {

// Runs AHandler; on an exception passes its text to AReport.
bool Run(const std::function<void()>& AHandler, const std::function<void(const QString&)>& AReport) {
  try {
    AHandler();
    return true;
  } catch (const std::exception& e) {
    // The report runs in the catch clause, outside the try, so an exception thrown by AReport
    // itself is not caught here.
    AReport(ExceptionText(e));
  } catch (...) {
    AReport(QStringLiteral("An unknown error occurred."));
  }
  return false;
}

}  // namespace

QString ExceptionText(const std::exception& AError) {
  if (const auto* own = dynamic_cast<const ECorvaneError*>(&AError)) return own->Message();
  return QString::fromUtf8(AError.what());
}

bool RunHandler(const std::function<void()>& AHandler) {
  return Run(AHandler, [](const QString& AText) {
    // The error box itself must not let an exception out either.
    try {
      ErrorBox(AText);
    } catch (const std::exception& e) {
      qWarning().noquote() << "error box failed:" << ExceptionText(e) << "while showing:" << AText;
    }
  });
}

bool RunSilently(const char* AWhere, const std::function<void()>& AHandler) {
  return Run(AHandler, [AWhere](const QString& AText) {
    qWarning().noquote() << AWhere << "failed:" << AText;
  });
}
