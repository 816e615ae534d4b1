#include "projectmodel/core/tgenerationscript.h"

#include <algorithm>
#include <charconv>
#include <sys/mman.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/descriptors/pellumcodebase.h"
#include "libs/descriptors/qzextension.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/listroutines.h"
#include "projectmodel/core/tfileplan.h"
#include "projectmodel/core/tpasswordhash.h"
#include "projectmodel/core/tmodelscript.h"
#include "projectmodel/api/tzkconnectionvalues.h"
#include "libs/schemaengine/adotypes.h"
#include "libs/schemaengine/tserverkind.h"

using json = nlohmann::ordered_json;

namespace {

const char* const ProgramVersion = "2020.0.9";

std::string Utf8(const QString& AText) { return AText.toStdString(); }

bool IsIntegerType(int AType) {
  switch (AType) {
    case adTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt:
      return true;
    default:
      return false;
  }
}

json VariantValue(const QVariant& AValue) {
  switch (AValue.metaType().id()) {
    case QMetaType::Bool:
      return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::LongLong:
    case QMetaType::Long:
      return AValue.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      return AValue.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return AValue.toDouble();
    default:
      return Utf8(AValue.toString());
  }
}

// A property's value as the script writes it: typed by the property's type, Null as null.
json TypedValue(TModelType AType, const QVariant& V) {
  if (!V.isValid() || PmIsNull(V)) return nullptr;
  switch (AType) {
    case PmBool:
      return V.toBool();
    case PmInt:
    case PmInt64:
      return V.toLongLong();
    case PmFloat:
      return V.toDouble();
    case PmText:
      return Utf8(V.toString());
    case PmVariant:
      return VariantValue(V);
  }
  return nullptr;
}

json PropValue(const TModelObject& AObject, int AIndex) {
  if (!AObject.Applies(AIndex)) return nullptr;
  return TypedValue(AObject.Props().At(AIndex).Type, AObject.Value(AIndex));
}

// The UTF-8 names of a kind's properties, made once: a project of a thousand tables writes
// them millions of times.
const std::vector<std::string>& NamesOf(const TModelPropTable& AProps) {
  static const auto Names = [] {
    std::vector<std::vector<std::string>> R(PmkCount);
    for (int K = 0; K < PmkCount; ++K) {
      const TModelPropTable& P = TModelPropTable::Of(TModelKind(K));
      for (int I = 0; I < P.Count(); ++I) R[size_t(K)].push_back(Utf8(P.Name(I)));
    }
    return R;
  }();
  return Names[size_t(AProps.Kind())];
}

// Every property of the object by name, secrets left out.
json Props(const TModelObject& AObject) {
  json J = json::object();
  const TModelPropTable& P = AObject.Props();
  const std::vector<std::string>& Names = NamesOf(P);
  // The names of a table are unique: appended without the look-up of operator[].
  auto& Members = J.get_ref<json::object_t&>();
  Members.reserve(size_t(P.Count()) + 8);
  for (int I = 0; I < P.Count(); ++I)
    if (!(P.At(I).Flags & PmSecret)) Members.emplace_back(Names[size_t(I)], PropValue(AObject, I));
  return J;
}

// The value of each property of a kind for an object of a table (a field of a table) that keeps
// every default: the script's "defaults", against which the objects and fields are written.
const std::vector<json>& DefaultsOf(TModelKind AKind) {
  static const auto Defaults = [] {
    std::vector<std::vector<json>> R(PmkCount);
    for (const TModelKind K : {PmkTable, PmkField}) {
      const TModelPropTable& P = TModelPropTable::Of(K);
      for (int I = 0; I < P.Count(); ++I)
        R[size_t(K)].push_back(P.At(I).AppliesTo & PmTable ? TypedValue(P.At(I).Type, P.DefaultValue(I)) : json());
    }
    return R;
  }();
  return Defaults[size_t(AKind)];
}

json DefaultsJson(TModelKind AKind) {
  json J = json::object();
  const TModelPropTable& P = TModelPropTable::Of(AKind);
  const std::vector<std::string>& Names = NamesOf(P);
  auto& Members = J.get_ref<json::object_t&>();
  for (int I = 0; I < P.Count(); ++I)
    if (!(P.At(I).Flags & PmSecret)) Members.emplace_back(Names[size_t(I)], DefaultsOf(AKind)[size_t(I)]);
  return J;
}

// The objects are nearly all of a large project's script, so they are written as text
// directly, member by member, in the order and form the JSON values above dump in: no tree of
// each object is built, dumped and freed, and no text per property is made.

std::string DumpText(const json& AValue) { return AValue.dump(-1, ' ', false, json::error_handler_t::replace); }

// An ASCII character that dump escapes: its short escape, else \u00xx in lower case.
void PutEscaped(std::string& AOut, char16_t C) {
  static const char Hex[] = "0123456789abcdef";
  switch (C) {
    case '"': AOut += "\\\""; break;
    case '\\': AOut += "\\\\"; break;
    case '\b': AOut += "\\b"; break;
    case '\t': AOut += "\\t"; break;
    case '\n': AOut += "\\n"; break;
    case '\f': AOut += "\\f"; break;
    case '\r': AOut += "\\r"; break;
    default:
      AOut += "\\u00";
      AOut += Hex[C >> 4];
      AOut += Hex[C & 15];
  }
}

// A text as a JSON string. Plain ASCII is escaped here as dump escapes it; any other text goes
// through dump itself, so that its UTF-8 is the same.
void PutString(std::string& AOut, const QString& AText) {
  const size_t Start = AOut.size();
  AOut += '"';
  const char16_t* P = reinterpret_cast<const char16_t*>(AText.constData());
  for (const char16_t* E = P + AText.size(); P != E; ++P) {
    const char16_t C = *P;
    if (C >= 0x80) {
      AOut.resize(Start);
      AOut += DumpText(Utf8(AText));
      return;
    }
    if (C >= 0x20 && C != '"' && C != '\\') AOut += char(C);
    else PutEscaped(AOut, C);
  }
  AOut += '"';
}

void PutInt(std::string& AOut, long long AValue) {
  char Buffer[24];
  AOut.append(Buffer, size_t(std::to_chars(Buffer, Buffer + sizeof Buffer, AValue).ptr - Buffer));
}

void PutBool(std::string& AOut, bool AValue) { AOut += AValue ? "true" : "false"; }

// Whether the UTF-8 of AText is AUtf8, without making it for an ASCII text.
bool SameText(const QString& AText, const std::string& AUtf8) {
  if (size_t(AText.size()) > AUtf8.size()) return false;
  for (qsizetype I = 0; I < AText.size(); ++I) {
    const char16_t C = AText.at(I).unicode();
    if (C >= 0x80) return Utf8(AText) == AUtf8;
    if (char(C) != AUtf8[size_t(I)]) return false;
  }
  return size_t(AText.size()) == AUtf8.size();
}

// What ChangedProps needs of each property of a kind, made once.
struct TPropInfo {
  bool Secret;
  bool ForTables;    // applies to tables: unset, it is the default the defaults hold
  bool NullDiffers;  // null is not the default
  unsigned AppliesTo;
  TModelType Type;
  int Extra;             // the member of the object of this name written over it, or -1
  std::string Key;       // "name":
  std::string UnsetText; // the value of an unset property that is no table's, "" for null
};

// The members an object or a field gets besides its properties, by name, in the order they are
// set; one of a property's name takes the property's place, as a JSON object's member does.
const char* const FieldExtras[] = {"AutoIncrement", "ReadOnly",         "DbFilled",        "AllowedValues",
                                   "ClientEvents",  "EditTemplateCode", "ViewTemplateCode"};
const char* const ObjectExtras[] = {"Kind", "Updatable", "KeyFields", "Fields", "Files", "Charts", "DashboardItems"};
constexpr int ExtraCount = 7;

const std::vector<TPropInfo>& InfoOf(TModelKind AKind) {
  static const auto Infos = [] {
    std::vector<std::vector<TPropInfo>> R(PmkCount);
    for (const TModelKind K : {PmkTable, PmkField}) {
      const TModelPropTable& P = TModelPropTable::Of(K);
      const std::vector<json>& Defaults = DefaultsOf(K);
      const char* const* Extras = K == PmkField ? FieldExtras : ObjectExtras;
      for (int I = 0; I < P.Count(); ++I) {
        const TModelPropDef& Def = P.At(I);
        TPropInfo Info{bool(Def.Flags & PmSecret), bool(Def.AppliesTo & PmTable), !Defaults[size_t(I)].is_null(),
                       Def.AppliesTo, Def.Type, -1, DumpText(json(NamesOf(P)[size_t(I)])) + ':', std::string()};
        for (int E = 0; E < ExtraCount; ++E)
          if (NamesOf(P)[size_t(I)] == Extras[E]) Info.Extra = E;
        if (const json V = TypedValue(Def.Type, P.DefaultValue(I)); !V.is_null()) Info.UnsetText = DumpText(V);
        R[size_t(K)].push_back(std::move(Info));
      }
    }
    return R;
  }();
  return Infos[size_t(AKind)];
}

// The extra members of one object or field: their texts, which are set, which were written.
struct TExtras {
  std::string Text[ExtraCount];
  bool Set[ExtraCount] = {};
  bool Written[ExtraCount] = {};
  void Clear() {
    for (int E = 0; E < ExtraCount; ++E) {
      Text[E].clear();
      Set[E] = Written[E] = false;
    }
  }
};

const std::string NullText = "null";

// A property an object may write: Fixed, the text it writes without a look at its value (null
// where it does not apply), else its value is written when it differs from the default.
struct TStep {
  int Index;
  const std::string* Fixed;
  bool Always;  // written whatever the object holds: it does not apply
};

// The properties an object of a kind and kind mask may write, in order: the others are left
// out whatever the object holds.
std::vector<TStep> StepsOf(TModelKind AKind, unsigned AMask) {
  std::vector<TStep> R;
  const std::vector<TPropInfo>& Infos = InfoOf(AKind);
  for (size_t I = 0; I < Infos.size(); ++I) {
    const TPropInfo& Info = Infos[I];
    if (Info.Secret) continue;
    if (!(Info.AppliesTo & AMask)) {
      if (Info.NullDiffers) R.push_back({int(I), &NullText, true});
      continue;
    }
    // Unset, a property of tables holds the default the defaults hold; another holds its own.
    R.push_back({int(I), Info.ForTables || Info.UnsetText.empty() ? nullptr : &Info.UnsetText, false});
  }
  return R;
}

// The working texts and lists of the objects, kept from one object to the next.
struct TObjectScratch {
  TExtras Object, Field;
  std::vector<std::pair<std::pair<TModelKind, unsigned>, std::vector<TStep>>> Steps;
  std::vector<TStep> Written;

