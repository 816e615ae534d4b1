/*
 * Pairs a chart's values with its own file list, listed under its name.
 */
#pragma once
// A chart of a report or table.
#include "projectmodel/core/tpmfilelist.h"
#include "projectmodel/core/tpmobject.h"

class TPmChart : public TPmObject {
 public:
  // AState is copied, not moved, because the file list needs it too.
  explicit TPmChart(TPmStatePtr AState) : TPmObject(PmkChart, AState), FFileList(AState) {}
  QString Name() const { return Text(ChtP_Name); }
  QString ListKey() const { return Name(); }
  TPmFileList& FileList() { return FFileList; }
  const TPmFileList& FileList() const { return FFileList; }

 private:
  TPmFileList FFileList;
};
