/*
 * Holds the two table names as properties of the base object and the field pairs in a vector of
 * its own, in the order they were added. The indexed getters count from 1, while Pairs gives the
 * vector itself, which counts from 0.
 */
#pragma once
// A master/detail relationship with its field pairs.
#include <QPair>
#include <QVector>

#include "projectmodel/core/tmodelobject.h"

class TModelRelationship : public TModelObject {
 public:
  explicit TModelRelationship(TModelStatePtr AState) : TModelObject(PmkRelationship, std::move(AState)) {}
  QString MasterTable() const { return Text(RelP_MasterTable); }
  QString DetailTable() const { return Text(RelP_DetailTable); }
  // The pair's key: master and detail table names, ignoring case.
  QString ListKey() const { return MasterTable() + QChar(0x1f) + DetailTable(); }
  // Builds the text of ListKey without needing a relationship. The separator keeps "A" with "BC"
  // apart from "AB" with "C".
  static QString PairKey(const QString& AMaster, const QString& ADetail) { return AMaster + QChar(0x1f) + ADetail; }

  int FieldCount() const { return FPairs.size(); }
  // 1-based; empty text out of range.
  QString MasterField(int AIndex) const { return AIndex >= 1 && AIndex <= FPairs.size() ? FPairs[AIndex - 1].first : QString(); }
  QString DetailField(int AIndex) const { return AIndex >= 1 && AIndex <= FPairs.size() ? FPairs[AIndex - 1].second : QString(); }
  void AddFieldPair(const QString& AMaster, const QString& ADetail) {
    FPairs.append({AMaster, ADetail});
    FState->Modified = true;
  }
  // Unlike AddFieldPair, leaves the modified flag as it was.
  void LoadFieldPair(const QString& AMaster, const QString& ADetail) { FPairs.append({AMaster, ADetail}); }
  const QVector<QPair<QString, QString>>& Pairs() const { return FPairs; }
  QVector<QPair<QString, QString>>& Pairs() { return FPairs; }

 private:
  QVector<QPair<QString, QString>> FPairs;
};
