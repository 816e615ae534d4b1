// The project's languages on the real component: the template's language files, the
// default-language box, the multi-language switch, Tools > Languages, captions through
// export, import, save and open, and Tools > Locale Settings on a real locale file.
#include <QCheckBox>
#include <QPushButton>

#include "program/dialogs/tlanguages.h"
#include "program/dialogs/tfrmsetting.h"
#include "apptest.h"
#include "support/testsupport.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tqzmessageboxdlg.h"

namespace {

// The arguments go into the markup unescaped, so the caller must pass XML-ready text. With the id
// "en US<" the bare "<" lands inside an attribute value, which no XML parser accepts. ARoot fills
// both the opening and the closing tag, so another root name still gives a well-formed file.
QByteArray LanguageXml(const QString& ARoot, const QString& AId, const QString& AName) {
  return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + ARoot + " id=\"" + AId + "\" name=\"" + AName +
          "\" desc=\"d\"><phrase id=\"AddBtn\" value=\"x\"/></" + ARoot + ">")
      .toUtf8();
}

// Each test gets its own base folder below Home() and puts into it just the files it is about, so
// the expected lists can be exact. No project is open after SetUp; a test that needs one calls
// NewProject first.
class LanguagesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
    // The closing slash matters: paths here and the expected messages are made by plain
    // concatenation, as in Base + "languages/.".
    Base = Home() + "/base/";
    QDir().mkpath(Base + "languages");
    State->BaseFolder = Base;
  }
  // AFile keeps its case on disk. Tests rely on that to show which spelling ends up in the
  // project.
  void AddLanguage(const QString& AFile, const QByteArray& AContent) {
    testsupport::WriteAll(Base + "languages/" + AFile, AContent);
  }
  // English, Deutsch, and files no list may offer: an id that is no tag, another root, a
  // document type with an external entity, a file that is not XML.
  void AddLanguages() {
    AddLanguage("english.xml", LanguageXml("qz-language", "en-US", "English"));
    // The mixed-case name and extension are deliberate: the project may say "german.xml" and the
    // code must find this file and then store "German.XML".
    AddLanguage("German.XML", LanguageXml("qz-language", "de-DE", "Deutsch"));
    AddLanguage("badid.xml", LanguageXml("qz-language", "en US<", "Bad id"));
    // Well-formed and with a usable id; just the case of the root name differs from qz-language,
    // which is enough to keep it out of the default-language box.
    AddLanguage("caps.xml", LanguageXml("QZ-LANGUAGE", "fr-FR", "Caps"));
    AddLanguage("dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE qz-language [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                           "<qz-language id=\"it\" name=\"&e;\"/>");
    AddLanguage("broken.xml", "<qz-language id=\"es\"");
    // Unlike the files above, this one is missing even from GetLanguageFiles, which goes by the
    // extension.
    AddLanguage("notes.txt", "not a language");
  }
  void NewProject() {
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // without its project.
    ASSERT_TRUE(State->Model().NewProject("Lang"));
    State->FetchProject();
    State->SetProjectName("Lang");
  }
  // Runs Tools > Languages, ticking the rows whose captions are in ATicked.
  QStringList RunLanguages(const QStringList& ATicked) {
    QStringList rows;
    // The answer is queued before the action is triggered, because the dialog opens and closes
    // inside trigger(). The lambda fills rows by reference, so rows is complete when trigger()
    // returns.
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      EXPECT_TRUE(dlg);
      // EXPECT does not leave the lambda, and ASSERT cannot be used in one that returns a value,
      // so a dialog of another class is ended here before dlg is used.
      if (!dlg) return int(QDialog::Rejected);
      for (TPropertyRow* row : dlg->vgSetting()->Rows()) {
        // The text is taken before the new value is posted, so the result tells how the dialog
        // opened, such as "English=False", not what was ticked. Rows missing from ATicked are set
        // to False, which makes ATicked the whole choice and not an addition to the old one.
        rows << row->Caption() + "=" + row->Text();
        dlg->vgSetting()->PostValue(row, ATicked.contains(row->Caption()) ? "True" : "False");
      }
      return int(QDialog::Accepted);
    });
    Form->Action(actLanguages)->trigger();
    return rows;
  }
  // Joins name and file as "Deutsch=German.XML", so one comparison checks content, pairing and
  // order.
  static QStringList Items(const QList<TLanguageItem>& AItems) {
    QStringList items;
    for (const TLanguageItem& item : AItems) items << item.Name + "=" + item.XmlFile;
    return items;
  }
  TMainForm* Form = nullptr;
  QString Base;
};

}  // namespace

