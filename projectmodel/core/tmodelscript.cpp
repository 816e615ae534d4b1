#include "projectmodel/core/tmodelscript.h"

QString TModelScript::JoinKey(const QStringList& AKey) {
  QStringList Parts = AKey;
  while (Parts.size() < 7) Parts.append(QString());
  Parts[5] = Parts[5].toLower();
  Parts[6] = Parts[6].toLower();
  return Parts.mid(0, 7).join(QChar(0x1f));
}