  const std::vector<TStep>& StepsFor(TModelKind AKind, unsigned AMask) {
    for (const auto& [Key, List] : Steps)
      if (Key.first == AKind && Key.second == AMask) return List;
    Steps.push_back({{AKind, AMask}, StepsOf(AKind, AMask)});
    return Steps.back().second;
  }
};

// The object's JSON: the properties whose value is not the script's default for them (AMask is
// the kind mask of the object, of the field's object), then the extra members. A thousand
// tables of twenty fields write a few members each instead of every property.
void PutObject(std::string& AOut, const TModelObject& AObject, unsigned AMask, TExtras& AExtras,
               const char* const* AExtraNames, TObjectScratch& AScratch) {
  const std::vector<TPropInfo>& Infos = InfoOf(AObject.Kind());
  const std::vector<json>& Defaults = DefaultsOf(AObject.Kind());
  // The properties to write or to look at, found first: most are unset and left out.
  std::vector<TStep>& Written = AScratch.Written;
  Written.clear();
  for (const TStep& S : AScratch.StepsFor(AObject.Kind(), AMask)) {
    if (S.Always) Written.push_back(S);
    else if (AObject.IsSet(S.Index)) Written.push_back({S.Index, nullptr, false});
    else if (S.Fixed) Written.push_back(S);
  }
  AOut += '{';
  bool First = true;
  for (const TStep& S : Written) {
    const size_t I = size_t(S.Index);
    const TPropInfo& Info = Infos[I];
    const std::string* Fixed = S.Fixed;
    const size_t Start = AOut.size();
    if (!First) AOut += ',';
    AOut += Info.Key;
    const size_t ValueStart = AOut.size();
    bool Changed = true;
    if (Fixed) {
      AOut += *Fixed;
    } else {
      const QVariant V = AObject.Value(int(I));
      const json& D = Defaults[I];
      if (!V.isValid() || PmIsNull(V)) {
        Changed = !D.is_null();
        AOut += "null";
      } else {
        switch (Info.Type) {
          case PmBool: {
            const bool B = V.typeId() == QMetaType::Bool ? *static_cast<const bool*>(V.constData()) : V.toBool();
            Changed = json(B) != D;
            PutBool(AOut, B);
            break;
          }
          case PmInt:
          case PmInt64: {
            const long long N = V.typeId() == QMetaType::Int        ? *static_cast<const int*>(V.constData())
                                : V.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(V.constData())
                                                                    : V.toLongLong();
            Changed = json(N) != D;
            PutInt(AOut, N);
            break;
          }
          case PmText: {
            const QString S = V.toString();
            Changed = !D.is_string() || !SameText(S, D.get_ref<const std::string&>());
            if (Changed) PutString(AOut, S);
            break;
          }
          case PmFloat:
          case PmVariant: {
            const json J = Info.Type == PmFloat ? json(V.toDouble()) : VariantValue(V);
            Changed = J != D;
            if (Changed) AOut += DumpText(J);
            break;
          }
        }
      }
    }
    if (!Changed) {
      AOut.resize(Start);
      continue;
    }
    First = false;
    if (Info.Extra >= 0 && AExtras.Set[Info.Extra]) {
      AOut.resize(ValueStart);
      AOut += AExtras.Text[Info.Extra];
      AExtras.Written[Info.Extra] = true;
    }
  }
  for (int E = 0; E < ExtraCount; ++E) {
    if (!AExtras.Set[E] || AExtras.Written[E]) continue;
    if (!First) AOut += ',';
    First = false;
    AOut += '"';
    AOut += AExtraNames[E];
    AOut += "\":";
    AOut += AExtras.Text[E];
  }
  AOut += '}';
}

json Files(const TModelFileList& AList, bool AGenAll) {
  json A = json::array();
  for (const auto& F : AList.Items())
    A.push_back({{"FileId", Utf8(F->Text(FilP_FileId))},
                 {"Name", Utf8(F->Text(FilP_FileName))},
                 {"Flags", fileplan::Flags(*F, AGenAll)}});
  return A;
}

// The elements of Files(AList), each with the chart's name when AChart is given.
void PutFiles(std::string& AOut, bool& AFirst, const TModelFileList& AList, bool AGenAll, const QString* AChart) {
  for (const auto& F : AList.Items()) {
    if (!AFirst) AOut += ',';
    AFirst = false;
    AOut += "{\"FileId\":";
    PutString(AOut, F->Text(FilP_FileId));
    AOut += ",\"Name\":";
    PutString(AOut, F->Text(FilP_FileName));
    AOut += ",\"Flags\":";
    PutInt(AOut, fileplan::Flags(*F, AGenAll));
    if (AChart) {
      AOut += ",\"Chart\":";
      PutString(AOut, *AChart);
    }
    AOut += '}';
  }
}

// The members a field gets besides its properties (their texts in AExtras).
void FieldExtrasOf(const TModelField& AField, bool ATableColumn, TExtras& AExtras) {
  AExtras.Clear();
  const int Flags = AField.Int(FldP_Flags);
  // The database does not take a value for the column: it fills it itself (auto-increment,
  // identity, computed) or the column is no column of a table.
  const bool DbReadOnly = !(Flags & (adFldUpdatable | adFldUnknownUpdatable));
  const bool DbFilled = DbReadOnly && ATableColumn && !AField.Bool(FldP_IsExpression);
  PutBool(AExtras.Text[0], DbFilled && AField.Bool(FldP_PrimaryKey) && IsIntegerType(AField.Int(FldP_FieldType)));
  PutBool(AExtras.Text[1], AField.Bool(FldP_ReadOnly) || DbReadOnly);
  PutBool(AExtras.Text[2], DbFilled);
  // Kept as JSON text; the script carries the list itself.
  const QString Allowed = AField.Text(FldP_AllowedValues);
  if (Allowed.isEmpty() || Allowed == QLatin1String("[]")) {
    AExtras.Text[3] = "[]";
  } else {
    const json Values = json::parse(Utf8(Allowed), nullptr, false);
    AExtras.Text[3] = Values.is_array() ? DumpText(Values) : std::string("[]");
  }
  AExtras.Set[0] = AExtras.Set[1] = AExtras.Set[2] = AExtras.Set[3] = true;
}

// The code the project keeps for a field beside its properties: the handler object of its
// client events and the code of its custom edit and view tags, each only when there is one.
void FieldCode(TExtras& AExtras, const TModelProject& AProject, const QString& ALanguage, const QString& ATable,
               const QString& AField) {
  const QStringList Codes[] = {
      {"Client", "Field", "Events", "JavaScript", "", ATable, AField},
      {"Template", "Field", "EditTemplate", ALanguage, "", ATable, AField},
      {"Template", "Field", "ViewTemplate", ALanguage, "", ATable, AField},
  };
  for (int I = 0; I < 3; ++I)
    if (AProject.HasCustomScript(Codes[I])) {
      AExtras.Text[4 + I] = DumpText(Utf8(AProject.CustomScriptItem(Codes[I])->Code()));
      AExtras.Set[4 + I] = true;
    }
}

// The chart-rendering extension whose chart settings the Charts tab's Advanced page edits.
const QString SChartExtension = QStringLiteral("Chartjs");

// Those settings as the base folder's "extensions/chartjs.xml" declares them, whether or not the
// extension is enabled: the charts draw with them all the same. Empty without the descriptor.
json ChartSettings(const QString& ABaseFolder, QStringList& AProblems) {
  json A = json::array();
  const QString File = QDir(ABaseFolder).filePath(QStringLiteral("extensions/chartjs.xml"));
  if (!QFileInfo::exists(File)) return A;
  try {
    const IXMLAttributeTypeList L = LoadQzextension(File)->Project()->Database()->Table()->Chart()->Attribute();
    for (int I = 0; I < L->Count(); ++I) {
      const IXMLAttributeType D = L->Items(I);
      json J = {{"Name", Utf8(D->Name())}, {"Type", Utf8(D->Type().toUpper())}, {"Option", Utf8(D->Option())}};
      J["Min"] = D->HasAttribute(QStringLiteral("min")) ? json(D->Min()) : json();
      J["Max"] = D->HasAttribute(QStringLiteral("max")) ? json(D->Max()) : json();
      A.push_back(std::move(J));
    }
  } catch (const ECorvaneError& Error) {
    AProblems << QStringLiteral("The chart settings of %1: %2").arg(File, Error.Message());
  }
  return A;
}

// A chart's stored values of those settings, by setting name.
json ChartSettingValues(const TModelProject& AProject, const QString& ATable, const QString& AChart) {
  json J = json::object();
  const auto E = AProject.Extensions().Find(SChartExtension);
  if (!E) return J;
  for (const TModelExtensionValue& V : E->Values())
    if (V.Scope == QLatin1String("chart") && V.Table.compare(ATable, Qt::CaseInsensitive) == 0 &&
        V.Item.compare(AChart, Qt::CaseInsensitive) == 0 && !PmIsNull(V.Value) && V.Value.isValid())
      J[Utf8(V.Attribute)] = VariantValue(V.Value);
  return J;
}

void PutTable(std::string& AOut, const TModelTable& ATable, bool AGenAll, const TModelProject& AProject,
              TObjectScratch& AScratch) {
  // The kind mask of the table and of each of its fields, which is the table's.
  const unsigned Mask = ATable.KindMask();
  TExtras& X = AScratch.Object;
  X.Clear();
  PutString(X.Text[0], ATable.TableType().toLower());
  const bool TableColumns = ATable.TableType().compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
                            ATable.TableType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0;
  // fileplan::Updatable: a table (or a linked one) with key fields.
  const QStringList Keys = fileplan::KeyFields(ATable);
  PutBool(X.Text[1], TableColumns && !Keys.isEmpty());
  X.Text[2] += '[';
  for (qsizetype I = 0; I < Keys.size(); ++I) {
    if (I > 0) X.Text[2] += ',';
    PutString(X.Text[2], Keys[I]);
  }
  X.Text[2] += ']';

  std::string& Fields = X.Text[3];
  Fields += '[';
  const bool Code = !AProject.Scripts().empty();
  const QString Language = Code ? AProject.Text(PrjP_ServerCodeLanguage) : QString();
  bool First = true;
  for (const auto& F : ATable.Fields().Items()) {
    if (!First) Fields += ',';
    First = false;
    FieldExtrasOf(*F, TableColumns, AScratch.Field);
    if (Code) FieldCode(AScratch.Field, AProject, Language, ATable.Name(), F->Name());
    PutObject(Fields, *F, Mask, AScratch.Field, FieldExtras, AScratch);
  }
  Fields += ']';

  std::string& Files = X.Text[4];
  Files += '[';
  First = true;
  PutFiles(Files, First, ATable.FileList(), AGenAll, nullptr);
  for (const auto& C : ATable.Charts().Items()) {
    const QString Chart = C->Name();
    PutFiles(Files, First, C->FileList(), AGenAll, &Chart);
  }
  Files += ']';
  // A report's charts and a dashboard's items with their settings, as the site draws them.
  X.Text[5] += '[';
  First = true;
  for (const auto& C : ATable.Charts().Items()) {
    if (!First) X.Text[5] += ',';
    First = false;
    json Chart = Props(*C);
    Chart["Settings"] = ChartSettingValues(AProject, ATable.Name(), C->Name());
    X.Text[5] += DumpText(Chart);
  }
  X.Text[5] += ']';
  X.Text[6] += '[';
  First = true;
  for (const auto& I : ATable.DashboardItems()) {
    if (!First) X.Text[6] += ',';
    First = false;
    X.Text[6] += DumpText(Props(*I));
  }
  X.Text[6] += ']';
  for (bool& S : X.Set) S = true;
  PutObject(AOut, ATable, Mask, X, ObjectExtras, AScratch);
}

// A value of a connection string, quoted as the ADO.NET connection string builders read it.
QString ConnValue(const QString& AValue) {
  static const QRegularExpression Plain(QStringLiteral("^[^;'\"\\s]([^;'\"]*[^;'\"\\s])?$"));
  if (AValue.isEmpty() || Plain.match(AValue).hasMatch()) return AValue;
  if (!AValue.contains(QLatin1Char('\'')) && AValue.contains(QLatin1Char('"')))
    return QLatin1Char('\'') + AValue + QLatin1Char('\'');
  return QLatin1Char('"') + QString(AValue).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString Join(const QList<QPair<QString, QString>>& AParts) {
  QStringList R;
  for (const auto& [K, V] : AParts)
    if (!V.isEmpty()) R << K + QLatin1Char('=') + ConnValue(V);
  return R.join(QLatin1Char(';'));
}

void DefaultQuotes(const QString& AKind, QString& AStart, QString& AEnd) {
  if (AKind == QLatin1String("mysql")) AStart = AEnd = QStringLiteral("`");
  else if (AKind == QLatin1String("sqlserver") || AKind == QLatin1String("access")) {
    AStart = QStringLiteral("[");
    AEnd = QStringLiteral("]");
  } else
    AStart = AEnd = QStringLiteral("\"");
}

// The project name as the start of an environment variable's name: upper case, every run of
// other characters than A-Z and 0-9 as "_".
QString VariableName(const QString& AText) {
  QString Name = AText.toUpper();
  Name.replace(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), QStringLiteral("_"));
  Name.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
  return Name;
}

QString ServerTypeOf(const TModelObject& ADatabase) {
  return ADatabase.Text(ADatabase.Kind() == PmkLinkDatabase ? int(LdbP_ServerType) : int(DbP_ServerType));
}

// The connection members the site reads for a database (the project's own or a linked one).
void ConnectionMembers(json& AJson, const TModelObject& ADatabase, const QString& AKind, const QString& AProjectFolder,
                       const QString& APasswordVariable, QString AStart, QString AEnd) {
  AJson["Kind"] = Utf8(AKind);
  AJson["ConnectionString"] = Utf8(TGenerationScript::ConnectionString(ADatabase, AProjectFolder));
  AJson["PasswordVariable"] = Utf8(APasswordVariable);
  if (AStart.isEmpty() || AEnd.isEmpty()) DefaultQuotes(AKind, AStart, AEnd);
  AJson["QuoteStart"] = Utf8(AStart);
  AJson["QuoteEnd"] = Utf8(AEnd);
}

// The start of every password variable of the project: its name as a variable's, "CORVANE"
// without one, "SITE_" before a leading digit.
QString ProjectVariablePart(const TModelProject& AProject) {
  QString Name = VariableName(AProject.Text(PrjP_ProjectName));
  if (Name.isEmpty()) Name = QStringLiteral("CORVANE");
  if (Name[0].isDigit()) Name.prepend(QStringLiteral("SITE_"));
  return Name;
}

bool NeedsPassword(const QString& AKind) {
  return AKind != QLatin1String("sqlite") && AKind != QLatin1String("access") && AKind != QLatin1String("odbc");
}

// The captions the component keeps for one language, by scope: "project" {property: text},
// "menu" {item id: {property: text}}, "tables" {object: {property: text}}, "fields" {object:
// {field: {property: text}}}, "charts" {object: {chart: {property: text}}}.
json Captions(const TModelLanguage& AStore, const QString& ALanguageId) {
  json Project = json::object(), Menu = json::object(), Tables = json::object(), Fields = json::object(),
       Charts = json::object();
  for (const TModelCaption& C : AStore.Entries()) {
    if (C.Language.compare(ALanguageId, Qt::CaseInsensitive) != 0) continue;
    const std::string Prop = Utf8(C.Property), Text = Utf8(C.Text);
    if (C.Scope == QLatin1String("project")) Project[Prop] = Text;
    else if (C.Scope == QLatin1String("menu")) Menu[Utf8(C.Table)][Prop] = Text;
    else if (C.Scope == QLatin1String("table")) Tables[Utf8(C.Table)][Prop] = Text;
    else if (C.Scope == QLatin1String("field")) Fields[Utf8(C.Table)][Utf8(C.Item)][Prop] = Text;
    else if (C.Scope == QLatin1String("chart")) Charts[Utf8(C.Table)][Utf8(C.Item)][Prop] = Text;
  }
  return {{"project", Project}, {"menu", Menu}, {"tables", Tables}, {"fields", Fields}, {"charts", Charts}};
}

// The language files the script lists: the project's languages in their order, with the default
// among them. Without a default that is one of them, the first listed is; a project that names
// no language at all takes the first language file of the base folder, as the default-language
// box does.
QStringList LanguageFiles(const TModelProject& AProject, const QString& AFolder, QString& ADefault) {
  QStringList Files = FromCommaText(AProject.Text(PrjP_Languages));
  for (QString& F : Files) F = F.trimmed();
  Files.removeAll(QString());
  ADefault = AProject.Text(PrjP_DefaultLanguage).trimmed();
  if (!ADefault.isEmpty() && !Files.contains(ADefault, Qt::CaseInsensitive)) Files.prepend(ADefault);
  if (Files.isEmpty()) {
    QStringList Names;
    for (const QFileInfo& I : QDir(AFolder).entryInfoList(QDir::Files))
      if (I.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) Names << I.fileName();
    Names.sort(Qt::CaseInsensitive);
    if (!Names.isEmpty()) Files << Names.first();
  }
  if (ADefault.isEmpty() && !Files.isEmpty()) ADefault = Files.first();
  return Files;
}

// One language: its file's identity and phrases (read by the binding, which refuses DTDs and
// entities) and the captions kept for its id. A file that cannot be read is reported and left out.
bool Language(const TModelProject& AProject, const QString& AFolder, const QString& AFile, bool ADefault, json& AJson,
              QString& AProblem) {
  try {
    // The binding refuses a root of another name.
    const IXMLQzlanguageType L = LoadQzlanguage(QDir(AFolder).filePath(AFile));
    if (!IsLanguageTag(L->Id())) {
      AProblem = QStringLiteral("Language file %1 has no valid language id: \"%2\".").arg(AFile, L->Id());
      return false;
    }
    json Phrases = json::object();
    for (int I = 0; I < L->Count(); ++I) {
      const IXMLPhraseType P = L->Phrase(I);
      if (!P->Id().isEmpty()) Phrases[Utf8(P->Id())] = Utf8(P->Value());
    }
    AJson = {{"Id", Utf8(AFile)},
             {"Default", ADefault},
             {"LanguageId", Utf8(L->Id())},
             {"Name", Utf8(L->Name())},
             {"Desc", Utf8(L->Desc())},
             {"Phrases", std::move(Phrases)},
             {"Captions", Captions(AProject.Language(), L->Id())}};
    return true;
  } catch (const ECorvaneError& E) {
    AProblem = QStringLiteral("Language file %1 cannot be read: %2").arg(AFile, E.Message());
    return false;
  }
}

// The code points of the code base (the base folder's "src/aspnetcodebase.xml"), each with its
// default code per language; the site has a hook for each. A code base that cannot be read gives
// none, with the problem reported.
json CodeBase(const QString& ABaseFolder, QString& AProblem) {
  json Points = json::array();
  const QString File = QDir(ABaseFolder).filePath(QStringLiteral("src/aspnetcodebase.xml"));
  if (ABaseFolder.isEmpty() || !QFileInfo::exists(File)) return Points;
  try {
    const IXMLPellumcodebaseType Base = LoadPellumcodebase(File);
    const IXMLCodeTypeList Codes = Base->Code();
    const IXMLCustomscriptsTypeList Families = Base->Customscripts();
    for (int F = 0; F < Families->Count(); ++F) {
      const IXMLCustomscriptsType Family = Families->Items(F);
      for (int G = 0; G < Family->Count(); ++G) {
        const IXMLScriptcodeType Group = Family->Scriptcode(G);
        for (int S = 0; S < Group->Count(); ++S) {
          const IXMLScriptsType Set = Group->Scripts(S);
          for (int I = 0; I < Set->Count(); ++I) {
            const QString Name = Set->Script(I)->Name();
            // The first entry of a language wins, as in the Code tab.
            json Defaults = json::object();
            for (int C = 0; C < Codes->Count(); ++C) {
              const IXMLCodeType Code = Codes->Items(C);
              if (Code->ScriptType() == Family->Type() && Code->CodeType() == Group->Type() && Code->Name() == Name &&
                  !Defaults.contains(Utf8(Code->Language())))
                Defaults[Utf8(Code->Language())] = Utf8(Code->Text().trimmed());
            }
            Points.push_back({{"ScriptType", Utf8(Family->Type())},
                              {"SectionType", Utf8(Group->Type())},
                              {"ScriptId", Utf8(Set->Id())},
                              {"ScriptName", Utf8(Name)},
                              {"Defaults", std::move(Defaults)}});
          }
        }
      }
    }
  } catch (const ECorvaneError& E) {
    AProblem = QStringLiteral("The code base %1 cannot be read: %2").arg(File, E.Message());
    return json::array();
  }
  return Points;
}

// The project's stored code, each under its seven-part key.
json Scripts(const TModelProject& AProject) {
  static const char* const Parts[] = {"ScriptType", "SectionType", "ScriptName", "Language",
                                      "ScriptId",   "TableName",   "FieldName"};
  json A = json::array();
  for (const auto& [Key, S] : AProject.Scripts()) {
    json J = json::object();
    const QStringList& K = S->ScriptKey();
    for (int I = 0; I < 7; ++I) J[Parts[I]] = Utf8(K.value(I));
    J["Code"] = Utf8(S->Code());
    A.push_back(std::move(J));
  }
  return A;
}

json Declarations(const IXMLAttributeTypeList& AList) {
  json A = json::array();
  for (int I = 0; I < AList->Count(); ++I) {
    const IXMLAttributeType D = AList->Items(I);
    json J = {{"Name", Utf8(D->Name())}, {"Type", Utf8(D->Type().toUpper())}, {"Default", Utf8(D->Default())},
              {"Option", Utf8(D->Option())}};
    A.push_back(std::move(J));
  }
  return A;
}

// The project's enabled extensions with what their descriptors (in the base folder's
// "extensions" folder, by file name only) bring, and the values the project stores for them.
json Extensions(const TModelProject& AProject, const QString& ABaseFolder, QStringList& AProblems) {
  json A = json::array();
  const QString Folder = QDir(ABaseFolder).filePath(QStringLiteral("extensions"));
  static const QRegularExpression PlainName(QStringLiteral("^[^/\\\\]+\\.xml$"), QRegularExpression::CaseInsensitiveOption);
  for (const auto& E : AProject.Extensions().Items()) {
    if (!E->Bool(ExtP_Enabled)) continue;
    const QString Descriptor = E->Text(ExtP_Descriptor);
    if (!PlainName.match(Descriptor).hasMatch() || Descriptor.startsWith(QLatin1Char('.'))) {
      AProblems << QStringLiteral("Extension %1: its descriptor \"%2\" is no file of the extensions folder.").arg(E->Name(), Descriptor);
      continue;
    }
    json J = {{"Name", Utf8(E->Name())}, {"Folder", Utf8(Folder)}, {"Descriptor", Utf8(Descriptor)}};
    try {
      const IXMLQzextensionType X = LoadQzextension(QDir(Folder).filePath(Descriptor));
      J["Type"] = Utf8(X->Type());
      J["File"] = Utf8(X->File().trimmed());
      J["Code"] = Utf8(X->Code());
      json Packages = json::array();
      for (int I = 0; I < X->Packages()->Count(); ++I)
        Packages.push_back({{"Name", Utf8(X->Packages()->Package(I)->Name())},
                            {"Version", Utf8(X->Packages()->Package(I)->Version())}});
      J["Packages"] = std::move(Packages);
      const IXMLTableType Table = X->Project()->Database()->Table();
      J["Settings"] = {{"project", Declarations(X->Project()->Attribute())},
                       {"table", Declarations(Table->Attribute())},
                       {"tableCond", Utf8(Table->Cond())},
                       {"field", Declarations(Table->Field()->Attribute())},
                       {"fieldCond", Utf8(Table->Field()->Cond())}};
      // The fields its field-level settings serve, by object: which kinds serve which fields is
      // the descriptors' rule, the one the extensions dialog lists them by.
      if (Table->Field()->Attribute()->Count() > 0) {
        json Served = json::object();
        if (const auto D = AProject.Database())
          for (const auto& T : D->Tables().Items()) {
            json Names = json::array();
            for (const auto& F : T->Fields().Items())
              if (ExtensionServesField(X->Type(), F->Text(FldP_EditTag), F->Bool(FldP_PopupCalendar), F->Text(FldP_Validate),
                                       F->Int(FldP_DTNamedFormat)))
                Names.push_back(Utf8(F->Name()));
            Served[Utf8(T->Name())] = std::move(Names);
          }
        J["ServedFields"] = std::move(Served);
      }
    } catch (const ECorvaneError& Error) {
      AProblems << QStringLiteral("Extension %1: %2").arg(E->Name(), Error.Message());
      continue;
    }
    json Values = json::array();
    for (const TModelExtensionValue& V : E->Values())
      Values.push_back({{"Scope", Utf8(V.Scope)},
                        {"Table", Utf8(V.Table)},
                        {"Item", Utf8(V.Item)},
                        {"Attribute", Utf8(V.Attribute)},
                        {"Value", VariantValue(V.Value)}});
    J["Values"] = std::move(Values);
    A.push_back(std::move(J));
  }
  return A;
}

bool ToWrite(const TModelTable& ATable) { return ATable.Bool(TblP_Generate) && fileplan::HasPages(ATable); }

// Makes room for ASize bytes of text. The room is fresh memory, which is slow to touch page by
// page on a virtual machine: it is asked for in huge pages, a few faults instead of thousands.
void Reserve(QByteArray& AText, qsizetype ASize) {
  AText.reserve(ASize);
  constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
  const std::uintptr_t Begin = (reinterpret_cast<std::uintptr_t>(AText.constData() + AText.size()) + Huge - 1) & ~(Huge - 1);
  const std::uintptr_t End = reinterpret_cast<std::uintptr_t>(AText.constData() + AText.capacity()) & ~(Huge - 1);
  if (End > Begin) ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
}

}  // namespace

