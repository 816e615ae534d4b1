#pragma once
// The settings dialog's tests run on the real project-model component, registered into the
// test process's own registry folder, with a copy of the demo project open.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "program/dialogs/tfrmsetting.h"
#include "program/dialogs/tzksettingdialogmodel.h"
#include "projectmodel/api/tzkclient.h"
#include "support/testsupport.h"
#include "libs/ui/tscripteddialogservice.h"

class TDemoProjectTest : public ::testing::Test {
 protected:
  // The component with a copy of the demo project open, made on first use.
  TZK& Demo() {
    if (!FDemo) {
      Register();
      const QString built = testsupport::BinaryDir() + QStringLiteral("/demo/demo.vnx");
      EXPECT_TRUE(QFileInfo::exists(built)) << "build the demo target first";
      const QString copy = FDir.filePath(QStringLiteral("demo.vnx"));
      EXPECT_TRUE(QFile::copy(built, copy));
      FDemo = std::make_unique<TZK>(CoTZK::Create());
      EXPECT_TRUE(FDemo->Open(copy, true)) << FDemo->LastError().toStdString();
    }
    return *FDemo;
  }
  // The dialog's adapter over Demo().
  TZKSettingDialogModel& Model() {
    if (!FModel) FModel = std::make_unique<TZKSettingDialogModel>(Demo());
    return *FModel;
  }
  TZKTable DemoTable(const QString& name) { return Demo().Project().Database().Tables().Item(name); }

 private:
  // As the program reaches the component: through its class registration.
  static void Register() {
    static bool registered = false;
    if (registered) return;
    qputenv("CORVANE_SECRET_STORE", "file");
    QProcess p;
    p.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    registered = true;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TZK> FDemo;
  std::unique_ptr<TZKSettingDialogModel> FModel;
};

inline QString BaseFolder() { return testsupport::SourceDir() + QStringLiteral("/basefolder/"); }

// A definition document as text, with one <section> per argument.
inline QString SettingText(const QStringList& sections) {
  return QStringLiteral("<?xml version=\"1.0\"?><qz-setting name=\"t\">") + sections.join(QString()) +
         QStringLiteral("</qz-setting>");
}
