#pragma once
// The current table, field and chart of the component's project, the bookmarks that put
// them back, and the field lists the editors offer.
#include <QList>
#include <QStringList>

#include "program/core/fieldpredicates.h"
#include "projectmodel/api/tzkclient.h"

class TAppState;

class TCurrentObjects {
 public:
  explicit TCurrentObjects(TAppState& AState) : S(AState) {}

  // Null wrappers when there is none (or no database, or no component).
  TZKTable GetCurrentTable() const;
  TZKField GetCurrentField() const;
  // The current field of ATable, the current table the caller holds already.
  TZKField GetCurrentField(const TZKTable& ATable) const;
  TZKChart GetCurrentChart() const;

  // Every SetBookmark pushes an entry (an empty one without a current table) and every
  // GotoBookmark pops one, so nested pairs stay matched whatever was current.
  void SetBookmark();
  void GotoBookmark();
  int BookmarkDepth() const { return int(FBookmarkTables.size()); }

  // Fills ASL with an empty entry and the names of the table's fields that AFunc keeps (the
  // field types alongside); the current table is left as it was.
  void GetFld(const QString& ATableName, QStringList& ASL, const TCheckFieldFunc& AFunc,
              QList<int>* ATypes = nullptr);
  void GetLnkFld(const QString& ATableName, QStringList& ASL);
  void GetFld2(const QString& ATableName, QStringList& ASL);
  void GetFld3(const QString& ATableName, QStringList& ASL, bool NeedUpdatable);
  void GetFld4(const QString& ATableName, QStringList& ASL);
  void GetFld5(const QString& ATableName, QStringList& ASL);
  void GetFld6(const QString& ATableName, QStringList& ASL);
  static QString DataTypeToText(int FieldDataType);

  // Loads a table's schema on demand (hourglass meanwhile).
  void LoadTable(const QString& AName);

 private:
  TAppState& S;
  QStringList FBookmarkTables;
  QStringList FBookmarkFields;
};
