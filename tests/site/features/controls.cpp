// The form controls, view formats and checks on the shared sites: the setup step and the tests.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/descriptors/qzextension.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

namespace {
const char* const kTable = "site_controls";
const char* const kUploads = "uploads/controls";
}  // namespace

QStringList ControlsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  // A field of each edit tag, and a view format each.
  Exec(kind, "CREATE TABLE site_controls (id INTEGER PRIMARY KEY, title TEXT NOT NULL, notes TEXT, remark TEXT, "
             "secret TEXT, colour TEXT, agreed INTEGER, picture TEXT, origin TEXT, stamp TEXT, email TEXT, code TEXT, "
             "price REAL, homepage TEXT, made TEXT, extra TEXT, tint TEXT)");
  // Uploads whose stored type and size the site writes into fields of their own.
  Exec(kind, "CREATE TABLE site_files (id INTEGER PRIMARY KEY, doc TEXT, doc_type TEXT, doc_size INTEGER)");
  // An image whose width and height the site reads from the stored (resized) file.
  Exec(kind, "CREATE TABLE site_images (id INTEGER PRIMARY KEY, pic TEXT, pic_w INTEGER, pic_h INTEGER, note TEXT)");
  // Files that take the project's allowed types, and go with their record.
  Exec(kind, "CREATE TABLE site_attach (id INTEGER PRIMARY KEY, att TEXT, pic TEXT)");
  return {kTable, "site_files", "site_images", "site_attach"};
}

