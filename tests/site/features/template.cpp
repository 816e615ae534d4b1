// What the template gives every page and file of the shared site, whatever its features: the
// class of the forms a visitor fills in, and C# as a .NET developer keeps it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// The class the "Confirm leave" code snippet looks for its form by.
QString ConfirmLeaveClass() {
  const QString snippet = QString::fromUtf8(testsupport::ReadAll(testsupport::SourceDir() + "/basefolder/code/confirmleave.xml"));
  const auto m = QRegularExpression(R"re(querySelector\("form\.([\w-]+)"\))re").match(snippet);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The opening tag of the first form of a page that carries the class, "" without one.
QString FirstFormWith(const QString& html, const QString& cls) {
  const QRegularExpression form(QString(R"re(<form\b[^>]*\bclass="(?:[^"]*\s)?%1(?:\s[^"]*)?"[^>]*>)re").arg(QRegularExpression::escape(cls)));
  const auto m = form.match(html);
  return m.hasMatch() ? m.captured(0) : QString();
}

}  // namespace

// The forms a visitor fills in carry the class the snippet selects, and the first of a page is the
// one with the record's fields; a page whose form is a button (delete, log out) has none.
TEST_F(SiteSqlite, TheFormsAVisitorFillsInCarryTheClassTheConfirmLeaveSnippetSelects) {
  const QString cls = ConfirmLeaveClass();
  ASSERT_EQ(cls, "qz-form");
  Http http;
  struct Case {
    const char* page;
    const char* field;  // an input of the form the snippet must find, null: no such form
  } cases[] = {
      {"/Categories/Create", "Item.CategoryName"},
      {"/Categories/Edit?k0=1", "Item.CategoryName"},
      {"/Login", "UserName"},
      {"/Categories/Delete?k0=1", nullptr},
      {"/Categories", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Response r = http.Get(Url(c.page));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString tag = FirstFormWith(r.body, cls);
    if (!c.field) {
      EXPECT_TRUE(tag.isEmpty()) << tag.toStdString();
      continue;
    }
    ASSERT_FALSE(tag.isEmpty()) << r.body.toStdString();
    const int at = r.body.indexOf(tag);
    const QString form = r.body.mid(at, r.body.indexOf("</form>", at) - at);
    EXPECT_TRUE(form.contains(QString(R"(name="%1")").arg(c.field))) << form.toStdString();
  }
}

// dotnet format finds nothing to change in the site's C# (whitespace, code style, and the using
// lines no code needs, which it reports only with the documentation file built: a copy of the
// site is checked so), and no blank line stands where a template's conditional left one: none
// after an opening brace, before a closing one, or after another. The project's own code (its
// events, the code base's defaults among them) stands in the pages as the project keeps it, and
// what dotnet format would change there is the project's own.
TEST_F(SiteSqlite, TheSitesCSharpNeedsNoFormatting) {
  const QString site = SiteDir("sqlite");
  QStringList blanks;
  int files = 0;
  for (QDirIterator it(site, {"*.cs"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString file = it.next(), rel = QDir(site).relativeFilePath(file);
    if (rel.startsWith("bin/") || rel.startsWith("obj/")) continue;
    ++files;
    const QStringList lines = QString::fromUtf8(testsupport::ReadAll(file)).split('\n');
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
      if (!lines[i].trimmed().isEmpty()) continue;
      const QString before = lines[i - 1].trimmed(), after = lines[i + 1].trimmed();
      if (before.endsWith('{') || before.isEmpty() || after.startsWith('}')) blanks << QString("%1:%2").arg(rel).arg(i + 1);
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_TRUE(blanks.isEmpty()) << blanks.mid(0, 40).join('\n').toStdString();

  // The project's code, each piece as the script hands it to the generator (its texts that hold
  // code): a pattern of its lines, whatever their indentation, a placeholder standing for any name.
  const QJsonObject script = QJsonDocument::fromJson(testsupport::ReadAll(SitesDir() + "/sqlite/script.json")).object();
  QList<QRegularExpression> own;
  std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& v) {
    if (v.isObject())
      for (const QJsonValue& m : v.toObject()) collect(m);
    else if (v.isArray())
      for (const QJsonValue& m : v.toArray()) collect(m);
    else if (v.isString() && v.toString().contains(QRegularExpression(R"([;{}()])"))) {
      QStringList lines;
      for (const QString& line : v.toString().trimmed().split('\n'))
        lines << QRegularExpression::escape(line.trimmed()).replace(QRegularExpression(R"(\\\{\\\{\\\{.*?\\\}\\\}\\\})"), R"(\w+)");
      own << QRegularExpression("^[ \t]*" + lines.join("[ \t\r]*\n[ \t]*") + "[ \t\r]*$", QRegularExpression::MultilineOption);
    }
  };
  collect(script["codeBase"]);
  collect(script["scripts"]);
  ASSERT_FALSE(own.isEmpty());

  QTemporaryDir copy;
  for (QDirIterator it(site, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString file = it.next(), rel = QDir(site).relativeFilePath(file);
    if (rel.startsWith("bin/") || rel.startsWith("obj/") || rel.startsWith("wwwroot/")) continue;
    QDir().mkpath(QFileInfo(copy.path() + "/" + rel).absolutePath());
    ASSERT_TRUE(QFile::copy(file, copy.path() + "/" + rel)) << rel.toStdString();
  }
  const QStringList projects = QDir(copy.path()).entryList({"*.csproj"}, QDir::Files);
  ASSERT_EQ(projects.size(), 1);
  const QString csproj = copy.path() + "/" + projects[0];
  QString project = QString::fromUtf8(testsupport::ReadAll(csproj));
  ASSERT_TRUE(project.contains("</PropertyGroup>"));
  project.replace("</PropertyGroup>", "<GenerateDocumentationFile>true</GenerateDocumentationFile><NoWarn>$(NoWarn);CS1591</NoWarn></PropertyGroup>");
  testsupport::WriteAll(csproj, project.toUtf8());
  testsupport::WriteAll(copy.path() + "/.editorconfig", "root = true\n[*.cs]\ndotnet_diagnostic.IDE0005.severity = warning\n");
  const Outcome restored = RunProgram("dotnet", {"restore", projects[0]}, copy.path(), DotnetEnv(), 300000);
  ASSERT_EQ(restored.exitCode, 0) << restored.out.toStdString() << restored.err.toStdString();
  const Outcome r = RunProgram("dotnet", {"format", projects[0], "--verify-no-changes", "--no-restore"}, copy.path(), DotnetEnv(), 600000);
  ASSERT_TRUE(r.finished);
  // Each change asked for, but those in the project's own code: "file(line,col): error CODE: ...".
  static const QRegularExpression reported(R"re(^(\S+?)\((\d+),\d+\): (?:error|warning) (\w+):)re", QRegularExpression::MultilineOption);
  QStringList asked;
  // Per file its lines, and which of them hold the project's code.
  QMap<QString, QPair<QStringList, QList<bool>>> seen;
  int changes = 0;
  // dotnet format writes what it would change to its error output.
  for (auto m = reported.globalMatch(r.out + '\n' + r.err); m.hasNext();) {
    const auto d = m.next();
    ++changes;
    auto& [lines, owned] = seen[d.captured(1)];
    if (lines.isEmpty()) {
      const QString text = QString::fromUtf8(testsupport::ReadAll(d.captured(1)));
      lines = text.split('\n');
      owned = QList<bool>(lines.size(), false);
      for (const QRegularExpression& e : own)
        for (auto at = e.globalMatch(text); at.hasNext();) {
          const auto piece = at.next();
          const qsizetype first = text.left(piece.capturedStart()).count('\n'), last = first + piece.captured().count('\n');
          for (qsizetype i = first; i <= last && i < owned.size(); ++i) owned[i] = true;
        }
    }
    const qsizetype n = d.captured(2).toInt() - 1;
    if (owned.value(n)) continue;
    asked << QString("%1:%2 %3 %4").arg(QDir(copy.path()).relativeFilePath(d.captured(1)), d.captured(2), d.captured(3), lines.value(n).trimmed());
  }
  EXPECT_TRUE(r.exitCode == 0 || changes > 0) << "dotnet format failed\n" << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(asked.isEmpty()) << asked.mid(0, 40).join('\n').toStdString();
}

}  // namespace sitetest