TEST_F(LanguagesTest, TheListHoldsEveryLanguageFileAndOneFileBecomesTheProjectsLanguage) {
  NewProject();
  TLanguages languages(*State);
  EXPECT_TRUE(languages.GetLanguageFiles().isEmpty());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Language files not found in " + Base + "languages/."});

  AddLanguage("only.xml", LanguageXml("qz-language", "nl", "Nederlands"));
  // The default names a file that is not in the folder. With a single language file there is
  // nothing to choose, so the call itself writes that file as both the project's languages and its
  // default.
  State->Project.SetDefaultLanguage("english.xml");
  const QList<TLangProp> one = languages.GetLanguageFiles();
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one.first().XmlFile, "only.xml");
  EXPECT_TRUE(one.first().Selected);
  EXPECT_EQ(State->Project.Languages(), "only.xml");
  EXPECT_EQ(State->Project.DefaultLanguage(), "only.xml");

  AddLanguages();
  // The project's list is comma-separated, items may be quoted, and case is ignored when matching:
  // "german.xml" ticks German.XML.
  State->Project.SetLanguages("ENGLISH.xml,\"german.xml\"");
  QStringList listed;
  for (const TLangProp& file : languages.GetLanguageFiles()) listed << file.XmlFile + (file.Selected ? "+" : "");
  // The contents are not checked at this stage, so the unusable XML files are listed too. The
  // order ignores case; a plain byte order would put German.XML before badid.xml.
  EXPECT_EQ(listed, (QStringList{"badid.xml", "broken.xml", "caps.xml", "dtd.xml", "english.xml+", "German.XML+",
                                 "only.xml"}));
}

TEST_F(LanguagesTest, TheDefaultBoxOffersUsableLanguagesAndKeepsTheDefaultAmongThem) {
  NewProject();
  AddLanguages();
  TLanguages languages(*State);
  QList<TLanguageItem> box;
  // A default that no usable file matches falls back to item 0, and the call writes that item's
  // file into the project.
  State->Project.SetDefaultLanguage("nosuch.xml");
  EXPECT_EQ(languages.SelectDefaultLanguage(box), 0);
  EXPECT_EQ(Items(box), (QStringList{"English=english.xml", "Deutsch=German.XML"}));
  EXPECT_EQ(State->Project.DefaultLanguage(), "english.xml");

  State->Project.SetDefaultLanguage("german.xml");
  // The result is the position in the box. The match ignores case, and the default is rewritten
  // with the spelling on disk.
  EXPECT_EQ(languages.SelectDefaultLanguage(box), 1);
  EXPECT_EQ(box[1].Name, "Deutsch");
  EXPECT_EQ(State->Project.DefaultLanguage(), "German.XML");

  // Multi-language on: only the project's languages.
  State->Project.SetMultiLanguage(true);
  State->Project.SetLanguages("german.xml");
  EXPECT_EQ(Items(languages.cbDefLangDropDown()), QStringList{"Deutsch=German.XML"});
  State->Project.SetLanguages("");
  // With no item to select the result is -1, and the list left from the earlier calls is emptied
  // rather than added to.
  EXPECT_EQ(languages.SelectDefaultLanguage(box), -1);
  EXPECT_TRUE(box.isEmpty());
  EXPECT_EQ(State->Project.DefaultLanguage(), "German.XML");  // nothing written from no item
}

