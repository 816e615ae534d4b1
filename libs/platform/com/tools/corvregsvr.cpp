// corvregsvr [/u] [/machine] [--idl] library
// Registers a server library of our COM runtime (per user unless /machine), removes its
// registration (/u), or prints its type description as IDL (--idl).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <dlfcn.h>

#include "libs/platform/com/comapi.h"
#include "libs/platform/com/comserver.h"

namespace {
// Help requests and bad arguments both end here, with the text on stderr and exit code 2; Fail
// returns 1, so a caller can tell a wrong command line from a library that could not be loaded or
// registered.
int Usage() {
  std::fprintf(stderr,
               "usage: corvregsvr [/u] [/machine] [--idl] library\n"
               "  (none)     register the library's classes for the current user\n"
               "  /u         remove the registration\n"
               "  /machine   register or unregister for all users (HKLM\\Software\\Classes)\n"
               "  --idl      print the library's type description as IDL\n");
  return 2;
}

int Fail(const QString& text) {
  std::fprintf(stderr, "corvregsvr: %s\n", qPrintable(text));
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool unregister = false;
  bool perMachine = false;
  bool idl = false;
  QString library;
  const QStringList args = app.arguments().mid(1);
  for (const QString& a : args) {
    // Lowered only to compare options: the path is taken from a, since file names may be
    // case-sensitive.
    const QString option = a.toLower();
    if (option == "/u" || option == "-u" || option == "--unregister") {
      unregister = true;
    } else if (option == "/machine" || option == "-machine" || option == "--machine") {
      perMachine = true;
    } else if (option == "--idl" || option == "/idl") {
      idl = true;
    } else if (option == "-h" || option == "--help" || option == "/?") {
      return Usage();
    } else if (library.isEmpty() && !a.startsWith('-')) {
      // A leading slash does not rule out a path: "/opt/x.so" matches no option above and lands
      // here, while a second path or an unknown dash option gets the usage text.
      library = a;
    } else {
      return Usage();
    }
  }
  if (library.isEmpty()) return Usage();
  // With a slash in the name dlopen opens exactly this file; a bare "x.so" would be looked up in
  // the library search path instead.
  const QString path = QFileInfo(library).absoluteFilePath();
  if (!QFileInfo(path).isFile()) return Fail(QStringLiteral("\"%1\" does not exist").arg(path));
  // RTLD_NOW makes unresolved functions fail here, with a reason from dlerror, rather than halfway
  // through a registration.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Fail(QStringLiteral("cannot load \"%1\": %2").arg(path, QString::fromLocal8Bit(dlerror())));

  // Returns before any registration, so --idl wins over /u and /machine.
  if (idl) {
    auto typeLibrary = reinterpret_cast<TCorvComTypeLibrary>(dlsym(handle, "CorvComTypeLibrary"));
    if (!typeLibrary) return Fail(QStringLiteral("\"%1\" carries no type description").arg(path));
    std::fputs(typeLibrary()->Idl().toUtf8().constData(), stdout);
    return 0;
  }

  // Only /machine needs the Ex entry point: "/u /machine" looks up DllUnregisterServerEx, "/u"
  // alone DllUnregisterServer.
  const char* plain = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  const char* extended = unregister ? "DllUnregisterServerEx" : "DllRegisterServerEx";
  HRESULT hr = S_OK;
  if (perMachine) {
    auto entry = reinterpret_cast<TDllRegisterServerEx>(dlsym(handle, extended));
    if (!entry) return Fail(QStringLiteral("\"%1\" lacks %2").arg(path, QLatin1String(extended)));
    hr = entry(TRUE);
  } else {
    auto entry = reinterpret_cast<TDllRegisterServer>(dlsym(handle, plain));
    if (!entry) return Fail(QStringLiteral("\"%1\" lacks %2").arg(path, QLatin1String(plain)));
    hr = entry();
  }
  // FAILED is true only for negative codes, so S_FALSE still counts as success.
  if (FAILED(hr))
    return Fail(QStringLiteral("%1 failed: %2").arg(QLatin1String(perMachine ? extended : plain), ComErrorText(hr)));
  std::printf("%s %s (%s)\n", unregister ? "Unregistered" : "Registered", qPrintable(path),
              perMachine ? "all users" : "current user");
  return 0;
}
