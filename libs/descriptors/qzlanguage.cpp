/*
 * Opens language files and tests language ids by pattern.
 */
#include "libs/descriptors/qzlanguage.h"

#include <QRegularExpression>

IXMLQzlanguageType LoadQzlanguage(const QString& fileName) {
  return LoadXmlRoot<TXMLQzlanguageType>(fileName, QStringLiteral("qz-language"));
}

bool IsLanguageTag(const QString& AId) {
  // "de-CH" passes; "de_CH" fails on the underscore, "d" on its length.
  static const QRegularExpression Tag(QStringLiteral("^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$"));
  return Tag.match(AId).hasMatch();
}