QString TGenerationScript::DatabaseKind(const TModelObject& ADatabase) {
  QString Type = TZKConnectionValues::Of(ADatabase).DbType;
  if (Type.isEmpty()) Type = ServerTypeOf(ADatabase);
  if (Type.compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0) return QStringLiteral("odbc");
  const TServerKind K = TServerKind::FromServerType(Type);
  if (K.IsSqlite) return QStringLiteral("sqlite");
  if (K.IsPostgreSql) return QStringLiteral("postgresql");
  if (K.IsMySql) return QStringLiteral("mysql");
  if (K.IsSqlServer) return QStringLiteral("sqlserver");
  if (K.IsOracle) return QStringLiteral("oracle");
  if (K.IsAccess) return QStringLiteral("access");
  return QStringLiteral("odbc");
}

QString TGenerationScript::ConnectionString(const TModelObject& ADatabase, const QString& AProjectFolder) {
  const QString Kind = DatabaseKind(ADatabase);
  const TZKConnectionValues V = TZKConnectionValues::Of(ADatabase);
  const QString Host = V.DbHost.trimmed();
  const QString Port = V.DbPort.trimmed();
  const QString Name = V.DbName;
  const QString User = V.DbUID;
  if (Kind == QLatin1String("sqlite")) {
    QString File = V.DbPhyPath;
    if (File.isEmpty()) File = V.DbPath;
    File.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!File.isEmpty() && QDir::isRelativePath(File) && !AProjectFolder.isEmpty())
      File = QDir(AProjectFolder).absoluteFilePath(File);
    return Join({{QStringLiteral("Data Source"), QDir::cleanPath(File)}});
  }
  if (Kind == QLatin1String("postgresql"))
    return Join({{QStringLiteral("Host"), Host},
                 {QStringLiteral("Port"), Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("Username"), User},
                 {QStringLiteral("Search Path"), V.DbSchema}});
  if (Kind == QLatin1String("mysql"))
    return Join({{QStringLiteral("Server"), Host},
                 {QStringLiteral("Port"), Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("User ID"), User}});
  if (Kind == QLatin1String("sqlserver"))
    return Join({{QStringLiteral("Server"), Port.isEmpty() ? Host : Host + QLatin1Char(',') + Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("User ID"), User}});
  return QString();
}

