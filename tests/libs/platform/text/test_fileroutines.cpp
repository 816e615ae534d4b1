/*
 * Runs file reading and path handling against real files, mostly in temporary folders. Reading
 * decodes UTF-8, turns LF, CR and CR LF alike into CR LF, and raises EFOpenError when the file
 * cannot be opened. LongPathName has to hand back the paths tried here unchanged, whether they are
 * relative, lead through a link, hold a wildcard or name nothing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "libs/platform/text/fileroutines.h"
#include "support/testsupport.h"

TEST(ReadUtf8File, KeepsTheBomAndMakesEveryBreakCrLf) {
  const QString text = ReadUtf8File(testsupport::Fixture("text/mixed-breaks.txt"));
  EXPECT_EQ(text, QChar(0xFEFF) + QString("line1\r\nline2\r\nline3\r\nline4 ") +
                      QString::fromUtf8("\xc3\xa9\xe2\x82\xac") + "\r\n\r\n");
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(text[0], QChar(0xFEFF));
}

TEST(ReadUtf8File, EmptyFileAndLoneBreaks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"", ""},
      {"\n\n", "\r\n\r\n"},
      {"\r", "\r\n"},
      {"\n\r", "\r\n\r\n"},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
  };
  // CR followed by LF counts as one break, but LF followed by CR as two, so "\n\r" becomes
  // "\r\n\r\n".
  for (const auto& c : cases) {
    const QString name = dir.filePath("f.txt");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    // Closing writes out what QFile still buffers; without it the read below could find an empty
    // file.
    f.close();
    EXPECT_EQ(ReadUtf8File(name), c.text) << c.bytes.toStdString();
  }
}

TEST(ReadUtf8File, RaisesWhenTheFileCannotBeOpened) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.txt");
  try {
    ReadUtf8File(missing);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.FileName(), missing);
    EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + missing + "\".")) << e.what();
  }
  EXPECT_THROW(ReadUtf8File(dir.path()), EFOpenError);  // a folder is not a file
}

TEST(LongPathName, KeepsWhatTheFileSystemStoresAndWhatNamesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath("Site/Images"));
  ASSERT_TRUE(QDir(root).mkpath("site/images"));  // a case-sensitive folder holds both
  // The unnamed QFile closes at the end of the statement and leaves an empty file behind, since
  // the cases depend on names and not on content.
  QFile(root + "/Site/Images/Logo.PNG").open(QIODevice::WriteOnly);
  QFile(root + "/site/images/logo.png").open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(root + "/Site", root + "/Link"));
  // The current folder belongs to the whole process. The relative case needs it to be root, and it
  // must be set back before dir is removed and other tests run.
  const QString oldCwd = QDir::currentPath();
  QDir::setCurrent(root);
  const struct {
    QString path;
    QString expected;
  } cases[] = {
      {root + "/Site/Images/Logo.PNG", root + "/Site/Images/Logo.PNG"},
      {root + "/site/images/logo.png", root + "/site/images/logo.png"},  // the exact entry wins
      {root + "/SITE/Images/Logo.PNG", root + "/SITE/Images/Logo.PNG"},  // names nothing here
      {root + "/Site/Images/", root + "/Site/Images/"},
      {root + "//Site/./Images/../Images", root + "//Site/./Images/../Images"},
      {"Site/Images/Logo.PNG", "Site/Images/Logo.PNG"},  // stays relative
      {root + "/Link/Images/Logo.PNG", root + "/Link/Images/Logo.PNG"},  // the link keeps its name
      {root + "/Site/Images/*.PNG", root + "/Site/Images/*.PNG"},
      {root + "/Site/Images/Logo.PN?", root + "/Site/Images/Logo.PN?"},
      {"\\\\server\\share\\Logo.PNG", "\\\\server\\share\\Logo.PNG"},
      {"", ""},
  };
  // EXPECT carries on after a failed case, so the current folder is still set back; an ASSERT here
  // would return before that.
  for (const auto& c : cases) EXPECT_EQ(LongPathName(c.path), c.expected) << c.path.toStdString();
  QDir::setCurrent(oldCwd);
}
