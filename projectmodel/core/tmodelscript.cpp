#include "projectmodel/core/tmodelscript.h"

// The first seven parts (missing ones empty), the table and field names in lower case, joined
// by a unit separator: one text made in place.
QString TModelScript::JoinKey(const QStringList& AKey) {
  qsizetype Size = 6;
  for (qsizetype I = 0; I < 7 && I < AKey.size(); ++I) Size += AKey[I].size();
  QString Key;
  Key.reserve(Size);
  for (qsizetype I = 0; I < 7; ++I) {
    if (I > 0) Key += QChar(0x1f);
    if (I >= AKey.size()) continue;
    if (I >= 5)
      Key += AKey[I].toLower();
    else
      Key += AKey[I];
  }
  return Key;
}
