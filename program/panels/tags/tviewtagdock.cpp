/*
 * Shows how the current field is displayed and writes each edit back to it at once, using a
 * property grid whose rows come from one table. The checked kind button selects a page: ReShowTab
 * picks the set of rows, and ShowTagRows shows and loads them from the field. Edits go the other
 * way through EditValueChanged, which writes to the field property named in the row's table entry.
 * The table, its index and FRows share one order, so a position found in one holds in the others.
 * The grid is made late by MakeContent, so ReShowTab does nothing before then, while other entry
 * points make the grid first.
 */
#include "program/panels/tags/tviewtagdock.h"

#include <QAction>
#include <QActionGroup>
#include <QJsonDocument>
#include <QJsonObject>
#include <QToolBar>
#include <QVBoxLayout>

#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "program/core/fieldpredicates.h"
#include "program/core/tappstate.h"
#include "program/core/tpropertyops.h"
#include "program/panels/tags/ttagrows.h"

namespace {

// An entry holds the row's name, its caption, its kind and the field property it edits. Categories
// have an empty property, by which Load and EditValueChanged know to leave them alone. The
// property can differ from the row name, as "vgrViewTemplate" with "ViewTemplateEdit" shows.
const TTagRowDef kRows[] = {
    {"vgrDiv", "DIV Tag Attributes", rkCategory, ""},
    {"vgrAlign", "Align", rkList, "Align"},
    {"vgrItalic", "Italic", rkCheck, "Italic"},
    {"vgrBold", "Bold", rkCheck, "Bold"},
    {"vgrFormat", "Format", rkList, "Format"},
    {"vgrStringFunc", "String function", rkList, "StringFunc"},
    {"vgrDTNamedFormat", "Date/Time named format ", rkList, "DTNamedFormat"},
    {"vgrDigitNo", "No. of digits after decimal", rkSpin, "DigitNo"},
    {"vgrLeadDigit", "Include leading digit", rkCheck3, "LeadDigit"},
    {"vgrUseParen", "Use ( ) for negative nos.", rkCheck3, "UseParen"},
    {"vgrGroupDigits", "Group digits using delimiter", rkCheck3, "GroupDigits"},
    {"vgrMemoReplaceCrLf", "Replace CR+LF by <BR>", rkCheck, "MemoReplaceCrLf"},
    {"vgrMemoMaxLength", "Max length (List page)", rkNumeric, "MemoMaxLength"},
    {"vgrImage", "IMG Tag Attributes", rkCategory, ""},
    {"vgrWidth", "Width", rkNumeric, "Width"},
    {"vgrHeight", "Height", rkNumeric, "Height"},
    {"vgrAlt", "Alt", rkText, "Alt"},
    {"vgrViewResizeImage", "Resize image", rkCheck, "ViewResizeImage"},
    {"vgrHyperlink", "Hyperlink", rkCategory, ""},
    {"vgrHrefFld", "HREF field", rkList, "HrefFld"},
    {"vgrHrefFldOrig", "Original field value", rkCheck, "HrefFldOrig"},
    {"vgrTarget", "Target", rkList, "Target"},
    {"vgrAPrefix", "Prefix", rkList, "APrefix"},
    {"vgrASuffix", "Suffix", rkText, "ASuffix"},
    {"vgrACustomAttributes", "Custom attributes", rkText, "ACustomAttributes"},
    {"vgrTooltip", "Tooltip", rkCategory, ""},
    {"vgrTooltipFld", "Tooltip field", rkList, "TooltipFld"},
    {"vgrTooltipWidth", "Tooltip width", rkSpin, "TooltipWidth"},
    {"vgrViewCustomAttributes", "Custom attributes", rkText, "ViewCustomAttributes"},
    {"vgrViewTemplate", "Custom View Tag", rkText, "ViewTemplateEdit"},
};
// These are both the choices of the Format row and the spellings that FormatRows, NumberFormat and
// ShowFormatRows compare exactly. A spelling changed here must be changed there too.
const QStringList kFormats = {"None", "Currency", "Date/Time", "Number", "Percent", "String"};

// Built on the first call and then shared by every use in the process, so row positions and sets
// stay valid for good.
const TTagRowIndex& Index() {
  static const TTagRowIndex Rows(kRows);
  return Rows;
}

// A null result tells EditValueChanged that the row is not in the table, and it then writes
// nothing.
const TTagRowDef* RowDef(const QString& AName) { return Index().Find(AName); }

// The place of a row the code names.
int At(const char* AName) { return Index().Of(std::string_view(AName)); }

// The rows of a hyperlink and a tooltip, on both pages.
const TTagRowSet& LinkRows() {
  // The set is built once because the pages are shown again for each field the focus passes
  // through.
  static const TTagRowSet Rows = Index().Set({"vgrHyperlink", "vgrHrefFld", "vgrHrefFldOrig", "vgrTarget", "vgrAPrefix", "vgrASuffix",
                                              "vgrACustomAttributes", "vgrTooltip", "vgrTooltipFld", "vgrTooltipWidth",
                                              "vgrViewTemplate"});
  return Rows;
}

// The comparison is exact, so a stored format has to go through FormatShown first: "number" would
// give false here, "Number" gives true.
bool NumberFormat(const QString& AFormat) { return AFormat == "Number" || AFormat == "Currency" || AFormat == "Percent"; }

// The rows under Format that belong to AFormat.
TTagRowSet FormatRows(const QString& AFormat) {
  static const TTagRowSet String = Index().Set({"vgrStringFunc"}), DateTime = Index().Set({"vgrDTNamedFormat"}),
                          Number = Index().Set({"vgrDigitNo", "vgrLeadDigit", "vgrUseParen", "vgrGroupDigits"});
  if (AFormat == "String") return String;
  if (AFormat == "Date/Time") return DateTime;
  if (NumberFormat(AFormat)) return Number;
  // "None" and any other name have no rows of their own, so the page shows none under Format.
  return {};
}

// The name the Format row shows for a stored format: its own spelling, "None" for one it does
// not know.
QString FormatShown(const QVariant& AStored) {
  const QString Stored = AStored.toString();
  QString Shown = "None";
  // Ignoring case turns a stored "DATE/TIME" into "Date/Time", the exact spelling the format's
  // rows are chosen by.
  for (const QString& F : kFormats)
    if (F.compare(Stored, Qt::CaseInsensitive) == 0) Shown = F;
  return Shown;
}

}  // namespace

