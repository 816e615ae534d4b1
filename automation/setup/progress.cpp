// The two exports the package's install scripts call. Neither takes arguments, neither answers;
// every error is caught and reported on standard error and in the system log.
#include <QCoreApplication>
#include <exception>
#include <memory>

#include "automation/setup/tsetup.h"

namespace {

template <class F>
void Guarded(F AWork) {
  try {
    // QProcess wants an application object; a caller without one gets a short-lived one.
    std::unique_ptr<QCoreApplication> App;
    if (!QCoreApplication::instance()) {
      static int Argc = 1;
      static char Name[] = "corvane-setup";
      static char* Argv[] = {Name, nullptr};
      App = std::make_unique<QCoreApplication>(Argc, Argv);
    }
    AWork(corvsetup::GetOwnFolder());
  } catch (const std::exception& E) {
    corvsetup::Report(QString::fromLocal8Bit(E.what()));
  } catch (...) {
    corvsetup::Report(QStringLiteral("an unknown error ended the setup step"));
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Uninstall() { Guarded(corvsetup::Uninstall); }
extern "C" __attribute__((visibility("default"))) void Install() { Guarded(corvsetup::Install); }