void SetUpControls(const QString& kind, TModel& model) {
  // The server checks the fields' formats as the browser does (off by default).
  model.Project()->Store(PrjP_ServerSideValidate, true);
  // The project's allowed file types and the removal of replaced and deleted files: on this site
  // only, the others keep the defaults.
  if (kind == "sqlite") {
    model.Project()->Store(PrjP_AllowedFileType, QStringLiteral(" TXT; .csv"));
    model.Project()->Store(PrjP_DeleteUploadedFile, true);
  }
  if (kind != "sqlite") {
    Set(model, ServerTable(kind), "done", FldP_EditTag, "CHECKBOX");
    return;
  }
  const QString t = kTable;
  Set(model, t, "title", FldP_InputTagSize, 30);
  Set(model, t, "title", FldP_InputTagMaxLen, 20);
  Set(model, t, "title", FldP_CheckDuplicate, true);
  Set(model, t, "title", FldP_ViewTag, "FORMATTED TEXT");
  Set(model, t, "title", FldP_Bold, true);
  Set(model, t, "title", FldP_Align, "right");
  Set(model, t, "title", FldP_TooltipFld, "email");
  Set(model, t, "title", FldP_EditCustomAttributes, R"(placeholder="<b>&amp;" data-role=title)");
  Set(model, t, "notes", FldP_EditTag, "TEXTAREA");
  Set(model, t, "notes", FldP_TAEditor, true);
  Set(model, t, "remark", FldP_EditTag, "TEXTAREA");
  Set(model, t, "remark", FldP_TACols, 33);
  Set(model, t, "remark", FldP_MemoReplaceCrLf, true);
  Set(model, t, "secret", FldP_EditTag, "PASSWORD");
  Set(model, t, "colour", FldP_EditTag, "RADIO");
  Set(model, t, "colour", FldP_LookupSource, "Values");
  Set(model, t, "colour", FldP_UserValues, R"("red","Red"|"blue","Blue")");
  Set(model, t, "agreed", FldP_EditTag, "CHECKBOX");
  Set(model, t, "picture", FldP_EditTag, "FILE");
  Set(model, t, "picture", FldP_ViewTag, "IMAGE");
  Set(model, t, "picture", FldP_UploadFolder, kUploads);
  Set(model, t, "picture", FldP_AllowedFileExt, "png");
  Set(model, t, "picture", FldP_ResizeImage, true);
  Set(model, t, "picture", FldP_ResizeWidth, 40);
  Set(model, t, "picture", FldP_ResizeHeight, 30);
  Set(model, t, "picture", FldP_Alt, "A \"picture\"");
  Set(model, t, "origin", FldP_EditTag, "HIDDEN");
  Set(model, t, "origin", FldP_HiddenValue, "server");
  Set(model, t, "stamp", FldP_DefaultValue, "fresh");
  Set(model, t, "stamp", FldP_AutoUpdateValue, "updated");
  Set(model, t, "email", FldP_Validate, "EMAIL");
  Set(model, t, "code", FldP_Validate, "REGEX");
  Set(model, t, "code", FldP_ServerValidateArgs, "[a-z]+(</script>)?");
  // The check's own message, given by its key, in place of the phrase's.
  Set(model, t, "code", FldP_ErrorMessage, "code takes small letters only.");
  Set(model, t, "price", FldP_ViewTag, "FORMATTED TEXT");
  Set(model, t, "price", FldP_Format, "Number");
  Set(model, t, "price", FldP_DigitNo, 2);
  Set(model, t, "price", FldP_UseParen, -1);
  Set(model, t, "price", FldP_Validate, "RANGE");
  Set(model, t, "price", FldP_Min, "-100");
  Set(model, t, "price", FldP_Max, "1000");
  Set(model, t, "homepage", FldP_ViewTag, "FORMATTED TEXT");
  Set(model, t, "homepage", FldP_HrefFld, "homepage");
  Set(model, t, "homepage", FldP_Target, "_blank");
  Set(model, t, "made", FldP_EditTag, "NO");
  // The handler object of the title's client events, with text that would end its script.
  model.SetCodeTemplate({"Client", "Field", "Events", "JavaScript", "", t, "title"},
                        "{ // keys = event types, values = handler functions\r\n\t\"input\": function(e) {\r\n"
                        "\t\tdocument.body.setAttribute(\"data-typed\", e.target.value + \"@</script>\");\r\n\t}\r\n}");
  // Custom edit and view tags of their own code.
  Set(model, t, "extra", FldP_EditTemplate, R"({"id":"custom","name":"Custom"})");
  model.SetCodeTemplate({"Template", "Field", "EditTemplate", "C#", "", t, "extra"},
                        R"(<input name="Item.Extra" class="custom-edit" value="custom" />)");
  // The view tag the base folder ships, as the Custom View Tag dialog hands it to the field.
  Set(model, t, "extra", FldP_ViewTemplateEdit, R"({"id":"concealed","name":"Concealed"})");
  model.SetCodeTemplate({"Template", "Field", "ViewTemplate", "C#", "", t, "extra"},
                        LoadQzextension(testsupport::SourceDir() + "/basefolder/customviewtags/concealed.xml")->Code());
  // The edit tag the base folder ships, as the Custom Edit Tag dialog hands it to the field, and a
  // view tag of the field's value.
  const QList<TExtensionEntry> editTags = ListExtensions(testsupport::SourceDir() + "/basefolder", "Custom Edit Tag");
  ASSERT_EQ(editTags.size(), 1);
  ASSERT_EQ(editTags[0].Id, "colorpicker");
  Set(model, t, "tint", FldP_EditTemplate, R"({"id":"colorpicker","name":"Color picker"})");
  model.SetCodeTemplate({"Template", "Field", "EditTemplate", "C#", "", t, "tint"}, editTags[0].Code);
  Set(model, t, "tint", FldP_ViewTemplateEdit, R"({"id":"swatch","name":"Swatch"})");
  model.SetCodeTemplate({"Template", "Field", "ViewTemplate", "C#", "", t, "tint"},
                        R"(<b class="swatch" data-c="{{{ Value }}}">@({{{expression}}}?.Length)</b>)");
  Set(model, "site_files", "doc", FldP_EditTag, "FILE");
  Set(model, "site_files", "doc", FldP_UploadFolder, kUploads);
  Set(model, "site_files", "doc", FldP_AllowedFileExt, "png,txt");
  Set(model, "site_files", "doc", FldP_FileTypeFld, "doc_type");
  Set(model, "site_files", "doc", FldP_FileSizeFld, "doc_size");
  Set(model, "site_attach", "att", FldP_EditTag, "FILE");
  Set(model, "site_attach", "att", FldP_UploadFolder, kUploads);
  Set(model, "site_attach", "pic", FldP_EditTag, "FILE");
  Set(model, "site_attach", "pic", FldP_UploadFolder, kUploads);
  Set(model, "site_attach", "pic", FldP_AllowedFileExt, "png");
  Set(model, "site_attach", "pic", FldP_ViewTag, "IMAGE");
  Set(model, "site_attach", "pic", FldP_Alt, "The tag alt");
  Set(model, "site_attach", "pic", FldP_ImageAlt, "Its own alt");
  Set(model, "site_images", "pic", FldP_EditTag, "FILE");
  Set(model, "site_images", "pic", FldP_UploadFolder, kUploads);
  Set(model, "site_images", "pic", FldP_AllowedFileExt, "png,txt");
  Set(model, "site_images", "pic", FldP_ResizeImage, true);
  Set(model, "site_images", "pic", FldP_ResizeWidth, 50);
  Set(model, "site_images", "pic", FldP_ResizeHeight, 50);
  Set(model, "site_images", "pic", FldP_FileWidthFld, "pic_w");
  Set(model, "site_images", "pic", FldP_FileHeightFld, "pic_h");
}

