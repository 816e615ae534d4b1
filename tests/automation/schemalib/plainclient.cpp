// A client of the schema library that is no Qt program: it makes no application object, reads
// every table of the SQLite file given, and tells whether the library made one to show its
// progress form. With --core it is a Qt program without widgets (no progress form) and tells
// how often a timer of its own ran while the tables were read, and how long that took.
//   qzsqlx2_plainclient FILE [--core]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "libs/platform/com/com.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && QByteArray(argv[2]) == "--core")) return 2;
  std::unique_ptr<QCoreApplication> core;
  int ticks = 0;
  QTimer timer;
  if (argc == 3) {
    core = std::make_unique<QCoreApplication>(argc, argv);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  }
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
    QElapsedTimer read;
    if (core) timer.start();
    read.start();
    const HRESULT hr = DispatchGet(s.Get(), "GetTable", &r, {}, &err);
    const qint64 ms = read.elapsed();
    timer.stop();
    if (hr == S_OK && r.Dispatch()) {
      TOleVariant n;
      DispatchGet(r.Dispatch(), "Count", &n);
      QCoreApplication* app = QCoreApplication::instance();
      std::printf("tables %d app %s\n", int(n.ToInt()), app ? app->metaObject()->className() : "none");
      if (core) std::printf("ticks %d ms %lld\n", ticks, static_cast<long long>(ms));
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