TEST_F(LanguagesTest, TheMultiLanguageSwitchSetsTheCharsetOnlyWhenTurnedOn) {
  NewProject();
  AddLanguages();
  TLanguages languages(*State);
  int refreshed = 0;
  languages.RefreshDefaultLanguage = [&] { ++refreshed; };
  // Starting from 1252 makes both outcomes visible: turning the switch off must leave it, turning
  // it on must replace it with 65001, the code page of UTF-8.
  State->Project.SetCodePage(1252);
  State->Project.SetHtmlCharset("windows-1252");
  State->Project.SetMultiLanguage(true);
  languages.chkMultiLangPropertiesChange(false);
  EXPECT_FALSE(State->Project.MultiLanguage());
  EXPECT_EQ(State->Project.CodePage(), 1252);
  EXPECT_EQ(State->Project.HtmlCharset(), "windows-1252");
  EXPECT_EQ(refreshed, 0);

  TqzMessageBoxDlg box;
  // State only borrows the local box, so the pointer is reset at the end of the test, before the
  // box is destroyed.
  State->MessageBoxDlg = &box;
  State->ShowAgainFlags[33] = true;
  int shown = 0;
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    ++shown;
    ADialog.findChild<QPushButton*>("OK")->click();
    return ADialog.result();
  });
  languages.chkMultiLangPropertiesChange(true);
  EXPECT_TRUE(State->Project.MultiLanguage());
  EXPECT_EQ(State->Project.CodePage(), 65001);
  EXPECT_EQ(State->Project.HtmlCharset(), "utf-8");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(box.DlgType, mtInformation);
  EXPECT_EQ(refreshed, 1);
  // Asked not to show it again: the values still change, no message.
  State->ShowAgainFlags[33] = false;
  State->Project.SetCodePage(1252);
  languages.chkMultiLangPropertiesChange(true);
  EXPECT_EQ(State->Project.CodePage(), 65001);
  EXPECT_EQ(shown, 1);
  State->MessageBoxDlg = nullptr;
}

