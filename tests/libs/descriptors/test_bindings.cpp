// The binding rules every descriptor kind shares, on small files.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "libs/descriptors/pellumcodebase.h"
#include "libs/descriptors/qzcode.h"
#include "libs/descriptors/qzextension.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/descriptors/qzsetting.h"
#include "libs/descriptors/qztheme.h"
#include "support/testsupport.h"

namespace {

// The same string serves as the path to load and as the text an error message has to begin with,
// so tests build both through this helper.
QString Fx(const QString& name) { return testsupport::Fixture(QStringLiteral("descriptors/") + name); }

// A failed open is recorded as a test failure and the hash is then taken of no data. Two failed
// reads would compare equal, but the recorded failure still fails the test.
QByteArray FileHash(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Runs a loader and answers the message of what it raised (empty when nothing was raised).
template <class E>
QString RaisedMessage(const std::function<void()>& load) {
  // An exception that is not an E passes through and fails the calling test, so a wrong error type
  // cannot be mistaken for an empty answer.
  try {
    load();
  } catch (const E& error) {
    return error.Message();
  }
  return QString();
}

}  // namespace

// The pointers are not owned. They point at string literals, which live as long as the program, so
// the cases can be copied freely.
struct BrokenCase {
  const char* file;
  const char* expected;  // part of the message
};

// The fixture holds no state of its own; each test run gets its case through GetParam().
class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

// Every root function refuses the same broken files the same way, naming the file.
TEST_P(BrokenFile, EveryRootFunctionRaisesAParseErrorNamingTheFile) {
  const QString path = Fx(QString::fromLatin1(GetParam().file));
  // The lambdas hold path by reference, which is valid because they run inside this test body. A
  // new root function has to be added here to come under the shared rule.
  const std::vector<std::function<void()>> loaders = {
      [&] { LoadQzsetting(path); },      [&] { LoadQzlanguage(path); },
      [&] { LoadQztheme(path); },        [&] { LoadTheme(path); },
      [&] { LoadQzcode(path); },         [&] { LoadQzextension(path); },
      [&] { LoadPellumcodebase(path); }};
  for (const auto& load : loaders) {
    // A loader that raises nothing gives an empty message, which does not start with the path, so
    // silent acceptance fails here too.
    const QString message = RaisedMessage<EDOMParseError>(load);
    EXPECT_TRUE(message.startsWith(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLatin1(GetParam().expected))) << message.toStdString();
  }
}

// The text for notxml.xml stops after "column", so the line is fixed while the column number stays
// open. The last two files share one message because the declaration itself is refused, whatever
// it declares.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFile,
    ::testing::Values(BrokenCase{"missing.xml", "the file cannot be opened (not found)"},
                      BrokenCase{"notxml.xml", "(line 1, column"},
                      BrokenCase{"dtd.xml", "a document type declaration (DTD) is not allowed"},
                      BrokenCase{"external-entity.xml",
                                 "a document type declaration (DTD) is not allowed"}));

TEST(Bindings, RootOfAnotherLetterCaseIsNotSupported) {
  // The document parses, so the error is a cast error and not an EDOMParseError. The binding fails
  // on the root's tag, which is compared with its letter case.
  EXPECT_EQ(RaisedMessage<EIntfCastError>([] { LoadQzsetting(Fx("wrongroot.xml")); }),
            QStringLiteral("Interface not supported"));
  // The error names the file it came from.
  try {
    // RaisedMessage hands back the message alone, so the exception is caught here to reach
    // FileName(). Without ADD_FAILURE a load that raises nothing would pass unnoticed.
    LoadQzcode(Fx("wrongroot.xml"));
    ADD_FAILURE() << "no error";
  } catch (const EIntfCastError& error) {
    EXPECT_EQ(error.FileName(), Fx("wrongroot.xml"));
  }
  // Any other binding refuses a document that is not its own.
  EXPECT_EQ(RaisedMessage<EIntfCastError>(
                [] { LoadQzlanguage(testsupport::SourceDir() + "/basefolder/themes/theme.xml"); }),
            QStringLiteral("Interface not supported"));
}

