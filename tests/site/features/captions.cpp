// Captions and languages on the shared sites: the setup step and the tests.
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "projectmodel/core/tmodellanguage.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

QStringList CaptionsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec(kind, "CREATE TABLE cap_kinds (id INTEGER PRIMARY KEY, name_en TEXT, name_de TEXT)");
  Exec(kind, "INSERT INTO cap_kinds VALUES (1, 'Urgent', 'Dringend'), (2, 'Later', 'Später')");
  Exec(kind, "CREATE TABLE cap_notes (id INTEGER PRIMARY KEY, heading TEXT NOT NULL, body TEXT, photo TEXT, kind INTEGER)");
  Exec(kind, "INSERT INTO cap_notes VALUES (1, 'first', 'text', 'pic.png', 1)");
  return {"cap_kinds", "cap_notes"};
}

void SetUpCaptions(const QString& kind, TModel& model) {
  if (kind != "sqlite") {
    model.Project()->Store(PrjP_HtmlTitle, QStringLiteral("Awkward names"));
    SetObject(model, ServerTable(kind), TblP_Caption, "Order lines");
    Set(model, ServerTable(kind), QString::fromUtf8("größe"), FldP_Caption, QString::fromUtf8("Größe"));
    return;
  }
  // Two languages, English the default, with German captions for some objects, fields and
  // menu items; the rest fall back to their own settings.
  model.Project()->Store(PrjP_MultiLanguage, true);
  model.Project()->Store(PrjP_Languages, "english.xml,german.xml");
  model.Project()->Store(PrjP_DefaultLanguage, "english.xml");
  TModelLanguage& captions = model.Project()->Language();
  captions.SetTableCaption("de-DE", "customers", "TblCaption", "Kunden");
  captions.SetFieldCaption("de-DE", "customers", "company", "FldCaption", "Firma");
  captions.SetTableCaption("de-DE", "Partner suppliers", "TblCaption", "Lieferanten");
  captions.SetFieldCaption("de-DE", "PARTNER SUPPLIERS", "name", "FldCaption", "Name (de)");
  captions.SetMenuCaption("de-DE", "1", "MenuText", "Unsere Kunden");
  captions.SetMenuCaption("de-DE", "2", "MenuText", "Laden");
  captions.SetProjectCaption("de-DE", "BodyTitle", "Demo-Laden");
  captions.SetProjectCaption("de-DE", "FooterText", "Erzeugt von Corvane");
  SetObject(model, "orders", TblP_Caption, "Orders <&> \"all\"");
  SetObject(model, "select", TblP_Caption, "Select");
  SetObject(model, "customer cities", TblP_Caption, "Customer cities");
  SetObject(model, "order details", TblP_Caption, "Order details (notes)");
  SetObject(model, kOddTable, TblP_Caption, "Odd names");
  Set(model, "customer cities", "city", FldP_Caption, "City");
  Set(model, "customer cities", "customers", FldP_Caption, "Customers");
  // The texts of the add form and the image per language: a field's title (its caption where
  // it has none), its error message, the image's alt text and the form's page labels.
  const char* t = "cap_notes";
  Set(model, t, "heading", FldP_ValidateRequired, true);
  Set(model, t, "heading", FldP_Title, "Heading line");
  Set(model, t, "heading", FldP_ErrorMsg, "Give it a heading");
  Set(model, t, "body", FldP_Caption, "Body");
  Set(model, t, "photo", FldP_EditTag, "FILE");
  Set(model, t, "photo", FldP_ViewTag, "IMAGE");
  Set(model, t, "photo", FldP_Alt, "A photo");
  Set(model, t, "heading", FldP_PageNo, 1);
  for (const char* f : {"body", "photo"}) Set(model, t, f, FldP_PageNo, 2);
  SetObject(model, t, TblP_MultiPageAdd, true);
  SetObject(model, t, TblP_MultiPageLabels, "General|More");
  captions.SetFieldCaption("de-DE", t, "heading", "FldTitle", QString::fromUtf8("Überschrift"));
  captions.SetFieldCaption("de-DE", t, "heading", "FldErrMsg", QString::fromUtf8("Bitte eine Überschrift"));
  captions.SetFieldCaption("de-DE", t, "body", "FldCaption", "Inhalt");
  captions.SetFieldCaption("de-DE", t, "photo", "FldAlt", "Ein Foto");
  captions.SetTableCaption("de-DE", t, "TblPageCaption2", "Mehr");
  // A lookup that shows another column of its table in German.
  Set(model, t, "kind", FldP_EditTag, "SELECT");
  Set(model, t, "kind", FldP_LinkTable, "cap_kinds");
  Set(model, t, "kind", FldP_LinkFld, "id");
  Set(model, t, "kind", FldP_LinkDispFld, "name_en");
  Set(model, t, "kind", FldP_PageNo, 1);
  captions.SetFieldCaption("de-DE", t, "kind", "FldTagLnkDisplay", "name_de");
}