QString TGenerationScript::PasswordVariable(const TModelProject& AProject, const TModelDatabase& ADatabase) {
  if (!NeedsPassword(DatabaseKind(ADatabase))) return QString();
  return ProjectVariablePart(AProject) + QStringLiteral("_DB_PASSWORD");
}

QStringList TGenerationScript::LinkPasswordVariables(const TModelProject& AProject) {
  const QString Project = ProjectVariablePart(AProject);
  QStringList Used, R;
  if (const auto D = AProject.Database()) Used << PasswordVariable(AProject, *D);
  int Position = 0;
  for (const auto& L : AProject.LinkDatabases().Items()) {
    ++Position;
    if (!NeedsPassword(DatabaseKind(*L))) {
      R << QString();
      continue;
    }
    const QString Base = Project + QLatin1Char('_') + LinkVariablePart(*L, Position);
    QString Name = Base + QStringLiteral("_DB_PASSWORD");
    for (int N = 2; Used.contains(Name); ++N) Name = Base + QStringLiteral("_%1_DB_PASSWORD").arg(N);
    Used << Name;
    R << Name;
  }
  return R;
}

QString TGenerationScript::LinkVariablePart(const TModelObject& ALink, int APosition) {
  QString Part = VariableName(ALink.Text(LdbP_DbVar));
  if (Part.isEmpty()) Part = VariableName(ALink.Text(LdbP_DbName));
  if (Part.isEmpty()) Part = QStringLiteral("LINK%1").arg(APosition);
  return Part;
}

