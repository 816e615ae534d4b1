// The generator's security settings on the demo's script fixture: the settings it refuses, the
// CAPTCHA warning and the pages that get a challenge, the mail on a password change, and the user
// table's password kept out of every page but the add form.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

class SecurityGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  // The demo fixture with a user-table login on customers (contact, email) and the given
  // project, database and customers members.
  Outcome Run(const QJsonObject& project, const QJsonObject& database = {}, const QJsonObject& customers = {},
              const QJsonArray& extensions = {}) {
    const QString path = Dir.path() + "/script.json";
    WriteScript("sqlite-demo.json",
                {{"OUT", Out()}, {"DB", Dir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
                 {"BASE", testsupport::SourceDir() + "/basefolder"}},
                path);
    QJsonObject script = QJsonDocument::fromJson(testsupport::ReadAll(path)).object();
    const auto merge = [](QJsonObject to, const QJsonObject& from) {
      for (auto i = from.begin(); i != from.end(); ++i) to[i.key()] = i.value();
      return to;
    };
    script["project"] = merge(script["project"].toObject(), merge({{"SecurityType", "Use Table"}, {"SecurityTable", "customers"},
                                                                   {"LoginNameField", "contact"}, {"LoginPasswordField", "email"}},
                                                                  project));
    script["database"] = merge(script["database"].toObject(), database);
    QJsonArray objects = script["objects"].toArray();
    for (int i = 0; i < objects.size(); ++i)
      if (objects[i].toObject()["TableName"] == "customers") objects[i] = merge(objects[i].toObject(), customers);
    script["objects"] = objects;
    if (!extensions.isEmpty()) script["extensions"] = extensions;
    if (Edit) Edit(script);
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    return Generate(path);
  }
  // A change of the script beyond the members (a field's), made before it is written.
  std::function<void(QJsonObject&)> Edit;
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }
};

}  // namespace

TEST_F(SecurityGenerator, RefusesSettingsTheSiteCannotEnforce) {
  struct Case {
    QJsonObject project, database, customers;
    const char* error;
  } cases[] = {
      {{{"SecurityType", "Sometimes"}}, {}, {}, R"(project.SecurityType "Sometimes" is none of None, Hard Code, Use Table, Both)"},
      {{{"SecurityType", "Hard Code"}, {"AdminLogin", "chief"}}, {}, {}, "The administrator login needs a login name and a password."},
      {{{"LoginNameField", "nick"}}, {}, {}, R"(The user table customers has no login name field "nick".)"},
      {{{"LoginPasswordField", "contact"}}, {}, {}, "The login name and the password of the user table are one field."},
      {{{"SecurityTable", "nobody"}}, {}, {}, R"(project.SecurityTable "nobody" is not an object of the site.)"},
      {{}, {{"UserLevelField", "rank"}}, {}, R"(The user table customers has no user level field "rank".)"},
      {{}, {}, {{"UserLevelPermissions", R"(0,"Default",8;1,"Sales")"}},
       R"(objects[1].UserLevelPermissions: "1,"Sales"" is no user level entry (position, "name", permission))"},
      {{{"PwdRecoveryPage", true}, {"EmailField", "phone"}}, {}, {}, R"(The user table customers has no e-mail field "phone".)"},
      // Dynamic levels name the level table's id and name fields, and the permission table's.
      {{}, QJsonObject{{"UseDynamicUserLevel", true}, {"UserLevelTable", "categories"}, {"UserLevelIDFld", "rank"},
                       {"UserLevelNameFld", "category_name"}, {"UserLevelPrivTable", "products"}, {"TableNameFld", "product_name"},
                       {"UserLevelFld", "category_id"}, {"UserLevelPrivFld", "unit_price"}, {"UserLevelField", "city"}},
       {}, R"(database.UserLevelIDFld "rank": the user level table categories has no such field.)"},
      {{}, QJsonObject{{"UseDynamicUserLevel", true}, {"UserLevelTable", "categories"}, {"UserLevelIDFld", "category_id"},
                       {"UserLevelNameFld", "title"}, {"UserLevelPrivTable", "products"}, {"TableNameFld", "product_name"},
                       {"UserLevelFld", "category_id"}, {"UserLevelPrivFld", "unit_price"}, {"UserLevelField", "city"}},
       {}, R"(database.UserLevelNameFld "title": the user level table categories has no such field.)"},
      {{{"RegPage", true}, {"RegPageActivate", true}, {"ActivatedField", "active"}}, {}, {},
       "Registration with activation needs the e-mail field and the activated field of the user table."},
      // The site sets a registrant's activation: it cannot be his login name as well.
      {{{"RegPage", true}, {"RegPageActivate", true}, {"EmailField", "city"}, {"ActivatedField", "contact"}}, {}, {},
       "The login name, password or e-mail field of the user table is also one the site sets."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Outcome r = Run(c.project, c.database, c.customers);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QString("Error: ") + c.error);
  }
}

