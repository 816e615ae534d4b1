/*
 * Manages what a table owns: its fields, charts, dashboard items and the names of the current
 * field and chart. The methods that add, remove, rename or select first clear the shared error
 * texts, then make their checks, and change the table only once these pass, leaving the reason for
 * a refusal in LastError. The page label functions convert between one text and a list, and
 * GetExtraProperty uses them to answer for captions that are not stored one by one.
 */
#include "projectmodel/core/tmodeltable.h"

#include <algorithm>

namespace {

// Whether a name is empty or only white space (as trimmed would leave it empty), without a
// trimmed copy of each name.
bool Blank(const QString& AName) { return std::all_of(AName.begin(), AName.end(), [](QChar C) { return C.isSpace(); }); }

}  // namespace

// The table and its collections get the same state, so they share one modified flag and one set of
// error texts.
TModelTable::TModelTable(TModelStatePtr AState)
    : TModelObject(PmkTable, AState), FFields(AState), FCharts(AState), FFileList(AState) {}

unsigned TModelTable::KindMask() const { return PmKindMaskOf(TableType(), ReportType()); }

std::shared_ptr<TModelField> TModelTable::AddField(const QString& AName) { return AddField(AName, 0); }

// Gives null for a blank name or one already in use. The name is kept as passed, including any
// spaces around it.
std::shared_ptr<TModelField> TModelTable::AddField(const QString& AName, qsizetype ATextRoom) {
  FState->Begin();
  if (Blank(AName)) {
    FState->Fail(QStringLiteral("A field name cannot be empty"));
    return nullptr;
  }
  if (FFields.Contains(AName)) {
    FState->Fail(QStringLiteral("Field %1 already exists in %2").arg(AName, Name()));
    return nullptr;
  }
  auto F = std::make_shared<TModelField>(FState);
  if (ATextRoom > 0) F->ReserveText(AName.size() + ATextRoom);
  F->LoadNative(FldP_FieldName, AName);
  AttachField(F, AName, false);
  FState->Modified = true;
  return F;
}

void TModelTable::AttachField(const std::shared_ptr<TModelField>& AField, bool AKeepOrder) {
  AttachField(AField, AField->ListKey(), AKeepOrder);
}

void TModelTable::AttachField(const std::shared_ptr<TModelField>& AField, const QString& AName, bool AKeepOrder) {
  // weak_from_this needs the table to be owned by a shared_ptr already; otherwise the field gets
  // an empty link. Being weak, the link does not keep the table alive.
  AField->SetTable(weak_from_this());
  FFields.Append(AField, AName, AKeepOrder);
}

std::shared_ptr<TModelChart> TModelTable::AddChart(const QString& AName) {
  FState->Begin();
  if (Blank(AName)) {
    FState->Fail(QStringLiteral("A chart name cannot be empty"));
    return nullptr;
  }
  if (FCharts.Contains(AName)) {
    FState->Fail(QStringLiteral("Chart %1 already exists in %2").arg(AName, Name()));
    return nullptr;
  }
  auto C = std::make_shared<TModelChart>(FState);
  // The name is loaded before Append, which is not given one separately.
  C->Load(ChtP_Name, AName);
  FCharts.Append(C);
  FState->Modified = true;
  return C;
}

bool TModelTable::SetCurrentField(const QString& AName) {
  FState->Begin();
  if (AName.isEmpty()) {
    FCurrentField.clear();
    return true;
  }
  const auto F = FFields.Find(AName);
  if (!F) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(AName, Name()));
  // Keeps the field's own spelling, which may differ in case from AName.
  FCurrentField = F->Name();
  return true;
}

bool TModelTable::SetCurrentChart(const QString& AName) {
  FState->Begin();
  if (AName.isEmpty()) {
    FCurrentChart.clear();
    return true;
  }
  const auto C = FCharts.Find(AName);
  if (!C) return FState->Fail(QStringLiteral("Chart %1 not found in %2").arg(AName, Name()));
  FCurrentChart = C->Name();
  return true;
}

bool TModelTable::RemoveField(const QString& AName) {
  FState->Begin();
  const auto F = FFields.Find(AName);
  if (!F) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(AName, Name()));
  // A removed field must not remain the current one.
  if (FCurrentField.compare(F->Name(), Qt::CaseInsensitive) == 0) FCurrentField.clear();
  FFields.Remove(AName);
  FState->Modified = true;
  return true;
}

std::shared_ptr<TModelDashboardItem> TModelTable::AddDashboardItem(const QString& AName, const QString& AKind,
                                                                   const QString& ATable, const QString& AChart,
                                                                   int AWidth, int AHeight) {
  FState->Begin();
  auto D = std::make_shared<TModelDashboardItem>(FState);
  D->Load(DshP_Name, AName);
  D->Load(DshP_Kind, AKind);
  D->Load(DshP_TableName, ATable);
  D->Load(DshP_ChartName, AChart);
  D->Load(DshP_Width, AWidth);
  D->Load(DshP_Height, AHeight);
  FDashboardItems.push_back(D);
  FState->Modified = true;
  return D;
}

