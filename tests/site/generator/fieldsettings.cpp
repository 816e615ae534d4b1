// The field settings of the add and edit forms' controls: a password box's strength meter and
// generated password, a text box's date or time picker.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

void ChangeField(QJsonObject& AScript, const QString& ATable, const QString& AField,
                 const std::function<void(QJsonObject&)>& AChange) {
  QJsonArray objects = AScript["objects"].toArray();
  for (QJsonValueRef o : objects) {
    QJsonObject object = o.toObject();
    if (object["TableName"].toString() != ATable) continue;
    QJsonArray fields = object["Fields"].toArray();
    for (QJsonValueRef f : fields) {
      QJsonObject field = f.toObject();
      if (field["FieldName"].toString() == AField) AChange(field);
      f = field;
    }
    object["Fields"] = fields;
    o = object;
  }
  AScript["objects"] = objects;
}

// The add page of the demo script after AChange to one field of one table.
QString AddPage(const QString& ATable, const QString& AField, const std::function<void(QJsonObject&)>& AChange,
                const QString& APage) {
  QTemporaryDir dir;
  QJsonObject script = DemoScript(dir.path());
  ChangeField(script, ATable, AField, AChange);
  const QString path = dir.path() + "/script.json";
  testsupport::WriteAll(path, QJsonDocument(script).toJson());
  const Outcome r = Generate(path);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/" + APage + "/Create.cshtml"));
}

}  // namespace

// customers.contact (up to 60 characters) as a password box; the meter and the button each by
// its own setting, never on a box that is no password.
TEST(GeneratorFieldSettings, APasswordBoxHasItsStrengthMeterAndGeneratorEachByItsSetting) {
  struct Case {
    const char* tag;
    bool strength, generate;
  } cases[] = {{"PASSWORD", false, false}, {"PASSWORD", true, false}, {"PASSWORD", false, true},
               {"PASSWORD", true, true},   {"TEXT", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.strength ? " strength" : "") + (c.generate ? " generate" : ""));
    const QString page = AddPage("customers", "contact", [&](QJsonObject& f) {
      f["EditTag"] = c.tag;
      f["CheckPwdStrength"] = c.strength;
      f["GenPwd"] = c.generate;
    }, "Customers");
    const bool password = QString(c.tag) == "PASSWORD";
    ASSERT_EQ(page.contains(R"(<input type="password" id="Item_Contact")"), password) << page.toStdString();
    EXPECT_EQ(page.contains(R"(data-strength="Item_Contact_Strength")"), password && c.strength);
    EXPECT_EQ(page.contains(R"(<meter id="Item_Contact_Strength" class="password-strength")"), password && c.strength);
    EXPECT_EQ(page.contains(R"(<button type="button" class="password-generate" data-generate="Item_Contact" data-length="16">)"),
              password && c.generate)
        << page.toStdString();
  }
}

// orders.notes (a text column) with the picker on or off, by its check and date format.
TEST(GeneratorFieldSettings, ATextBoxUsesTheBrowsersDateOrTimePickerOnlyWhenItsSettingIsOn) {
  struct Case {
    bool picker;
    const char* validate;
    int format;
    const char* type;  // nullptr: a plain text box
  } cases[] = {
      {false, "DATE", 0, nullptr}, {true, "DATE", 0, "date"},    {true, "", 5, "date"},
      {true, "", 9, "datetime-local"}, {true, "TIME", 0, "time"}, {true, "", 4, "time"},
      {true, "", 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker ? "on " : "off ") + c.validate + " " + std::to_string(c.format));
    const QString page = AddPage("orders", "notes", [&](QJsonObject& f) {
      f["EditTag"] = "TEXT";
      f["PopupCalendar"] = c.picker;
      f["Validate"] = c.validate;
      f["DTNamedFormat"] = c.format;
    }, "Orders");
    const qsizetype at = page.indexOf(R"(<input asp-for="Item.Notes")");
    ASSERT_GE(at, 0) << page.toStdString();
    const QString input = page.mid(at, page.indexOf("/>", at) - at);
    if (c.type) {
      EXPECT_TRUE(input.contains(QString(R"(type="%1")").arg(c.type))) << input.toStdString();
    } else {
      EXPECT_FALSE(input.contains("type=")) << input.toStdString();
    }
  }
}
