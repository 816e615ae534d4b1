#pragma once
// The generation tests' fixture: the real component with the Shop project, a base folder of
// the test's own holding a small real node generator (tests/fixtures/generation), the real
// node, a template file and a site folder; the generation script is written by the test.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>

#include "program/panels/generate/tgenerationrun.h"
#include "support/appfixture.h"
#include "support/testsupport.h"


inline const QColor kRed(0xFF, 0, 0), kGreen(0, 0x80, 0), kBlack(0, 0, 0), kOlive(0x80, 0x80, 0);

inline QString ReadText(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline void WriteText(const QString& APath, const QByteArray& AText) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
  f.write(AText);
}

class TGenerationFixture : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    const QString node = QStandardPaths::findExecutable("node");
    ASSERT_FALSE(node.isEmpty()) << "node is needed on PATH";
    Base = Home() + "/base/";
    const QString generator = Base + "node/node_modules/corvane/corvane.js";
    QDir().mkpath(QFileInfo(generator).absolutePath());
    ASSERT_TRUE(QFile::copy(testsupport::Fixture("generation/standin-generator.js"), generator));
    State->BaseFolder = Base;
    State->NodeFolder = QFileInfo(node).absolutePath();
    OpenInComponent(ShopProject());
    // The component unpacks the template before the run: the one the build packed.
    Template = Home() + "/aspnet.zip";
    ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/template/aspnet20200.zip", Template));
    Site = Home() + "/site/";
    Inputs.TemplateText = Template;
    Inputs.FolderText = Site;
  }

  // A run whose generation script is written by the test, with what the generator is to do.
  std::unique_ptr<TGenerationRun> MakeRun() {
    auto run = std::make_unique<TGenerationRun>(*State);
    Prepare(*run);
    return run;
  }
  void Prepare(TGenerationRun& ARun) {
    TGenerationRun* run = &ARun;
    run->GenerationScript = [this](const TAppState&) {
      QJsonObject project{{"ProjectName", "Shop"}, {"OutputFolder", Site}, {"LogFile", Site + "Corvane.log"}};
      const QString path = Home() + "/script.json";
      QJsonObject script{{"format", 1}, {"project", project}, {"standin", Job}};
      if (!Database.isEmpty()) script.insert("database", Database);
      WriteText(path, QJsonDocument(script).toJson());
      return path;
    };
    run->CloseDelayMs = 100;
  }

  // Runs and keeps what the console showed last (it is freed after a run without errors).
  void Run(TGenerationRun& ARun) {
    Watch(ARun, [&] { ARun.Execute(Inputs); });
  }
  // Runs AStart (which runs ARun) and keeps what the console showed last.
  void Watch(TGenerationRun& ARun, const std::function<void()>& AStart) {
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (TProgressForm* form = ARun.ProgressForm()) {
        Shown = form->Lines();
        Percent = form->ProgressBar()->value();
      }
    });
    watch.start();
    AStart();
    if (TProgressForm* form = ARun.ProgressForm()) {
      Shown = form->Lines();
      Percent = form->ProgressBar()->value();
    }
  }

  QStringList ShownTexts() const {
    QStringList texts;
    for (const auto& line : Shown) texts << line.first;
    return texts;
  }
  QColor ColourOf(const QString& AText) const {
    for (const auto& line : Shown)
      if (line.first == AText) return line.second;
    return QColor();
  }

  QString Base, Template, Site;
  QJsonObject Job;
  QJsonObject Database;  // the script's "database" member, when the test gives one
  TGenerateInputs Inputs;
  QList<QPair<QString, QColor>> Shown;
  int Percent = -1;
};

