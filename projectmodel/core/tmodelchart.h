/*
 * Pairs a chart's properties with its own file list, both built on the same shared state; the
 * chart's name doubles as its list key.
 */
#pragma once
// A chart of a report or table.
#include "projectmodel/core/tmodelfilelist.h"
#include "projectmodel/core/tmodelobject.h"

class TModelChart : public TModelObject {
 public:
  explicit TModelChart(TModelStatePtr AState) : TModelObject(PmkChart, AState), FFileList(AState) {}
  QString Name() const { return Text(ChtP_Name); }
  QString ListKey() const { return Name(); }
  TModelFileList& FileList() { return FFileList; }
  const TModelFileList& FileList() const { return FFileList; }

 private:
  TModelFileList FFileList;
};
