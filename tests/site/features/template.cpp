// What the template gives every page and file of the shared site, whatever its features: the
// class of the forms a visitor fills in, and C# as a .NET developer keeps it.
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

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
      {"/Login", "Username"},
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

// dotnet format finds nothing to change in the site's C# (whitespace and code style), and no blank
// line stands where a template's conditional left one: none after an opening brace, before a
// closing one, or after another.
TEST_F(SiteSqlite, TheSitesCSharpNeedsNoFormatting) {
  const QString site = SiteDir("sqlite");
  const QStringList projects = QDir(site).entryList({"*.csproj"}, QDir::Files);
  ASSERT_EQ(projects.size(), 1);
  for (const char* what : {"whitespace", "style"}) {
    const Outcome r = RunProgram("dotnet", {"format", what, projects[0], "--verify-no-changes", "--no-restore"}, site,
                                 DotnetEnv(), 600000);
    ASSERT_TRUE(r.finished) << what;
    EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.out.toStdString() << r.err.toStdString();
  }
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
      if (before.endsWith('{') || before.isEmpty() || after.startsWith('}'))
        blanks << QString("%1:%2").arg(rel).arg(i + 1);
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_TRUE(blanks.isEmpty()) << blanks.mid(0, 40).join('\n').toStdString();
}

}  // namespace sitetest
