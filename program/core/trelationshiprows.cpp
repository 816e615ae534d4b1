/*
 * Holds the relationships of one table as rows sorted by Seq and carries changes to them into the
 * project. Load fills the rows and sets the tag, Post stores one row and writes its flags and
 * order, and Move is two Posts with swapped sequences followed by a new sort. Replace exchanges
 * the whole set, using Read to note the project's state and Write to store a relationship. Row
 * arguments are indexes into the sorted list, so they hold only until the next sort, while a row's
 * Id stays with it through moves.
 */
#include "program/core/trelationshiprows.h"

#include <algorithm>
#include <utility>

#include "libs/platform/text/listroutines.h"

namespace {

// The relationship's fields and flags beside its tables (read once by the caller).
TRelationship Read(const TZKRelationship& R, QString AMaster, QString ADetail, int ASeq) {
  TRelationship Rel;
  Rel.MasterTbl = std::move(AMaster);
  Rel.DetailTbl = std::move(ADetail);
  QStringList M, D;
  const int Count = R.FieldCount();
  // Field pairs count from 1, and both lists gain an entry per pass, which keeps the two comma
  // texts in step.
  for (int I = 1; I <= Count; ++I) {
    M << R.MasterField(I);
    D << R.DetailField(I);
  }
  Rel.MasterFlds = CommaText(M);
  Rel.DetailFlds = CommaText(D);
  Rel.Integrity = R.Integrity();
  Rel.Update = R.CascadeUpdate();
  Rel.Delete = R.CascadeDelete();
  Rel.Seq = ASeq;
  return Rel;
}

void WriteFlags(const TZKRelationship& R, const TRelationship& ARel) {
  R.SetIntegrity(ARel.Integrity);
  R.SetCascadeUpdate(ARel.Update);
  R.SetCascadeDelete(ARel.Delete);
  R.SetDisplayOrder(ARel.Seq);
}

bool Involves(const TZKRelationship& R, const QString& ATable) {
  return R.MasterTable() == ATable || R.DetailTable() == ATable;
}

// Writes one relationship with its field pairs; false when the project does not take the pair.
bool Write(const TZKProject& AProject, const TRelationship& ARel) {
  if (!AProject.HasRelationship(ARel.MasterTbl, ARel.DetailTbl)) return false;
  const TZKRelationship R = AProject.AddRelationship(ARel.MasterTbl, ARel.DetailTbl);
  if (!R) return false;
  const QStringList M = FromCommaText(ARel.MasterFlds), D = FromCommaText(ARel.DetailFlds);
  // value(I) gives an empty name when the detail list is the shorter one, where D[I] would run out
  // of range.
  for (int I = 0; I < M.size(); ++I) R.AddFieldPair(M[I], D.value(I));
  WriteFlags(R, ARel);
  return true;
}

// The table's relationships out of the project.
void RemoveOf(const TZKProject& AProject, const QString& ATable) {
  // Counts down so that a deletion cannot shift the positions still to be visited.
  for (int I = AProject.RelationshipCount(); I >= 1; --I) {
    const TZKRelationship R = AProject.Relationship(I);
    if (R && Involves(R, ATable)) AProject.DeleteRelationship(R.MasterTable(), R.DetailTable());
  }
}

}  // namespace

void TRelationshipRows::Sort() {
  // Stable, so rows with equal Seq keep the order they had.
  std::stable_sort(FRows.begin(), FRows.end(), [](const auto& A, const auto& B) { return A.Rel.Seq < B.Rel.Seq; });
}

void TRelationshipRows::Load(const TZKProject& AProject, const QString& ATable) {
  FRows.clear();
  const int Count = AProject.RelationshipCount();
  for (int I = 1; I <= Count; ++I) {
    const TZKRelationship R = AProject.Relationship(I);
    if (!R) continue;
    QString Master = R.MasterTable(), Detail = R.DetailTable();
    // A table related to itself matches on both sides but still gives a single row.
    if (Master == ATable || Detail == ATable) FRows.append({I, Read(R, std::move(Master), std::move(Detail), I)});
  }
  // Counts the relationships of the whole project: with 7 of them the tag is 8, even if only two
  // involve this table.
  FTag = Count + 1;
  Sort();
}

void TRelationshipRows::Post(const TZKProject& AProject, int ARow, const TRelationship& AValue) {
  if (ARow < 0 || ARow >= FRows.size()) return;
  FRows[ARow].Rel = AValue;
  const TZKRelationship R = AProject.AddRelationship(AValue.MasterTbl, AValue.DetailTbl);
  if (!R) return;
  WriteFlags(R, AValue);
}

int TRelationshipRows::Move(const TZKProject& AProject, int ARow, int ADelta) {
  const int Other = ARow + ADelta;
  if (ADelta == 0 || ARow < 0 || ARow >= FRows.size() || Other < 0 || Other >= FRows.size()) return ARow;
  // The sort below changes indexes, so the moved row is found again by its Id.
  const int Id = FRows[ARow].Id;
  TRelationship Moved = FRows[ARow].Rel, Neighbour = FRows[Other].Rel;
  // With Seq 2 and 5, the moved row gets 5 and its neighbour 2; the sort then exchanges their
  // places.
  std::swap(Moved.Seq, Neighbour.Seq);
  Post(AProject, ARow, Moved);
  Post(AProject, Other, Neighbour);
  Sort();
  for (int I = 0; I < FRows.size(); ++I)
    if (FRows[I].Id == Id) return I;
  return ARow;
}

QString TRelationshipRows::Preview(const TRelationship& ARel, const std::function<QString(const QString&)>& AQuoted) {
  const QStringList M = FromCommaText(ARel.MasterFlds), D = FromCommaText(ARel.DetailFlds);
  QStringList Lines;
  for (int I = 0; I < std::min(M.size(), D.size()); ++I)
    Lines << AQuoted(ARel.MasterTbl) + "." + AQuoted(M[I]) + " = " + AQuoted(ARel.DetailTbl) + "." + AQuoted(D[I]);
  return Lines.join('\n');
}

void TRelationshipRows::Replace(const TZKProject& AProject, const QString& ATable, const QList<TRelationship>& ANew) {
  // Worked out before anything changes.
  QList<TRelationshipRow> Rows;
  // Numbers from a copy, so FTag stays as it was if the writing throws.
  int Tag = FTag;
  for (int I = 0; I < ANew.size(); ++I) {
    TRelationship Rel = ANew[I];
    if (Rel.Seq == 0) Rel.Seq = Tag++;
    Rows.append({I, Rel});
  }
  QList<TRelationship> Kept;
  for (int I = 1; I <= AProject.RelationshipCount(); ++I) {
    const TZKRelationship R = AProject.Relationship(I);
    if (R && Involves(R, ATable)) Kept << Read(R, R.MasterTable(), R.DetailTable(), R.DisplayOrder());
  }
  try {
    AProject.ClearRelationships();
    RemoveOf(AProject, ATable);
    for (TRelationshipRow& Row : Rows)
      if (Write(AProject, Row.Rel)) Row.Rel.Seq = AProject.AddRelationship(Row.Rel.MasterTbl, Row.Rel.DetailTbl).DisplayOrder();
  } catch (...) {
    RemoveOf(AProject, ATable);
    for (const TRelationship& K : Kept) Write(AProject, K);
    throw;
  }
  FRows = Rows;
  FTag = Tag;
  Sort();
}
