#pragma once
#include <QString>

// The seven parts of a script key, in their order.
struct TZKScriptKey {
  QString ScriptType, SectionType, ScriptName, Language, ScriptId, TableName, FieldName;
};