namespace {

QByteArray Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Uploads are kept under App_Data (never served as static files), in the folder the project names
// under wwwroot, each under a random part and its posted name.
QString Uploads() { return SiteDir("sqlite") + "/App_Data/" + kUploads; }
bool StoredAs(const QString& stored, const QString& name) {
  return QRegularExpression("^[0-9a-f]{16}-" + QRegularExpression::escape(name) + "$").match(stored).hasMatch();
}

// The start tag of the first element whose attributes match.
QString Tag(const QString& html, const QString& attributes) {
  const QRegularExpression re("<(input|textarea|select|form)\\b[^>]*" + attributes + "[^>]*>");
  return re.match(html).captured(0);
}

TEST_F(SiteSqlite, TheAddFormDrawsEachEditTag) {
  Http http;
  const Response r = http.Get(Url("/SiteControls/Create"));
  ASSERT_EQ(r.status, 200);
  const QString& h = r.body;
  EXPECT_FALSE(Tag(h, R"(enctype="multipart/form-data")").isEmpty());
  // Each control by the attributes that find it, and those it must have besides, in any order.
  struct Case {
    const char* what;
    QString attributes;
    QStringList also = {};
  } cases[] = {
      {"text with size, maxlength and encoded attributes", R"(name="Item.Title")",
       {R"(size="30")", R"(maxlength="20")", R"(placeholder="&lt;b&gt;&amp;amp;")", R"(data-role="title")"}},
      {"text area with its columns", R"(name="Item.Remark" rows="4" cols="33")"},
      {"password, never prefilled", R"(type="password" id="Item_Secret" name="Item.Secret" value="")"},
      {"radio of the user values", R"(type="radio" name="Item.Colour" value="blue")"},
      {"check box", R"(type="checkbox" id="Item_Agreed" name="Item.Agreed" value="1")"},
      {"file with its types", R"(type="file" id="Item_Picture" name="Picture_Upload" accept=".png")"},
      {"hidden", R"(type="hidden" id="Item_Origin" name="Item.Origin")"},
      {"the default on add", R"(name="Item.Stamp")", {R"(value="fresh")"}},
      {"e-mail check for the browser", R"(name="Item.Email")", {R"(data-val-regex="email must be an e-mail address.")"}},
      {"range check for the browser", R"(data-val-range-min="-100" data-val-range-max="1000")"},
  };
  for (const Case& c : cases) {
    const QString tag = Tag(h, c.attributes);
    EXPECT_FALSE(tag.isEmpty()) << c.what;
    for (const QString& a : c.also) EXPECT_TRUE(tag.contains(a)) << c.what << ": " << tag.toStdString();
  }
  EXPECT_FALSE(h.contains("Item.Made")) << "a field without a control";
  EXPECT_TRUE(h.contains(R"(<input name="Item.Extra" class="custom-edit" value="custom" />)")) << "the custom edit tag";
  EXPECT_FALSE(h.contains(R"(id="Item_Extra")")) << "the default control the custom tag replaces";
  // A pattern holding "</script>" lands encoded in its attribute, never ending a script.
  EXPECT_TRUE(h.contains(R"(data-val-regex-pattern="[a-z]&#x2B;(&lt;/script&gt;)?")")) << h.toStdString();
  EXPECT_EQ(h.count("</script>"), h.count("<script"));
}

TEST_F(SiteSqlite, AFormStoresUploadsServerValuesAndCheckedInput) {
  QDir(Uploads()).removeRecursively();
  Exec("sqlite", "DELETE FROM site_controls");
  Http http;
  const QList<QPair<QString, QString>> base = {
      {"Item.Title", "First"}, {"Item.Secret", "s3cret"}, {"Item.Colour", "blue"}, {"Item.Agreed", "1"},
      {"Item.Origin", "client"}, {"Item.Email", "ann@example.org"}, {"Item.Code", "abc</script>"},
      {"Item.Price", "12.5"}, {"Item.Notes", R"x(<p onclick="steal()">Hi<script>alert(1)</script></p>)x"}};
  http.Get(Url("/SiteControls/Create"));
  Response r = http.PostFiles(Url("/SiteControls/Create"), base, {{"Picture_Upload", "photo.png", Png(200, 100)}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT origin || '|' || stamp || '|' || secret || '|' || colour FROM site_controls"), "server|fresh|s3cret|blue");
  EXPECT_EQ(Db("SELECT notes FROM site_controls"), "<p>Hi</p>");
  const QString stored = Db("SELECT picture FROM site_controls");
  ASSERT_TRUE(StoredAs(stored, "photo.png")) << stored.toStdString();
  const QImage resized(Uploads() + "/" + stored);
  EXPECT_EQ(resized.size(), QSize(40, 20));
  const QString id = Db("SELECT id FROM site_controls");

  // The edit form shows no password; one left empty stays, a posted hidden value is ignored,
  // the auto-update value is set, and the record's own title is no duplicate.
  r = http.Get(Url("/SiteControls/Edit?k0=" + id));
  EXPECT_FALSE(r.body.contains("s3cret"));
  QList<QPair<QString, QString>> edit = base;
  edit[1].second = "";
  edit[4].second = "client again";
  edit[0].second = "First";
  r = http.PostFiles(Url("/SiteControls/Edit?k0=" + id), edit, {});
  ASSERT_EQ(r.status, 302) << FieldMessage(r.body, "Item.Title").toStdString();
  EXPECT_EQ(Db("SELECT origin || '|' || stamp || '|' || secret || '|' || picture FROM site_controls"),
            "server|updated|s3cret|" + stored);

  // Refused on the server, each with its message: no record added.
  struct Refusal {
    const char* field;
    QString value;
    QString message;
  } refusals[] = {
      {"Item.Title", "First", "Another record already holds this title."},
      {"Item.Title", "A title far longer than twenty", "title takes at most 20 characters."},
      {"Item.Email", "a@", "email must be an e-mail address."},
      {"Item.Code", "abc</scrip>", "code takes small letters only."},
      {"Item.Price", "1000.5", "price must be a number from -100 to 1000."},
  };
  for (const Refusal& c : refusals) {
    QList<QPair<QString, QString>> fields = base;
    fields[0].second = "Second";
    for (auto& f : fields)
      if (f.first == c.field) f.second = c.value;
    r = Submit(http, Url("/SiteControls/Create"), fields);
    EXPECT_EQ(r.status, 200) << c.field;
    EXPECT_EQ(FieldMessage(r.body, c.field), c.message) << c.field;
  }
  // A file named to leave the folder, of a type the field does not take, is refused; one of its
  // type is stored under its bare name.
  http.Get(Url("/SiteControls/Create"));
  r = http.PostFiles(Url("/SiteControls/Create"), {{"Item.Title", "Third"}}, {{"Picture_Upload", "../../x.php", "<?php ?>"}});
  EXPECT_EQ(FieldMessage(r.body, "Item.Picture"), "picture takes only files of the types png.");
  http.Get(Url("/SiteControls/Create"));
  r = http.PostFiles(Url("/SiteControls/Create"), {{"Item.Title", "Fourth"}}, {{"Picture_Upload", "../../photo.png", Png(10, 10)}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString fourth = Db("SELECT picture FROM site_controls WHERE title = 'Fourth'");
  EXPECT_TRUE(StoredAs(fourth, "photo.png") && fourth != stored) << fourth.toStdString();
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + fourth));
  EXPECT_FALSE(QDir(SiteDir("sqlite") + "/wwwroot/" + kUploads).exists()) << "nothing is stored under wwwroot";
  EXPECT_FALSE(QFile::exists(SiteDir("sqlite") + "/x.php"));
  EXPECT_FALSE(QFile::exists(SiteDir("sqlite") + "/wwwroot/photo.png"));
  EXPECT_EQ(Db("SELECT COUNT(*) FROM site_controls"), "2");
}

TEST_F(SiteSqlite, AnUploadFillsItsTypeAndSizeFieldsFromTheStoredFile) {
  Exec("sqlite", "DELETE FROM site_files");
  Http http;
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* posted;  // what the form posts as the type, overwritten by the stored file's
    QString stored;
  } cases[] = {
      {"notes.txt", "twelve bytes", "image/png", "notes.txt|text/plain|12"},
      {"shot.png", Png(3, 2), "text/html", "shot.png|image/png|" + QString::number(Png(3, 2).size())},
  };
  for (const Case& c : cases) {
    http.Get(Url("/SiteFiles/Create"));
    const Response r = http.PostFiles(Url("/SiteFiles/Create"), {{"Item.DocType", c.posted}, {"Item.DocSize", "1"}},
                                      {{"Doc_Upload", c.name, c.bytes}});
    ASSERT_EQ(r.status, 302) << c.name << r.body.toStdString();
    EXPECT_EQ(Db(QString("SELECT substr(doc, 18) || '|' || doc_type || '|' || doc_size FROM site_files WHERE doc LIKE '%-%1'").arg(c.name)), c.stored);
  }
}

TEST_F(SiteSqlite, AnImageUploadFillsItsWidthAndHeightFromTheStoredImage) {
  Exec("sqlite", "DELETE FROM site_images");
  Http http;
  // What the form posts for the sizes is never taken: the stored file decides.
  struct Case {
    const char* name;
    QByteArray bytes;
    QString stored;
  } cases[] = {
      {"wide.png", Png(200, 100), "50|25"},
      {"tall.png", Png(30, 100), "15|50"},
      {"narrow.png", Png(60, 200), "15|50"},
      {"fake.png", "no image at all", "-|-"},
      {"notes.txt", "text", "-|-"},
  };
  for (const Case& c : cases) {
    http.Get(Url("/SiteImages/Create"));
    const Response r = http.PostFiles(Url("/SiteImages/Create"), {{"Item.PicW", "999"}, {"Item.PicH", "999"}, {"Item.Note", c.name}},
                                      {{"Pic_Upload", c.name, c.bytes}});
    ASSERT_EQ(r.status, 302) << c.name << r.body.toStdString();
    EXPECT_EQ(Db(QString("SELECT IFNULL(pic_w, '-') || '|' || IFNULL(pic_h, '-') FROM site_images WHERE note = '%1'").arg(c.name)), c.stored)
        << c.name;
  }
  // An edit without a new file keeps the stored sizes, whatever it posts.
  const QString id = Db("SELECT id FROM site_images WHERE note = 'wide.png'");
  const QString stored = Db("SELECT pic FROM site_images WHERE id = " + id);
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + stored)) << stored.toStdString();
  http.Get(Url("/SiteImages/Edit?k0=" + id));
  const Response r = http.PostFiles(Url("/SiteImages/Edit?k0=" + id), {{"Item.PicW", "1"}, {"Item.PicH", "2"}, {"Item.Note", "wide.png"}}, {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT pic || '|' || pic_w || '|' || pic_h FROM site_images WHERE id = " + id), stored + "|50|25");
}

TEST_F(SiteSqlite, AnHtmlTextAreaGetsTheEditorItsSiteServes) {
  Http http;
  const Response form = http.Get(Url("/SiteControls/Create"));
  EXPECT_TRUE(Tag(form.body, R"(name="Item.Notes")").contains(R"(class="html-editor")"));
  EXPECT_TRUE(form.body.contains(R"(<script src="/lib/quill/quill.js"></script>)")) << form.body.toStdString();
  EXPECT_EQ(http.Get(Url("/lib/quill/quill.js")).status, 200);
  EXPECT_EQ(http.Get(Url("/lib/quill/quill.snow.css")).status, 200);
  // A page without an HTML field loads no editor.
  EXPECT_FALSE(http.Get(Url("/SiteFiles/Create")).body.contains("quill"));
}

TEST_F(SiteSqlite, TheBrowserEditsAnHtmlTextAreaInItsEditor) {
  const QString profile = SitesDir() + "/sqlite/chromium-html";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/html-editor.js",
                                        Url("/SiteControls/Create"), profile, "Item_Notes", "Hi <there>"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject area = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  EXPECT_TRUE(area["hidden"].toBool());
  EXPECT_EQ(area["value"].toString(), "<p>Hi &lt;there&gt;</p>") << r.out.toStdString();
}

// The shipped colour picker serves its field in the add and edit forms: its input takes the
// field's id, name and value, and what it posts is stored; a view tag shows the value.
TEST_F(SiteSqlite, TheShippedCustomEditTagEditsItsField) {
  Http http;
  const QString add = http.Get(Url("/SiteControls/Create")).body;
  EXPECT_TRUE(add.contains(R"(<input type="color" id="Item_Tint" name="Item.Tint" value="" />)")) << add.toStdString();
  Response r = Submit(http, Url("/SiteControls/Create"), {{"Item.Title", "tinted"}, {"Item.Tint", "#3366cc"}, {"Item.Price", "1"}});
  ASSERT_EQ(r.status, 302) << r.body.left(3000).toStdString();
  const QString id = Db("SELECT id FROM site_controls WHERE title = 'tinted'");
  EXPECT_EQ(Db("SELECT tint FROM site_controls WHERE id = " + id), "#3366cc");
  Exec("sqlite", "UPDATE site_controls SET tint = '\"><i>' WHERE id = " + id);
  const QString edit = http.Get(Url("/SiteControls/Edit?k0=" + id)).body;
  EXPECT_TRUE(edit.contains(R"(<input type="color" id="Item_Tint" name="Item.Tint" value="&quot;&gt;&lt;i&gt;" />)")) << "encoded";
  const QString view = http.Get(Url("/SiteControls/Details?k0=" + id)).body;
  EXPECT_TRUE(view.contains(R"(<b class="swatch" data-c="&quot;&gt;&lt;i&gt;">5</b>)")) << view.toStdString();
}

TEST_F(SiteSqlite, TheViewPageFormatsEachValue) {
  Exec("sqlite", "DELETE FROM site_controls");
  Exec("sqlite", "INSERT INTO site_controls (id, title, remark, secret, price, homepage, picture, email) VALUES "
                 "(7, 'Shown', 'a<b>' || char(10) || 'line two', 'hidden!', -1234.5, 'javascript:alert(1)', 'p q.png', 'tip@x.org'), "
                 "(8, 'Linked', '', '', 0.25, 'https://example.org/?a=1&b=2', '', '')");
  Http http;
  Response r = http.Get(Url("/SiteControls/Details?k0=7"));
  ASSERT_EQ(r.status, 200);
  const QString& h = r.body;
  struct Case {
    const char* what;
    QString html;
  } cases[] = {
      {"bold, aligned, with a tooltip", R"(<div style="text-align:right;font-weight:bold" title="tip@x.org">Shown</div>)"},
      {"line breaks after encoding", "a&lt;b&gt;<br />line two"},
      {"negative number in parentheses", "(1,234.50)"},
      {"image of the upload, served by /Files for its row", R"(<img src="/Files?o=SiteControls&amp;f=Picture&amp;k0=7&amp;n=p%20q.png" alt="A &quot;picture&quot;" />)"},
      {"no live link from javascript:", "<td>javascript:alert(1)</td>"},
  };
  for (const Case& c : cases) EXPECT_TRUE(h.contains(c.html)) << c.what << "\n" << h.toStdString();
  EXPECT_FALSE(h.contains("hidden!")) << "a password is never shown";
  EXPECT_TRUE(h.contains(R"(<td><span class="concealed" title="Not shown">&#8226;&#8226;&#8226;&#8226;&#8226;&#8226;</span></td>)"))
      << "the custom view tag";
  EXPECT_FALSE(h.contains("href=\"javascript")) << h.toStdString();
  r = http.Get(Url("/SiteControls/Details?k0=8"));
  EXPECT_TRUE(r.body.contains(R"(<a href="https://example.org/?a=1&amp;b=2" target="_blank">https://example.org/?a=1&amp;b=2</a>)"))
      << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(">0.25<"));
}

// A file field without types of its own takes the project's (" TXT; .csv"), one with its own
// keeps them; an image shows the field's own alt text before its view tag's. With the project's
// removal on, a replaced file and the files of a deleted record leave the upload folder, but
// never a file outside it that a row names.
TEST_F(SiteSqlite, FilesTakeTheProjectsTypesAndGoWithTheirRecord) {
  Exec("sqlite", "DELETE FROM site_attach");
  Http http;
  Response r = http.Get(Url("/SiteAttach/Create"));
  EXPECT_FALSE(Tag(r.body, R"(type="file" id="Item_Att" name="Att_Upload" accept=".txt,.csv")").isEmpty()) << r.body.toStdString();
  EXPECT_FALSE(Tag(r.body, R"(type="file" id="Item_Pic" name="Pic_Upload" accept=".png")").isEmpty());
  struct Refused {
    const char* field;
    const char* name;
    const char* message;
  } refused[] = {
      {"Att_Upload", "refused.png", "att takes only files of the types txt, csv."},
      {"Att_Upload", "refused.html", "att takes only files of the types txt, csv."},
      {"Pic_Upload", "refused.txt", "pic takes only files of the types png."},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    http.Get(Url("/SiteAttach/Create"));
    r = http.PostFiles(Url("/SiteAttach/Create"), {}, {{c.field, c.name, "bytes"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(FieldMessage(r.body, QString("Item.") + (c.field[0] == 'A' ? "Att" : "Pic")), c.message);
  }
  EXPECT_EQ(Db("SELECT COUNT(*) FROM site_attach"), "0");
  EXPECT_FALSE(QDir(Uploads()).entryList(QDir::Files).filter(QRegularExpression("-refused\\.")).size())
      << "a refused file is never stored";

  http.Get(Url("/SiteAttach/Create"));
  r = http.PostFiles(Url("/SiteAttach/Create"), {}, {{"Att_Upload", "first.TXT", "one"}, {"Pic_Upload", "pic.png", Png(4, 4)}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString id = Db("SELECT id FROM site_attach");
  const QString first = Db("SELECT att FROM site_attach"), pic = Db("SELECT pic FROM site_attach");
  ASSERT_TRUE(StoredAs(first, "first.txt")) << first.toStdString();
  const QString alt = R"(alt="Its own alt")";
  for (const QString& page : {"/SiteAttach/Details?k0=" + id, QString("/SiteAttach")}) {
    const QString body = http.Get(Url(page)).body;
    EXPECT_TRUE(body.contains(alt)) << page.toStdString() << "\n" << body.toStdString();
    EXPECT_FALSE(body.contains("The tag")) << page.toStdString();
  }

  // A file field's names are the files the site stored, never posted text: an add that posts
  // another record's file name stores none.
  http.Get(Url("/SiteAttach/Create"));
  r = http.PostFiles(Url("/SiteAttach/Create"), {{"Item.Att", first}}, {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString forged = Db("SELECT MAX(id) FROM site_attach");
  EXPECT_EQ(Db("SELECT COUNT(*) FROM site_attach WHERE id = " + forged + " AND att IS NULL"), "1");
  Exec("sqlite", "UPDATE site_attach SET att = '" + first + "' WHERE id = " + forged);
  // An edit that uploads no file keeps it, whatever names it posts; one that replaces it removes
  // the old file.
  http.Get(Url("/SiteAttach/Edit?k0=" + forged));
  r = http.PostFiles(Url("/SiteAttach/Edit?k0=" + forged), {{"Item.Att", pic}}, {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT att FROM site_attach WHERE id = " + forged), first);
  Exec("sqlite", "DELETE FROM site_attach WHERE id = " + forged);
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + first));
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + pic));
  http.Get(Url("/SiteAttach/Edit?k0=" + id));
  r = http.PostFiles(Url("/SiteAttach/Edit?k0=" + id), {}, {{"Att_Upload", "second.csv", "two"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString second = Db("SELECT att FROM site_attach");
  EXPECT_TRUE(StoredAs(second, "second.csv")) << second.toStdString();
  EXPECT_FALSE(QFile::exists(Uploads() + "/" + first)) << "the replaced file is removed";
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + second));
  EXPECT_TRUE(QFile::exists(Uploads() + "/" + pic)) << "the field not replaced keeps its file";

  // Deleting the record removes its files.
  http.Get(Url("/SiteAttach/Delete?k0=" + id));
  r = http.Post(Url("/SiteAttach/Delete?k0=" + id), {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_FALSE(QFile::exists(Uploads() + "/" + second));
  EXPECT_FALSE(QFile::exists(Uploads() + "/" + pic));

  // A row that names a path out of the upload folder, or a file of the site, removes nothing.
  const QString site = SiteDir("sqlite");
  testsupport::WriteAll(site + "/App_Data/kept.txt", "kept");
  Exec("sqlite", "INSERT INTO site_attach (id, att) VALUES (90, '../../kept.txt,..%2F..%2Fkept.txt'), (91, '" + site + "/App_Data/kept.txt'), "
                 "(92, 'Program.cs')");
  testsupport::WriteAll(site + "/App_Data/uploads/Program.cs", "kept");
  for (const char* key : {"90", "91", "92"}) {
    http.Get(Url(QString("/SiteAttach/Delete?k0=") + key));
    EXPECT_EQ(http.Post(Url(QString("/SiteAttach/Delete?k0=") + key), {}).status, 302) << key;
  }
  EXPECT_EQ(Db("SELECT COUNT(*) FROM site_attach"), "0");
  EXPECT_TRUE(QFile::exists(site + "/App_Data/kept.txt"));
  EXPECT_TRUE(QFile::exists(site + "/App_Data/uploads/Program.cs")) << "another folder's file";
  EXPECT_TRUE(QFile::exists(site + "/Program.cs"));
  QFile::remove(site + "/App_Data/kept.txt");
  QFile::remove(site + "/App_Data/uploads/Program.cs");
}

TEST_F(SiteSqlite, TheBrowserRefusesAnInvalidEmailBeforePostingAndRunsTheClientEvents) {
  const QString profile = SitesDir() + "/sqlite/chromium-controls";
  QDir(profile).removeRecursively();
  const QJsonObject fill{{"Item_Title", "Browser"}, {"Item_Email", "a@"}};
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/filled-submit.js",
                                        Url("/SiteControls/Create"), profile,
                                        QString::fromUtf8(QJsonDocument(fill).toJson(QJsonDocument::Compact))},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  EXPECT_TRUE(result["posts"].toArray().isEmpty()) << r.out.toStdString() << " the browser posted the form";
  EXPECT_EQ(result["messages"].toArray(), QJsonArray{"email must be an e-mail address."}) << r.out.toStdString();
  // The title's input handler ran, its script whole.
  EXPECT_EQ(result["typed"].toString(), "Browser@</script>") << r.out.toStdString();
}

}  // namespace

}  // namespace sitetest
