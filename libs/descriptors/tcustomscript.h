#pragma once
// What a leaf of the Code tab's tree stands for: one place for code, filled from the four
// levels of the code base; TableName, Code and Lang are filled when the leaf is used.
#include <QString>

struct TCustomScript {
  QString ScriptType;      // the family's "type"
  QString ScriptCodeType;  // the group's "type"
  QString ScriptID;        // the set's "id"
  QString ScriptName;      // the script's "name"
  QString TableName;
  QString Code;
  QString Lang;
};
