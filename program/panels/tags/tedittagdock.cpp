/*
 * Lets the user choose which HTML input edits the current field, and shows that input's settings
 * in a property grid that reads from and writes to the field. Clicking a toolbar button stores the
 * kind in the field and calls ReShowTab, which works out a set of rows from the kind, the field's
 * type and its report, then shows and loads them in one pass. The checked button is the shared
 * state: the page takes its kind from the toolbar and not from the field, so the toolbar has to be
 * set before the page is shown. Edits come back through the grid's events, and the handlers write
 * to the field that is current at that moment. The toolbar exists from the start, while the grid
 * is built only when it is first needed.
 */
#include "program/panels/tags/tedittagdock.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "program/core/approutines.h"
#include "program/core/fieldpredicates.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"
#include "program/core/tpropertyops.h"
#include "program/core/treportfieldsettings.h"
#include "program/panels/tags/ttagcode.h"
#include "program/panels/tags/ttagrows.h"

namespace {

// The kind buttons in toolbar order: caption and object name.
const std::pair<const char*, const char*> kButtons[] = {
    {"Text", "dxBarBtnText"},         {"Password", "dxBarBtnPwd"},   {"Radio", "dxBarBtnRadio"},
    {"Checkbox", "dxBarBtnChkBox"},   {"Select", "dxBarBtnSelect"},  {"TextArea", "dxBarBtnTextArea"},
    {"File", "dxBarBtnFile"},         {"Hidden", "dxBarBtnHidden"},
};

// The rows of the grid in their order: name, caption, kind, the field property they hold.
const TTagRowDef kRows[] = {
    {"vgrInputAttributes", "INPUT Tag Attributes", rkCategory, ""},
    {"vgrInputTagSize", "Size", rkNumeric, "InputTagSize"},
    {"vgrInputTagMaxLen", "Maxlength", rkNumeric, "InputTagMaxLen"},
    {"vgrEditCustomAttributes", "Custom attributes", rkText, "EditCustomAttributes"},
    {"vgrHiddenValue", "Custom value", rkText, "HiddenValue"},
    {"vgrCheckPwdStrength", "Check password strength", rkCheck, "CheckPwdStrength"},
    {"vgrGenPwd", "Generate password", rkCheck, "GenPwd"},
    {"vgrTAAttributes", "TEXTAREA Tag Attributes", rkCategory, ""},
    {"vgrTACols", "Cols", rkNumeric, "TACols"},
    {"vgrTARows", "Rows", rkNumeric, "TARows"},
    {"vgrSelectAttributes", "SELECT Tag Attributes", rkCategory, ""},
    {"vgrSelectSize", "Size", rkSpin, "SelectSize"},
    {"vgrSelectMulti", "Multiple", rkCheck, "SelectMulti"},
    {"vgrFileUpload", "File Upload ", rkCategory, ""},
    {"vgrFileUploadMultiple", "Multiple", rkCheck, "FileUploadMultiple"},
    {"vgrFileNameFld", "File name field", rkList, "FileNameFld"},
    {"vgrFileTypeFld", "File type field", rkList, "FileTypeFld"},
    {"vgrFileSizeFld", "File size field", rkList, "FileSizeFld"},
    {"vgrFileWidthFld", "Image width field", rkList, "FileWidthFld"},
    {"vgrFileHeightFld", "Image height field", rkList, "FileHeightFld"},
    {"vgrUploadFolder", "Upload folder", rkText, "UploadFolder"},
    {"vgrResizeImage", "Resize image", rkCheck, "ResizeImage"},
    {"vgrResizeWidth", "Resize width", rkNumeric, "ResizeWidth"},
    {"vgrResizeHeight", "Resize height", rkNumeric, "ResizeHeight"},
    {"vgrAllowedFileExt", "Allowed file types", rkText, "AllowedFileExt"},
    {"vgrMaxFileSize", "Max file size (bytes)", rkSpin, "MaxFileSize"},
    {"vgrMaxFileCount", "Max number of files", rkSpin, "MaxFileCount"},
    {"vgrEvents", "Client side events", rkButton, ""},
    {"vgrLinkTable", "Use lookup table", rkCheck, "LookupSource"},
    {"vgrModalLookup", "Use modal dialog for lookup", rkCheck, "ModalLookup"},
    {"vgrModalLookupPageSize", "Modal lookup page size", rkSpin, "ModalLookupPageSize"},
    {"vgrTAEditor", "Use HTML editor", rkCheck, "TAEditor"},
    {"vgrForceSelection", "Force selection", rkCheck, "ForceSelection"},
    {"vgrRepeatColumns", "Repeat columns", rkSpin, "RepeatColumns"},
    {"vgrDropdown", "Use dropdown", rkCheck, "Dropdown"},
    {"vgrDropdownWidth", "Dropdown min-width (px)", rkSpin, "DropdownWidth"},
    {"vgrDropdownHeight", "Dropdown max-height (px)", rkSpin, "DropdownHeight"},
    {"vgrOptionTemplate", "Option template", rkButton, "OptionTemplate"},
    {"vgrCheckDuplicate", "Check duplicate", rkCheck, "CheckDuplicate"},
    {"vgrValidation", "Validation", rkCategory, ""},
    {"vgrValidate", "Validate", rkList, "Validate"},
    {"vgrValidateRequired", "Required", rkCheck, "ValidateRequired"},
    {"vgrPopupCalendar", "Use date/time picker", rkCheck, "PopupCalendar"},
    {"vgrServerValidateArgs", "Arguments (server-side)", rkText, "ServerValidateArgs"},
    {"vgrClientValidateArgs", "Arguments (client-side)", rkText, "ClientValidateArgs"},
    {"vgrErrorMsg", "Error message", rkText, "ErrorMsg"},
    {"vgrMin", "Min", rkText, "Min"},
    {"vgrMax", "Max", rkText, "Max"},
    {"vgrEditTemplate", "Custom Edit Tag", rkText, "EditTemplate"},
    {"vgrFldReportSettings", "Report Settings", rkCategory, ""},
    {"vgrGroupingInterval", "Grouping interval", rkList, ""},
    {"vgrDelimiterSeparatedValues", "Delimiter separated values", rkCheck, ""},
    {"vgrRelDays", "Relative days", rkCheck, ""},
    {"vgrRelDayPeriods", "Relative day periods", rkCheck, ""},
    {"vgrRelWeeks", "Relative weeks", rkCheck, ""},
    {"vgrRelMonths", "Relative months", rkCheck, ""},
    {"vgrRelYears", "Relative years", rkCheck, ""},
    {"vgrPastFuture", "Past/Future", rkCheck, ""},
    {"vgrDateInterval", "Date interval", rkList, ""},
    {"vgrDefaultYear", "Default year", rkText, ""},
    {"vgrDefaultQuarter", "Default quarter", rkText, ""},
    {"vgrDefaultMonth", "Default month", rkText, ""},
    {"vgrDefaultDay", "Default day", rkText, ""},
};

// The relative-date rows and the filter names they hold in DateFilters.
const std::pair<const char*, const char*> kRelativeRows[] = {
    {"vgrRelDays", "Relative Days"},     {"vgrRelDayPeriods", "Relative Day Periods"},
    {"vgrRelWeeks", "Relative Weeks"},   {"vgrRelMonths", "Relative Months"},
    {"vgrRelYears", "Relative Years"},   {"vgrPastFuture", "Past / Future"},
};

// The default rows under Date interval: row, the field's property, the note after editing.
struct TDefaultRow {
  // The row's name in kRows; EditValueChanged leads to the Property below by comparing with it.
  const char* Name;
  // Kept here because the Property column of kRows is empty for these rows, which keeps the
  // general load and store code away from them.
  const char* Property;
  // The id Edited passes to ShowExpressionNote for this row. Edited has its own list of ids, so a
  // change here has to be made there too.
  int Note;
};
// The order Year, Quarter, Month, Day is relied on: ReportFieldRows and StoreReportFieldSetting
// build a Shown array of four flags in this order and match it by position. Shown[1], for example,
// is the quarter and decides about vgrDefaultQuarter.
const TDefaultRow kDefaultRows[] = {{"vgrDefaultYear", "DefaultYear", 7},
                                    {"vgrDefaultQuarter", "DefaultQuarter", 8},
                                    {"vgrDefaultMonth", "DefaultMonth", 9},
                                    {"vgrDefaultDay", "DefaultDay", 12}};

// The rows of the report settings, which LoadReportFieldSettings shows on every page.
bool IsReportRow(const QString& AName) {
  // A new report row has to be added here as well as to kRows; otherwise EditValueChanged drops
  // its edits, since a report row has no Property there.
  static const QSet<QString> Names = {"vgrFldReportSettings", "vgrGroupingInterval", "vgrDelimiterSeparatedValues",
                                      "vgrRelDays", "vgrRelDayPeriods", "vgrRelWeeks", "vgrRelMonths", "vgrRelYears",
                                      "vgrPastFuture", "vgrDateInterval", "vgrDefaultYear", "vgrDefaultQuarter",
                                      "vgrDefaultMonth", "vgrDefaultDay"};
  // The comparison is by exact case, so the names have to be spelled as in kRows.
  return Names.contains(AName);
}

// The heading vgrValidation is left out on purpose: AddValidationNode shows it by itself, and it
// holds no value for TabValidateShow to load.
const char* const kValidationRows[] = {"vgrValidate", "vgrValidateRequired", "vgrPopupCalendar", "vgrCheckDuplicate", "vgrServerValidateArgs",
                                       "vgrClientValidateArgs", "vgrErrorMsg", "vgrMin", "vgrMax"};

// The rows the Multiple box of a select shows (ticked) or hides at once.
const char* const kDropdownRows[] = {"vgrDropdown", "vgrDropdownWidth", "vgrDropdownHeight"};

// Maps the names of kRows to their places, and the row sets below are made of these places. It is
// built at the first call and kept, so the names are not searched again for each field that gets
// the focus.
const TTagRowIndex& Index() {
  static const TTagRowIndex Rows(kRows);
  return Rows;
}

// EditValueChanged tests the result for null and ignores a row that is not in kRows.
const TTagRowDef* RowDef(const QString& AName) { return Index().Find(AName); }

// The place of a row the code names.
int At(const char* AName) { return Index().Of(std::string_view(AName)); }

// The rows of each kind's page (the validation rows come from ValidationRows); AKind in
// capitals, AType: the field's ADO type.
TTagRowSet PageRows(const QString& K, const TZKField& AField, int AType) {
  // The two Multiple rows: only a text column holds several values.
  const bool Text = AField && InTextTypes(AType);
  // The comparisons are case-sensitive, so the caller passes the kind in capitals, as ReShowTab
  // does. The set of each page is static and built at its first use; what depends on the field has
  // to be added on top, never put into the static set.
  if (K == "TEXT") {
    static const TTagRowSet Page = Index().Set({"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen",
                                                "vgrEditCustomAttributes", "vgrEvents", "vgrLinkTable", "vgrModalLookup",
                                                "vgrModalLookupPageSize", "vgrOptionTemplate", "vgrDropdownWidth",
                                                "vgrDropdownHeight", "vgrForceSelection", "vgrEditTemplate"});
    // Only the dropdown's two measures belong to this page. The vgrDropdown box itself is offered
    // for radio buttons, checkboxes and selects.
    return Page;
  }
  if (K == "PASSWORD") {
    static const TTagRowSet Page = Index().Set({"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen", "vgrEditCustomAttributes",
                                                "vgrCheckPwdStrength", "vgrGenPwd", "vgrEditTemplate", "vgrEvents"});
    return Page;
  }
  // Both kinds share one page, so a row added for one appears for the other too.
  if (K == "RADIO" || K == "CHECKBOX") {
    static const TTagRowSet Page = Index().Set({"vgrInputAttributes", "vgrEditCustomAttributes", "vgrEvents", "vgrLinkTable",
                                                "vgrModalLookup", "vgrModalLookupPageSize", "vgrOptionTemplate", "vgrDropdown",
                                                "vgrDropdownWidth", "vgrDropdownHeight", "vgrRepeatColumns", "vgrEditTemplate"});
    return Page;
  }
  if (K == "SELECT") {
    static const TTagRowSet Page = Index().Set({"vgrSelectAttributes", "vgrSelectSize", "vgrEditCustomAttributes", "vgrEvents",
                                                "vgrLinkTable", "vgrModalLookup", "vgrModalLookupPageSize", "vgrOptionTemplate",
                                                "vgrDropdown", "vgrDropdownWidth", "vgrDropdownHeight", "vgrEditTemplate"});
    static const TTagRowSet Multi = Index().Set({"vgrSelectMulti"});
    // The static Page is not changed: the union is a new set. A SELECT on a text column gets
    // vgrSelectMulti in addition, one on an integer column gets Page alone.
    return Text ? Page | Multi : Page;
  }
  if (K == "TEXTAREA") {
    static const TTagRowSet Page = Index().Set({"vgrTAAttributes", "vgrTACols", "vgrTARows", "vgrTAEditor", "vgrEvents",
                                                "vgrEditCustomAttributes", "vgrEditTemplate"});
    return Page;
  }
  if (K == "FILE") {
    static const TTagRowSet Page = Index().Set({"vgrEvents", "vgrInputAttributes", "vgrInputTagSize", "vgrFileUpload",
                                                "vgrFileTypeFld", "vgrFileNameFld", "vgrFileSizeFld", "vgrFileWidthFld",
                                                "vgrFileHeightFld", "vgrUploadFolder", "vgrResizeImage", "vgrResizeWidth",
                                                "vgrResizeHeight", "vgrAllowedFileExt", "vgrMaxFileSize", "vgrMaxFileCount",
                                                "vgrEditCustomAttributes", "vgrEditTemplate"});
    static const TTagRowSet Multi = Index().Set({"vgrFileUploadMultiple"});
    // Same rule as for SELECT: a text column can list several file names, so the Multiple box is
    // added for it, while a binary column gets the plain page.
    return Text ? Page | Multi : Page;
  }
  if (K == "HIDDEN") {
    static const TTagRowSet Page = Index().Set({"vgrInputAttributes", "vgrHiddenValue", "vgrEditCustomAttributes", "vgrEvents",
                                                "vgrLinkTable", "vgrModalLookup", "vgrModalLookupPageSize"});
    return Page;
  }
  // An empty kind (no button down) ends here with no rows; ReShowTab then hides the grid and shows
  // the label instead.
  return {};
}

// AValidate, AType: the field's validation code and ADO type, read once by the caller.
bool ShowDateTimePicker(const TZKField& AField, const QString& AValidate, int AType) {
  // One of three signs is enough: the validation code, the column's type, or the display format.
  // The last one covers, for example, a text column whose Format is "Date/Time". The values
  // already at hand are tested first and the property is looked up by name only if they do not
  // decide.
  const QString V = AValidate.toUpper();
  if (V == "DATE" || V == "TIME") return true;
  if (InDateTimeTypes145(AType)) return true;
  static const QString Format = QStringLiteral("Format");
  return AField.GetProperty(Format).toString().compare("Date/Time", Qt::CaseInsensitive) == 0;
}

// For callers that have not read the code and the type yet; it reads both from the field as it is
// now, so a change of Validate must be stored before the call.
bool ShowDateTimePicker(const TZKField& AField) { return ShowDateTimePicker(AField, AField.Validate(), AField.FieldType()); }

// A field the detail side of a relationship links by (a foreign key). Relationships and their
// field pairs count from 1.
bool IsDetailField(const TZKProject& AProject, const QString& ATable, const QString& AField) {
  // Field pairs are searched one by one, so a field that is just one part of a composite key
  // counts too. Names are compared without regard to case. A table may be the detail side of
  // several relationships, hence no stop at the first one that matches the table.
  for (int I = 1; I <= AProject.RelationshipCount(); ++I) {
    const TZKRelationship R = AProject.Relationship(I);
    if (R.DetailTable().compare(ATable, Qt::CaseInsensitive) != 0) continue;
    for (int F = 1; F <= R.FieldCount(); ++F)
      if (R.DetailField(F).compare(AField, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

// What the report (summary or crosstab) a field belongs to asks of its report rows.
struct TEditTagDock::TReportFieldFacts {
  bool Report = false;          // a summary or crosstab report, the kind's page not a password or file
  bool Summary = false;         // ReportType "summary"
  bool CrosstabColumn = false;  // the crosstab's column field
  bool Applies = false;         // the date rows apply
};

// The crosstab's column field.
static bool IsCrosstabColumn(const TZKTable& ATable, const TZKField& AField) {
  // The two objects are tested first because the calls after them read from both.
  return ATable && AField && IsCrosstabReport(ATable) && AField.CrosstabColumnId() == 1;
}

// Outside a report (or on its password and file pages) no report row shows: the rest is not
// read.
TEditTagDock::TReportFieldFacts TEditTagDock::ReportFacts(const TZKTable& ATable, const TZKField& AField, const QString& AKind) {
  TReportFieldFacts F;
  // The facts start out all false, so a caller without a table or field gets "no report" and needs
  // no test of its own. Report being true therefore also means that the field exists.
  if (!ATable || !AField) return F;
  // LoadReportFieldSettings without arguments passes the button's caption as it stands, such as
  // "Password", so the kind is put in capitals here.
  const QString Kind = AKind.toUpper();
  const int Report = GetReportType(ATable);
  F.Report = (Report == okSummary || Report == okCrosstab) && Kind != "PASSWORD" && Kind != "FILE";
  if (!F.Report) return F;
  F.Summary = ATable.ReportType() == QLatin1String("summary");
  F.CrosstabColumn = IsCrosstabColumn(ATable, AField);
  // Three conditions together: a date or time type, use in a search, and, in a crosstab only,
  // being one of the crosstab's fields. A date field with Search on gets the date rows in a
  // summary report; in a crosstab the same field gets them only if IsCrosstabField agrees.
  F.Applies = InDateTimeTypes(AField.FieldType()) && (AField.Search() || AField.ExtendedSearch()) &&
              (ATable.ReportType() != QLatin1String("crosstab") || IsCrosstabField(ATable, AField));
  return F;
}

// Makes only the toolbar and the label; MakeContent adds the grid later. Code that only sets the
// toolbar can therefore run without the cost of building the rows.
TEditTagDock::TEditTagDock(TAppState& AState, QWidget* AParent)
    : TMadeOnUse("dpEditTag", tr("Edit Tag"), AParent),
      FState(AState),
      cbValidation(new QComboBox(this)),
      tbEditTag(new QToolBar(tr("Edit Tag"), this)),
      lbEditTagNA(new QLabel(this)) {
  cbValidation->setObjectName("cbValidation");
  // Never shown to the user: the combo box only keeps the list of validation formats, from which
  // LoadValidationFormats fills the grid's row and ValidationFormats answers.
  cbValidation->hide();
  tbEditTag->setObjectName("EditTag");
  lbEditTagNA->setObjectName("lbEditTagNA");
  auto* Group = new QActionGroup(tbEditTag);
  // GetTagToolbarKind returns the first checked button it meets, which is the right one only as
  // long as at most one can be checked.
  Group->setExclusive(true);
  for (const auto& [Caption, Name] : kButtons) {
    QAction* A = tbEditTag->addAction(QString::fromLatin1(Caption));
    A->setObjectName(QString::fromLatin1(Name));
    A->setCheckable(true);
    Group->addAction(A);
    // The signal is triggered and not toggled: setChecked does not emit triggered, so setting the
    // toolbar from code while moving between fields writes nothing to a field. The caption is
    // copied into the handler because the loop's variable is gone by the time of the click.
    connect(A, &QAction::triggered, this, [this, C = QString::fromLatin1(Caption)] { RunHandler([&] { EditTagBtnChange(C); }); });
  }
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(tbEditTag);
  Layout->addWidget(lbEditTagNA, 1);
  setWidget(Body);
  // The text is fixed; ReShowTab decides whether the label shows, which it does when no button is
  // down.
  lbEditTagNA->setText(tr("The field is not updatable."));
}

void TEditTagDock::MakeContent() {
  // The grid is a child of the body widget, which owns and deletes it.
  vgEditTag = new TPropertyGrid(widget());
  vgEditTag->setObjectName("vgEditTag");
  // Between the toolbar and the label, hidden until a page is shown.
  static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(1, vgEditTag, 1);
  // Comes before the connections below, so nothing that is set while the rows are built can reach
  // the handlers and be taken for an edit.
  BuildRows();
  vgEditTag->hide();
  // EditValueChanged handles changes while a row is being edited, Edited what is done when editing
  // ends. The custom value of a hidden tag relies on the difference: the first skips it and the
  // second checks and stores it.
  connect(vgEditTag, &TPropertyGrid::EditValueChanged, this, [this](TPropertyRow* R) { RunHandler([&] { EditValueChanged(R); }); });
  connect(vgEditTag, &TPropertyGrid::Edited, this, [this](TPropertyRow* R) { RunHandler([&] { Edited(R); }); });
  connect(vgEditTag, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* R, int AButton) {
    // Without a current field the editors have nothing to edit.
    if (!FState.Current.GetCurrentField()) return;
    // The dock only asks for the editors through signals. StoreOptionTemplate and
    // ShowCustomEditTag are the ways to bring a text back into the grid.
    if (R->Name() == QLatin1String("vgrEvents")) emit ClientEventsRequested();
    if (R->Name() == QLatin1String("vgrOptionTemplate")) emit OptionTemplateRequested(R->Text());
    if (R->Name() == QLatin1String("vgrEditTemplate")) emit CustomEditTagRequested(AButton);
    if (R->Name() == QLatin1String("vgrErrorMsg")) emit PropertyEditorRequested(4);
  });
  // The choices are filled at focus and not when the page is shown, so a page costs no field lists
  // and a list reflects the table as it is when the user gets to it.
  connect(vgEditTag, &TPropertyGrid::FocusedRowChanged, this,
          [this](TPropertyRow* R, TPropertyRow*) { RunHandler([&] { FillFieldList(R); }); });
}

// Sorts a tag name into three groups: 1 for a toolbar kind or an empty name, 0 for the two
// display-only names below, 2 for the rest. "Select" gives 1 and "Image" gives 0. The toolbar code
// acts on 1 alone, and the empty name is in that group so that UpdateTagToolbar can clear the
// buttons.
int TEditTagDock::EditTagKind(const QString& AName) {
  const QString K = AName.toUpper();
  if (K.isEmpty()) return 1;
  for (const auto& B : kButtons)
    if (K.compare(QLatin1String(B.first), Qt::CaseInsensitive) == 0) return 1;
  if (K == "IMAGE" || K == "FORMATTED TEXT") return 0;
  return 2;
}

// The built-in names come first, the project's own functions after them. The list is rebuilt from
// nothing each time, so a repeated call does not double the entries.
void TEditTagDock::LoadValidationFormats() {
  cbValidation->clear();
  // An entry without a name cannot be picked; EditValueChanged skips such entries too when it
  // looks up the code for a choice.
  for (const QString& name : FState.ValidationNames)
    if (!name.isEmpty()) cbValidation->addItem(name);
  cbValidation->addItems(GeneralSettingList("CustomValidationFunctions"));
  if (TPropertyRow* R = Grid()->RowByName("vgrValidate")) R->SetItems(ComboItems(cbValidation));
}

// Gives the list as LoadValidationFormats last filled it and does not refill it; before the first
// fill it is empty.
QStringList TEditTagDock::ValidationFormats() const { return ComboItems(cbValidation); }

// Null if no button has this caption; case does not matter, so both "TextArea" and "TEXTAREA" find
// the button.
QAction* TEditTagDock::Button(const QString& ACaption) const {
  for (QAction* A : tbEditTag->actions())
    if (A->text().compare(ACaption, Qt::CaseInsensitive) == 0) return A;
  return nullptr;
}

// Returns the caption in its own spelling, such as "TextArea", so it has to be put in capitals
// before it is compared with a kind. An empty string means that no button is down.
QString TEditTagDock::GetTagToolbarKind() const {
  for (QAction* A : tbEditTag->actions())
    if (A->isChecked()) return A->text();
  return QString();
}

// Checks the button of AKind and enables the buttons by the column's type. AFileRule says whether
// the File button follows AFileAllowed; without it, File is treated like the others.
void TEditTagDock::SetTagToolbarState(const QString& AKind, bool ABinary, bool AFileAllowed, bool AFileRule) {
  const QSignalBlocker Block(tbEditTag);
  const QList<QAction*> Actions = tbEditTag->actions();
  QAction* Down = nullptr;
  for (QAction* A : Actions) {
    const QString Text = A->text();
    if (!Down && Text.compare(AKind, Qt::CaseInsensitive) == 0) Down = A;
    // With the file rule on, a binary column leaves only File enabled, an integer column enables
    // everything but File, and a character column enables all the buttons.
    A->setEnabled(AFileRule && Text == QLatin1String("File") ? AFileAllowed : !ABinary);
  }
  QActionGroup* Group = Actions.value(0) ? Actions.value(0)->actionGroup() : nullptr;
  // The exclusive group lets the other button go by itself (a field after field is this).
  if (Down && Group) {
    Down->setChecked(true);
    return;
  }
  // "No button down" needs the group to let go of its checked button for a moment.
  if (Group) Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* A : Actions) A->setChecked(A == Down);
  // The strict policy has to return: under ExclusiveOptional a click on the checked button would
  // lift it and leave the page without a kind.
  if (Group) Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

void TEditTagDock::UpdateTagToolbar(const QString& AKind, const QString& ADataTypeText, const QString& AEditCell) {
  // A kind that has no button leaves the toolbar as it is, both the checked button and the enabled
  // state.
  if (EditTagKind(AKind) != 1) return;
  // The names looked for, made once (field after field sets the toolbar).
  static const QString Blob = QStringLiteral("BLOB"), BinaryName = QStringLiteral("BINARY"), Bytea = QStringLiteral("BYTEA"),
                       Text = QStringLiteral("TEXT"), Char = QStringLiteral("CHAR");
  // Searches inside the type's text, so sizes and longer names match as well: VARCHAR(50) contains
  // CHAR, LONGTEXT contains TEXT, VARBINARY contains BINARY.
  const auto Has = [&](const QString& AText) { return ADataTypeText.contains(AText, Qt::CaseInsensitive); };
  const bool Binary = Has(Blob) || Has(BinaryName) || Has(Bytea);
  const bool FileAllowed = Binary || Has(Text) || Has(Char);
  // The empty kind lifts all buttons and switches the file rule off. An empty AEditCell switches
  // it off too: a BLOB column then has File disabled along with the rest, while with a filled cell
  // File is the one button enabled.
  if (AKind.isEmpty())
    SetTagToolbarState(QString(), Binary, false, false);
  else
    SetTagToolbarState(AKind, Binary, FileAllowed, !AEditCell.isEmpty());
}

// Checks first and writes late: the kind, the field and the column's type are tested before
// SetEditTag. ReShowTab comes last because it reads back what was written here.
void TEditTagDock::EditTagBtnChange(const QString& ACaption) {
  const QString Kind = ACaption.toUpper();
  // A caption that is empty or has no button on the toolbar changes nothing, not even the toolbar.
  if (Kind.isEmpty() || EditTagKind(Kind) != 1) return;
  const TZKField Field = FState.Current.GetCurrentField();
  // Without a current field (a table without fields) there is nothing to write: the toolbar
  // goes back to what it showed.
  if (!Field) {
    SetTagToolbarState(QString(), false, false, false);
    return;
  }
  // A call that does not come from a click has not put the button down yet, and ReShowTab takes
  // the kind from the checked button.
  if (QAction* A = Button(ACaption)) {
    const QSignalBlocker Block(A);
    A->setChecked(true);
  }
  // Only a note: the method goes on, and the tag is still written for use in search forms.
  if (Field.IsExpression() || !IsUpdatableAttr(Field.Flags()))
    FState.ShowAgainMessage(47, mtWarning, tr("This field is not updatable. Edit Tag will be used in search forms only."));
  const int Type = Field.FieldType();
  // By type: a binary column accepts File alone, a text column accepts File and the others, and a
  // number or date column accepts the others but not File.
  const bool Allowed = Kind == "FILE" ? InBinaryTypes(Type) || InTextTypes(Type) : !InBinaryTypes(Type);
  if (!Allowed) return;
  if (Kind == "FILE" && !InBinaryTypes(Type)) {
    // A text field holds the uploaded file's name itself.
    Field.SetProperty("FileNameFld", Field.FieldName());
    // The warning appears only if both places are empty; an upload folder on either the project or
    // the field is enough.
    if (FState.Project.UploadPath().isEmpty() && Field.UploadFolder().isEmpty())
      FState.ShowAgainMessage(13, mtWarning,
                              tr("Make sure you have entered the \"Upload folder\" setting in the ASP.NET -> General Options tab (global)\r\n"
                                 "or the \"Upload folder\" setting in the Edit Tag panel (field-specific). This path should be a subfolder\r\n"
                                 "relative to wwwroot, e.g. \"uploads/\". The ASP.NET user must have read/write permission\r\n"
                                 "to the folder."));
  }
  // The tag is stored in capitals. The signal goes out after the field has its new tag, so a
  // listener that reads the field finds it there.
  Field.SetEditTag(Kind);
  emit EditTagWritten(Kind);
  ReShowTab();
  if (Grid()->isVisible()) Grid()->setFocus();
}

void TEditTagDock::BuildRows() {
  // FRows keeps the rows in the order of kRows, so a row's place in the one is its place in the
  // other; ShowRows and Load depend on that. This method runs inside MakeContent and uses
  // vgEditTag directly.
  FRows = AddTagRows(vgEditTag, kRows, "TEditTagDock");
  // The row found is used without a test, so a name given to it below has to exist in kRows. After
  // renaming a row there, change it here as well.
  const auto Row = [this](const char* AName) { return vgEditTag->RowByName(AName); };
  Row("vgrFileNameFld")->SetClearOnDelete(true);
  // A select shows at least one line, so 0 is not offered.
  Row("vgrSelectSize")->SetMin(1);
  Row("vgrRepeatColumns")->SetMax(99);
  for (const char* N : {"vgrModalLookupPageSize", "vgrDropdownWidth", "vgrDropdownHeight"}) Row(N)->SetMax(99999);
  // Button 0 the template's custom tags, button 1 hand-written HTML.
  Row("vgrEditTemplate")->SetKind(ekButtonText);
  Row("vgrEditTemplate")->SetButtonCount(2);
  // The error message in the languages of the site.
  Row("vgrErrorMsg")->SetKind(ekButtonText);
  Row("vgrErrorMsg")->SetButtonCount(1);
  const std::pair<const char*, const char*> Hints[] = {
      {"vgrSelectSize", QT_TR_NOOP("Number of visible rows")},
      {"vgrSelectMulti", QT_TR_NOOP("Allow multiple selections")},
      {"vgrFileNameFld", QT_TR_NOOP("File name field (Optional field to store the file name of the uploaded file)")},
      {"vgrFileTypeFld", QT_TR_NOOP("File type field (Recommended field to store the file type of the uploaded file)")},
      {"vgrFileSizeFld", QT_TR_NOOP("File size field (Optional field to store the file size of the uploaded file)")},
      {"vgrFileWidthFld", QT_TR_NOOP("Image width field (Optional field to store the width of the uploaded image obtained by JavaScript)")},
      {"vgrFileHeightFld", QT_TR_NOOP("Image height field (Optional field to store the height of the uploaded image obtained by JavaScript)")},
      {"vgrUploadFolder", QT_TR_NOOP("Upload folder (relative to application root)")},
      {"vgrLinkTable", QT_TR_NOOP("Check to use table, uncheck to use static values")},
      {"vgrTAEditor", QT_TR_NOOP("Use DHTML Editor (Requires IE 5.5+)")},
      {"vgrRepeatColumns", QT_TR_NOOP("No. of options per row")},
  };
  // QT_TR_NOOP only marks the texts above for translation; the translated text is fetched here,
  // when the hint is set.
  for (const auto& [Name, Hint] : Hints) Row(Name)->SetHint(tr(Hint));
  // Returning false refuses the value and AMessage tells the user why.
  vgEditTag->OnValidate = [this](TPropertyRow* ARow, const QVariant& AValue, QString& AMessage) {
    return FileNameFieldAccepted(ARow, AValue, AMessage);
  };
}

// The file rows' choices, read when the row gets the focus: the table's text fields for the
// name and type, its updatable number fields for the size and the image's measures.
void TEditTagDock::FillFieldList(TPropertyRow* ARow) {
  if (!ARow) return;
  const QString Name = ARow->Name();
  const bool Texts = Name == "vgrFileNameFld" || Name == "vgrFileTypeFld";
  const bool Numbers = Name == "vgrFileSizeFld" || Name == "vgrFileWidthFld" || Name == "vgrFileHeightFld";
  // Refilled at each focus, so custom functions added to the settings since the last time are
  // offered.
  if (Name == "vgrValidate") LoadValidationFormats();
  if (!Texts && !Numbers) return;
  const TZKTable Current = FState.Current.GetCurrentTable();
  if (!Current) return;
  QStringList Fields;
  const QString Table = Current.TableName();
  // Name and type are stored as text and so are offered string fields; the size and the image's
  // measures are numbers and take the other list.
  if (Texts)
    FState.Current.GetFld(Table, Fields, IsStringField);
  else
    FState.Current.GetFld3(Table, Fields, true);
  ARow->SetItems(Fields);
}

// A text field that takes an upload holds the file's name itself; a long binary one may name
// any field for it.
bool TEditTagDock::FileNameFieldAccepted(TPropertyRow* ARow, const QVariant& AValue, QString& AMessage) const {
  // Only the file name row has a rule of its own; values of other rows pass.
  if (ARow->Name() != QLatin1String("vgrFileNameFld")) return true;
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field || Field.EditTag().toUpper() != "FILE" || Field.FieldType() == 205) return true;
  // Compared by exact case. With File on the text field Photo, "Photo" is accepted, while
  // "PhotoName" and an empty value are refused. EditTagBtnChange stores exactly this name when it
  // sets the tag.
  if (AValue.toString() == Field.FieldName()) return true;
  AMessage = tr("File name field must be the file upload field itself. Press 'Esc' key to abandon change.");
  return false;
}

void TEditTagDock::StoreOptionTemplate(const QString& ATemplate) {
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field) return;
  // Field and row get the same trimmed text, so a template of blanks alone becomes empty in both.
  const QString Text = ATemplate.trimmed();
  Field.SetProperty("OptionTemplate", Text);
  Grid()->RowByName("vgrOptionTemplate")->SetValue(Text);
}

// Sets the row and does not itself write to the field, unlike StoreOptionTemplate.
void TEditTagDock::ShowCustomEditTag(const QString& ASetting) { Grid()->RowByName("vgrEditTemplate")->SetValue(ASetting); }

// Shows the named rows, loaded from AField, and hides the others; a row that stays as it was
// is not touched (following the focus through many fields is this, row after row).
void TEditTagDock::ShowRows(const TTagRowSet& ARows, const TZKTable& ATable, const TZKField& AField) {
  // Going through Reached makes the grid if it is not there yet. The callback gets the row's place
  // in kRows, which spares Load a search by name, and the table and field are handed on so that
  // they are not looked up again for each row.
  ShowTagRows(Reached(FRows), ARows, [&](int I, TPropertyRow* R) { Load(I, R, ATable, AField); });
}

void TEditTagDock::Load(TPropertyRow* ARow, const TZKField& Field) {
  // A row that is not in kRows is left alone.
  if (const int I = Index().Of(ARow->Name()); I >= 0) Load(I, ARow, FState.Current.GetCurrentTable(), Field);
}

void TEditTagDock::Load(int AIndex, TPropertyRow* ARow, const TZKTable& Table, const TZKField& Field) {
  // Looked up once; after that the special rows are recognized by comparing numbers.
  static const int Events = At("vgrEvents"), LinkTable = At("vgrLinkTable"), Validate = At("vgrValidate");
  // Has to come before the test for an empty Property: the events row has none, since its text is
  // put together from the field's client events.
  if (AIndex == Events) {
    ShowValue(ARow, GetFieldClientEvents(FState, Table, Field));
    return;
  }
  const TTagRowDef* D = &Index().Def(AIndex);
  // Headings and report rows have no Property and end here; LoadReportFieldSettings loads the
  // report rows.
  if (!*D->Property || !Field) return;
  const QVariant V = Index().Read(AIndex, Field);
  // The property holds a word and the row shows a tick: "Table" is ticked, "Values" or anything
  // else is not. EditValueChanged writes the two words back.
  if (AIndex == LinkTable) {
    ShowValue(ARow, V.toString() == QLatin1String("Table"));
  } else if (AIndex == Validate) {
    const QString Code = V.toString();
    // A code not found among the built-in ones is shown as it is; that is how the name of a custom
    // function appears.
    QString Shown = Code;
    for (size_t I = 0; I < FState.ValidationCodes.size(); ++I)
      if (FState.ValidationCodes[I] == Code) {
        Shown = FState.ValidationNames[I];
        break;
      }
    ShowValue(ARow, Shown);
  } else if (D->Kind == rkCheck) {
    ShowValue(ARow, V.toBool());
  } else if (D->Kind == rkNumeric || D->Kind == rkSpin) {
    // A property that is empty or not a number shows as 0.
    ShowValue(ARow, V.toLongLong());
  } else {
    ShowValue(ARow, V.typeId() == QMetaType::QString ? V : QVariant(V.toString()));
  }
}

// The validation rows a kind's page shows for the field.
TTagRowSet TEditTagDock::ValidationRows(const QString& AType, const TZKField& Field, int AFieldType) const {
  static const TTagRowSet Always = Index().Set({"vgrValidation", "vgrValidateRequired", "vgrErrorMsg"});
  static const TTagRowSet ValidateRow = Index().Set({"vgrValidate"}), Picker = Index().Set({"vgrPopupCalendar"}),
                          Range = Index().Set({"vgrMin", "vgrMax"}),
                          Arguments = Index().Set({"vgrServerValidateArgs", "vgrClientValidateArgs"}),
                          Duplicate = Index().Set({"vgrCheckDuplicate"});
  // A copy, so what is added for this field does not stay in the static set for the next one.
  TTagRowSet Rows = Always;
  const bool Validate = AType == "TEXT" || AType == "PASSWORD";
  if (Validate) Rows |= ValidateRow;
  // Without a field only the rows that depend on the kind are named, as everything below reads
  // from the field.
  if (!Field) return Rows;
  const QString Code = Field.Validate();
  // A negative AFieldType means that the caller has not read the type; ReShowTab passes it on to
  // save a second read.
  const int Type = AFieldType >= 0 ? AFieldType : Field.FieldType();
  if (ShowDateTimePicker(Field, Code, Type)) Rows |= Picker;
  if (Validate) {
    // A code that is not built in is the name of a custom function, which may take arguments. So
    // REGEX and a custom name both bring the two argument rows, while RANGE brings Min and Max.
    const bool Known = std::find(FState.ValidationCodes.begin(), FState.ValidationCodes.end(), Code) != FState.ValidationCodes.end();
    if (Code == "RANGE") Rows |= Range;
    if (Code == "REGEX" || !Known) Rows |= Arguments;
  }
  // A binary value is not offered the duplicate check.
  if (!InBinaryTypes(Type)) Rows |= Duplicate;
  return Rows;
}

// Only shows and hides; the values are filled in by TabValidateShow, which has to run afterwards
// because it loads visible rows only.
void TEditTagDock::AddValidationNode(const QString& AType, const TZKField& Field) {
  const TTagRowSet Rows = ValidationRows(AType, Field);
  ShowRow(Grid()->RowByName("vgrValidation"), true);
  for (const char* N : kValidationRows) ShowRow(Grid()->RowByName(N), Rows.test(std::size_t(At(N))));
}

// The validation rows the page shows; one shown later (ValidateChanged) is loaded then.
void TEditTagDock::TabValidateShow(const TZKField& AField) {
  // Goes by what is visible now, so the rows' visibility must be settled before the call.
  for (const char* N : kValidationRows)
    if (TPropertyRow* R = Grid()->RowByName(N); R->Visible()) Load(R, AField);
}

// No update block around the page: the grid paints once when control is back in the event
// loop, and ending a block would repaint all of it again at every focused field.
void TEditTagDock::ReShowTab() {
  const QString Kind = GetTagToolbarKind().toUpper();
  // The current table and field, and what the field's report asks, found once for the page.
  const TZKTable Table = FState.Current.GetCurrentTable();
  // The field is asked for with the table just found, so that both belong together.
  const TZKField Field = FState.Current.GetCurrentField(Table);
  const TReportFieldFacts Facts = ReportFacts(Table, Field, Kind);
  // The page's rows and its validation rows (AddValidationNode's) shown at once, each read
  // once: a row the next field shows too is never hidden in between.
  const int Type = Field ? Field.FieldType() : 0;
  // The three sources are merged into one set before anything is shown: the kind's own page, the
  // validation rows and the report rows. A row named by more than one of them is still shown and
  // loaded once.
  TTagRowSet Rows = PageRows(Kind, Field, Type);
  // A hidden input is not filled in by the user, so its page has no validation rows.
  if (!Kind.isEmpty() && Kind != "HIDDEN") Rows |= ValidationRows(Kind, Field, Type);
  Rows |= ReportFieldRows(Facts, Field);
  ShowRows(Rows, Table, Field);
  // Follows ShowRows, which makes the report rows visible but leaves their values alone.
  LoadReportFieldSettings(Facts, Field);
  // Grid and label take turns: with a button down the grid shows, without one the label.
  Grid()->setVisible(!Kind.isEmpty());
  lbEditTagNA->setVisible(Kind.isEmpty());
  // Sent after the page is up to date, so that a listener may call OptionPanels, which reads the
  // same toolbar and field.
  emit OptionPanelsChanged();
  if (!Kind.isEmpty())
    for (TPropertyRow* R : Reached(FRows))
      if (R->Visible()) {
        FocusRowSoon(Grid(), R, FFocusWanted);
        break;
      }
}

// The first flag is for options given as static values, the second for those from a lookup table.
// A SELECT with LookupSource "Table" gives false and true, with "Values" true and false. TEXT and
// HIDDEN set only the second flag, and only with "Table"; other kinds set none.
TEditTagDock::TOptionPanels TEditTagDock::OptionPanels() const {
  const QString Kind = GetTagToolbarKind().toUpper();
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field) return {};
  const bool Table = Field.GetProperty("LookupSource").toString() == QLatin1String("Table");
  if (Kind == "SELECT" || Kind == "RADIO" || Kind == "CHECKBOX") return {!Table, Table};
  if (Kind == "TEXT" || Kind == "HIDDEN") return {false, Table};
  return {};
}

// Adjusts the dependent rows after a new choice in vgrValidate, without rebuilding the page. The
// Validate property must be stored first, since the date picker's test reads it from the field.
void TEditTagDock::ValidateChanged(bool ABuiltIn) {
  const TZKField Field = FState.Current.GetCurrentField();
  const QString Shown = Grid()->RowByName("vgrValidate")->Text();
  // Goes by the displayed names "Range" and "Regular Expression", where ValidationRows goes by the
  // codes RANGE and REGEX. The two methods state the same rule and have to be changed together.
  ShowRow(Grid()->RowByName("vgrMin"), Shown == "Range");
  ShowRow(Grid()->RowByName("vgrMax"), Shown == "Range");
  // ABuiltIn is false for a custom function, which always gets its argument rows.
  const bool Args = Shown == "Regular Expression" || !ABuiltIn;
  ShowRow(Grid()->RowByName("vgrServerValidateArgs"), Args);
  ShowRow(Grid()->RowByName("vgrClientValidateArgs"), Args);
  ShowRow(Grid()->RowByName("vgrPopupCalendar"), Field && ShowDateTimePicker(Field));
  // A row that was hidden until now may hold the value of an earlier field, so the visible ones
  // are loaded again.
  TabValidateShow(Field);
}

void TEditTagDock::EditValueChanged(TPropertyRow* ARow) {
  const TZKField Field = FState.Current.GetCurrentField();
  const TTagRowDef* D = RowDef(ARow->Name());
  // Rows also get values from code when a page loads. Unless the grid is being edited the change
  // is not written, which keeps loading a field from storing back into it.
  if (!Field || !D || !Grid()->Editing()) return;
  // Tested before the empty Property below, which would otherwise stop these rows.
  if (IsReportRow(ARow->Name())) {
    StoreReportFieldSetting(ARow, Field);
    return;
  }
  if (!*D->Property) return;
  const QString Name = ARow->Name();
  const QVariant V = ARow->Value();
  if (Name == "vgrHiddenValue") return;  // stored when editing ends
  if (ARow->Tag() == 1) {
    bool Ok = false;
    const qlonglong N = V.toString().trimmed().toLongLong(&Ok);
    // Thrown before anything is stored, so the field keeps its old number. " 12 " is taken as 12,
    // while "12a" and an empty text are refused.
    if (!Ok) throw ECorvaneError(QString("'%1' is not a valid integer value").arg(V.toString()));
    Field.SetProperty(D->Property, N);
    return;
  }
  if (Name == "vgrLinkTable") {
    // Stored before ReShowTab, which loads the tick from this property again and has the option
    // panels chosen by it.
    Field.SetProperty("LookupSource", V.toBool() ? "Table" : "Values");
    // The page again (it says which option panel goes with it), the focus back on the row.
    ReShowTab();
    // Has to follow ReShowTab, which itself asks for the focus on the first visible row of the
    // page.
    FocusRowSoon(Grid(), ARow, FFocusWanted);
    return;
  }
  if (Name == "vgrValidate") {
    const QString Chosen = V.toString();
    // Starts as the chosen text and is replaced only if that is a built-in name. "Regular
    // Expression" is thus stored as its code, while a custom function is stored under its own
    // name.
    QString Code = Chosen;
    bool BuiltIn = false;
    for (size_t I = 0; I < FState.ValidationNames.size(); ++I)
      if (!FState.ValidationNames[I].isEmpty() && FState.ValidationNames[I] == Chosen) {
        Code = FState.ValidationCodes[I];
        BuiltIn = true;
        break;
      }
    // Must precede ValidateChanged, which reads the property back to decide about the date picker.
    Field.SetProperty("Validate", Code);
    ARow->SetValue(Chosen);
    ValidateChanged(BuiltIn);
    return;
  }
  if (Name == "vgrRepeatColumns") {
    bool Ok = false;
    const int N = V.toString().trimmed().toInt(&Ok);
    // A text that is not a whole number falls back to 5 instead of raising an error: "3" stores 3,
    // an empty text stores 5.
    Field.SetProperty(D->Property, Ok ? N : 5);
    return;
  }
  // Shown when the box is ticked, not when it is cleared; the value is stored either way.
  if (Name == "vgrResizeImage" && V.toBool())
    FState.ShowAgainMessage(28, mtWarning, tr("Note that this feature supports GIF, JPEG and PNG images only."));
  Field.SetProperty(D->Property, D->Kind == rkCheck ? QVariant(V.toBool()) : V);
  if (Name == "vgrSelectMulti")
    for (const char* N : kDropdownRows) ShowRow(Grid()->RowByName(N), V.toBool());
}

void TEditTagDock::Edited(TPropertyRow* ARow) {
  const QString RowName = ARow->Name();
  // The settings the site's code takes as expressions: a note on what they must be.
  const std::pair<const char*, int> Notes[] = {{"vgrUploadFolder", 34},        {"vgrEditCustomAttributes", 35},
                                               {"vgrServerValidateArgs", 38},  {"vgrClientValidateArgs", 39},
                                               {"vgrDefaultYear", 7},          {"vgrDefaultQuarter", 8},
                                               {"vgrDefaultMonth", 9},         {"vgrDefaultDay", 12}};
  for (const auto& [Row, Id] : Notes)
    if (RowName == QLatin1String(Row)) {
      // The list is searched for one match and the method ends there: these settings have already
      // been stored while they were edited, and only the note is left to show.
      ShowExpressionNote(FState, ARow->Text(), Id);
      return;
    }
  if (RowName != QLatin1String("vgrHiddenValue")) return;
  const TZKTable Table = FState.Current.GetCurrentTable();
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Table || !Field) return;
  const QString Name = Field.FieldName();
  // Read-only, user ID and detail (foreign-key) fields keep the record's own value.
  const bool Refused = Field.ReadOnly() || Name.compare(Table.UserIDField(), Qt::CaseInsensitive) == 0 ||
                       IsDetailField(FState.Project, Table.TableName(), Name);
  if (!Refused) {
    // The only place where this value is stored, as EditValueChanged passes it over. Waiting for
    // the end of editing lets the refusal appear once and not at each keystroke.
    Field.SetProperty("HiddenValue", ARow->Text());
    ShowExpressionNote(FState, ARow->Text(), 11);
    return;
  }
  // The refused text is cleared before the message opens; the field's property is not written.
  ARow->SetValue(QString());
  MessageDlg(tr("Note that HIDDEN Edit Tag (<INPUT type=hidden>) is only used in edit pages, normally the value\r\n"
                "attribute contains the field value. Custom value is used to update the field with another value,\r\n"
                "but it cannot be used with Read-only fields, User ID fields and Detail fields (Foreign key fields)."),
             mtError, mbOK);
}

