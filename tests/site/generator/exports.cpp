// The generator's export, mail and audit-trail options on the demo script: which libraries a
// site gets, the PDF extension, and the settings it refuses.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

// Each test gets its own temporary folder, where the fixture is expanded to script.json, the
// changed script is saved as run.json and the site is generated under Out(). Run builds the script
// and generates the site, and Written then reads a generated file by its path relative to the
// site. Run does not empty Out() first, so assert the exit code before reading pages after a
// second run.
class ExportsGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }

  QJsonObject Demo() {
    const QString path = Dir.path() + "/script.json";
    WriteScript("sqlite-demo.json",
                {{"OUT", Out()}, {"DB", Dir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
                 {"BASE", testsupport::SourceDir() + "/basefolder"}},
                path);
    return QJsonDocument::fromJson(testsupport::ReadAll(path)).object();
  }
  // The demo with project options and options of its first object set.
  Outcome Run(const QJsonObject& project, const QJsonObject& first = {}, const QJsonArray& extensions = {}) {
    QJsonObject script = Demo();
    QJsonObject p = script["project"].toObject();
    // Assigning by key replaces an option or adds it; options the caller does not name keep the
    // fixture's value.
    for (auto i = project.begin(); i != project.end(); ++i) p[i.key()] = i.value();
    script["project"] = p;
    QJsonArray objects = script["objects"].toArray();
    QJsonObject o = objects[0].toObject();
    for (auto i = first.begin(); i != first.end(); ++i) o[i.key()] = i.value();
    // toObject() returned a copy, so the changed object has to be stored back into the array, and
    // the array back into the script, to reach the generator.
    objects[0] = o;
    script["objects"] = objects;
    // This replaces the fixture's own list, so a run without the argument has no extensions.
    script["extensions"] = extensions;
    const QString path = Dir.path() + "/run.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    return Generate(path);
  }
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }
};

TEST_F(ExportsGenerator, PdfComesWithItsExtensionAndEachLibraryOnlyWhereItIsUsed) {
  Outcome g = Run({{"ExportPdf", true}, {"ExportCsv", true}});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  EXPECT_TRUE(g.out.contains("Warning: categories: PDF export needs the extension \"PDF Export\"")) << g.out.toStdString();
  QString csproj = Written("Demo.csproj");
  // CSV export needs no library, and the PDF export that was left out must not pull in PDFsharp.
  for (const char* package : {"PDFsharp", "MiniExcel", "DocumentFormat.OpenXml", "MailKit"}) EXPECT_FALSE(csproj.contains(package)) << package;
  EXPECT_TRUE(Written("Pages/Categories/Index.cshtml").contains("ExportQuery(\"csv\")"));
  EXPECT_FALSE(Written("Pages/Categories/Index.cshtml").contains("ExportQuery(\"pdf\")"));
  EXPECT_FALSE(Written("appsettings.json").contains("Smtp"));

  // The extension is given in lower case on purpose: its name has to match "PDF Export" whatever
  // the case.
  g = Run({{"ExportPdf", true}, {"ExportExcel", true}, {"SMTPServerPort", 2525}, {"SMTPPasswordVariable", "DEMO_SMTP_PASSWORD"}},
          {{"EmailOnEdit", true}}, QJsonArray{QJsonObject{{"Name", "pdf export"}, {"Enabled", true}}});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  EXPECT_FALSE(g.out.contains("PDF Export")) << g.out.toStdString();
  csproj = Written("Demo.csproj");
  EXPECT_TRUE(csproj.contains(R"(Include="PDFsharp" Version="6.2.4")")) << csproj.toStdString();
  EXPECT_TRUE(csproj.contains(R"(Include="MiniExcel" Version="1.46.0")"));
  EXPECT_TRUE(csproj.contains(R"(Include="MailKit" Version="4.18.2")"));
  // Neither PDF, Excel nor mail brings in this library.
  EXPECT_FALSE(csproj.contains("OpenXml"));
  const QJsonObject smtp = QJsonDocument::fromJson(Written("appsettings.json").toUtf8()).object()["Smtp"].toObject();
  EXPECT_EQ(smtp["Port"].toInt(), 2525);
  EXPECT_EQ(smtp["PasswordVariable"].toString(), "DEMO_SMTP_PASSWORD");
  EXPECT_EQ(smtp["Server"].toString(), "localhost");
  // contains() compares whole keys, so PasswordVariable does not count here: the settings carry
  // the variable's name and no password.
  EXPECT_FALSE(smtp.contains("Password"));
}

TEST_F(ExportsGenerator, RefusesSettingsThatLeadOutOfTheSiteOrIntoAShellLine) {
  const struct {
    QJsonObject project;
    const char* error;
  } cases[] = {
      {{{"AuditTrailFolder", "logs/../../etc"}}, "project.AuditTrailFolder \"logs/../../etc\" leads out of the site's folder"},
      {{{"AuditTrailToDb", true}}, "project.AuditTrailToDb is on, but project.AuditTrailTable names no table"},
      {{{"SMTPServerPort", 70000}}, "project.SMTPServerPort 70000 is no port number"},
      {{{"SMTPPasswordVariable", "X;rm -rf"}}, "project.SMTPPasswordVariable \"X;rm -rf\" is no environment variable name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Auditing and mail are both switched on for the first object, so every case runs with the
    // feature its setting belongs to in use.
    const Outcome g = Run(c.project, {{"AuditTrail", true}, {"EmailOnAdd", true}});
    EXPECT_EQ(g.exitCode, 1);
    EXPECT_TRUE(g.err.contains(QString("Error: ") + c.error)) << g.err.toStdString();
  }
  // Within the site's folder, the audit files go beside wwwroot.
  const Outcome g = Run({{"AuditTrailFolder", "\\logs\\audit\\"}}, {{"AuditTrail", true}});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  EXPECT_TRUE(Written("Program.cs").contains(R"(Path.Combine(builder.Environment.ContentRootPath, "logs/audit"))"));
}

}  // namespace
