// The CAPTCHA extension on a site of its own (the demo's tables, its customers the user table):
// the challenge on the login, registration, password recovery and change-password pages and on
// the add and edit pages of orders, all of whose options are set there, and the same pages
// without one where the option is off (categories, and the shared site's account pages). Each
// page with a challenge refuses a post without its answer and one whose answer was spent, on
// the server, and takes a fresh right answer. A change of password mails its owner.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

class CaptchaSite {
 public:
  CaptchaSite() {
    FDb = FDir.path() + "/demo.db";
    EXPECT_TRUE(QFile::copy(testsupport::BinaryDir() + "/demo/demo.db", FDb));
    QFile(FDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Sql("UPDATE customers SET company = '" + passwordhash::Hash("Cap-Pw1") + "' WHERE customer_id = 1");
    const QString script = FDir.path() + "/script.json";
    WriteScript("sqlite-demo.json",
                {{"OUT", Folder()}, {"DB", FDb}, {"TEMPLATE", TemplateFolder()}, {"BASE", testsupport::SourceDir() + "/basefolder"}},
                script);
    QJsonObject root = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
    QJsonObject project = root["project"].toObject();
    FSmtp = FreePort();
    const QJsonObject settings{{"SecurityType", "Use Table"}, {"SecurityTable", "customers"}, {"LoginNameField", "contact"},
                               {"LoginPasswordField", "company"}, {"Md5", true}, {"CaseSensitive", true}, {"EmailField", "email"},
                               {"ChgPwdPage", true}, {"ChgPwdEmail", true}, {"PwdRecoveryPage", true}, {"RegPage", true},
                               {"LoginPageCaptcha", true}, {"RegPageCaptcha", true}, {"ChangePwdCaptcha", true},
                               {"ForgotPwdCaptcha", true}, {"SMTPServer", "127.0.0.1"}, {"SMTPServerPort", FSmtp},
                               {"FromEmail", "site@example.com"}};
    for (auto i = settings.begin(); i != settings.end(); ++i) project[i.key()] = i.value();
    root["project"] = project;
    QJsonArray objects = root["objects"].toArray();
    for (int i = 0; i < objects.size(); ++i) {
      QJsonObject o = objects[i].toObject();
      if (o["TableName"] == "orders") {
        o["AddCaptcha"] = true;
        o["EditCaptcha"] = true;
      }
      // Confirmed before it is saved: the answer is checked on both posts, spent by the second.
      if (o["TableName"] == "products") {
        o["AddCaptcha"] = true;
        o["AddConfirm"] = true;
      }
      objects[i] = o;
    }
    root["objects"] = objects;
    // The registration asks for the login name, the password and the address.
    ChangeField(root, "customers", "contact", [](QJsonObject& f) { f["Register"] = true; });
    ChangeField(root, "customers", "email", [](QJsonObject& f) { f["Register"] = true; });
    root["extensions"] = QJsonArray{QJsonObject{{"Name", "CAPTCHA"}, {"File", "captcha.js"},
                                                {"Folder", testsupport::SourceDir() + "/basefolder/extensions"}}};
    testsupport::WriteAll(script, QJsonDocument(root).toJson());
    const Outcome g = Generate(script);
    EXPECT_EQ(g.exitCode, 0) << g.out.toStdString() << g.err.toStdString();
    EXPECT_FALSE(g.out.contains("CAPTCHA")) << g.out.toStdString();
    const Outcome b = RunProgram("dotnet", {"build", "-nologo", "-v", "quiet", "-p:UseSharedCompilation=false"}, Folder(), DotnetEnv(), 600000);
    EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
    if (b.exitCode == 0) FSite = std::make_unique<Site>(Folder());
  }
  ~CaptchaSite() {
    FSite.reset();
    QSqlDatabase::removeDatabase("captcha-site");
  }
  bool Started() const { return FSite && FSite->Started(); }
  QString Problem() const { return FSite ? FSite->Problem() : QString("not built"); }
  QString Url(const QString& path) const { return FSite->Url(path); }
  QString Folder() const { return FDir.path() + "/site"; }
  int SmtpPort() const { return FSmtp; }
  QString TempDir() const { return FDir.path(); }

  QString Sql(const QString& sql) {
    if (!QSqlDatabase::contains("captcha-site")) {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "captcha-site");
      db.setDatabaseName(FDb);
      db.open();
    }
    QSqlQuery q(QSqlDatabase::database("captcha-site"));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0).toString() : QString();
  }
  // The answer the site keeps for the challenge of a form (what a reader of its picture types).
  QString Answer(const QString& html) {
    const QString id = Challenge(html);
    return id.isEmpty() ? QString() : Sql("SELECT value FROM qz_site_state WHERE kind = 'captcha' AND name = '" + id + "'");
  }
  static QString Challenge(const QString& html) {
    return QRegularExpression(R"re(name="CaptchaId" value="([0-9A-F]{32})")re").match(html).captured(1);
  }

 private:
  QTemporaryDir FDir;
  QString FDb;
  int FSmtp = 0;
  std::unique_ptr<Site> FSite;
};