TTagRowSet TEditTagDock::ReportFieldRows(const TReportFieldFacts& F, const TZKField& AField) const {
  // With Report true the field is known to exist, because ReportFacts returns early without one;
  // the reads below rely on that.
  if (!F.Report) return {};
  TTagRowSet Rows;
  if (AField.GroupSeq() > 0) Rows.set(std::size_t(At("vgrGroupingInterval")));
  if (AField.Search() || AField.ExtendedSearch()) Rows.set(std::size_t(At("vgrDelimiterSeparatedValues")));
  if (F.Applies) {
    for (const auto& [Row, Filter] : kRelativeRows) Rows.set(std::size_t(At(Row)));
    Rows.set(std::size_t(At("vgrDateInterval")));
    // Only the defaults that fit the chosen interval are named, so the set depends on the field's
    // present DateInterval.
    const TDateIntervalRows Defaults = DateIntervalRows(AField.DateInterval());
    const bool Shown[] = {Defaults.Year, Defaults.Quarter, Defaults.Month, Defaults.Day};
    for (int I = 0; I < 4; ++I)
      if (Shown[I]) Rows.set(std::size_t(At(kDefaultRows[I].Name)));
  }
  // The heading appears only with something under it. A field of a report that is neither grouped
  // nor searched yields an empty set and no heading.
  if (Rows.any()) Rows.set(std::size_t(At("vgrFldReportSettings")));
  return Rows;
}

