#pragma once
// The project's objects by name with their kind codes, names compared ignoring case.
#include <QList>
#include <QString>
#include <QStringList>

#include "libs/platform/text/textroutines.h"

class TObjectNames {
 public:
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  int Add(const QString& AName, int AKind) {
    FItems.append({AName, AKind});
    return Count() - 1;
  }
  int IndexOf(const QString& AName) const {
    for (int i = 0; i < FItems.size(); ++i)
      if (SameName(FItems.at(i).Name, AName)) return i;
    return -1;
  }
  QString Name(int AIndex) const { return FItems.at(AIndex).Name; }
  int Kind(int AIndex) const { return FItems.at(AIndex).Kind; }
  void Delete(int AIndex) { FItems.removeAt(AIndex); }
  void SetName(int AIndex, const QString& AName) { FItems[AIndex].Name = AName; }

 private:
  struct TItem {
    QString Name;
    int Kind = 0;
  };
  QList<TItem> FItems;
};
