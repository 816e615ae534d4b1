/*
 * Decodes UTF-8 bytes and cuts the text into lines for a handler. Feed passes the decoded text to
 * Split, which carries an unfinished line over in FPending and a CR at the end of a read in
 * FAfterCR. Finish hands on what is left, while Reset drops it.
 */
#include "libs/platform/process/tlineassembler.h"

TLineAssembler::TLineAssembler(TLineHandler handler) : FHandler(std::move(handler)) {}

void TLineAssembler::SetHandler(TLineHandler handler) { FHandler = std::move(handler); }

QString TLineAssembler::Feed(QByteArrayView bytes) {
  const QString text = FDecoder(bytes);
  Split(text);
  return text;
}

void TLineAssembler::Split(const QString& text) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\n' && FAfterCR && i == 0 && FPending.isEmpty()) {
      // The LF of a CR LF whose CR ended the previous read.
      FAfterCR = false;
      start = 1;
      continue;
    }
    FAfterCR = false;
    if (c != u'\r' && c != u'\n') continue;
    FPending += QStringView(text).mid(start, i - start);
    const QString line = FPending;
    FPending.clear();
    if (c == u'\r') {
      // In "ab\r\ncd" the CR at 2 ends "ab", i skips to the LF at 3, and the next line starts at
      // 4.
      if (i + 1 < text.size()) {
        if (text[i + 1] == u'\n') ++i;
      } else {
        FAfterCR = true;
      }
    }
    start = i + 1;
    if (FHandler) FHandler(line);
  }
  FPending += QStringView(text).mid(start);
}

void TLineAssembler::Finish() {
  if (FDecoder.HasIncompleteCharacter()) {
    FPending += QChar(QChar::ReplacementCharacter);
  }
  FDecoder.resetState();
  FAfterCR = false;
  if (!FPending.isEmpty()) {
    const QString line = FPending;
    FPending.clear();
    if (FHandler) FHandler(line);
  }
}

void TLineAssembler::Reset() {
  FDecoder.resetState();
  FPending.clear();
  FAfterCR = false;
}
