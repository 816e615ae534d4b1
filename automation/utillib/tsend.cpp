/*
 * Offers text and process services as COM methods. The sendroutines functions do the text work on
 * QStrings and know nothing of COM; the TSend methods convert the BSTRs, do their work inside
 * Guard and hand results back through out pointers. Both command methods go through RunCommand,
 * which returns once the run has a result: Execute answers the whole output as one string, while
 * ExecuteSend forwards each line to a window as it arrives.
 */
#include "automation/utillib/tsend.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "libs/platform/process/tprocessrunner.h"
#include "libs/platform/winmsg/winmsg.h"
#include "automation/utillib/qzutilslibrary.h"
#include "automation/utillib/utilsettings.h"

namespace sendroutines {

QString ToLf(const QString& AText) {
  QString s = AText;
  // Pairs go first: were lone CRs replaced before them, each CR LF would turn into two LFs.
  // "a\r\nb\rc" becomes "a\nb\nc".
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

QByteArray Utf8FileContent(const QString& AText, bool AIsUnix) {
  QString text = AIsUnix ? ToLf(AText) : AText;
  static const QString plain = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>");
  // Only a declaration spelled exactly like this, in whatever letter case and at the very start,
  // is swapped, so that it names the encoding the bytes are written in. One in another form stays
  // as written.
  if (text.startsWith(plain, Qt::CaseInsensitive)) {
    text.replace(0, plain.size(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
  }
  return text.toUtf8();
}

// Copies the document token by token from a reader to an indenting writer. An error at any point
// gives back the input itself, so a caller never receives half a document.
QString FormatXml(const QString& AText) {
  QXmlStreamReader reader(AText);
  reader.setNamespaceProcessing(false);  // prefixes and xmlns attributes are copied as written
  QString body;
  QXmlStreamWriter writer(&body);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  // The declared version, encoding and standalone values, as the source writes them.
  QString declaration;
  // The copy loop passes over the declaration, so it is rebuilt from the source text:
  // version='1.0' encoding='UTF-8' comes out as version="1.0" encoding="UTF-8", in this fixed
  // order and without the attributes that were absent.
  static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml\\s([^?]*)\\?>"));
  const QRegularExpressionMatch m = declared.match(AText);
  if (m.hasMatch()) {
    declaration = QStringLiteral("<?xml");
    for (const char* name : {"version", "encoding", "standalone"}) {
      static const QString pattern = QStringLiteral("\\b%1\\s*=\\s*([\"'])([^\"']*)\\1");
      // Group 1 is the opening quote, which \1 demands again at the end; group 2 is the value.
      const QRegularExpressionMatch a = QRegularExpression(pattern.arg(QLatin1String(name))).match(m.captured(1));
      if (a.hasMatch()) declaration += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), a.captured(2));
    }
    declaration += QStringLiteral("?>\n");
  }
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
        return AText;  // a document type declaration cannot be copied
      case QXmlStreamReader::StartElement:
        writer.writeStartElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& a : reader.attributes()) writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        break;
      case QXmlStreamReader::EndElement:
        writer.writeEndElement();
        break;
      case QXmlStreamReader::Characters:
        // CDATA is tested first so that a section holding only blanks survives. Other
        // whitespace-only text is dropped, as old indentation would mix with the writer's own.
        if (reader.isCDATA()) writer.writeCDATA(reader.text().toString());
        else if (!reader.isWhitespace()) writer.writeCharacters(reader.text().toString());
        break;
      case QXmlStreamReader::Comment:
        writer.writeComment(reader.text().toString());
        break;
      case QXmlStreamReader::EntityReference:
        writer.writeEntityReference(reader.name().toString());
        break;
      case QXmlStreamReader::ProcessingInstruction:
        writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                          reader.processingInstructionData().toString());
        break;
      // The start of the document lands here, its declaration being handled above. So does an
      // invalid token, after which atEnd() stops the loop and hasError() decides.
      default:
        break;
    }
  }
  if (reader.hasError()) return AText;
  while (body.startsWith(u'\n')) body.remove(0, 1);
  return declaration + body;
}

}  // namespace sendroutines

namespace {

// Runs the program and hands each complete output line on as it arrives.
TProcessResult RunCommand(const QString& AProgram, const QStringList& AArguments, const QString& ADir,
                          TProcessRunner::TLineCallback ALines, bool ACapture) {
  TProcessRunner runner;
  runner.SetProgram(AProgram, AArguments);
  if (!ADir.isEmpty()) runner.SetWorkingFolder(ADir);
  runner.SetCaptureOutput(ACapture);
  if (ALines) runner.SetLineCallback(std::move(ALines));
  // The limit is read for each run, so a changed setting applies from the next command on.
  return runner.Run(UtilCommandTimeoutMs());
}

}  // namespace

TSend::TSend() : TComObject(QzUtilsLibrary().Class(CLSID_Send)) {}

HRESULT TSend::SendMessage(LONG AHandle, BSTR AMessage, VARIANT_BOOL IsError, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = LONG(SendConsoleLine(HWND(AHandle), BstrToQString(AMessage), IsError != 0));
  });
}

HRESULT TSend::SaveUtf8File(BSTR APath, BSTR AStr, VARIANT_BOOL IsUnix) {
  return Guard([&] {
    const QString path = BstrToQString(APath);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray content = sendroutines::Utf8FileContent(BstrToQString(AStr), IsUnix != 0);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
      throw EComError(QStringLiteral("Cannot write the file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
  });
}

HRESULT TSend::Execute(BSTR ACmd, BSTR ADir, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    // The command line is split into its program and arguments as written; no shell reads it.
    QStringList args = QProcess::splitCommand(BstrToQString(ACmd));
    QString output;
    // A blank command line is no error: nothing runs and the answer is an empty string, the same
    // as for a program that did not start.
    if (!args.isEmpty()) {
      const QString program = args.takeFirst();
      const TProcessResult r = RunCommand(program, args, BstrToQString(ADir), {}, true);
      // Line breaks are brought to LF first; otherwise a CR LF already in the output would become
      // CR CR LF.
      if (r.Started) output = sendroutines::ToLf(r.Output).replace(u'\n', QLatin1String("\r\n"));
    }
    *Result = SysAllocQString(output);
  });
}

HRESULT TSend::ExecuteSend(BSTR ACmd, BSTR ADir, LONG AHandle) {
  return Guard([&] {
    const QString command = BstrToQString(ACmd);
    if (command.trimmed().isEmpty()) return;
    // The command interpreter runs the line, as the caller asks: it is the job.
    RunCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, BstrToQString(ADir),
               [AHandle](const QString& line) { SendConsoleLine(HWND(AHandle), line, false); }, false);
  });
}

HRESULT TSend::FormatXml(BSTR AStr, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = SysAllocQString(sendroutines::FormatXml(BstrToQString(AStr)));
  });
}
