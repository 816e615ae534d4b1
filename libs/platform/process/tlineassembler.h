#pragma once
// Turns the byte stream of a child's output into complete lines.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <functional>

// Bytes come in reads of any size; a read may split a UTF-8 character or a CR LF. CR LF,
// a lone CR and LF each end one line (the break is not part of the line). A line is handed
// on as soon as its break has arrived; a CR at the end of a read ends its line at once and
// an LF at the start of the next read is then taken as part of that break.
class TLineAssembler {
 public:
  using TLineHandler = std::function<void(const QString& line)>;

  explicit TLineAssembler(TLineHandler handler = {});

  void SetHandler(TLineHandler handler);
  // Decodes the bytes, hands on every line they complete and answers the decoded text.
  QString Feed(QByteArrayView bytes);
  // The end of the stream: an incomplete character becomes U+FFFD and a last line without
  // a break is handed on.
  void Finish();
  void Reset();

 private:
  class TDecoder : public QStringDecoder {
   public:
    TDecoder() : QStringDecoder(QStringDecoder::Utf8) {}
    bool HasIncompleteCharacter() const { return state.remainingChars > 0; }
  };

  void Split(const QString& text);

  TLineHandler FHandler;
  TDecoder FDecoder;
  QString FPending;
  bool FAfterCR = false;
};
