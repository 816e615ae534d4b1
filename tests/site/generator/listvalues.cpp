// The generator reads option-list values as the program writes them (EscapeListValue), and the
// lists written before "&" was escaped as it always did.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <iterator>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

TEST(GeneratorListValues, ReaderUnescapesAsTheProgramEscapes) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"a&#61;b&#44;c&#124;d", "a=b,c|d"},
      {"a&#38;#61;b", "a&#61;b"},  // a name holding an entity's text, escaped today
      {"&#38;&#38;#124;&#124;", "&&#124;|"},
      {"R&D&#61;1", "R&D=1"},  // written before "&" was escaped
      {"&#61;&#", "=&#"},
  };
  QJsonArray written;
  for (const auto& c : cases) written.append(QString::fromUtf8(c.written));
  const QString reader = testsupport::SourceDir() + "/basefolder/node/corvane/reader.js";
  const Outcome o = RunProgram("node", {"-e", "const { unescapeListValue } = require(process.argv[1]);"
                                              "console.log(JSON.stringify(JSON.parse(process.argv[2]).map(unescapeListValue)))",
                                        reader, QString::fromUtf8(QJsonDocument(written).toJson(QJsonDocument::Compact))});
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  const QJsonArray read = QJsonDocument::fromJson(o.out.trimmed().toUtf8()).array();
  ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
  for (qsizetype i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].toString(), QString::fromUtf8(cases[i].read)) << cases[i].written;
}
