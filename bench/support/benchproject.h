#pragma once
// What the program's benchmarks share: the component registered into the run's own registry
// folder and a project file written and opened in a fresh app state. Header-only, included by
// benchmarks that define CORV_REGSVR and CORVN17_LIBRARY.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "bench/benchmedian.h"
#include "libs/platform/com/comapi.h"
#include "program/core/tappstate.h"
#include "projectmodel/api/cotzk.h"

// Registers the component, writes AXml to AFile and opens it as project AName; false (after a
// line saying why) when any step failed.
inline bool OpenBenchProject(TAppState& AState, const QString& AFile, const QByteArray& AXml, const QString& AName) {
  QProcess reg;
  reg.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
  if (!reg.waitForFinished(30000) || reg.exitCode() != 0) {
    std::printf("registering the component failed\n");
    return false;
  }
  CoInitialize(nullptr);
  QFile out(AFile);
  out.open(QIODevice::WriteOnly);
  out.write(AXml);
  out.close();
  AState.ProjectModel = CoTZK::Create();
  AState.ProjectModel.SetSetting("CheckInternetConnection", "False");
  if (!AState.ProjectModel.Open(AFile, false)) {
    std::printf("open failed: %s\n", qPrintable(AState.ProjectModel.LastError()));
    return false;
  }
  AState.FetchProject();
  AState.SetProjectName(AName);
  return true;
}

// A run's own registry and secrets under AFolder, so that no setting of the user's is read or
// written; call before the application object is made.
inline void UseBenchFolder(const QString& AFolder) {
  qputenv("CORVANE_SECRET_STORE", "file");
  qputenv("CORVANE_REGISTRY_DIR", AFolder.toUtf8());
}

