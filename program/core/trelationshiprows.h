#pragma once
// The relationships the current table takes part in, as the Master/Detail dock lists them
// (its memory table tblRelationship): loaded from the project, each posted row written back at
// once, moves that swap two rows' sequence, the join preview, and the write-back of what the
// diagram dialog returns. Widget-free.
#include <QList>
#include <QString>
#include <functional>

#include "projectmodel/api/tzkproject.h"

// One relationship between the grid and the diagram dialog: field lists as comma text, pair i
// of item i of each; Seq 0 when unset.
struct TRelationship {
  QString MasterTbl, DetailTbl, MasterFlds, DetailFlds;
  bool Integrity = false, Update = false, Delete = false;
  int Seq = 0;
  bool operator==(const TRelationship&) const = default;
};

// A record of the grid.
struct TRelationshipRow {
  int Id = 0;
  TRelationship Rel;
  bool operator==(const TRelationshipRow&) const = default;
};

class TRelationshipRows {
 public:
  // The project's relationships whose master or detail is ATable, Id and Seq their 1-based
  // position; the tag the next free sequence number.
  void Load(const TZKProject& AProject, const QString& ATable);
  // In grid order (by Seq).
  const QList<TRelationshipRow>& Rows() const { return FRows; }
  int Tag() const { return FTag; }

  // A changed row, written into the project (its pair's relationship added when new).
  void Post(const TZKProject& AProject, int ARow, const TRelationship& AValue);
  bool CanMoveUp(int ARow) const { return ARow > 0 && ARow < FRows.size(); }
  bool CanMoveDown(int ARow) const { return ARow >= 0 && ARow < FRows.size() - 1; }
  // Swaps the row's sequence with its neighbour's, writing both; answers the moved row's new index.
  int Move(const TZKProject& AProject, int ARow, int ADelta);

  // The join conditions of a row, one line per field pair both lists have.
  static QString Preview(const TRelationship& ARel, const std::function<QString(const QString&)>& AQuoted);

  // Replaces ATable's relationships in the project with ANew (the diagram's): every row is
  // worked out first, the project's relationships of the table are kept aside, and when
  // writing fails part way they are put back as they were before the error is passed on. A
  // relationship without a sequence is numbered on from the tag.
  void Replace(const TZKProject& AProject, const QString& ATable, const QList<TRelationship>& ANew);

 private:
  void Sort();
  QList<TRelationshipRow> FRows;
  int FTag = 1;
};