// Loads the values again for the current field and toolbar kind; which rows are visible does not
// change here.
void TEditTagDock::LoadReportFieldSettings() {
  const TZKTable Table = FState.Current.GetCurrentTable();
  const TZKField Field = FState.Current.GetCurrentField(Table);
  LoadReportFieldSettings(ReportFacts(Table, Field, GetTagToolbarKind()), Field);
}

void TEditTagDock::LoadReportFieldSettings(const TReportFieldFacts& F, const TZKField& Field) {
  // The rows ReportFieldRows named are shown; the others stay hidden.
  if (!F.Report) return;
  TPropertyRow* Grouping = Grid()->RowByName("vgrGroupingInterval");
  // The choices depend on the field's type and its part in the report, so they are set anew for
  // each field, before the value.
  Grouping->SetItems(GroupingItems(Field.FieldType(), F.Summary, F.CrosstabColumn));
  if (const QString Item = GroupingItem(Field, F.Summary, F.CrosstabColumn); !Item.isEmpty()) ShowValue(Grouping, Item);
  ShowValue(Grid()->RowByName("vgrDelimiterSeparatedValues"), Field.DelimiterSeparatedValues());
  if (F.Applies)
    for (const auto& [Row, Filter] : kRelativeRows) ShowValue(Grid()->RowByName(Row), HasDateFilter(Field, Filter));
  TPropertyRow* Interval = Grid()->RowByName("vgrDateInterval");
  // The blank first entry lets the user choose no interval.
  Interval->SetItems({QString(), "Year", "Quarter", "Month", "Day"});
  ShowValue(Interval, Field.DateInterval());
  // All four are loaded, hidden ones included, so StoreReportFieldSetting can show one later
  // without loading it.
  for (const TDefaultRow& D : kDefaultRows) ShowValue(Grid()->RowByName(D.Name), Field.GetProperty(D.Property).toString());
}

