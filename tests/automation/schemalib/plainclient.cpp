// A client of the schema library that is no Qt program: it makes no application object, reads
// every table of the SQLite file given, and tells whether the library made one to show its
// progress form.
//   qzsqlx2_plainclient FILE
#include <QCoreApplication>
#include <cstdio>

#include "libs/platform/com/com.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  CoInitialize(nullptr);
  int status = 1;
  {
    TComPtr<IDispatch> s;
    if (ComCreateObject("qzsqlx2.qzSQL", IID_IDispatch, s.OutVoid()) != S_OK) {
      std::printf("create failed: %s\n", qPrintable(ComTakeErrorDescription()));
      return 1;
    }
    TOleVariant r;
    QString err;
    DispatchPut(s.Get(), "ServerType", TOleVariant("SQLite"));
    DispatchInvoke(s.Get(), "LoadDb", DISPATCH_METHOD,
                   {TOleVariant(QString::fromLocal8Bit(argv[1])), "", "", "", 0, "", "", "", ""}, &r, &err);
    if (DispatchGet(s.Get(), "GetTable", &r, {}, &err) == S_OK && r.Dispatch()) {
      TOleVariant n;
      DispatchGet(r.Dispatch(), "Count", &n);
      QCoreApplication* app = QCoreApplication::instance();
      std::printf("tables %d app %s\n", int(n.ToInt()), app ? app->metaObject()->className() : "none");
      status = 0;
    } else {
      std::printf("GetTable failed: %s\n", qPrintable(err));
    }
  }
  // The library may go now; what it made for the client (the application object) must not.
  CoFreeUnusedLibraries();
  CoUninitialize();
  return status;
}
