#pragma once
// The fixture of the program's tests: the real project-model component, registered once per
// test process into the process's own registry, a fresh app state for each test, scripted
// dialogs, and a home and documents folder of its own with a clean settings key.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "program/core/tappstate.h"
#include "libs/ui/tscripteddialogservice.h"

namespace testsupport {

// Registers the component with corvregsvr (once per process); false with the tool's output
// in AError when that failed.
bool RegisterProjectModel(QString* AError = nullptr);
// Takes the registration away (a test of a missing component), or puts it back.
void UnregisterProjectModel();

// The text of a small project file: a project named AName (with the project attributes
// AAttributes, as written in the file) on an SQLite database whose tables ATables describes,
// each as "name:TYPE=field:type:size:flags[:pk],..." ("TYPE" is TABLE, VIEW, CUSTOMVIEW,
// REPORT or LINKTABLE); without tables the project has no database.
QByteArray ProjectXml(const QString& AName, const QStringList& ATables = {}, const QString& AAttributes = {});

}  // namespace testsupport

class TAppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The component created into the state, as the main window creates it at start.
  void CreateComponent();
  // Opens a project file in the state's component and fetches the project (no window).
  void OpenInComponent(const QString& AFileName);
  // A file in the projects folder (created with the folder).
  QString ProjectsFile(const QString& AName, const QByteArray& AContent);
  // "Shop.vnx" in the projects folder: "orders" (id primary key, customer text), the view
  // "customers" (id, name, notes memo) and "empty", a report without fields.
  QString ShopProject();
  QString Home() const { return FHome.path(); }

  std::unique_ptr<TAppState> State;
  std::unique_ptr<TScriptedDialogService> Dialogs;

 private:
  QTemporaryDir FHome;
};