TEST_F(LanguagesTest, LanguagesAreAddedAndRemovedAndSurviveSaveAndOpenWithTheirCaptions) {
  NewProject();
  AddLanguages();
  State->Project.SetMultiLanguage(true);
  // No file has this name, so the default cannot survive the choice of languages that follows.
  State->Project.SetDefaultLanguage("french.xml");

  // Added: both usable files; the default moves to the first chosen one.
  const QStringList rows = RunLanguages({"English", "Deutsch"});
  EXPECT_EQ(rows, (QStringList{"English=False", "Deutsch=False"}));
  EXPECT_EQ(State->Project.Languages(), "english.xml,German.XML");
  EXPECT_EQ(State->Project.DefaultLanguage(), "english.xml");

  // Captions per language, exported and brought back into another project.
  const TZKLanguage captions = State->Project.Language();
  // Captions are keyed by the language id from inside the file, "de-DE", while the project's
  // language list holds file names.
  captions.SetProjectCaption("de-DE", "Title", "Meine Seite");
  captions.SetProjectCaption("en-US", "Title", "My site");
  const QString exported = Home() + "/captions.xml";
  ASSERT_TRUE(State->Model().ExportCaptions(exported)) << State->Project.LastError().toStdString();
  const QString saved = ProjectsFile("Lang.vnx", QByteArray());
  ASSERT_TRUE(State->Model().Save(saved)) << State->Project.LastError().toStdString();

  // A fresh project without these captions proves that they come from the imported file and are
  // not left over in the component.
  ASSERT_TRUE(State->Model().NewProject("Other"));
  State->FetchProject();
  EXPECT_EQ(State->Project.Language().GetProjectCaption("de-DE", "Title"), QString());
  ASSERT_TRUE(State->Model().ImportCaptions(exported)) << State->Project.LastError().toStdString();
  EXPECT_EQ(State->Project.Language().GetProjectCaption("de-DE", "Title"), "Meine Seite");
  EXPECT_EQ(State->Project.Language().GetProjectCaption("en-US", "Title"), "My site");

  // Opened again: languages, default and captions as they were saved.
  ASSERT_TRUE(State->Model().Open(saved, false)) << State->Project.LastError().toStdString();
  State->FetchProject();
  EXPECT_EQ(State->Project.Languages(), "english.xml,German.XML");
  EXPECT_EQ(State->Project.DefaultLanguage(), "english.xml");
  EXPECT_TRUE(State->Project.MultiLanguage());
  EXPECT_EQ(State->Project.Language().GetProjectCaption("de-DE", "Title"), "Meine Seite");

  // Removed: English goes, and with it the default.
  Dialogs->Clear();
  // The rows open ticked because the reopened project has both languages. Ticking only Deutsch
  // removes the current default, so the default moves to the one that remains.
  EXPECT_EQ(RunLanguages({"Deutsch"}), (QStringList{"English=True", "Deutsch=True"}));
  EXPECT_EQ(State->Project.Languages(), "German.XML");
  EXPECT_EQ(State->Project.DefaultLanguage(), "German.XML");
  // None ticked is refused by the dialog; the choice stays.
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
    if (!dlg) return int(QDialog::Rejected);
    for (TPropertyRow* row : dlg->vgSetting()->Rows()) dlg->vgSetting()->PostValue(row, "False");
    // CheckInput is called directly to get the refusal and its message; the dialog then ends as
    // cancelled, which must leave the project's list alone.
    EXPECT_FALSE(dlg->CheckInput());
    return int(QDialog::Rejected);
  });
  Form->Action(actLanguages)->trigger();
  EXPECT_EQ(State->Project.Languages(), "German.XML");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"No languages are selected."});
  EXPECT_EQ(Dialogs->Pending(), 0);
}

