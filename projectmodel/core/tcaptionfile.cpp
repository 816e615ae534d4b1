#include "projectmodel/core/tcaptionfile.h"

#include <QFile>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/files/tatomicfile.h"

namespace {
const QString Root = QStringLiteral("corvane-captions");
const QStringList Scopes = {QStringLiteral("project"), QStringLiteral("menu"), QStringLiteral("table"),
                            QStringLiteral("field"), QStringLiteral("chart")};
}  // namespace

namespace {
// Carriage returns as character references, so that CR LF comes back as it was.
void WriteText(QXmlStreamWriter& W, const QString& AText) {
  const QStringList Parts = AText.split(QLatin1Char('\r'));
  for (int I = 0; I < Parts.size(); ++I) {
    if (I > 0) W.writeEntityReference(QStringLiteral("#13"));
    if (!Parts[I].isEmpty()) W.writeCharacters(Parts[I]);
  }
}
}  // namespace

bool TCaptionFile::Export(const TModelLanguage& ALanguage, const QString& AFileName, QString& AError) {
  QByteArray Data;
  QXmlStreamWriter W(&Data);
  W.setAutoFormatting(true);
  W.setAutoFormattingIndent(1);
  W.writeStartDocument();
  W.writeStartElement(Root);
  W.writeAttribute(QStringLiteral("format"), QStringLiteral("1"));
  for (const TModelCaption& C : ALanguage.Entries()) {
    W.writeStartElement(QStringLiteral("caption"));
    W.writeAttribute(QStringLiteral("scope"), C.Scope);
    W.writeAttribute(QStringLiteral("language"), C.Language);
    if (!C.Table.isEmpty()) W.writeAttribute(QStringLiteral("table"), C.Table);
    if (!C.Item.isEmpty()) W.writeAttribute(QStringLiteral("item"), C.Item);
    W.writeAttribute(QStringLiteral("property"), C.Property);
    WriteText(W, C.Text);
    W.writeEndElement();
  }
  W.writeEndElement();
  W.writeEndDocument();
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
  while (!R.atEnd() && !R.hasError()) {
    const auto T = R.readNext();
    if (T == QXmlStreamReader::DTD) {
      R.raiseError(QStringLiteral("a document type declaration is not allowed"));
    } else if (T == QXmlStreamReader::StartElement) {
      if (!Root_) {
        if (R.name() != Root) R.raiseError(QStringLiteral("not a caption file (its root element is <%1>)").arg(R.name().toString()));
        Root_ = true;
        continue;
      }
      if (R.name() != u"caption") {
        R.raiseError(QStringLiteral("unexpected element <%1>").arg(R.name().toString()));
        break;
      }
      const auto A = R.attributes();
      TModelCaption C{A.value(QStringLiteral("scope")).toString(), A.value(QStringLiteral("language")).toString(),
                   A.value(QStringLiteral("table")).toString(), A.value(QStringLiteral("item")).toString(),
                   A.value(QStringLiteral("property")).toString(), QString()};
      if (!Scopes.contains(C.Scope) || C.Language.isEmpty() || C.Property.isEmpty()) {
        R.raiseError(QStringLiteral("a caption needs a known scope, a language and a property"));
        break;
      }
      C.Text = R.readElementText();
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