bool TModelTable::DeleteDashboardItem(int AIndex) {
  FState->Begin();
  // AIndex counts from 1. Items after the deleted one move down, so after deleting item 2 the
  // former item 3 is item 2.
  if (AIndex < 1 || size_t(AIndex) > FDashboardItems.size())
    return FState->Fail(QStringLiteral("There is no dashboard item %1 in %2").arg(AIndex).arg(Name()));
  FDashboardItems.erase(FDashboardItems.begin() + (AIndex - 1));
  FState->Modified = true;
  return true;
}

bool TModelTable::RenameChart(const QString& AOld, const QString& ANew) {
  FState->Begin();
  const auto C = FCharts.Find(AOld);
  if (!C) return FState->Fail(QStringLiteral("Chart %1 not found in %2").arg(AOld, Name()));
  if (Blank(ANew)) return FState->Fail(QStringLiteral("A chart name cannot be empty"));
  // Rekey comes before the other changes, so a refused name leaves the chart, the current name and
  // the dashboard items untouched.
  if (!FCharts.Rekey(AOld, ANew))
    return FState->Fail(QStringLiteral("Chart %1 already exists in %2").arg(ANew, Name()));
  // Must be worked out before Store, after which C->Name() would no longer match the old current
  // name.
  const bool WasCurrent = FCurrentChart.compare(C->Name(), Qt::CaseInsensitive) == 0;
  C->Store(ChtP_Name, ANew);
  if (WasCurrent) FCurrentChart = ANew;
  for (const auto& D : FDashboardItems)
    if (D->Text(DshP_ChartName).compare(AOld, Qt::CaseInsensitive) == 0) D->Store(DshP_ChartName, ANew);
  return true;
}

bool TModelTable::RemoveChart(const QString& AName) {
  FState->Begin();
  const auto C = FCharts.Find(AName);
  if (!C) return FState->Fail(QStringLiteral("Chart %1 not found in %2").arg(AName, Name()));
  if (FCurrentChart.compare(C->Name(), Qt::CaseInsensitive) == 0) FCurrentChart.clear();
  FCharts.Remove(AName);
  FState->Modified = true;
  return true;
}

// Bars and white space both separate labels, and a run of them counts as one: A||B C gives A, B
// and C. Only quotes can hold an empty label or one with spaces, and a quote left open runs to the
// end of the text.
QStringList TModelTable::SplitPageLabels(const QString& AText) {
  QStringList Result;
  int I = 0;
  const int N = AText.size();
  while (I < N) {
    const QChar C = AText[I];
    if (C == QLatin1Char('|') || C.isSpace()) {
      ++I;
      continue;
    }
    QString Label;
    if (C == QLatin1Char('"')) {
      ++I;
      while (I < N) {
        if (AText[I] == QLatin1Char('"')) {
          // A doubled quote inside quotes stands for one quote character, so "a""b" reads as a"b.
          if (I + 1 < N && AText[I + 1] == QLatin1Char('"')) {
            Label += QLatin1Char('"');
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Label += AText[I++];
      }
    } else {
      while (I < N && AText[I] != QLatin1Char('|') && !AText[I].isSpace()) Label += AText[I++];
    }
    Result.append(Label);
  }
  return Result;
}

// Writes text that SplitPageLabels takes apart into the same labels: an empty label, Page 1 and x
// become ""|"Page 1"|x. Without the quotes the empty label would vanish and Page 1 would split in
// two.
QString TModelTable::JoinPageLabels(const QStringList& ALabels) {
  QStringList Parts;
  for (const QString& L : ALabels) {
    bool Quote = L.isEmpty();
    for (const QChar C : L)
      if (C.isSpace() || C == QLatin1Char('|') || C == QLatin1Char('"') || C.category() == QChar::Other_Control) Quote = true;
    Parts.append(Quote ? QLatin1Char('"') + QString(L).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"') : L);
  }
  return Parts.join(QLatin1Char('|'));
}

// Answers keys made of TblPageCaption and a page number from 1. With the labels General|Details,
// TblPageCaption2 gives Details.
bool TModelTable::GetExtraProperty(const QString& AKey, QVariant& AValue) const {
  static const QString PageCaption = QStringLiteral("TblPageCaption");
  if (AKey.startsWith(PageCaption, Qt::CaseInsensitive)) {
    bool Ok = false;
    const int N = AKey.mid(PageCaption.size()).toInt(&Ok);
    if (!Ok || N < 1) return false;
    const QStringList Labels = SplitPageLabels(Text(TblP_MultiPageLabels));
    // A page beyond the last label still counts as found, with empty text; false is left for keys
    // without a valid number.
    AValue = N <= Labels.size() ? Labels[N - 1] : QString();
    return true;
  }
  return false;
}