// Builds just the kind toolbar and an empty body. MakeContent later adds the grid to this body's
// layout and casts it to QVBoxLayout, so the layout type here must not change alone.
TViewTagDock::TViewTagDock(TAppState& AState, QWidget* AParent)
    : TMadeOnUse("dpViewTag", tr("View Tag"), AParent), FState(AState), tbViewAs(new QToolBar(tr("View As"), this)) {
  tbViewAs->setObjectName("ViewAs");
  // An action group is exclusive by default: checking one kind unchecks the other.
  auto* Group = new QActionGroup(tbViewAs);
  for (const auto& [Caption, Name] : {std::pair{"Formatted Text", "dxBarBtnFmtTxt"}, std::pair{"Image", "dxBarBtnImage"}}) {
    QAction* A = tbViewAs->addAction(tr(Caption));
    A->setObjectName(Name);
    A->setCheckable(true);
    Group->addAction(A);
    // The triggered signal comes from a user's click and not from setChecked, so
    // SetTagToolbarState can follow the focused field without writing to it.
    connect(A, &QAction::triggered, this, [this, C = QString::fromLatin1(Caption)] { RunHandler([&] { EditTagBtnChange(C); }); });
  }
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(tbViewAs);
  setWidget(Body);
  // Qt also sends this signal when a tabbed dock comes to the front, which is the moment a panel
  // that started behind another tab gets its grid.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool AVisible) {
    if (AVisible) Made();
  });
}

