// The generator's refusals of control settings that would let a project value change what a
// path, a script or an attribute does.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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
// very same settings as another. A label names its control by id; one whose title is blank
// keeps asp-for, which shows the field's display name in its place.
// The declaration of a field's view tag in a table's Tags.cs (it sets what differs from the
// defaults of a ViewTag): "" when there is none.
QString Declared(const QString& tags, const QString& prop) {
  const qsizetype at = tags.indexOf(QStringLiteral("ViewTag %1 = new()").arg(prop));
  if (at < 0) return {};
  const qsizetype end = tags.indexOf("\n    public static", at);
  return tags.mid(at, end < 0 ? -1 : end - at);
}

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
    const char* title;
  } settings[] = {{1, "Company", 30, true, false, ""}, {2, "Contact", 31, false, false, " "}, {3, "City", 30, true, true, " "}};
  for (const Setting& c : settings) {
    QJsonObject f = fields[c.index].toObject();
    ASSERT_EQ(f["FieldName"].toString().toLower(), QString(c.prop).toLower());
    f["Size"] = 40;
    f["InputTagSize"] = c.size;
    f["Bold"] = c.bold;
    f["ValidateRequired"] = c.required;
    f["Title"] = c.title;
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
    const QString input = lineOf(form, QStringLiteral("@Html.FieldInput(\"Item.%1\"").arg(c.prop));
    EXPECT_TRUE(input.contains(QStringLiteral(R"(("size", "%1"))").arg(c.size))) << input.toStdString();
    // A blank title with nothing beside it (not required) leaves the label to the tag helper.
    const bool blank = QString(c.title).trimmed().isEmpty() && *c.title && !c.required;
    const QString label = lineOf(form, blank ? QStringLiteral("<label asp-for=\"Item.%1\">").arg(c.prop)
                                             : QStringLiteral("<label for=\"Item_%1\">").arg(c.prop));
    ASSERT_FALSE(label.isEmpty()) << form.toStdString();
    // Company's column is NOT NULL: a text, it may still be empty unless its check demands a value.
    EXPECT_EQ(label.contains("class=\"required\""), c.required) << label.toStdString();
    const QString style = lineOf(Declared(tags, c.prop), "Style = ");
    EXPECT_EQ(style.startsWith("Style = \"font-weight:bold\""), c.bold) << style.toStdString();
  }
}

// The project's two check settings, each on and off, on customers.contact (an e-mail check of
// its own message): the browser's checks are the form's data-val attributes and the scripts that
// read them, else the form posts unchecked (novalidate); the server's are the format checks of
// the page model. The column's length is checked by the server either way.
TEST(GeneratorControls, TheFormsChecksFollowTheProjectsClientAndServerSettings) {
  struct Case {
    bool client, server;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.client ? "client on, " : "client off, ") + (c.server ? "server on" : "server off"));
    QTemporaryDir dir;
    QJsonObject script = sitetest::DemoScript(dir.path());
    QJsonObject project = script["project"].toObject();
    project["ClientSideValidate"] = c.client;
    project["ServerSideValidate"] = c.server;
    script["project"] = project;
    ChangeField(script, "customers", "contact", [](QJsonObject& f) {
      f["Validate"] = "EMAIL";
      f["ErrorMessage"] = "Give the contact's mail address";
    });
    const QString path = dir.path() + "/script.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString site = dir.path() + "/site/";
    const QString page = QString::fromUtf8(testsupport::ReadAll(site + "Pages/Customers/Create.cshtml"));
    const QString model = QString::fromUtf8(testsupport::ReadAll(site + "Pages/Customers/Create.cshtml.cs"));
    const QString edit = QString::fromUtf8(testsupport::ReadAll(site + "Pages/Customers/Edit.cshtml.cs"));
    EXPECT_EQ(page.contains(R"(("data-val-regex", )"), c.client) << page.toStdString();
    EXPECT_EQ(page.contains("jquery.validate.min.js"), c.client);
    EXPECT_EQ(page.contains("jquery.validate.unobtrusive.min.js"), c.client);
    EXPECT_EQ(page.contains(QRegularExpression(R"(<form method="post" class="qz-form"[^>]* novalidate>)")), !c.client);
    // The field's own message stands in place of the phrase's, wherever it is shown.
    EXPECT_EQ(page.contains("fe:Customers.Contact"), c.client);
    for (const QString& m : {model, edit}) {
      EXPECT_EQ(m.contains(R"(Controls.Matches(text, )"), c.server) << m.toStdString();
      EXPECT_TRUE(m.contains("text.Length > 60")) << "the column's length";
    }
    if (c.server) {
      EXPECT_TRUE(model.contains("fe:Customers.Contact"));
    }
  }
}

// orders.order_date shown in its named format: the view tag's, else the one its key sets
// (DtFormat); with neither, the site's default.
TEST(GeneratorControls, ADateIsShownInTheViewTagsFormatElseInTheOneItsKeySets) {
  struct Case {
    int format, keyed;
    const char* shown;
  } cases[] = {{0, 0, "G"}, {0, 7, "dd/MM/yyyy"}, {0, 11, "dd/MM/yyyy HH:mm:ss"}, {5, 7, "yyyy/MM/dd"}, {0, 8, "G"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.keyed));
    QTemporaryDir dir;
    QJsonObject script = sitetest::DemoScript(dir.path());
    ChangeField(script, "orders", "order_date", [&](QJsonObject& f) {
      f["DTNamedFormat"] = c.format;
      f["DtFormat"] = c.keyed;
    });
    const QString path = dir.path() + "/script.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString tags = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/OrdersTags.cs"));
    const QString tag = Declared(tags, "OrderDate");
    ASSERT_FALSE(tag.isEmpty()) << tags.toStdString();
    // "G" is the default of a ViewTag, which the declaration leaves to it.
    if (QString(c.shown) == "G")
      EXPECT_FALSE(tag.contains("DateFormat = ")) << tag.toStdString();
    else
      EXPECT_TRUE(tag.contains(QStringLiteral("DateFormat = \"%1\",").arg(c.shown))) << tag.toStdString();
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
