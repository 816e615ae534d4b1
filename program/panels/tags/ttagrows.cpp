#include "program/panels/tags/ttagrows.h"

#include <QCoreApplication>
#include <QTimer>

#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"

void AddTagRows(TPropertyGrid* AGrid, const TTagRowDef* ARows, std::size_t ACount, const char* AContext) {
  for (std::size_t i = 0; i < ACount; ++i) {
    const TTagRowDef& D = ARows[i];
    const QString Caption = QCoreApplication::translate(AContext, D.Caption);
    TPropertyRow* R = nullptr;
    switch (D.Kind) {
      case rkCategory: R = AGrid->AddCategory(D.Name, Caption); break;
      case rkText: R = AGrid->AddRow(D.Name, Caption, ekText); break;
      case rkNumeric:
        R = AGrid->AddRow(D.Name, Caption, ekText);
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
    R->SetVisible(false);
  }
}

void ShowTagRows(const QList<TPropertyRow*>& ARows, const QStringList& ANames, const std::function<void(TPropertyRow*)>& ALoad) {
  const QSet<QString> Names(ANames.begin(), ANames.end());
  for (TPropertyRow* R : ARows) {
    const bool Shown = Names.contains(R->Name());
    ShowRow(R, Shown);
    if (Shown) ALoad(R);
  }
}

void FocusRowSoon(TPropertyGrid* AGrid, TPropertyRow* ARow) {
  static const char* const kWanted = "corvaneFocusWanted";
  const bool Pending = AGrid->property(kWanted).isValid();
  AGrid->setProperty(kWanted, ARow->Name());
  if (Pending) return;
  QTimer::singleShot(0, AGrid, [AGrid] {
    const QString Name = AGrid->property(kWanted).toString();
    AGrid->setProperty(kWanted, QVariant());
    RunHandler([&] {
      TPropertyRow* Row = AGrid->RowByName(Name);
      if (Row && Row->Visible() && AGrid->FocusedRow() != Row) AGrid->SetFocusedRow(Row);
    });
  });
}
