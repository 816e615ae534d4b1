// The generator's refusals of control settings that would let a project value change what a
// path, a script or an attribute does.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

namespace {

using namespace sitetest;

// The demo's generation script in the folder, its site to go to the folder's "site".
QString DemoScript(const QTemporaryDir& ADir) {
  const QString script = ADir.path() + "/script.json";
  WriteScript("sqlite-demo.json",
              {{"OUT", ADir.path() + "/site"}, {"DB", ADir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
               {"BASE", testsupport::SourceDir() + "/basefolder"}},
              script);
  return script;
}

TEST(GeneratorControls, RefusesUnsafeFieldSettingsNamingTheMember) {
  QTemporaryDir dir;
  const QString script = DemoScript(dir);
  const QJsonObject demo = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
  struct Case {
    QJsonObject settings;
    const char* error;
  } cases[] = {
      {{{"EditTag", "FILE"}, {"UploadFolder", "../secret"}},
       R"(objects[0].Fields[1].UploadFolder "../secret" must be a folder under the site's wwwroot (no absolute path, no ".."))"},
      {{{"EditTag", "FILE"}, {"UploadFolder", "/var/www"}},
       R"(objects[0].Fields[1].UploadFolder "/var/www" must be a folder under the site's wwwroot (no absolute path, no ".."))"},
      {{{"EditTag", "FILE"}, {"UploadFolder", "up\\..\\..\\x"}},
       R"(objects[0].Fields[1].UploadFolder "up/../../x" must be a folder under the site's wwwroot (no absolute path, no ".."))"},
      {{{"Validate", "check(1);alert"}}, R"(objects[0].Fields[1].Validate "check(1);alert" is no function name)"},
      {{{"Validate", "REGEX"}, {"ClientValidateArgs", "(["}}, R"(objects[0].Fields[1].ClientValidateArgs "([" is no regular expression)"},
      {{{"Validate", "RANGE"}, {"Min", "1e400"}}, R"(objects[0].Fields[1].Min "1e400" is no number)"},
      {{{"EditCustomAttributes", "onfocus=\"steal()\""}},
       "objects[0].Fields[1].EditCustomAttributes: \"onfocus\" is an event handler; give it in the field's client events"},
      {{{"ViewCustomAttributes", "a=\"1\" \"><script>"}},
       R"(objects[0].Fields[1].ViewCustomAttributes "a="1" "><script>" is no list of attributes)"},
      // A custom tag's placeholders are a set of their own; a view has no input.
      {{{"EditTemplate", "{\"id\":\"x\"}"}, {"EditTemplateCode", "<input name=\"{{{name}}}\" data-f=\"{{{field}}}\" />"}},
       "objects[0].Fields[1].EditTemplateCode: unknown placeholder {{{field}}}: a custom edit tag knows {{{name}}}, {{{id}}}, {{{value}}}, {{{expression}}}"},
      {{{"ViewTemplateEdit", "{\"id\":\"x\"}"}, {"ViewTemplateCode", "<b id=\"{{{ id }}}\">{{{value}}}</b>"}},
       "objects[0].Fields[1].ViewTemplateCode: unknown placeholder {{{ id }}}: a custom view tag knows {{{value}}}, {{{expression}}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    QJsonObject s = demo;
    QJsonArray objects = s["objects"].toArray();
    QJsonObject object = objects[0].toObject();
    QJsonArray fields = object["Fields"].toArray();
    QJsonObject field = fields[1].toObject();
    for (auto it = c.settings.begin(); it != c.settings.end(); ++it) field[it.key()] = it.value();
    fields[1] = field;
    object["Fields"] = fields;
    objects[0] = object;
    s["objects"] = objects;
    testsupport::WriteAll(script, QJsonDocument(s).toJson());
    const Outcome r = Generate(script);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.trimmed().startsWith(QString("Error: ") + c.error)) << r.err.toStdString();
  }
}

// Fields whose settings are alike down to one value each keep their own: a field's size, its
// view's style and its required check reach its own control, also beside a field with the
// very same settings as another.
TEST(GeneratorControls, FieldsThatDifferInOneSettingKeepTheirOwn) {
  QTemporaryDir dir;
  const QString script = DemoScript(dir);
  QJsonObject s = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
  QJsonArray objects = s["objects"].toArray();
  QJsonObject customers = objects[1].toObject();
  QJsonArray fields = customers["Fields"].toArray();
  struct Setting {
    int index;
    const char* prop;
    int size;
    bool bold, required;
  } settings[] = {{1, "Company", 30, true, false}, {2, "Contact", 31, false, false}, {3, "City", 30, true, true}};
  for (const Setting& c : settings) {
    QJsonObject f = fields[c.index].toObject();
    ASSERT_EQ(f["FieldName"].toString().toLower(), QString(c.prop).toLower());
    f["Size"] = 40;
    f["InputTagSize"] = c.size;
    f["Bold"] = c.bold;
    f["ValidateRequired"] = c.required;
    fields[c.index] = f;
  }
  customers["Fields"] = fields;
  objects[1] = customers;
  s["objects"] = objects;
  testsupport::WriteAll(script, QJsonDocument(s).toJson());
  const Outcome r = Generate(script);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  const QString form = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/Customers/Create.cshtml"));
  const QString tags = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/CustomersTags.cs"));
  const auto lineOf = [](const QString& text, const QString& start) {
    const qsizetype at = text.indexOf(start);
    return at < 0 ? QString() : text.mid(at, text.indexOf('\n', at) - at);
  };
  for (const Setting& c : settings) {
    SCOPED_TRACE(c.prop);
    const QString input = lineOf(form, QStringLiteral("<input asp-for=\"Item.%1\"").arg(c.prop));
    EXPECT_TRUE(input.contains(QStringLiteral(" size=\"%1\"").arg(c.size))) << input.toStdString();
    const QString label = lineOf(form, QStringLiteral("<label asp-for=\"Item.%1\"").arg(c.prop));
    // Company's column is NOT NULL: a text, it may still be empty unless its check demands a value.
    EXPECT_EQ(label.contains("class=\"required\""), c.required) << label.toStdString();
    const qsizetype view = tags.indexOf(QStringLiteral("ViewTag %1 = new()").arg(c.prop));
    ASSERT_GE(view, 0);
    const QString style = lineOf(tags.mid(view), "Style = ");
    EXPECT_EQ(style.startsWith("Style = \"font-weight:bold\""), c.bold) << style.toStdString();
  }
}

// The project's allowed file types reach the file fields without types of their own (none: the
// default ones), and its removal of replaced and deleted files the table's edit and delete; a
// type list that holds something else is refused.
TEST(GeneratorControls, TheProjectsFileTypesAndFileRemovalReachItsFileFields) {
  QTemporaryDir dir;
  const QString script = DemoScript(dir);
  const QJsonObject demo = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
  struct Case {
    const char* allowed;
    bool remove;
    const char* description;  // the Extensions of the field without types of its own
  } cases[] = {
      {"", false, R"(["gif", "jpg", "jpeg", "png", "pdf", "txt", "csv", "zip", "docx", "xlsx", "pptx", "odt", "ods"])"},
      {"PDF, *.odt", true, R"(["pdf", "odt"])"},
      {"php;x/y", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    QJsonObject s = demo;
    QJsonObject project = s["project"].toObject();
    project["AllowedFileType"] = c.allowed;
    project["DeleteUploadedFile"] = c.remove;
    s["project"] = project;
    QJsonArray objects = s["objects"].toArray();
    QJsonObject object = objects[0].toObject();
    QJsonArray fields = object["Fields"].toArray();
    QJsonObject description = fields[2].toObject(), name = fields[1].toObject();
    ASSERT_EQ(description["FieldName"].toString(), "description");
    description["EditTag"] = "FILE";
    name["EditTag"] = "FILE";
    name["AllowedFileExt"] = "txt";
    fields[2] = description;
    fields[1] = name;
    object["Fields"] = fields;
    objects[0] = object;
    s["objects"] = objects;
    testsupport::WriteAll(script, QJsonDocument(s).toJson());
    const Outcome r = Generate(script);
    if (!c.description) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(r.err.trimmed().startsWith(R"(Error: project.AllowedFileType: "x/y" is no file type)")) << r.err.toStdString();
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString tags = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/CategoriesTags.cs"));
    const auto extensionsOf = [&](const QString& rule) {
      const qsizetype at = tags.indexOf(rule + " = new()");
      const qsizetype from = tags.indexOf("Extensions = ", at);
      return at < 0 || from < 0 ? QString() : tags.mid(from + 13, tags.indexOf(',' + QString('\n'), from) - from - 13);
    };
    EXPECT_EQ(extensionsOf("DescriptionUpload"), c.description) << tags.toStdString();
    EXPECT_EQ(extensionsOf("CategoryNameUpload"), R"(["txt"])") << "a field's own types stand";
    const QString table = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/CategoriesTable.cs"));
    EXPECT_EQ(table.count("Controls.RemoveStored("), c.remove ? 4 : 0) << "each file field on edit and on delete";
  }
}

}  // namespace
