/*
 * Builds a panel's grid rows from its row table and indexes that table, so that a page can find,
 * show and read rows by place. AddTagRows and TTagRowIndex both follow the table's order, so one
 * number means the same row in the grid list, the index and a TTagRowSet. FocusRowSoon puts off
 * focusing until the event loop runs and merges the requests made before then.
 */
#include "program/panels/tags/ttagrows.h"

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>
#include <utility>

#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "projectmodel/api/tzkfield.h"

namespace {

// The properties the panels show that the field has a member for: read through it, a value
// crosses as it is, where a read by name looks the name up and passes the value as a variant.
// Each answers what GetProperty answers for its name (the properties apply to every field).
const std::pair<const char*, QVariant (*)(const TZKField&)> kMemberReads[] = {
    {"FileNameFld", [](const TZKField& F) { return QVariant(F.FileNameFld()); }},
    {"UploadFolder", [](const TZKField& F) { return QVariant(F.UploadFolder()); }},
    {"LookupSource", [](const TZKField& F) { return QVariant(F.LookupSource()); }},
    {"ForceSelection", [](const TZKField& F) { return QVariant(F.ForceSelection()); }},
    {"OptionTemplate", [](const TZKField& F) { return QVariant(F.OptionTemplate()); }},
    {"Validate", [](const TZKField& F) { return QVariant(F.Validate()); }},
    {"ValidateRequired", [](const TZKField& F) { return QVariant(F.ValidateRequired()); }},
    {"PopupCalendar", [](const TZKField& F) { return QVariant(F.PopupCalendar()); }},
    {"EditTemplate", [](const TZKField& F) { return QVariant(F.EditTemplate()); }},
    {"DTNamedFormat", [](const TZKField& F) { return QVariant(F.DTNamedFormat()); }},
    {"ViewTemplateEdit", [](const TZKField& F) { return QVariant(F.ViewTemplateEdit()); }},
};

}  // namespace

QList<TPropertyRow*> AddTagRows(TPropertyGrid* AGrid, const TTagRowDef* ARows, std::size_t ACount, const char* AContext) {
  QList<TPropertyRow*> Made;
  for (std::size_t i = 0; i < ACount; ++i) {
    const TTagRowDef& D = ARows[i];
    const QString Caption = QCoreApplication::translate(AContext, D.Caption);
    TPropertyRow* R = nullptr;
    switch (D.Kind) {
      case rkCategory: R = AGrid->AddCategory(D.Name, Caption); break;
      case rkText: R = AGrid->AddRow(D.Name, Caption, ekText); break;
      case rkNumeric:
        R = AGrid->AddRow(D.Name, Caption, ekText);
        // Tag 1 is all that sets a numeric row apart from a plain text row here, since both use
        // the ekText editor.
        R->SetTag(1);
        break;
      case rkCheck: R = AGrid->AddRow(D.Name, Caption, ekCheck); break;
      case rkCheck3: R = AGrid->AddRow(D.Name, Caption, ekCheck3); break;
      case rkList: R = AGrid->AddRow(D.Name, Caption, ekList); break;
      case rkSpin:
        R = AGrid->AddRow(D.Name, Caption, ekSpin);
        R->SetMin(0);
        break;
      case rkButton:
        R = AGrid->AddRow(D.Name, Caption, ekButtonText);
        R->SetButtonCount(1);
        R->SetReadOnly(true);
        break;
    }
    // Rows start hidden because ShowTagRows later shows those that the page asks for.
    R->SetVisible(false);
    Made << R;
  }
  return Made;
}

// The index keeps pointers to the definition and to its name, so the row table must outlive it.
// Names must be unique: for a duplicate, FByText would hold the last place and FByName the first.
// Property must be a string, empty if need be, because the comparison below cannot take null.
void TTagRowIndex::Add(const TTagRowDef& ADef) {
  const int I = int(FDefs.size());
  FDefs.push_back(&ADef);
  FProperties.push_back(QString::fromLatin1(ADef.Property));
  TReader Reader = nullptr;
  // The search by name is done once here, so Read only follows a pointer. A reader left null means
  // that the property is read by name.
  for (const auto& [Name, Read] : kMemberReads)
    if (std::string_view(Name) == ADef.Property) Reader = Read;
  FReaders.push_back(Reader);
  FByText.insert(QString::fromLatin1(ADef.Name), I);
  FByName.emplace(ADef.Name, I);
}

int TTagRowIndex::Of(std::string_view AName) const {
  const auto It = FByName.find(AName);
  return It == FByName.end() ? -1 : It->second;
}

TTagRowSet TTagRowIndex::Set(std::initializer_list<const char*> ANames) const {
  TTagRowSet Rows;
  for (const char* Name : ANames) {
    const int I = Of(std::string_view(Name));
    // A misspelled name stops here instead of quietly leaving its row off the page.
    if (I < 0) throw std::logic_error(std::string("no tag row ") + Name);
    Rows.set(std::size_t(I));
  }
  return Rows;
}

// The place is not checked, so a -1 from Of must be handled before calling.
QVariant TTagRowIndex::Read(int AIndex, const TZKField& AField) const {
  const std::size_t I = std::size_t(AIndex);
  return FReaders[I] ? FReaders[I](AField) : AField.GetProperty(FProperties[I]);
}

// The latest request wins: calls for rows A, B and C before the event loop runs start one timer,
// which focuses C. The name is kept rather than the pointer, and the row is looked up again when
// the timer fires. AWanted is held by reference, so it must live as long as the grid; the timer is
// dropped if the grid is destroyed first.
void FocusRowSoon(TPropertyGrid* AGrid, TPropertyRow* ARow, TFocusWanted& AWanted) {
  AWanted.Row = ARow->Name();
  if (std::exchange(AWanted.Pending, true)) return;
  QTimer::singleShot(0, AGrid, [AGrid, &AWanted] {
    // Both fields are reset before the focus changes, so a request made while focusing starts a
    // timer of its own.
    AWanted.Pending = false;
    const QString Name = std::exchange(AWanted.Row, QString());
    RunHandler([&] {
      TPropertyRow* Row = AGrid->RowByName(Name);
      if (Row && Row->Visible() && AGrid->FocusedRow() != Row) AGrid->SetFocusedRow(Row);
    });
  });
}