// A dock lying wholly left of or above the origin counts as not shown. With x at -500 and a width
// of 300 the right edge is -201, so the grid is not made yet.
bool TViewTagDock::MadeOnShow() const { return geometry().right() >= 0 && geometry().bottom() >= 0; }

void TViewTagDock::MakeContent() {
  vgViewTag = new TPropertyGrid(widget());
  vgViewTag->setObjectName("vgViewTag");
  static_cast<QVBoxLayout*>(widget()->layout())->addWidget(vgViewTag, 1);
  // The rows come back in the order of kRows, which lets a position from the index be used
  // directly on FRows. They must exist before the RowByName calls below.
  FRows = AddTagRows(vgViewTag, kRows, "TViewTagDock");
  vgViewTag->RowByName("vgrFormat")->SetItems(kFormats);
  vgViewTag->RowByName("vgrAlign")->SetItems({"", "left", "center", "right", "justify"});
  vgViewTag->RowByName("vgrTarget")->SetItems({"", "_top", "_parent", "_self", "_blank"});
  vgViewTag->RowByName("vgrAPrefix")->SetItems({"", "https://", "http://", "mailto:", "ftps://", "ftp://", "file:///", "news://"});
  vgViewTag->RowByName("vgrDigitNo")->SetMin(0);
  vgViewTag->RowByName("vgrDigitNo")->SetMax(999);
  vgViewTag->RowByName("vgrTooltipWidth")->SetMin(0);
  vgViewTag->RowByName("vgrTooltipWidth")->SetMax(99999);
  for (const char* N : {"vgrHrefFld", "vgrTooltipFld"}) vgViewTag->RowByName(N)->SetClearOnDelete(true);
  // Button 0 the template's custom tags, button 1 hand-written HTML.
  vgViewTag->RowByName("vgrViewTemplate")->SetKind(ekButtonText);
  vgViewTag->RowByName("vgrViewTemplate")->SetButtonCount(2);
  // The image's alternative text in the languages of the site.
  vgViewTag->RowByName("vgrAlt")->SetKind(ekButtonText);
  vgViewTag->RowByName("vgrAlt")->SetButtonCount(1);
  // The panel opens no editor itself: it emits a signal and leaves the rest to whoever is
  // connected. Without a current field there is nothing to edit, so the buttons do nothing.
  connect(vgViewTag, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* R, int AButton) {
    if (!FState.Current.GetCurrentField()) return;
    if (R->Name() == QLatin1String("vgrViewTemplate")) emit CustomViewTagRequested(AButton);
    if (R->Name() == QLatin1String("vgrAlt")) emit PropertyEditorRequested(5);
  });
  // Storing the text is the work of EditValueChanged; this handler just passes it to
  // ShowExpressionNote.
  connect(vgViewTag, &TPropertyGrid::Edited, this, [this](TPropertyRow* R) {
    if (R->Name() == QLatin1String("vgrViewCustomAttributes")) RunHandler([&] { ShowExpressionNote(FState, R->Text(), 36); });
  });
  connect(vgViewTag, &TPropertyGrid::EditValueChanged, this, [this](TPropertyRow* R) { RunHandler([&] { EditValueChanged(R); }); });
  // Lists that depend on the project or the table are filled when their row gets the focus, so
  // they match the table current at that moment.
  connect(vgViewTag, &TPropertyGrid::FocusedRowChanged, this, [this](TPropertyRow* R, TPropertyRow*) {
    RunSilently("view tag lists", [&] { FillList(R); });
  });
  // The page of the kind that is down, for the field current now.
  ReShowTab();
  ShowMadeContent(widget(), {vgViewTag});
}