QByteArray TGenerationScript::Build(const TModelProject& AProject, const TPaths& APaths, bool AGenAll,
                                    const std::function<bool(const QString&)>& AProgress, bool& AStopped) {
  AStopped = false;
  // One object at a time: the text of a project of a thousand tables grows without its whole
  // tree in memory. Compact, as JSON readers take it; members in the documented order. The
  // text grows in place (a QByteArray is reallocated, not copied, as it grows) and is returned
  // as it is.
  QByteArray Text("{");
  std::string Part;
  const auto Dump = [&](const json& AValue) {
    Part = DumpText(AValue);
    Text.append(Part.data(), qsizetype(Part.size()));
  };
  const auto Member = [&](const char* AName, const json& AValue) {
    if (Text.size() > 1) Text += ',';
    Dump(json(AName));
    Text += ':';
    Dump(AValue);
  };
  Member("format", Format);
  Member("program", {{"name", "Corvane"}, {"version", ProgramVersion}});

  json Project = Props(AProject);
  Project["ProjectFile"] = Utf8(APaths.ProjectFile);
  Project["OutputFolder"] = Utf8(APaths.OutputFolder);
  Project["TemplateFolder"] = Utf8(APaths.TemplateFolder);
  Project["BaseFolder"] = Utf8(APaths.BaseFolder);
  Project["LogFile"] = Utf8(APaths.OutputFolder.isEmpty() ? QString() : APaths.OutputFolder + QStringLiteral("/Corvane.log"));
  Project["Files"] = Files(AProject.FileList(), AGenAll);
  // The SMTP password stays out of the script, like the database's: the site reads this variable.
  // The project's free settings (the audit trail's column names among them), under the names
  // they were stored by, typed as stored.
  json Settings = json::object();
  for (const TModelSetting& S : AProject.Settings()) {
    const QVariant& V = S.Value;
    if (V.typeId() == QMetaType::Bool) Settings[Utf8(S.Name)] = V.toBool();
    else if (V.typeId() == QMetaType::Int || V.typeId() == QMetaType::LongLong) Settings[Utf8(S.Name)] = V.toLongLong();
    else Settings[Utf8(S.Name)] = Utf8(V.toString());
  }
  Project["Settings"] = std::move(Settings);
  Project["SMTPPasswordVariable"] = Utf8(ProjectVariablePart(AProject) + QStringLiteral("_SMTP_PASSWORD"));
  // The administrator's password is a secret of the project: the site gets only its salted hash.
  if (const QString Admin = AProject.Text(PrjP_AdminPassword); !Admin.isEmpty())
    Project["AdminPasswordHash"] = Utf8(passwordhash::Hash(Admin));
  Member("project", Project);

  const auto D = AProject.Database();
  const QString ProjectFolder = QFileInfo(APaths.ProjectFile).absolutePath();
  json Database = json::object();
  if (D) {
    Database = Props(*D);
    ConnectionMembers(Database, *D, DatabaseKind(*D), ProjectFolder, PasswordVariable(AProject, *D),
                      D->Text(DbP_QuoteStart), D->Text(DbP_QuoteEnd));
  }
  Member("database", Database);

  json Links = json::array();
  const QStringList LinkVariables = LinkPasswordVariables(AProject);
  for (size_t I = 0; I < AProject.LinkDatabases().Items().size(); ++I) {
    const auto& L = *AProject.LinkDatabases().Items()[I];
    json Link = Props(L);
    ConnectionMembers(Link, L, DatabaseKind(L), ProjectFolder, LinkVariables.value(qsizetype(I)), QString(), QString());
    Links.push_back(std::move(Link));
  }
  Member("linkDatabases", Links);

  json Languages = json::array();
  const QString LanguageFolder = QDir(APaths.BaseFolder).filePath(QStringLiteral("languages"));
  QString Default;
  for (const QString& F : LanguageFiles(AProject, LanguageFolder, Default)) {
    json L;
    QString Problem;
    if (Language(AProject, LanguageFolder, F, F.compare(Default, Qt::CaseInsensitive) == 0, L, Problem))
      Languages.push_back(std::move(L));
    else if (AProgress && !AProgress(Problem)) {
      AStopped = true;
      return QByteArray();
    }
  }
  // The default's own file may be the one that could not be read: then the first listed is.
  if (!Languages.empty() && std::none_of(Languages.begin(), Languages.end(), [](const json& L) { return L["Default"].get<bool>(); }))
    Languages.front()["Default"] = true;
  Member("languages", Languages);

  // What every object and field holds that the object or field does not write.
  Member("defaults", {{"object", DefaultsJson(PmkTable)}, {"field", DefaultsJson(PmkField)}});
  Text += ",\"objects\":[";
  bool First = true;
  TObjectScratch Scratch;
  if (D) {
    const auto& Tables = D->Tables().Items();
    qsizetype Left = std::count_if(Tables.begin(), Tables.end(), [](const auto& T) { return ToWrite(*T); });
    for (const auto& T : Tables) {
      if (!ToWrite(*T)) continue;
      if (AProgress && !AProgress(QStringLiteral("Writing %1...").arg(T->Name()))) {
        AStopped = true;
        return QByteArray();
      }
      Part.clear();
      if (!First) Part += ',';
      First = false;
      PutTable(Part, *T, AGenAll, AProject, Scratch);
      // Room for all objects once the first shows their size, so that the text is not moved as
      // it grows; one large object among small ones asks for at most twice the room there is
      // (and 64 MB), as the text's own growth would.
      if (Left-- > 1 && Text.capacity() - Text.size() < qsizetype(Part.size())) {
        const qsizetype Wanted = Text.size() + qsizetype(Part.size()) * (Left + 1) * 5 / 4 + (1 << 20);
        Reserve(Text, std::min(Wanted, 2 * Text.capacity() + (qsizetype(64) << 20)));
      }
      Text.append(Part.data(), qsizetype(Part.size()));
    }
  }
  Text += ']';

  json Menu = json::array();
  for (const auto& M : AProject.Menus().Items()) Menu.push_back(Props(*M));
  Member("menu", Menu);

  // The relationships with their field pairs, in the project's order: the site's master/detail
  // pages and their integrity checks.
  json Relationships = json::array();
  for (const auto& R : AProject.Relationships().Items()) {
    json Rel = Props(*R);
    json Pairs = json::array();
    for (const auto& [M, Dt] : R->Pairs()) Pairs.push_back({{"Master", Utf8(M)}, {"Detail", Utf8(Dt)}});
    Rel["Fields"] = std::move(Pairs);
    Relationships.push_back(std::move(Rel));
  }
  Member("relationships", Relationships);
  // Problems of the code base and the extensions are reported; generation goes on without them.
  QStringList Problems;
  QString CodeBaseProblem;
  Member("codeBase", CodeBase(APaths.BaseFolder, CodeBaseProblem));
  if (!CodeBaseProblem.isEmpty()) Problems << CodeBaseProblem;
  Member("scripts", Scripts(AProject));
  Member("extensions", Extensions(AProject, APaths.BaseFolder, Problems));
  Member("chartSettings", ChartSettings(APaths.BaseFolder, Problems));
  for (const QString& P : Problems)
    if (AProgress && !AProgress(P)) {
      AStopped = true;
      return QByteArray();
    }
  Text += "}\n";
  return Text;
}