TEST_F(SecurityGenerator, KeepsThePasswordOffEveryPageButTheAddFormAndWarnsOfAMissingCaptcha) {
  const Outcome r = Run({{"Md5", true}, {"LoginPageCaptcha", true}, {"RegPageCaptcha", false}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: LoginPageCaptcha: no enabled extension provides a CAPTCHA; the page is generated without one."));
  EXPECT_FALSE(r.out.contains("RegPageCaptcha"));
  for (const char* page : {"Pages/Customers/Index.cshtml", "Pages/Customers/Details.cshtml", "Pages/Customers/Edit.cshtml"})
    EXPECT_FALSE(Written(page).contains("Item.Email") || Written(page).contains(".Email)")) << page;
  EXPECT_FALSE(Written("Data/CustomersTable.cs").contains("LIKE @q ESCAPE '!' OR LOWER(\"email\")")) << "not searched";
  EXPECT_TRUE(Written("Pages/Customers/Create.cshtml").contains("Item.Email"));
  EXPECT_TRUE(Written("Pages/Customers/Create.cshtml.cs").contains("Item.Email = Accounts.ForStore(Item.Email);"));
  EXPECT_TRUE(Written("Pages/Customers/Edit.cshtml.cs").contains("[Needs(\"customers\", Right.Edit)]"));
}

TEST_F(SecurityGenerator, TheUserListOffersOnlyTheActionsWhoseStateTheSiteKeeps) {
  // Failed logins are tracked: their reset is offered; no activation: nothing to resend.
  Outcome r = Run({{"CheckLoginRetry", true}, {"ResetLoginRetry", true}, {"ResendRegisterEmail", true}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: ResendRegisterEmail: registration needs no activation; the user list does not offer it.")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("ResetLoginRetry:"));
  QString list = Written("Pages/Customers/Index.cshtml");
  EXPECT_TRUE(list.contains("value=\"ResetLoginRetry\"") && list.contains("name=\"sel\""));
  EXPECT_FALSE(list.contains("ResendRegisterEmail"));
  EXPECT_FALSE(Written("Pages/Orders/Index.cshtml").contains("handler=\"Users\"")) << "only the user table's list";

  r = Run({{"ResetLoginRetry", true}, {"SetPasswordExpired", true}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: ResetLoginRetry: the site does not track failed logins; the user list does not offer it."));
  EXPECT_TRUE(r.out.contains("Warning: SetPasswordExpired: passwords do not expire; the user list does not offer it."));
  list = Written("Pages/Customers/Index.cshtml");
  EXPECT_FALSE(list.contains("asp-page-handler=\"Users\""));
  EXPECT_FALSE(Written("Pages/Customers/Index.cshtml.cs").contains("OnPostUsersAsync"));
}

// Each page's CAPTCHA option puts a challenge on that page alone, checked first in its post, once
// the project enables the extension; without it the option is a warning and no page has one.
TEST_F(SecurityGenerator, PutsAChallengeOnEachPageWhoseCaptchaOptionIsSetOnceTheExtensionIsEnabled) {
  const QJsonArray extension{QJsonObject{{"Name", "CAPTCHA"}}};
  const QJsonObject pages{{"ChgPwdPage", true}, {"PwdRecoveryPage", true}, {"EmailField", "city"}, {"RegPage", true}};
  struct Page {
    const char *option, *page;
  } all[] = {{"LoginPageCaptcha", "Pages/Login"},
             {"RegPageCaptcha", "Pages/Register"},
             {"ChangePwdCaptcha", "Pages/ChangePassword"},
             {"ForgotPwdCaptcha", "Pages/ForgotPassword"},
             {"AddCaptcha", "Pages/Customers/Create"},
             {"EditCaptcha", "Pages/Customers/Edit"}};
  for (const Page& on : all) {
    SCOPED_TRACE(on.option);
    const bool table = QString(on.option).startsWith("Add") || QString(on.option).startsWith("Edit");
    QJsonObject project = pages, customers;
    (table ? customers : project)[on.option] = true;
    Outcome r = Run(project, {}, customers, extension);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("CAPTCHA")) << r.out.toStdString();
    for (const Page& p : all) {
      SCOPED_TRACE(p.page);
      EXPECT_EQ(Written(QString(p.page) + ".cshtml.cs").contains("Captcha.PassedAsync(HttpContext"), &p == &on);
      EXPECT_EQ(Written(QString(p.page) + ".cshtml").contains("name=\"CaptchaAnswer\""), &p == &on);
    }
    EXPECT_TRUE(Written("Data/Captcha.cs").contains("Used = true;"));
    // Without the extension: a warning, and no challenge anywhere.
    r = Run(project, {}, customers);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(table ? QString("customers: the %1 page asks for a CAPTCHA, which no extension of the project provides")
                                           .arg(QString(on.option).startsWith("Add") ? "add" : "edit")
                                     : QString("Warning: %1: no enabled extension provides a CAPTCHA").arg(on.option)))
        << r.out.toStdString();
    EXPECT_TRUE(Written("Data/Captcha.cs").contains("Used = false;"));
    EXPECT_FALSE(Written(QString(on.page) + ".cshtml.cs").contains("Captcha"));
  }
}

// The change of a password is mailed to the user only with "Send email" on, and only where the user
// table has an e-mail field.
TEST_F(SecurityGenerator, MailsAPasswordChangeOnlyWhenAskedAndTheUserTableHasAnAddress) {
  struct Case {
    QJsonObject project;
    bool mails;
    const char* warning;
  } cases[] = {
      {{{"ChgPwdPage", true}, {"ChgPwdEmail", true}, {"EmailField", "city"}}, true, nullptr},
      {{{"ChgPwdPage", true}, {"ChgPwdEmail", false}, {"EmailField", "city"}}, false, nullptr},
      {{{"ChgPwdPage", true}, {"ChgPwdEmail", true}}, false,
       "Warning: ChgPwdEmail: the user table has no e-mail field; no mail is sent on a password change."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QJsonDocument(c.project).toJson().toStdString());
    const Outcome r = Run(c.project);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Written("Pages/ChangePassword.cshtml.cs").contains("SendPasswordChangedAsync(name)"), c.mails);
    EXPECT_EQ(Written("Data/Accounts.cs").contains("Texts.Phrase(\"PasswordChangedSubject\")"), c.mails);
    if (c.warning) {
      EXPECT_TRUE(r.out.contains(c.warning)) << r.out.toStdString();
    }
  }
}

// The registration form in the pages of the user table's fields, only with "Registration page"
// on the Multi-Page options; one page of fields is no multi-page form.
TEST_F(SecurityGenerator, DrawsTheRegistrationFormInPagesOnlyWhenAsked) {
  const QJsonObject project{{"RegPage", true}, {"EmailField", "city"}};
  struct Case {
    bool multi;
    int cityPage;
    bool pages;
  } cases[] = {{true, 2, true}, {false, 2, false}, {true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("multi %1, city on page %2").arg(c.multi).arg(c.cityPage).toStdString());
    Edit = [&](QJsonObject& script) { ChangeField(script, "customers", "city", [&](QJsonObject& f) { f["PageNo"] = c.cityPage; }); };
    QJsonObject p = project;
    p["RegisterMultiPage"] = c.multi;
    const Outcome r = Run(p);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = Written("Pages/Register.cshtml");
    EXPECT_EQ(page.contains("data-multi-page=\"tabs\""), c.pages);
    EXPECT_EQ(page.contains(R"(Accounts.RegisterFields.Where(f => f.Input is "City"))"), c.pages) << page.toStdString();
    EXPECT_EQ(page.contains(R"(Accounts.RegisterFields.Where(f => f.Input is "Contact" or "Email"))"), c.pages);
    EXPECT_EQ(page.count("name=\"Values[@f.Input]\""), c.pages ? 2 : 1);
  }
}

// Where a registrant goes once his account is made: a page of the user table by its code, or a
// page of the site typed as a relative path; a keyed page, an address outside the site and an
// account that awaits activation keep him as the warning says.
TEST_F(SecurityGenerator, LeadsARegistrantToTheReturnPageOnceHisAccountIsMade) {
  struct Case {
    QJsonObject project;
    const char *redirect, *warning;
  } cases[] = {
      {{}, nullptr, nullptr},
      {{{"ReturnOnRegister", "_LIST"}}, "~/Customers", nullptr},
      {{{"ReturnOnRegister", "_ADD"}}, "~/Customers/Create", nullptr},
      {{{"ReturnOnRegister", "Orders?welcome=1"}}, "~/Orders?welcome=1", nullptr},
      {{{"ReturnOnRegister", "_VIEW"}}, "~/Customers", "ReturnOnRegister: the view page needs a record"},
      {{{"ReturnOnRegister", "https://example.invalid/"}}, "~/Customers", "is no relative path of the site"},
      {{{"ReturnOnRegister", "_LIST"}, {"LoginAfterRegister", true}}, "~/Customers", nullptr},
      {{{"ReturnOnRegister", "_LIST"}, {"RegPageActivate", true}, {"ActivatedField", "country"}}, nullptr,
       "ReturnOnRegister: registration needs activation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QJsonDocument(c.project).toJson(QJsonDocument::Compact).toStdString());
    QJsonObject p = c.project;
    p["RegPage"] = true;
    p["EmailField"] = "city";
    const Outcome r = Run(p);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = Written("Pages/Register.cshtml.cs");
    if (c.redirect) {
      EXPECT_TRUE(page.contains(QString("return LocalRedirect(\"%1\");").arg(c.redirect))) << page.toStdString();
      EXPECT_FALSE(page.contains("Done = Texts.Phrase"));
    } else {
      EXPECT_FALSE(page.contains("return LocalRedirect(")) << page.toStdString();
      EXPECT_TRUE(page.contains("Done = Texts.Phrase"));
    }
    if (c.warning) {
      EXPECT_TRUE(r.out.contains(c.warning)) << r.out.toStdString();
    } else {
      EXPECT_FALSE(r.out.contains("ReturnOnRegister")) << r.out.toStdString();
    }
  }
}

// "Track login/logout activities" puts the logins and logouts into the audit trail (its daily
// file here, as no table is named); without it, or on a site without logins, none are written.
TEST_F(SecurityGenerator, LoginsAndLogoutsReachTheAuditTrailOnlyWhenTracked) {
  struct Case {
    QJsonObject project;
    bool tracked;
    const char* warning;
  } cases[] = {
      {{{"LogInOutAuditTrail", true}}, true, nullptr},
      {{{"LogInOutAuditTrail", false}}, false, nullptr},
      {{{"LogInOutAuditTrail", true}, {"SecurityType", "None"}}, false,
       "project.LogInOutAuditTrail is on, but the site has no logins (SecurityType None); it records none."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QJsonDocument(c.project).toJson().toStdString());
    QDir(Out()).removeRecursively();
    const Outcome r = Run(c.project);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString exports = Written("Data/Exports.cs");
    EXPECT_EQ(exports.contains("public static async Task LogInOutAsync("), c.tracked);
    if (c.tracked) {
      EXPECT_TRUE(Written("Pages/Login.cshtml.cs").contains(".Data.AuditTrail.LogInOutAsync(HttpContext.RequestServices, true,"));
      EXPECT_TRUE(Written("Pages/Logout.cshtml.cs").contains(".Data.AuditTrail.LogInOutAsync(HttpContext.RequestServices, false,"));
      EXPECT_TRUE(Written("Program.cs").contains("AuditTrail.Folder = "));
    } else if (QFile::exists(Out() + "/Pages/Login.cshtml.cs")) {
      EXPECT_FALSE(Written("Pages/Login.cshtml.cs").contains("AuditTrail"));
    }
    if (c.warning) EXPECT_TRUE(r.out.contains(QString("Warning: ") + c.warning)) << r.out.toStdString();
  }
}

// "No cache" makes every page's answer uncacheable after the static files are served; the
// site's default leaves caching to ASP.NET Core.
TEST_F(SecurityGenerator, NoCacheMarksThePagesAnswersUncacheable) {
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    const Outcome r = Run({{"AllowCache", allow}});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString program = Written("Program.cs");
    const qsizetype header = program.indexOf("Headers.CacheControl = \"no-store, no-cache, max-age=0\"");
    EXPECT_EQ(header >= 0, !allow);
    if (!allow) EXPECT_LT(program.indexOf("app.UseStaticFiles();"), header);
  }
}
