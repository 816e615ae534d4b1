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

TEST(GeneratorControls, RefusesUnsafeFieldSettingsNamingTheMember) {
  QTemporaryDir dir;
  const QString script = dir.path() + "/script.json";
  WriteScript("sqlite-demo.json",
              {{"OUT", dir.path() + "/site"}, {"DB", dir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
               {"BASE", testsupport::SourceDir() + "/basefolder"}},
              script);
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

}  // namespace
