#pragma once
// One entry of a database's table list.
#include <QString>

struct TSchemaTableInfo {
  QString Schema;       // empty where the database kind has none
  QString Name;
  int TableType = 0;    // 1 table, 2 view; 0 when the server does not report the kind
  bool HasInfo = true;  // false for an entry whose kind the server does not report

  QString TypeText() const {
    if (!HasInfo) return {};
    return TableType == 2 ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
  }
};
