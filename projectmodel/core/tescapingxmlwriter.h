#pragma once
// An XML stream writer for the component's own files that keeps every value whole. XML 1.0
// cannot hold control characters other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF, not even as character references; a value holding one is
// written escaped ("\uHHHH" for such a unit, "\\" for a backslash) and named in the element's
// "escaped-values" attribute ("#text" for the element's text). Carriage returns in text are
// written as character references, since XML readers turn a raw CR LF into LF.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

class TEscapingXmlWriter {
 public:
  static const QString EscapedValuesAttribute;
  static const QString TextToken;

  static bool NeedsEscape(QStringView S);
  static QString Escape(QStringView S);
  // False on a backslash that starts no escape: the value was not written by us.
  static bool Unescape(QStringView S, QString& R);

  explicit TEscapingXmlWriter(QIODevice* ADevice);
  // Ends the document. The stream writer drops what XML cannot hold and says so only in its
  // error state, as it does for a device that refuses bytes: a document written with an
  // error is no document.
  bool Finish();

  void Start(const QString& AName);
  void Empty(const QString& AName);
  void End();
  void Attr(const QString& AName, const QString& AValue);
  void Text(const QString& AText);

 private:
  void Flush();
  QXmlStreamWriter W;
  QStringList FEscaped;
};