TEST(Bindings, DtdInTextIsRefusedToo) {
  const QString text = QStringLiteral(
      "<?xml version=\"1.0\"?><!DOCTYPE qz-setting SYSTEM \"http://127.0.0.1:1/x.dtd\"><qz-setting/>");
  // Parsed text has no file name, so the message carries "(XML text)" in the place where a loaded
  // file shows its path.
  EXPECT_TRUE(RaisedMessage<EDOMParseError>([&] { ParseXmlText(text); })
                  .contains(QStringLiteral("(XML text): a document type declaration")));
}

TEST(Bindings, MissingItemsReadEmptyAndTheFileStaysUnchanged) {
  const QString path = Fx("edge-setting.xml");
  // The hash is taken before loading and compared after the reads, so a getter or loader that
  // wrote defaults back to the file would be noticed.
  const QByteArray before = FileHash(path);
  const IXMLQzsettingType root = LoadQzsetting(path);
  EXPECT_EQ(root->Version(), QString());
  const IXMLSettingType plain = root->Section(0)->Setting(0);
  EXPECT_EQ(plain->Options(), QString());
  EXPECT_EQ(plain->Value(), QString());
  // Options() and Value() answer an empty string for an absent attribute, and HasAttribute is what
  // tells absent from empty. Reading must not create the attribute either.
  EXPECT_FALSE(plain->HasAttribute(QStringLiteral("hidden")));
  EXPECT_EQ(FileHash(path), before);
}

TEST(Bindings, ItemsCompareTheirTagExactly) {
  const IXMLSectionType section = LoadQzsetting(Fx("edge-setting.xml"))->Section(0);
  // The count leaves out the element with the other letter case, and indexes follow the same
  // filter. With two items the valid indexes are 0 and 1, so 2 is the first one refused.
  ASSERT_EQ(section->Count(), 2);  // "Setting" is not an item
  EXPECT_EQ(section->Setting(1)->Id(), QStringLiteral("Bounded"));
  EXPECT_THROW(section->Setting(2), EListError);
  EXPECT_THROW(section->Setting(-1), EListError);
}

TEST(Bindings, NumbersThatDoNotReadRaiseConversionErrors) {
  const IXMLSectionType section = LoadQzsetting(Fx("edge-setting.xml"))->Section(0);
  // A decimal point is accepted in the number text: the attribute reads as 1.5. Number getters
  // differ from text getters in that an absent value raises instead of giving an empty or zero
  // result.
  EXPECT_DOUBLE_EQ(section->Setting(1)->Min(), 1.5);
  EXPECT_THROW(section->Setting(1)->Max(), EVariantTypeCastError);
  EXPECT_THROW(section->Setting(0)->Min(), EVariantTypeCastError);  // absent
  // A package without "netcore" cannot be read as 0.
  const IXMLQzextensionType extension = LoadQzextension(Fx("edge-extension.xml"));
  EXPECT_EQ(extension->Packages()->Package(0)->Name(), QStringLiteral("Some.Package"));
  EXPECT_THROW(extension->Packages()->Package(0)->Netcore(), EVariantTypeCastError);
}

TEST(Bindings, TextChildHoldingElementsRaises) {
  const IXMLQzextensionType extension = LoadQzextension(Fx("edge-extension.xml"));
  // Loading has already succeeded above; the error comes when the getter is called. A descriptor
  // with such a child can therefore be loaded and its other values read.
  EXPECT_EQ(RaisedMessage<EXMLDocError>([&] { extension->Description(); }),
            QStringLiteral("Element \"description\" does not contain a single text node"));
  EXPECT_EQ(extension->File(), QString());  // absent child
}

