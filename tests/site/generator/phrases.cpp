// Every phrase the site shows is the template's (phrases.json) and each language file the base
// folder ships holds it, so that no page of a shipped language falls back to English.
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

namespace {

// The phrase ids the template's files and the generator name as they stand: ph('Id'), rp('Id'),
// Texts.Phrase("Id").
QSet<QString> NamedPhrases() {
  static const QRegularExpression use(R"re(\b(?:ph|rp|Texts\.Phrase)\(\s*['"]([A-Za-z]+)['"])re");
  QSet<QString> ids;
  const QString src = testsupport::SourceDir();
  for (const QString& folder : {src + "/site/template", src + "/basefolder/node/corvane"}) {
    for (QDirIterator it(folder, {"*.eta", "*.js", "*.cs"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString text = QString::fromUtf8(testsupport::ReadAll(it.next()));
      for (auto m = use.globalMatch(text); m.hasNext();) ids << m.next().captured(1);
    }
  }
  return ids;
}

QSet<QString> LanguagePhrases(const QString& file) {
  QSet<QString> ids;
  QXmlStreamReader xml(testsupport::ReadAll(file));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("phrase")) ids << xml.attributes().value("id").toString();
  }
  EXPECT_FALSE(xml.hasError()) << file.toStdString() << ": " << xml.errorString().toStdString();
  return ids;
}

TEST(GeneratorPhrases, EveryPhraseTheSiteUsesIsInEachShippedLanguageFile) {
  const QJsonObject own = QJsonDocument::fromJson(testsupport::ReadAll(testsupport::SourceDir() + "/site/template/phrases.json")).object();
  ASSERT_GT(own.size(), 100);
  const QSet<QString> named = NamedPhrases();
  ASSERT_GT(named.size(), 100) << "the search finds the phrases the template names";
  for (const QString& id : named) EXPECT_TRUE(own.contains(id)) << id.toStdString() << " has no English text in phrases.json";
  QSet<QString> used(named);
  for (auto it = own.begin(); it != own.end(); ++it) used << it.key();
  int files = 0;
  for (QDirIterator it(testsupport::SourceDir() + "/basefolder/languages", {"*.xml"}, QDir::Files); it.hasNext(); ++files) {
    const QString file = it.next();
    const QSet<QString> held = LanguagePhrases(file);
    for (const QString& id : used) EXPECT_TRUE(held.contains(id)) << file.toStdString() << " lacks the phrase " << id.toStdString();
  }
  EXPECT_GE(files, 2);
}

}  // namespace
