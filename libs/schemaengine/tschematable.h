#pragma once
// A table, view or custom view with its fields, as the schema engine reads it.
#include <QString>
#include <vector>

#include "libs/schemaengine/tschemafield.h"

struct TSchemaTable {
  QString Schema;
  QString Name;
  QString TableType;  // "TABLE", "VIEW" or "CUSTOMVIEW"
  QString PKField;    // the primary-key field names, joined with commas
  std::vector<TSchemaField> Fields;

  const TSchemaField* Field(const QString& FieldName) const {
    for (const TSchemaField& f : Fields) {
      if (f.Name == FieldName) return &f;
    }
    return nullptr;
  }
};
