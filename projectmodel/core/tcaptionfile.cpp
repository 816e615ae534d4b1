/*
 * Saves the captions of a TModelLanguage as XML and reads them back. Both directions go through
 * memory first: an export is built in a buffer and then handed to TAtomicFile, an import is
 * collected in a list and then set in the store. Values that XML cannot hold travel escaped,
 * through TEscapingXmlWriter on the way out and its Unescape on the way in. Bad content is raised
 * as an error of the XML reader, so one check at the end reports it with its line.
 */
#include "projectmodel/core/tcaptionfile.h"

#include <QBuffer>
#include <QFile>
#include <QVector>
#include <QXmlStreamReader>

#include "libs/platform/files/tatomicfile.h"
#include "projectmodel/core/tescapingxmlwriter.h"

namespace {
const QString Root = QStringLiteral("corvane-captions");
// 2: values XML cannot hold are escaped (files of format 1 never are).
const int FormatVersion = 2;
// Compared with case. The generation script sorts captions by the same five names and drops any
// other scope, so a new scope has to be added there too.
const QStringList Scopes = {QStringLiteral("project"), QStringLiteral("menu"), QStringLiteral("table"),
                            QStringLiteral("field"), QStringLiteral("chart")};
}  // namespace

bool TCaptionFile::Export(const TModelLanguage& ALanguage, const QString& AFileName, QString& AError) {
  QByteArray Data;
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::WriteOnly);
  TEscapingXmlWriter W(&Buffer);
  W.Start(Root);
  W.Attr(QStringLiteral("format"), QString::number(FormatVersion));
  for (const TModelCaption& C : ALanguage.Entries()) {
    W.Start(QStringLiteral("caption"));
    W.Attr(QStringLiteral("scope"), C.Scope);
    W.Attr(QStringLiteral("language"), C.Language);
    // A missing table or item reads back as an empty text, so leaving out the empty ones loses
    // nothing.
    if (!C.Table.isEmpty()) W.Attr(QStringLiteral("table"), C.Table);
    if (!C.Item.isEmpty()) W.Attr(QStringLiteral("item"), C.Item);
    W.Attr(QStringLiteral("property"), C.Property);
    W.Text(C.Text);
    W.End();
  }
  W.End();
  if (!W.Finish()) {
    AError = QStringLiteral("Cannot write %1: the captions could not be written as XML").arg(AFileName);
    return false;
  }
  QString Error;
  if (!TAtomicFile::Write(AFileName, Data, Error)) {
    AError = QStringLiteral("Cannot write %1: %2").arg(AFileName, Error);
    return false;
  }
  return true;
}

bool TCaptionFile::Import(TModelLanguage& ALanguage, const QString& AFileName, QString& AError) {
  QFile F(AFileName);
  if (!F.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, F.errorString());
    return false;
  }
  QXmlStreamReader R(&F);
  QVector<TModelCaption> Read;
  bool Root_ = false;
  int Version = 0;
  while (!R.atEnd() && !R.hasError()) {
    const auto T = R.readNext();
    if (T == QXmlStreamReader::DTD) {
      R.raiseError(QStringLiteral("a document type declaration is not allowed"));
    } else if (T == QXmlStreamReader::StartElement) {
      if (!Root_) {
        if (R.name() != Root) R.raiseError(QStringLiteral("not a caption file (its root element is <%1>)").arg(R.name().toString()));
        // A missing or unreadable format gives 0, which is read like format 1: without escapes.
        Version = R.attributes().value(QStringLiteral("format")).toInt();
        if (Version > FormatVersion) R.raiseError(QStringLiteral("the file is of a newer format (%1)").arg(Version));
        Root_ = true;
        continue;
      }
      if (R.name() != u"caption") {
        R.raiseError(QStringLiteral("unexpected element <%1>").arg(R.name().toString()));
        break;
      }
      const auto A = R.attributes();
      // Only files of format 2 on escape; in older ones a backslash is just a backslash.
      const QStringList Escaped =
          Version >= 2 ? A.value(TEscapingXmlWriter::EscapedValuesAttribute).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                       : QStringList();
      bool Broken = false;
      // Unescape clears its result before it reads, so it gets a copy of the text to read from. A
      // broken escape is only noted here and refused once the whole caption is read.
      const auto Value = [&](const QString& AName, QString AText) {
        if (Escaped.contains(AName) && !TEscapingXmlWriter::Unescape(QString(AText), AText)) Broken = true;
        return AText;
      };
      TModelCaption C{Value(QStringLiteral("scope"), A.value(QStringLiteral("scope")).toString()),
                      Value(QStringLiteral("language"), A.value(QStringLiteral("language")).toString()),
                      Value(QStringLiteral("table"), A.value(QStringLiteral("table")).toString()),
                      Value(QStringLiteral("item"), A.value(QStringLiteral("item")).toString()),
                      Value(QStringLiteral("property"), A.value(QStringLiteral("property")).toString()), QString()};
      if (!Scopes.contains(C.Scope) || C.Language.isEmpty() || C.Property.isEmpty()) {
        R.raiseError(QStringLiteral("a caption needs a known scope, a language and a property"));
        break;
      }
      // Reads up to the caption's end tag, so the next start element the loop meets is a sibling;
      // a child element inside the text is an error. It moves the reader on, so the attributes
      // have to be taken before.
      C.Text = Value(TEscapingXmlWriter::TextToken, R.readElementText());
      if (Broken) {
        R.raiseError(QStringLiteral("a caption holds a broken escape"));
        break;
      }
      Read.append(C);
    }
  }
  if (!R.hasError() && !Root_) R.raiseError(QStringLiteral("the file holds no XML element"));
  if (R.hasError()) {
    AError = QStringLiteral("%1, line %2: %3").arg(AFileName).arg(R.lineNumber()).arg(R.errorString());
    return false;
  }
  for (const TModelCaption& C : Read) ALanguage.Set(C);
  return true;
}