namespace {

// The text of a form's label for a field, of its error and of the form's page tabs.
QString LabelOf(const QString& html, const QString& name) {
  const QRegularExpression label(QString(R"re(<label for="%1">([^<]*))re").arg(QRegularExpression::escape(name)));
  return label.match(html).captured(1);
}

QStringList PageTabs(const QString& html) {
  static const QRegularExpression tab(R"re(role="tab">([^<]*)</a>)re");
  QStringList r;
  for (auto m = tab.globalMatch(html); m.hasNext();) r << m.next().captured(1);
  return r;
}

TEST_F(SiteSqlite, FormTitlesMessagesPageLabelsAltTextsAndLookupTextsFollowTheLanguage) {
  struct Case {
    const char* lang;
    QString heading, body, error, alt;
    QStringList pages, kinds;
  } cases[] = {
      {"en-US", "Heading line", "Body", "Give it a heading", "A photo", {"General", "More"}, {"Urgent", "Later"}},
      {"de-DE", QString::fromUtf8("Überschrift"), "Inhalt", QString::fromUtf8("Bitte eine Überschrift"), "Ein Foto",
       {"General", "Mehr"}, {"Dringend", QString::fromUtf8("Später")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    Http http;
    const Response form = http.Get(Url(QString("/CapNotes/Create?lang=%1").arg(c.lang)));
    ASSERT_EQ(form.status, 200);
    EXPECT_EQ(LabelOf(form.body, "Item_Heading"), c.heading) << form.body.toStdString();
    EXPECT_EQ(LabelOf(form.body, "Item_Body"), c.body);
    EXPECT_EQ(PageTabs(form.body), c.pages);
    // The browser's check and the server's say the project's message.
    EXPECT_TRUE(form.body.contains(QString(R"(data-val-required="%1")").arg(c.error)));
    const Response refused = Submit(http, Url("/CapNotes/Create"), {{"Item.Heading", ""}, {"Item.Body", "x"}});
    ASSERT_EQ(refused.status, 200);
    EXPECT_EQ(FieldMessage(refused.body, "Item.Heading"), c.error);
    const Response list = http.Get(Url("/CapNotes"));
    EXPECT_TRUE(list.body.contains(QString(R"(alt="%1")").arg(c.alt)));
    // The lookup's display field of the language, in the list and among the form's choices.
    EXPECT_TRUE(TableRows(list.body).value(0).contains(c.kinds.first())) << list.body.toStdString();
    for (const QString& kind : c.kinds) EXPECT_TRUE(form.body.contains(">" + kind + "</option>")) << kind.toStdString();
  }
}

// A German list page shows no phrase in English: every phrase of its buttons, pager and forms
// comes from the German language file.
TEST_F(SiteSqlite, AGermanListPageShowsNoEnglishPhrase) {
  const QJsonObject english =
      QJsonDocument::fromJson(testsupport::ReadAll(testsupport::SourceDir() + "/site/template/phrases.json")).object();
  QMap<QString, QString> german;
  QXmlStreamReader xml(testsupport::ReadAll(testsupport::SourceDir() + "/basefolder/languages/german.xml"));
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("phrase"))
      german[xml.attributes().value("id").toString()] = xml.attributes().value("value").toString();
  Http http;
  const struct {
    const char* page;
    QStringList shown;
  } cases[] = {
      {"/ListTasks", {QString::fromUtf8("Datensätze pro Seite"), "In der Liste bearbeiten", "Anzeigen"}},
      {"/ListItems", {"In der Liste kopieren", "In der Liste hinzufügen"}},
  };
  for (const auto& c : cases) {
    const Response r = http.Get(Url(QString(c.page) + "?lang=de-DE"));
    ASSERT_EQ(r.status, 200) << c.page;
    const QString page = HtmlText(r.body);
    for (const QString& text : c.shown) EXPECT_TRUE(page.contains(text)) << c.page << ": " << text.toStdString();
    for (auto p = english.begin(); p != english.end(); ++p) {
      const QString en = p.value().toString();
      if (en.contains('{') || en.size() < 3 || german.value(p.key()) == en) continue;
      EXPECT_FALSE(page.contains(">" + en + "<") || page.contains("\"" + en + "\""))
          << c.page << " shows the English phrase " << p.key().toStdString() << " \"" << en.toStdString() << "\"";
    }
  }
}

}  // namespace

}  // namespace sitetest
