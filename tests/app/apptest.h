#pragma once
// A main window on the fake project model, with scripted dialogs, a clean registry and its
// own documents folder.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/mainform.h"
#include "fakeprojectmodel.h"
#include "platform/registry/tregistry.h"
#include "ui/tscripteddialogservice.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    qputenv("HOME", FHome.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qputenv("XDG_CONFIG_HOME", (FHome.path() + "/.config").toUtf8());
    TRegistry reg(HKEY_CURRENT_USER);
    reg.DeleteKey("\\Software\\Corvane");
    State = std::make_shared<TFakeState>();
    // No network check in tests unless a test asks for one.
    State->Settings.insert("CheckInternetConnection", "False");
    SetProjectModelFactory([this] { return std::make_unique<TFakeProjectModel>(State); });
    Dialogs = std::make_unique<TScriptedDialogService>();
    ProjectName.clear();
    ProjectFileName.clear();
  }
  void TearDown() override {
    Window.reset();
    SetProjectModelFactory({});
    Dialogs.reset();
  }
  TMainForm& Create(const QStringList& AArgs = {}) {
    Window.reset();
    Window = std::make_unique<TMainForm>(AArgs);
    return *Window;
  }
  // A file in the projects folder (created with the folder).
  QString ProjectsFile(const QString& AName, const QByteArray& AContent = "<project/>") {
    QString folder = FHome.path() + "/Documents/Corvane/Projects";
    QDir().mkpath(folder);
    QString path = folder + "/" + AName;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(AContent);
    return path;
  }
  QString Home() const { return FHome.path(); }

  std::shared_ptr<TFakeState> State;
  std::unique_ptr<TScriptedDialogService> Dialogs;
  std::unique_ptr<TMainForm> Window;

 private:
  QTemporaryDir FHome;
};