QString TViewTagDock::DialogSettings(const QString& AStored) {
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(AStored.toUtf8(), &Error);
  if (Error.error != QJsonParseError::NoError || !Doc.isObject()) return AStored;
  QJsonObject Settings = Doc.object();
  // {"location":"A","location_field":"B"} becomes {"address":"A","address_field":"B"}. Where both
  // the old and the new key exist, the old key's value wins, since insert replaces what is there.
  for (const auto& [Old, New] : {std::pair{"location", "address"}, std::pair{"location_field", "address_field"}}) {
    if (!Settings.contains(Old)) continue;
    Settings.insert(New, Settings.value(Old));
    Settings.remove(Old);
  }
  // The object is written anew, so even settings with no old key can come back with other spacing
  // and key order than the stored text.
  return QString::fromUtf8(QJsonDocument(Settings).toJson(QJsonDocument::Compact));
}

int TViewTagDock::DateFormatKey(const QString& AName) const { return FState.DateFormatKey(AName); }

QString TViewTagDock::GetTagToolbarKind() const {
  for (QAction* A : tbViewAs->actions())
    if (A->isChecked()) return A->text();
  return QString();
}

void TViewTagDock::SetTagToolbarState(const QString& AKind) {
  // A kind that matches neither caption leaves both buttons up; GetTagToolbarKind then returns an
  // empty string and ReShowTab leaves the grid alone.
  const QSignalBlocker Block(tbViewAs);
  for (QAction* A : tbViewAs->actions()) A->setChecked(A->text().compare(AKind, Qt::CaseInsensitive) == 0);
}

void TViewTagDock::EditTagBtnChange(const QString& ACaption) {
  const TZKField Field = FState.Current.GetCurrentField();
  if (ACaption.isEmpty() || !Field) return;
  // The button is set first because ReShowTab reads the kind from the toolbar, not from the
  // argument. The field gets the kind in capitals, "IMAGE" for "Image", before listeners are told
  // and the page is rebuilt.
  SetTagToolbarState(ACaption);
  Field.SetViewTag(ACaption.toUpper());
  emit ViewTagWritten(ACaption.toUpper());
  ReShowTab();
}

// Going through Grid() makes the grid if needed, so the row is there to take the value.
void TViewTagDock::ShowCustomViewTag(const QString& ASetting) { Grid()->RowByName("vgrViewTemplate")->SetValue(ASetting); }

// No update block around the page: the grid paints once when control is back in the event
// loop, and ending a block would repaint all of it again at every focused field.
void TViewTagDock::ReShowTab() {
  // A grid not made yet shows the page when it is made.
  if (!IsMade()) return;
  const QString Kind = GetTagToolbarKind();
  if (Kind == "Image")
    TabImageShow(FState.Current.GetCurrentField());
  else if (Kind == "Formatted Text")
    TabFmtTextShow(FState.Current.GetCurrentField());
}

// Shows the rows, loaded from AField, and hides the others; a row that stays as it was is not
// touched (following the focus through many fields is this, row after row).
void TViewTagDock::ShowRows(const TTagRowSet& ARows, const TZKField& AField) {
  // The position is passed along with the row, which spares Load a lookup by name.
  ShowTagRows(FRows, ARows, [&](int I, TPropertyRow* R) { Load(I, R, AField); });
}

void TViewTagDock::Focus(TPropertyRow* ARow) {
  FocusRowSoon(vgViewTag, ARow, FFocusWanted);
}

void TViewTagDock::TabImageShow(const TZKField& AField) {
  // No row of this page depends on the field's values, so one fixed set serves every field.
  static const TTagRowSet Page =
      Index().Set({"vgrImage", "vgrWidth", "vgrHeight", "vgrAlt", "vgrViewCustomAttributes", "vgrViewResizeImage"}) | LinkRows();
  ShowRows(Page, AField);
  Focus(FRows[At("vgrImage")]);
}