TEST(Bindings, TextWithDeclarationBindsLikeAFile) {
  // The text is already decoded into a QString, so the encoding named in the declaration must not
  // lead to a second decoding. The "Ä" would come out changed if it did.
  const IXMLQzsettingType root = GetQzsetting(ParseXmlText(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<qz-setting name=\"T\"><section name=\"S\">"
      "<setting id=\"A\" name=\"Ä\"/></section></qz-setting>")));
  EXPECT_EQ(root->Name(), QStringLiteral("T"));
  EXPECT_EQ(root->Section(0)->Setting(0)->Name(), QStringLiteral("Ä"));
  // An empty document gets its root.
  EXPECT_EQ(GetQzsetting(std::make_shared<TXMLDocument>())->NodeName(), QStringLiteral("qz-setting"));
}

TEST(Bindings, AddAndInsertPlaceNewItems) {
  const IXMLQzsettingType root = GetQzsetting(std::make_shared<TXMLDocument>());
  // Inserting at 0 has to work on an empty collection, where there is no item to place the new one
  // before.
  root->Insert(0)->SetName(QStringLiteral("first"));
  ASSERT_EQ(root->Count(), 1);
  root->Add()->SetName(QStringLiteral("last"));
  root->Insert(0)->SetName(QStringLiteral("new first"));
  EXPECT_EQ(root->Section(0)->Name(), QStringLiteral("new first"));
  EXPECT_EQ(root->Section(2)->Name(), QStringLiteral("last"));
  // The order is now "new first", "first", "last". Delete takes an index and drops "first"; Remove
  // takes the item itself and drops "new first", which leaves "last".
  root->Delete(1);
  root->Remove(*root->Section(0));
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(root->Section(0)->Name(), QStringLiteral("last"));

  // A list object's Add goes after every other child, also of other names.
  const QString text = QStringLiteral("<corvane.codebase><Code Name=\"a\"/><customscripts/></corvane.codebase>");
  const IXMLPellumcodebaseType base =
      BindXmlRoot<TXMLPellumcodebaseType>(ParseXmlText(text), QStringLiteral("corvane.codebase"));
  // The new Code element lands behind customscripts, so the two Code elements are no longer
  // neighbours. The count of 2 below shows that a list gathers its items across other children.
  base->Code()->Add()->SetName(QStringLiteral("b"));
  const QDomElement last = base->DOMElement().lastChildElement();
  EXPECT_EQ(last.tagName(), QStringLiteral("Code"));
  EXPECT_EQ(last.attribute(QStringLiteral("Name")), QStringLiteral("b"));
  EXPECT_EQ(base->Code()->Count(), 2);
  EXPECT_EQ(base->Customscripts()->Count(), 1);
}

