#pragma once
// The project's objects by name with their kind codes, names compared ignoring case.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "libs/platform/text/textroutines.h"

class TObjectNames {
 public:
  void Clear() {
    FItems.clear();
    FIndex.clear();
    FIndexed = true;
  }
  int Count() const { return int(FItems.size()); }
  int Add(const QString& AName, int AKind) {
    const QString key = NameKey(AName);
    FItems.append({AName, key, AKind});
    if (FIndexed && !FIndex.contains(key)) FIndex.insert(key, Count() - 1);
    return Count() - 1;
  }
  // The first object of the name. Names are looked up once per object among thousands, so
  // each key's first object is kept in a hash, made again once a name went or was changed.
  int IndexOf(const QString& AName) const {
    if (!FIndexed) {
      FIndex.clear();
      FIndex.reserve(FItems.size());
      for (int i = 0; i < FItems.size(); ++i)
        if (!FIndex.contains(FItems.at(i).Key)) FIndex.insert(FItems.at(i).Key, i);
      FIndexed = true;
    }
    return FIndex.value(NameKey(AName), -1);
  }
  QString Name(int AIndex) const { return FItems.at(AIndex).Name; }
  int Kind(int AIndex) const { return FItems.at(AIndex).Kind; }
  void Delete(int AIndex) {
    FItems.removeAt(AIndex);
    FIndexed = false;
  }
  void SetName(int AIndex, const QString& AName) {
    FItems[AIndex].Name = AName;
    FItems[AIndex].Key = NameKey(AName);
    FIndexed = false;
  }

 private:
  struct TItem {
    QString Name;
    QString Key;  // NameKey of the name
    int Kind = 0;
  };
  QList<TItem> FItems;
  mutable QHash<QString, int> FIndex;  // a key's first item, when FIndexed
  mutable bool FIndexed = true;
};
