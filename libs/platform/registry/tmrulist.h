#pragma once
// A most-recently-used list kept in one section of a settings store, newest first.
#include <QString>
#include <QStringList>

class TSettingsStore;

class TMRUList {
 public:
  TMRUList(TSettingsStore& store, const QString& section, int maxCount);

  QStringList Items() const;
  // Puts the item on top (an entry equal but for letter case goes), cuts the list to
  // MaxCount and stores it at once.
  void Add(const QString& item);
  void Remove(const QString& item);
  void Clear();
  int MaxCount() const;

 private:
  void Store(const QStringList& items);

  TSettingsStore& FStore;
  QString FSection;
  int FMaxCount;
};