// A collection reads its items in time linear in their number, and two accessors of one
// element see each other's changes.
TEST(Bindings, LongCollectionsReadLinearlyAndFollowChanges) {
  constexpr int Phrases = 10000;
  QByteArray text = "<qz-language id=\"en\">";
  for (int i = 0; i < Phrases; ++i) {
    text += "<phrase id=\"p" + QByteArray::number(i) + "\" value=\"v" + QByteArray::number(i) + "\"/>";
    // This holds for i = 0, 1000, up to 9000, so ten comments and ten note elements stand between
    // the phrases. From the second phrase on, an item's index differs from its position among the
    // child nodes.
    if (i % 1000 == 0) text += "<!-- a comment --><note/>";  // not items
  }
  text += "</qz-language>";
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("long.xml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();

  QElapsedTimer timer;
  // The clock starts before loading, so the limit below covers parsing as well as the walk.
  timer.start();
  const IXMLQzlanguageType language = LoadQzlanguage(file.fileName());
  int wrong = 0;
  for (int i = 0; i < language->Count(); ++i) {
    const IXMLPhraseType phrase = language->Phrase(i);
    // Mismatches are counted and checked once after the loop, which keeps ten thousand assertions
    // out of the measured time and gives a single failure if the order is wrong.
    if (phrase->Id() != QStringLiteral("p%1").arg(i) || phrase->Value() != QStringLiteral("v%1").arg(i)) ++wrong;
  }
  // Walking the siblings from the first on every index takes seconds here.
  EXPECT_LT(timer.elapsed(), 1500);
  EXPECT_EQ(language->Count(), Phrases);
  EXPECT_EQ(wrong, 0);

  // This is a second accessor on the same root element. Its count is read before the changes
  // start, so the checks below also show that a count already read does not go stale.
  const IXMLQzlanguageType other = BindXmlRoot<TXMLQzlanguageType>(language->OwnerDocument(), QStringLiteral("qz-language"));
  ASSERT_EQ(other->Count(), Phrases);
  language->Add()->SetId(QStringLiteral("added"));
  EXPECT_EQ(other->Count(), Phrases + 1);
  EXPECT_EQ(other->Phrase(Phrases)->Id(), QStringLiteral("added"));
  other->Insert(0)->SetId(QStringLiteral("inserted"));
  EXPECT_EQ(language->Phrase(0)->Id(), QStringLiteral("inserted"));
  EXPECT_EQ(language->Phrase(1)->Id(), QStringLiteral("p0"));
  // The list holds 10002 items here: "inserted", p0 to p9999 and "added". Delete(1) drops p0 and
  // Remove drops "inserted", so p1 comes first and 10000 remain, which makes index 10000 the first
  // one out of range.
  other->Delete(1);
  language->Remove(*language->Phrase(0));
  EXPECT_EQ(other->Phrase(0)->Id(), QStringLiteral("p1"));
  EXPECT_EQ(other->Count(), Phrases);
  EXPECT_THROW(other->Phrase(Phrases), EListError);
  // Clear takes away the phrases but leaves children of other names in place, so the ten note
  // elements are still there.
  language->Clear();
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(language->OwnerDocument()->documentElement().elementsByTagName(QStringLiteral("note")).count(), 10);
}

TEST(Bindings, AccessorsKeepTheDocumentAlive) {
  // Declared outside the block so that it outlives the root and section accessors. The setting
  // alone must then keep the document in memory.
  IXMLSettingType setting;
  {
    const IXMLQzsettingType root = LoadQzsetting(Fx("edge-setting.xml"));
    setting = root->Section(0)->Setting(1);
  }
  EXPECT_EQ(setting->Name(), QStringLiteral("Bounded"));
  EXPECT_EQ(setting->OwnerDocument()->documentElement().tagName(), QStringLiteral("qz-setting"));
}

TEST(Bindings, ThemeDocumentIsWrittenIndentedInItsOrder) {
  const IXMLThemeType theme = CreateThemeDocument();
  // The style is added before the root's attributes are set. The written text does not depend on
  // that, since attributes belong to the start tag; among themselves they appear in the order they
  // were set.
  const IXMLStyleType style = theme->Add();
  style->SetId(QStringLiteral("ThemePrimary"));
  style->SetValue(QStringLiteral("#112233"));
  theme->SetName(QStringLiteral("MyTheme"));
  theme->SetVersion(QStringLiteral("2020.0.9"));
  theme->SetAuthor(QStringLiteral("Corvane"));
  EXPECT_EQ(theme->IndentedXML().toStdString(),
            QStringLiteral("<?xml version=\"1.0\"?>\n"
                           "<theme name=\"MyTheme\" version=\"2020.0.9\" author=\"Corvane\">\n"
                           "  <style id=\"ThemePrimary\" value=\"#112233\"/>\n"
                           "</theme>\n").toStdString());
}

TEST(Bindings, ThemeWriterWalksNestedElementsSiblingsAndText) {
  // The source has no white space between its elements, so the line breaks and the two blanks per
  // level come from the writer. An element with just text stays on one line, and one without
  // content is closed in its own tag.
  const IXMLThemeType theme = BindXmlRoot<TXMLThemeType>(
      ParseXmlText(QStringLiteral("<theme><style id=\"a\"><x><y>1</y></x><z/></style>"
                                  "<style id=\"b\" value=\"v\"/></theme>")),
      QStringLiteral("theme"));
  EXPECT_EQ(theme->IndentedXML().toStdString(),
            "<?xml version=\"1.0\"?>\n"
            "<theme>\n"
            "  <style id=\"a\">\n"
            "    <x>\n"
            "      <y>1</y>\n"
            "    </x>\n"
            "    <z/>\n"
            "  </style>\n"
            "  <style id=\"b\" value=\"v\"/>\n"
            "</theme>\n");
}

TEST(Bindings, ThemeScanListsSelectableThemesOnly) {
  QTemporaryDir dir;
  // ASSERT_TRUE needs a function that returns nothing, and on failure it leaves this lambda, not
  // the test.
  const auto write = [&](const char* name, const char* text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // Two of the six files remain. The name "adminlte" is left out despite the blanks around it,
  // c.xml and e.xml have another root, and d.xml is not well-formed and is passed over without an
  // error. The extension of f.XML matches in any letter case.
  write("a.xml", "<theme name=\"Ocean\"/>");
  write("b.xml", "<theme name=\" adminlte \"/>");
  write("c.xml", "<Theme name=\"Wrong case\"/>");
  write("d.xml", "<theme name=\"broken\"");
  write("e.xml", "<qz-theme name=\"settings\"/>");
  write("f.XML", "<theme name=\"Upper extension\"/>");
  const QList<TThemeFileInfo> themes = ScanThemeFiles(dir.path());
  // The size check ends the test on a mismatch, because the lines below index into the list.
  ASSERT_EQ(themes.size(), 2);
  EXPECT_EQ(themes[0].Name, QStringLiteral("Ocean"));
  EXPECT_EQ(themes[0].XmlFile, dir.filePath(QStringLiteral("a.xml")));
  EXPECT_EQ(themes[1].Name, QStringLiteral("Upper extension"));
}

// Elements nested Depth levels deep, one start tag a line: level k opens on line k.
QByteArray NestedSetting(int Depth) {
  // The root is level 1, so the loops add Depth - 1 sections: a Depth of 256 gives the root and
  // 255 sections. The end tags share the last line and do not shift the line numbers of the start
  // tags.
  QByteArray text = "<qz-setting>\n";
  for (int i = 1; i < Depth; ++i) text += "<section>\n";
  for (int i = 1; i < Depth; ++i) text += "</section>";
  return text + "</qz-setting>";
}

TEST(Bindings, DeepAndOversizedFilesAreRefusedWhileReading) {
  QTemporaryDir dir;
  // The function returns a value, so it uses EXPECT_TRUE where an ASSERT would not compile. The
  // file is closed when the lambda ends, so its content is complete before a loader opens it.
  const auto write = [&](const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  };
  // 256 levels are the deepest accepted nesting; the next level is the first one refused.
  EXPECT_NO_THROW(LoadQzsetting(write("deepest.xml", NestedSetting(256))));
  const QString deep = write("deep.xml", NestedSetting(100000));
  QElapsedTimer timer;
  timer.start();
  for (const auto& load : std::vector<std::function<void()>>{[&] { LoadQzsetting(deep); },
                                                             [&] { LoadTheme(deep); }}) {
    try {
      load();
      ADD_FAILURE() << "loaded";
    } catch (const EDOMParseError& error) {
      EXPECT_EQ(error.Message(), deep + ": the elements are nested more than 256 levels deep (line 257)");
      EXPECT_EQ(error.Line(), 257);
    }
  }
  EXPECT_TRUE(RaisedMessage<EDOMParseError>([] { ParseXmlText(QString::fromLatin1(NestedSetting(300))); })
                  .startsWith(QStringLiteral("(XML text): the elements are nested more than 256 levels")));
  // One byte over the limit (a sparse file: nothing is written).
  QFile big(dir.filePath(QStringLiteral("big.xml")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // The size is 33554433 bytes, one above 32 MiB. The content is zero bytes and no XML at all, so
  // getting the size message shows that the size is checked before parsing.
  ASSERT_TRUE(big.resize(32 * 1024 * 1024 + 1));
  big.close();
  EXPECT_EQ(RaisedMessage<EDOMParseError>([&] { LoadQztheme(big.fileName()); }),
            big.fileName() + QStringLiteral(": the document is larger than 32 MiB"));
  // Refused by its size, not read: well under what reading 32 MiB takes, even on a busy machine.
  EXPECT_LT(timer.elapsed(), 5000);
}
