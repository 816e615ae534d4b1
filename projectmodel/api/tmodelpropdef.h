#pragma once
// The property tables of the project model: every property of every object kind is declared
// once, in the props_*.def files; the object storage, the .vnx file, GetProperty/SetProperty
// and the automation interfaces are all built from these tables.
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

enum TModelType { PmText, PmBool, PmInt, PmInt64, PmFloat, PmVariant };

enum TModelFlag : unsigned {
  PmRW = 0,
  PmRO = 1,        // callers read it; the component itself sets it (schema, names, ids)
  PmKeyOnly = 2,   // reached only through its key or the file, no member of its own
  PmSecret = 4,    // never written into the project file (kept in the secret store)
  PmNoFile = 8,    // run-time value, not saved
  PmContent = 16,  // the object's identity or content, no setting: copying settings leaves it
  // Read-only, reached by its name (GetProperty) and the file but no member of its own: a
  // property added after the interface was published, whose members keep their places.
  PmROByName = PmRO | PmKeyOnly,
};

// The kinds of project object a table or field property applies to; elsewhere PmAny.
enum TModelApplies : unsigned {
  PmTable = 1,
  PmView = 2,
  PmCustomView = 4,
  PmLinkTable = 8,
  PmSummary = 16,
  PmCrosstab = 32,
  PmDashboard = 64,
  PmCustom = 128,
  PmOtherReport = 256,
  PmPlain = PmTable | PmView | PmCustomView | PmLinkTable,
  PmReports = PmSummary | PmCrosstab | PmDashboard | PmCustom | PmOtherReport,
  PmAny = PmPlain | PmReports,
};

// The kinds (TModelApplies) an object of the type ("TABLE", "VIEW", "REPORT", ...) and, for a
// report, the report type is: what of the table and field properties applies to it.
inline unsigned PmKindMaskOf(const QString& ATableType, const QString& AReportType) {
  if (ATableType == QLatin1String("VIEW")) return PmView;
  if (ATableType == QLatin1String("CUSTOMVIEW")) return PmCustomView;
  if (ATableType == QLatin1String("LINKTABLE")) return PmLinkTable;
  if (ATableType == QLatin1String("REPORT")) {
    if (AReportType == QLatin1String("summary")) return PmSummary;
    if (AReportType == QLatin1String("crosstab")) return PmCrosstab;
    if (AReportType == QLatin1String("dashboard")) return PmDashboard;
    if (AReportType == QLatin1String("custom")) return PmCustom;
    return PmOtherReport;
  }
  return PmTable;
}

enum TModelKind {
  PmkProject,
  PmkDatabase,
  PmkLinkDatabase,
  PmkTable,
  PmkField,
  PmkChart,
  PmkRelationship,
  PmkMenuItem,
  PmkDashboardItem,
  PmkFileItem,
  PmkExtension,
  PmkScript,
  PmkCount
};

struct TModelPropDef {
  const char* Name;
  TModelType Type;
  const char* Default;
  unsigned Flags;
  unsigned AppliesTo;
  const char* Key;
};

// Index constants, one enum per kind: PrjP_ProjectName, TblP_Caption, FldP_FieldName, ...
#define PM_PROP(N, T, D, F, A, K) PrjP_##N,
enum TModelProjectProp {
#include "projectmodel/api/props_project.def"
  PrjP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) DbP_##N,
enum TModelDatabaseProp {
#include "projectmodel/api/props_database.def"
  DbP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) LdbP_##N,
enum TModelLinkDatabaseProp {
#include "projectmodel/api/props_linkdatabase.def"
  LdbP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) TblP_##N,
enum TModelTableProp {
#include "projectmodel/api/props_table.def"
  TblP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) FldP_##N,
enum TModelFieldProp {
#include "projectmodel/api/props_field.def"
  FldP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) ChtP_##N,
