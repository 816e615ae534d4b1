#pragma once
// The Generate tab of the settings page and the generation commands that start from it.
#include <QWidget>

#include "generation/generationtools.h"

class TAppState;

class TGenerateTab : public QWidget {
  Q_OBJECT
 public:
  TGenerateTab(TAppState& AState, QWidget* AParent);

  // The Generate button: runs the generation of the project.
  void BtnGenerateClick();
  // Generate All Scripts: the run with the project setting "GenAll" on, put back as it was
  // afterwards (also when the run raised), so the project counts as changed no more than
  // before. Generate Last Selected Files: the run with "GenAll" as it stands. A run that
  // raises is logged, not shown.
  void GenerateAll();
  void GenerateLast();

 private:
  TAppState& FState;
};