void TEditTagDock::StoreReportFieldSetting(TPropertyRow* ARow, const TZKField& AField) {
  const QString Name = ARow->Name();
  if (Name == "vgrGroupingInterval") {
    // Whether the field is the crosstab's column is found anew here, since the facts read for the
    // page are not kept.
    StoreGrouping(AField, ARow->Text(), IsCrosstabColumn(FState.Current.GetCurrentTable(), AField));
  } else if (Name == "vgrDelimiterSeparatedValues") {
    AField.SetDelimiterSeparatedValues(ARow->Value().toBool());
  } else if (Name == "vgrDateInterval") {
    AField.SetDateInterval(ARow->Text());
    // The defaults that belong to the interval picked.
    const TDateIntervalRows Defaults = DateIntervalRows(ARow->Text());
    const bool Shown[] = {Defaults.Year, Defaults.Quarter, Defaults.Month, Defaults.Day};
    // Takes effect at once, without ReShowTab, and the focus stays on the interval row. The values
    // are already there from LoadReportFieldSettings.
    for (int I = 0; I < 4; ++I) ShowRow(Grid()->RowByName(kDefaultRows[I].Name), Shown[I]);
  } else {
    for (const auto& [Row, Filter] : kRelativeRows)
      if (Name == QLatin1String(Row)) {
        // The six boxes share one property of the field: each adds or removes its own filter name
        // and is not stored as a flag.
        SetDateFilter(AField, Filter, ARow->Value().toBool());
        return;
      }
    for (const TDefaultRow& D : kDefaultRows)
      if (Name == QLatin1String(D.Name)) AField.SetProperty(D.Property, ARow->Text());
  }
}

void TEditTagDock::ShowDateTimePickerRow() {
  // Without a grid there is nothing to correct, and going on would build it just for this row;
  // ReShowTab finds the right state when the page is first shown.
  if (!IsMade()) return;
  const QString Kind = GetTagToolbarKind().toUpper();
  const TZKField Field = FState.Current.GetCurrentField();
  TPropertyRow* Row = Grid()->RowByName("vgrPopupCalendar");
  // The same conditions under which ReShowTab adds the picker's row: a field, a kind other than
  // hidden, and a sign of a date or time.
  const bool Shown = Field && !Kind.isEmpty() && Kind != "HIDDEN" && ShowDateTimePicker(Field);
  ShowRow(Row, Shown);
  if (Shown) Load(Row, Field);
}

void TEditTagDock::FocusReportFieldSettings() {
  TPropertyRow* Category = Grid()->RowByName("vgrFldReportSettings");
  // The heading is visible only if the field has report rows; otherwise the focus stays where it
  // is.
  if (Category->Visible()) Grid()->SetFocusedRow(Category);
}