enum TModelChartProp {
#include "projectmodel/api/props_chart.def"
  ChtP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) RelP_##N,
enum TModelRelationshipProp {
#include "projectmodel/api/props_relationship.def"
  RelP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) MnuP_##N,
enum TModelMenuItemProp {
#include "projectmodel/api/props_menuitem.def"
  MnuP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) DshP_##N,
enum TModelDashboardItemProp {
#include "projectmodel/api/props_dashboarditem.def"
  DshP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) FilP_##N,
enum TModelFileItemProp {
#include "projectmodel/api/props_fileitem.def"
  FilP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) ExtP_##N,
enum TModelExtensionProp {
#include "projectmodel/api/props_extension.def"
  ExtP__Count
};
#undef PM_PROP
#define PM_PROP(N, T, D, F, A, K) ScrP_##N,
enum TModelScriptProp {
#include "projectmodel/api/props_script.def"
  ScrP__Count
};
#undef PM_PROP

// One kind's table with its look-ups.
class TModelPropTable {
 public:
  static const TModelPropTable& Of(TModelKind AKind);

  TModelKind Kind() const { return FKind; }
  // The element name of this kind in the project file ("table", "field", ...).
  const QString& ElementName() const { return FElementName; }
  int Count() const { return int(FDefs.size()); }
  const TModelPropDef& At(int AIndex) const { return FDefs[AIndex]; }
  const QString& Name(int AIndex) const { return FNames[AIndex]; }
  const QString& Key(int AIndex) const { return FKeys[AIndex]; }
  const QVariant& DefaultValue(int AIndex) const { return FDefaults[AIndex]; }
  // Case-insensitive look-ups; -1 when unknown.
  int IndexOfName(const QString& AName) const;
  int IndexOfKey(const QString& AKey) const;
  // By key first, then by name: what GetProperty/SetProperty accept.
  int IndexOfNameOrKey(const QString& AText) const;
  // The DisplayOrder property of this kind, -1 when it has none.
  int OrderIndex() const { return FOrderIndex; }

 private:
  // IndexOfNameOrKey for a text already in lower case: a key first, then a name.
  int IndexOfLowerNameOrKey(const QString& ALower) const;
  TModelPropTable(TModelKind AKind, const char* AElement, const TModelPropDef* ADefs, int ACount);
  TModelKind FKind;
  int FOrderIndex = -1;
  QString FElementName;
  std::vector<TModelPropDef> FDefs;
  std::vector<QString> FNames;
  std::vector<QString> FKeys;
  std::vector<QVariant> FDefaults;
  QHash<QString, int> FByName;
  QHash<QString, int> FByKey;
  // Each name and key as declared, with what IndexOfNameOrKey answers for it: callers mostly
  // spell them so, and then no lower-case copy is made.
  QHash<QString, int> FDeclared;
};

// A setting of its object, what copying settings from one object to another takes: written
// by callers, saved, and neither identity nor content.
inline bool PmIsSetting(const TModelPropDef& ADef) { return !(ADef.Flags & (PmRO | PmNoFile | PmContent)); }

// The Null value: "not applicable", distinct from an empty text.
QVariant PmNull();
bool PmIsNull(const QVariant& AValue);

// Converts AValue to the property's type. Texts "True"/"False" (any case) and numeric texts
// are accepted for Booleans and numbers. False with a description in AError when the value
// cannot stand for the type.
bool PmConvert(const TModelPropDef& ADef, const QVariant& AValue, QVariant& AResult, QString& AError);
// The value as it is written into the project file, and back.
QString PmToFileText(TModelType AType, const QVariant& AValue);
// How a message names a value of the type: "an integer value", "a Boolean value", ...
QString PmTypeValueText(TModelType AType);
bool PmFromFileText(TModelType AType, const QString& AText, QVariant& AResult);
// A value of the given type from a literal of a .def file.
QVariant PmFromLiteral(TModelType AType, const char* ALiteral);