void TViewTagDock::TabFmtTextShow(const TZKField& Field) {
  static const TTagRowSet Page =
      Index().Set({"vgrFormat", "vgrDiv", "vgrBold", "vgrItalic", "vgrAlign", "vgrViewCustomAttributes"}) | LinkRows();
  static const int FormatAt = At("vgrFormat"), MemoReplaceCrLf = At("vgrMemoReplaceCrLf"), MemoMaxLength = At("vgrMemoMaxLength");
  // The rows of the format and of long texts show with the page, in one pass: each loaded when
  // it shows (ShowFormatRows loads a format's rows as the format changes), so that following the
  // focus reads no hidden row and hides no row the next field shows too. The format says which
  // of its rows show: it is read first (without a field the row keeps what it shows).
  const QString Format = Field ? FormatShown(Index().Read(FormatAt, Field)) : FRows[FormatAt]->Text();
  // A long-text field with the format "Number" gets the page, the four number rows and both memo
  // rows.
  TTagRowSet Rows = Page | FormatRows(Format);
  if (Field) {
    const bool LongText = InLongTextTypes(Field.FieldType());
    // The edit tag alone is enough for the CR+LF row: a short text field edited in a TEXTAREA
    // shows this row but not the maximum length, which needs a long-text type.
    if (LongText || Field.EditTag().compare("TEXTAREA", Qt::CaseInsensitive) == 0) Rows.set(std::size_t(MemoReplaceCrLf));
    if (LongText) Rows.set(std::size_t(MemoMaxLength));
  }
  // The Format row takes the name worked out above, so the field is not asked for it a second
  // time.
  ShowTagRows(FRows, Rows, [&](int I, TPropertyRow* R) {
    if (I == FormatAt)
      ShowValue(R, Format);
    else
      Load(I, R, Field);
  });
  for (TPropertyRow* R : FRows)
    if (R->Visible()) {
      // FRows follows the grid's order, so this is the topmost visible row. It can be found only
      // after the rows have been shown and hidden.
      Focus(R);
      break;
    }
}

void TViewTagDock::ShowFormatRows(const QString& AFormat) {
  // Callers outside may come before the panel was ever shown, and the overload below uses
  // vgViewTag directly, so the grid has to be made first.
  Made();
  ShowFormatRows(AFormat, FState.Current.GetCurrentField());
}

// Each family of rows is switched on or off by its own test. Going from "Number" to "String" hides
// the four number rows and loads and shows the string function; "None" hides them all.
void TViewTagDock::ShowFormatRows(const QString& AFormat, const TZKField& Field) {
  ShowValue(vgViewTag->RowByName("vgrFormat"), AFormat);
  ShowLoaded(vgViewTag->RowByName("vgrStringFunc"), AFormat == "String", Field);
  ShowLoaded(vgViewTag->RowByName("vgrDTNamedFormat"), AFormat == "Date/Time", Field);
  for (const char* N : {"vgrDigitNo", "vgrLeadDigit", "vgrUseParen", "vgrGroupDigits"})
    ShowLoaded(vgViewTag->RowByName(N), NumberFormat(AFormat), Field);
}

// A row shown holds the field's value; a hidden one is read when it shows.
void TViewTagDock::ShowLoaded(TPropertyRow* ARow, bool AShown, const TZKField& AField) {
  // Loading comes before showing, so the row does not appear with a value left from another field.
  if (AShown) Load(ARow, AField);
  ShowRow(ARow, AShown);
}

void TViewTagDock::Load(TPropertyRow* ARow, const TZKField& Field) {
  // A name that is not in the table gives a negative position and the row is left as it is.
  if (const int I = Index().Of(ARow->Name()); I >= 0) Load(I, ARow, Field);
}