const char* const kWrong = "The characters typed are not those of the picture";

// The page's own form (the layout's logout form comes first for a user who is logged in) with
// the fields changed and the challenge's id (the form's, or the one given); answer: what goes
// into the challenge's box (nullptr: the box left out, as a post that never saw the form).
QList<QPair<QString, QString>> Filled(const QString& html, const QList<QPair<QString, QString>>& values, const QString* answer,
                                      const QString& id = {}) {
  const qsizetype form = html.indexOf(QRegularExpression(R"(<form method="post" class="[^"]*qz-form)"));
  QList<QPair<QString, QString>> fields;
  for (const auto& f : FormFields(html.mid(form < 0 ? 0 : form))) {
    if (f.first == "CaptchaAnswer" || f.first == "CaptchaId") continue;
    const auto v = std::find_if(values.begin(), values.end(), [&](const auto& x) { return x.first == f.first; });
    fields << (v == values.end() ? f : *v);
  }
  for (const auto& v : values)
    if (std::none_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == v.first; })) fields << v;
  fields << qMakePair(QString("CaptchaId"), id.isEmpty() ? CaptchaSite::Challenge(html) : id);
  if (answer) fields << qMakePair(QString("CaptchaAnswer"), *answer);
  return fields;
}

}  // namespace

TEST_F(SiteSqlite, SecurityCaptchaRefusesAMissingAndASpentAnswerOnEachPageWhoseOptionIsSet) {
  // The shared site sets no CAPTCHA option: its account pages have no challenge.
  {
    Http http;
    for (const char* page : {"/Login", "/Register", "/ForgotPassword"}) {
      const Response r = http.Get(Url(page));
      EXPECT_EQ(r.status, 200) << page;
      EXPECT_FALSE(r.body.contains("CaptchaAnswer")) << page;
    }
  }
  CaptchaSite site;
  ASSERT_TRUE(site.Started()) << site.Problem().toStdString();
  QTemporaryDir mails;
  SmtpListener listener(site.SmtpPort(), mails.path());
  const auto url = [&](const QString& p) { return site.Url(p); };

  // Each page: a post without the answer, then the right answer, then the same challenge and
  // answer again (a replay, with a form token of its own), then a wrong answer. posted(r) tells
  // whether the post did what the page is for; undo() puts the database back for the next try.
  struct PageCase {
    QString page;
    QList<QPair<QString, QString>> values;
    std::function<bool(const Response&)> posted;
    std::function<void()> undo;
  };
  const QString orders = site.Sql("SELECT COUNT(*) FROM orders");
  const QString notes = site.Sql("SELECT COALESCE(notes, 'NULL') FROM orders WHERE order_id = 1");
  const QString restore = notes == "NULL" ? notes : "'" + QString(notes).replace("'", "''") + "'";
  const QList<PageCase> cases = {
      {"/Login",
       {{"UserName", "Contact 1"}, {"Password", "Cap-Pw1"}},
       [](const Response& r) { return r.status == 302; },
       [] {}},
      {"/Register",
       {{"Values[Contact]", "newcomer"}, {"Values[Company]", "New-Pw1"}, {"Confirm", "New-Pw1"}, {"Values[Email]", "new@example.com"}},
       [&](const Response&) { return site.Sql("SELECT COUNT(*) FROM customers WHERE contact = 'newcomer'") == "1"; },
       [&] { site.Sql("DELETE FROM customers WHERE contact = 'newcomer'"); }},
      {"/ForgotPassword",
       {{"Email", "customer2@example.com"}},
       [](const Response& r) { return HtmlText(r.body).contains("If an account has this address"); },
       [] {}},
      {"/Orders/Create",
       {{"Item.CustomerId", "2"}, {"Item.OrderDate", "2026-01-02"}, {"Item.Notes", "captcha add"}},
       [&](const Response&) { return site.Sql("SELECT COUNT(*) FROM orders WHERE notes = 'captcha add'") == "1"; },
       [&] { site.Sql("DELETE FROM orders WHERE notes = 'captcha add'"); }},
      {"/Orders/Edit?k0=1",
       {{"Item.Notes", "captcha edit"}},
       [&](const Response&) { return site.Sql("SELECT notes FROM orders WHERE order_id = 1") == "captcha edit"; },
       [&] { site.Sql("UPDATE orders SET notes = " + restore + " WHERE order_id = 1"); }},
  };
  // The table's pages are a logged-in user's (his login solves its own challenge).
  Http user;
  {
    const Response form = user.Get(url("/Login"));
    const QString answer = site.Answer(form.body);
    ASSERT_FALSE(answer.isEmpty()) << form.body.toStdString();
    const Response in = user.Post(url("/Login"), Filled(form.body, {{"UserName", "Contact 1"}, {"Password", "Cap-Pw1"}}, &answer));
    ASSERT_EQ(in.status, 302) << HtmlText(in.body).toStdString();
  }
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.page.toStdString());
    Http visitor;
    Http& http = c.page.startsWith("/Orders") ? user : visitor;
    // Missing: no answer at all, and an empty one.
    const QString empty;
    for (const QString* answer : {static_cast<const QString*>(nullptr), &empty}) {
      const Response form = http.Get(url(c.page));
      ASSERT_EQ(form.status, 200);
      ASSERT_FALSE(CaptchaSite::Challenge(form.body).isEmpty()) << "the page shows a challenge";
      const Response r = http.Post(url(c.page), Filled(form.body, c.values, answer));
      EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << r.status << r.body.toStdString();
      EXPECT_FALSE(c.posted(r));
    }
    // Right: the post does its work; its picture is a picture of strokes, no text of the answer.
    Response form = http.Get(url(c.page));
    const QString id = CaptchaSite::Challenge(form.body), answer = site.Answer(form.body);
    ASSERT_EQ(answer.size(), 5);
    const Answer picture = GetAs(http, url("/Captcha?id=" + id));
    EXPECT_EQ(picture.status, "200");
    EXPECT_TRUE(picture.headers.value("content-type").startsWith("image/svg+xml"));
    EXPECT_EQ(picture.headers.value("cache-control"), "no-store");
    EXPECT_TRUE(picture.body.contains("<path")) << picture.body.left(300).toStdString();
    EXPECT_FALSE(picture.body.contains("<text") || picture.body.contains(answer.toUtf8())) << "the answer is not in the picture as text";
    Response r = http.Post(url(c.page), Filled(form.body, c.values, &answer));
    EXPECT_TRUE(c.posted(r)) << r.status << r.body.toStdString();
    EXPECT_FALSE(HtmlText(r.body).contains(kWrong));
    c.undo();
    // Replayed: the spent challenge with its right answer, on a fresh form of another client.
    Http replay;
    Http& again = c.page.startsWith("/Orders") ? user : replay;
    form = again.Get(url(c.page));
    r = again.Post(url(c.page), Filled(form.body, c.values, &answer, id));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << r.status << r.body.toStdString();
    EXPECT_FALSE(c.posted(r)) << "a spent challenge passes no more";
    // Wrong: refused, and the challenge is spent by it (its right answer after it fails too).
    form = again.Get(url(c.page));
    const QString right = site.Answer(form.body);
    const QString wrong = right == "AAAAA" ? "CCCCC" : "AAAAA";
    r = again.Post(url(c.page), Filled(form.body, c.values, &wrong));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong));
    r = again.Post(url(c.page), Filled(form.body, c.values, &right, CaptchaSite::Challenge(form.body)));
    EXPECT_FALSE(c.posted(r)) << "a wrong answer spends the challenge";
    c.undo();
  }
  EXPECT_EQ(site.Sql("SELECT COUNT(*) FROM orders"), orders);

  // The change of the password: refused without the answer, made with it, and mailed.
  {
    const QList<QPair<QString, QString>> change{{"Current", "Cap-Pw1"}, {"New", "Cap-Pw2"}, {"Confirm", "Cap-Pw2"}};
    Response form = user.Get(url("/ChangePassword"));
    Response r = user.Post(url("/ChangePassword"), Filled(form.body, change, nullptr));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << r.body.toStdString();
    const QString id = CaptchaSite::Challenge(r.body), answer = site.Answer(r.body);
    r = user.Post(url("/ChangePassword"), Filled(r.body, change, &answer));
    EXPECT_TRUE(HtmlText(r.body).contains("Your password has been changed.")) << r.body.toStdString();
    EXPECT_TRUE(passwordhash::Verify(site.Sql("SELECT company FROM customers WHERE customer_id = 1"), "Cap-Pw2"));
    const QList<QPair<QString, QString>> back{{"Current", "Cap-Pw2"}, {"New", "Cap-Pw1"}, {"Confirm", "Cap-Pw1"}};
    form = user.Get(url("/ChangePassword"));
    r = user.Post(url("/ChangePassword"), Filled(form.body, back, &answer, id));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << "a spent challenge passes no more";
    EXPECT_TRUE(passwordhash::Verify(site.Sql("SELECT company FROM customers WHERE customer_id = 1"), "Cap-Pw2"));
    // The recovery's mail, then this one.
    const QStringList sent = listener.Messages(2);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.filter("To: customer1@example.com").size() == 1) << sent.join("\n----\n").toStdString();
    EXPECT_TRUE(sent.filter("has been changed").size() == 1);
    EXPECT_TRUE(sent.filter("Cap-Pw2").isEmpty()) << "no password by mail";
  }

  // A confirmed add: the first post with the right answer shows the values to confirm (the
  // challenge carried along, nothing saved); the confirming post saves once, and again it is refused.
  {
    const QList<QPair<QString, QString>> product{{"Item.ProductName", "confirmed product"}, {"Item.CategoryId", "1"}, {"Item.UnitPrice", "2.50"}, {"Item.InStock", "3"}};
    const auto saved = [&] { return site.Sql("SELECT COUNT(*) FROM products WHERE product_name = 'confirmed product'"); };
    Response form = user.Get(url("/Products/Create"));
    const QString answer = site.Answer(form.body);
    ASSERT_FALSE(answer.isEmpty()) << form.body.toStdString();
    Response r = user.Post(url("/Products/Create"), Filled(form.body, product, nullptr));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << "no answer, no confirming step";
    form = user.Get(url("/Products/Create"));
    const QString id = CaptchaSite::Challenge(form.body), right = site.Answer(form.body);
    r = user.Post(url("/Products/Create"), Filled(form.body, product, &right));
    ASSERT_TRUE(HtmlText(r.body).contains("Please confirm these values.")) << r.body.toStdString();
    EXPECT_EQ(saved(), "0");
    EXPECT_TRUE(r.body.contains("name=\"CaptchaId\" value=\"" + id + "\"")) << "the confirming form carries the challenge";
    QList<QPair<QString, QString>> confirmed = product;
    confirmed << qMakePair(QString("confirmed"), QString("true"));
    const Response done = user.Post(url("/Products/Create"), Filled(r.body, confirmed, &right, id));
    EXPECT_EQ(done.status, 302) << done.body.toStdString();
    EXPECT_EQ(saved(), "1");
    r = user.Post(url("/Products/Create"), Filled(r.body, confirmed, &right, id));
    EXPECT_TRUE(HtmlText(r.body).contains(kWrong)) << "the confirmed post is not saved twice";
    EXPECT_EQ(saved(), "1");
  }

  // Where the option is off (categories): no challenge, and the post saves without an answer.
  const Response form = user.Get(url("/Categories/Create"));
  ASSERT_EQ(form.status, 200);
  EXPECT_FALSE(form.body.contains("CaptchaAnswer"));
  const Response r = user.Post(url("/Categories/Create"), Filled(form.body, {{"Item.CategoryName", "no challenge"}}, nullptr));
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(site.Sql("SELECT COUNT(*) FROM categories WHERE category_name = 'no challenge'"), "1");
  // A challenge's picture is there only while it stands; a made-up id has none.
  EXPECT_EQ(GetAs(user, url("/Captcha?id=" + QString(32, 'A'))).status, "404");
  EXPECT_EQ(GetAs(user, url("/Captcha?id=../../etc/passwd")).status, "404");
}

}  // namespace sitetest