TEST_F(LanguagesTest, LocaleSettingsReadAndWriteTheChosenLocaleFile) {
  QDir().mkpath(Base + "src");
  QDir().mkpath(Base + "locales");
  const QString locale = Base + "locales/fr-FR.json";
  const QString other = Base + "locales/none.json";

  // Without the definition file: a message, no dialog, the file untouched.
  testsupport::WriteAll(locale, "{\"locale\":\"fr-FR\"}");
  // Only a file answer is queued: the file prompt comes first, and the missing definition is
  // reported after it, before any settings dialog.
  Dialogs->AnswerFile(locale);
  Form->Action(actLocaleSettings)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File " + Base + "src/locale.xml not found."});
  EXPECT_EQ(Dialogs->Prompts().first().Options.InitialDir, Base + "locales");
  EXPECT_EQ(Dialogs->Prompts().first().Options.Filter, "JSON file (*.json)|*.JSON");

  // This is the definition from the source tree, so expected values such as "USD" and the row
  // order below change with that file.
  testsupport::WriteAll(Base + "src/locale.xml", testsupport::ReadAll(testsupport::SourceDir() + "/basefolder/src/locale.xml"));
  // One value of each kind: text, null, a boolean, a number, and a key the definition does not
  // have.
  testsupport::WriteAll(locale, R"({"locale":"fr-FR","decimal_point":",","thousands_sep":null,)"
                                R"("use_user_locale":true,"first_day_of_week":1,"unknown":"dropped"})");
  struct TRun {
    QString Title, Help;
    QMap<QString, QString> Shown;
  } run;
  const auto answer = [&](int AResult, const QMap<QString, QVariant>& AEdits) {
    Dialogs->AnswerFile(locale);
    // AEdits is copied into the lambda because the dialog runs only at the later trigger(), when
    // the map passed to answer() is gone. run outlives the dialog and is taken by reference.
    Dialogs->AnswerDialog([&run, AResult, AEdits](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      EXPECT_TRUE(dlg);
      if (!dlg) return int(QDialog::Rejected);
      run.Title = dlg->windowTitle();
      run.Help = dlg->Help;
      for (TPropertyRow* row : dlg->vgSetting()->Rows())
        if (!row->IsCategory()) run.Shown[row->Name()] = row->IsNull() ? "<null>" : row->Text();
      // Edits are posted after the rows were recorded, so run.Shown holds what was loaded: "fr-FR"
      // even though the first run changes it to "xx".
      for (auto it = AEdits.begin(); it != AEdits.end(); ++it)
        dlg->vgSetting()->PostValue(dlg->vgSetting()->RowByName(it.key()), it.value());
      return AResult;
    });
  };
  // Cancel: shown with the file's values, the file untouched.
  Dialogs->Clear();
  answer(QDialog::Rejected, {{"locale", "xx"}});
  Form->Action(actLocaleSettings)->trigger();
  EXPECT_EQ(run.Title, "Locale Settings - fr-FR.json");
  EXPECT_EQ(run.Help, "aspsetup.htm");
  EXPECT_EQ(run.Shown.value("locale"), "fr-FR");
  EXPECT_EQ(run.Shown.value("decimal_point"), ",");
  EXPECT_EQ(run.Shown.value("thousands_sep"), "<null>");
  EXPECT_EQ(run.Shown.value("use_user_locale"), "True");
  EXPECT_EQ(run.Shown.value("first_day_of_week"), "1");
  EXPECT_EQ(run.Shown.value("currency_code"), "USD");  // not in the file: the definition's
  EXPECT_FALSE(run.Shown.contains("unknown"));
  // Saving drops unknown keys, so finding this one shows that Cancel did not rewrite the file.
  EXPECT_TRUE(testsupport::ReadAll(locale).contains("unknown"));

  // OK: every row in grid order, compact, check boxes as numbers, spin edits as numbers.
  answer(QDialog::Accepted, {{"currency_symbol", QString::fromUtf8("€")}, {"first_day_of_week", 6}});
  Form->Action(actLocaleSettings)->trigger();
  // Edited rows keep their place in the grid, null stays null, true becomes 1, and keys the file
  // lacked are written with the definition's values.
  EXPECT_EQ(QString::fromUtf8(testsupport::ReadAll(locale)),
            QString::fromUtf8(R"({"locale":"fr-FR","decimal_point":",","thousands_sep":null,"currency_symbol":"€",)"
                              R"("currency_code":"USD","number":"#,##0.###","percent":"#,##0%","currency":"¤#,##0.00",)"
                              R"("date":"y/MM/dd","time":"HH:mm:ss","date_sep":"/","time_sep":":",)"
                              R"("time_zone":"America/New_York","first_day_of_week":6,"use_user_locale":1})"));

  // Content that is no JSON object leaves the definition's values; a number into a check box.
  for (const QByteArray& content : {QByteArray("[1,2]"), QByteArray("not json"), QByteArray("{\"use_user_locale\":0}")}) {
    SCOPED_TRACE(content.toStdString());
    testsupport::WriteAll(other, content);
    // Emptied for each content, so values shown in an earlier round cannot satisfy the checks.
    run = TRun();
    Dialogs->AnswerFile(other);
    Dialogs->AnswerDialog([&run](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      if (dlg)
        for (TPropertyRow* row : dlg->vgSetting()->Rows()) run.Shown[row->Name()] = row->Text();
      return int(QDialog::Accepted);
    });
    EXPECT_TRUE(RunHandler([&] { Form->dxBarBtnLocaleClick(); }));
    EXPECT_EQ(run.Shown.value("locale"), "en-US");
    EXPECT_EQ(run.Shown.value("use_user_locale"), "False");
    // OK replaces even unreadable content with a complete object built from the definition's
    // values.
    EXPECT_TRUE(testsupport::ReadAll(other).startsWith("{\"locale\":\"en-US\","));
  }
  EXPECT_EQ(Dialogs->Pending(), 0);
}