void TViewTagDock::Load(int AIndex, TPropertyRow* ARow, const TZKField& Field) {
  static const int FormatAt = At("vgrFormat"), DTNamedFormat = At("vgrDTNamedFormat");
  const TTagRowDef* D = &Index().Def(AIndex);
  // Categories have no property to read, and without a field every row keeps what it shows.
  if (!*D->Property || !Field) return;
  const QVariant V = Index().Read(AIndex, Field);
  if (AIndex == FormatAt) {
    ShowValue(ARow, FormatShown(V));
  } else if (AIndex == DTNamedFormat) {
    // The field stores the key of a date format and the row shows its name; DateFormatKey turns
    // the name back into the key on an edit.
    ShowValue(ARow, FState.DateFormats.value(V.toInt()));
  } else if (D->Kind == rkCheck3) {
    // -2: not set (the project's default applies); any other value leaves the row as it was.
    const int N = V.toInt();
    // -1 stands for checked and 0 for unchecked, the same numbers EditValueChanged writes.
    if (N == -1 || N == 0) ShowValue(ARow, N == -1);
    else if (N == -2) ShowValue(ARow, QVariant());
  } else if (D->Kind == rkCheck) {
    ShowValue(ARow, V.toBool());
  } else if (D->Kind == rkNumeric || D->Kind == rkSpin) {
    ShowValue(ARow, V.toLongLong());
  } else {
    // Values that are not strings are turned into text, so list and text rows are given a string
    // whatever type the property has.
    ShowValue(ARow, V.typeId() == QMetaType::QString ? V : QVariant(V.toString()));
  }
}

// Rows not named here keep the items MakeContent gave them.
void TViewTagDock::FillList(TPropertyRow* ARow) {
  if (!ARow) return;
  const QString Name = ARow->Name();
  if (Name == "vgrStringFunc") {
    ARow->SetItems({"", ".ToLower()", ".ToString()", ".ToUpper()", ".Trim()"});
  } else if (Name == "vgrDTNamedFormat") {
    QStringList Names;
    // Entries without a name are no choice for the user and are left out.
    for (const QString& N : FState.DateFormats)
      if (!N.isEmpty()) Names << N;
    ARow->SetItems(Names);
  } else if (Name == "vgrHrefFld" || Name == "vgrTooltipFld") {
    const TZKTable Table = FState.Current.GetCurrentTable();
    QStringList Fields;
    // Without a current table the list stays empty, which also clears field names left from an
    // earlier table.
    if (Table) FState.Current.GetFld(Table.TableName(), Fields, nullptr);
    ARow->SetItems(Fields);
  }
}

void TViewTagDock::EditValueChanged(TPropertyRow* ARow) {
  const TZKField Field = FState.Current.GetCurrentField();
  const TTagRowDef* D = RowDef(ARow->Name());
  // Loading a field also sets row values, so a change is written just when the grid reports that
  // it is being edited.
  if (!Field || !D || !*D->Property || !vgViewTag->Editing()) return;
  const QString Name = ARow->Name();
  const QVariant V = ARow->Value();
  // Tested before the names and kinds, so a row with this tag is stored as a number whatever else
  // it is: " 120 " stores 120 and "12px" stores 0.
  if (ARow->Tag() == 1) {
    // A text that is no integer stores 0.
    Field.SetProperty(D->Property, V.toString().trimmed().toLongLong());
  } else if (Name == "vgrFormat") {
    // The format is stored first, then its rows are shown and loaded, and the signal goes out
    // last, so a listener that reads the field finds the new format.
    Field.SetProperty("Format", V.toString());
    ShowFormatRows(V.toString(), Field);
    emit FormatChanged();
  } else if (Name == "vgrDTNamedFormat") {
    Field.SetProperty("DTNamedFormat", DateFormatKey(V.toString()));
  } else if (D->Kind == rkCheck3) {
    // The reverse of Load: an empty box stores -2, a checked one -1 and an unchecked one 0.
    Field.SetProperty(D->Property, ARow->IsNull() ? -2 : V.toBool() ? -1 : 0);
  } else {
    // The note only informs; the setting is stored after it all the same.
    if (Name == "vgrViewResizeImage" && V.toBool())
      FState.ShowAgainMessage(28, mtWarning, tr("Note that this feature supports GIF, JPEG and PNG images only."));
    Field.SetProperty(D->Property, D->Kind == rkCheck ? QVariant(V.toBool()) : V);
  }
}
