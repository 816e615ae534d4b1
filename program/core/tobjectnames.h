#pragma once
// The project's objects by name with their kind codes, names compared ignoring case.
#include <QList>
#include <QString>
#include <QStringList>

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
      if (FItems.at(i).Name.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  QString Name(int AIndex) const { return FItems.at(AIndex).Name; }
  int Kind(int AIndex) const { return FItems.at(AIndex).Kind; }
  void Delete(int AIndex) { FItems.removeAt(AIndex); }

 private:
  struct TItem {
    QString Name;
    int Kind = 0;
  };
  QList<TItem> FItems;
};
