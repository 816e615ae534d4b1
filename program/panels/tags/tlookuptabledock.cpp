/*
 * Edits the lookup table settings of the current field in a property grid, with buttons that open
 * dialogs for child fields, fields to add, auto-fill pairs and the filter. LoadLookupTable copies
 * the field's properties into the rows, and vgLookupTableEditValueChanged writes a changed row
 * straight back, so there is no separate save step. vgLookupTableItemChanged fills a row's pick
 * list when the row gets the focus, and CheckEntry warns about an entry without refusing it. The
 * handlers fetch the field and table anew from FState.Current, and several of them bookmark that
 * position and return to it. MakeContent creates the grid and buttons, so Made() has to run before
 * anything touches them.
 */
#include "program/panels/tags/tlookuptabledock.h"

#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <QScopeGuard>

#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tfrmchecklist.h"
#include "program/core/fieldpredicates.h"
#include "program/dialogs/tfrmautofill.h"
#include "program/dialogs/tfrmchildfield.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgridrow.h"
#include "program/core/loadedobjects.h"
#include "program/core/tappstate.h"
#include "program/core/tlookupsettings.h"
#include "program/core/tpropertyops.h"
#include "program/dialogs/tsqlbuilderform.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkfield.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzkrelationship.h"
#include "projectmodel/api/tzktable.h"

namespace {

// The rows that hold a field property as text, by row name.
struct TTextRow {
  // Compared whole with the name of the edited row; MakeContent must create a row of this name,
  // since LoadLookupTable uses the result of RowByName without a test.
  const char* Row;
  const char* Property;
};
// The first display field's property has no digit (vgrLinkDispFld1 holds LinkDispFld), while the
// parent and filter properties are numbered from 1. The table name and the check rows are not
// listed because they are loaded and stored by their own code.
const TTextRow kTextRows[] = {
    {"vgrLinkFld", "LinkFld"},           {"vgrLinkDispFld1", "LinkDispFld"},  {"vgrLinkDispFld2", "LinkDispFld2"},
    {"vgrLinkDispFld3", "LinkDispFld3"}, {"vgrLinkDispFld4", "LinkDispFld4"}, {"vgrParentTbl1", "ParentTbl1"},
    {"vgrParentTbl2", "ParentTbl2"},     {"vgrParentTbl3", "ParentTbl3"},     {"vgrParentTbl4", "ParentTbl4"},
    {"vgrParentFld1", "ParentFld1"},     {"vgrParentFld2", "ParentFld2"},     {"vgrParentFld3", "ParentFld3"},
    {"vgrParentFld4", "ParentFld4"},     {"vgrFilterFld1", "FilterFld1"},     {"vgrFilterFld2", "FilterFld2"},
    {"vgrFilterFld3", "FilterFld3"},     {"vgrFilterFld4", "FilterFld4"},     {"vgrLinkOrderFld", "LinkOrderFld"},
    {"vgrLinkOrderType", "LinkOrderType"}, {"vgrLinkFilter", "LinkFilter"},
};

// The two texts must match the SetCheckValues calls of the check rows, and the edit handler
// compares a row's text with "True".
QString TrueFalse(bool AValue) { return AValue ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Creates no widgets: the members that point to them are set in MakeContent.
TLookupTableDock::TLookupTableDock(TAppState& AState, QWidget* AParent)
    : TMadeOnUse("dpLookupTable", tr("Lookup Table"), AParent), FState(AState) {}

// Builds the toolbar and the rows and connects their signals. The row names given here are the
// keys the other methods use to find, load and store the rows, so a renamed row has to be renamed
// there too.
void TLookupTableDock::MakeContent() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(tr("LookupTable"), body);
  bar->setObjectName("LookupTable");
  dxBarBtnLookupAdvanced = bar->addAction(tr("Child lookup fields..."));
  dxBarBtnLookupAdvanced->setObjectName("dxBarBtnLookupAdvanced");
  // Stays off until UpdateChildLookupButton finds a field with a complete lookup.
  dxBarBtnLookupAdvanced->setEnabled(false);
  // The buttons of the Allow add and Auto fill rows.
  FFieldsToAdd = bar->addAction(tr("Select Fields to Add..."));
  FFieldsToAdd->setObjectName("vgrAllowAddButton");
  FAutoFill = bar->addAction(tr("Select Fields to Auto-Fill..."));
  FAutoFill->setObjectName("vgrAutoFillButton");
  connect(dxBarBtnLookupAdvanced, &QAction::triggered, this, [this] { RunHandler([&] { dxBarBtnLookupAdvancedClick(); }); });
  connect(FFieldsToAdd, &QAction::triggered, this, [this] { RunHandler([&] { vgrAllowAddEditPropertiesButtonClick(); }); });
  connect(FAutoFill, &QAction::triggered, this, [this] { RunHandler([&] { vgrAutoFillEditPropertiesButtonClick(); }); });
  vgLookupTable = new TPropertyGrid(body);
  vgLookupTable->setObjectName("vgLookupTable");
  TPropertyGrid& g = *vgLookupTable;
  // Makes a list row. Its items are mostly left empty here, as vgLookupTableItemChanged fills them
  // on focus from the field and table that are current then.
  const auto list = [&](const char* AName, const QString& ACaption, TPropertyRow* AParent = nullptr) {
    TPropertyRow* r = g.AddRow(AName, ACaption, ekList, AParent);
    r->SetClearOnDelete(true);
    return r;
  };
  list("vgrLinkTableName", tr("Table name"));
  list("vgrLinkFld", tr("Link field"));
  TPropertyRow* display = g.AddCategory("vgrDisplayFields", tr("Display Fields"));
  // Each display field's button: its caption in the languages of the site.
  for (int i = 1; i <= 4; ++i)
    list(qPrintable("vgrLinkDispFld" + QString::number(i)), tr("Display field #%1").arg(i), display)->SetButtonCount(1);
  // Parent table, parent field and filter field of a pair share the same final digit, which lets
  // the handlers get from vgrParentFld2 to vgrParentTbl2 by replacing part of the name.
  for (int i = 1; i <= 4; ++i) {
    TPropertyRow* pair = g.AddCategory("vgrParentFilterFld" + QString::number(i), tr("Parent/Filter #%1").arg(i));
    list(qPrintable("vgrParentTbl" + QString::number(i)), tr("Parent table"), pair);
    list(qPrintable("vgrParentFld" + QString::number(i)), tr("Parent field"), pair);
    TPropertyRow* filter = list(qPrintable("vgrFilterFld" + QString::number(i)), tr("Filter field"), pair);
    if (i == 1) filter->SetHint(tr("Works with onChange event of other table bound selection list to filter options"));
  }
  list("vgrLinkOrderFld", tr("Order by"));
  // This list is fixed, so it is set once here; the focus handler leaves this row alone.
  list("vgrLinkOrderType", tr("ASC/DESC"))->SetItems({QString(), "ASC", "DESC"});
  TPropertyRow* filterRow = g.AddRow("vgrLinkFilter", tr("Filter"), ekButtonText);
  filterRow->SetClearOnDelete(true);
  filterRow->SetButtonCount(1);
  const auto check = [&](const char* AName, const QString& ACaption) {
    TPropertyRow* r = g.AddRow(AName, ACaption, ekCheck);
    r->SetCheckValues("True", "False");
    return r;
  };
  check("vgrLinkDistinct", tr("Distinct"));
  // The buttons of these two open their dialogs: the fields the lookup's add form offers, and
  // the auto-fill pairs.
  check("vgrAutoFill", tr("Auto fill"))->SetButtonCount(1);
  check("vgrAllowAdd", tr("Allow add"))->SetButtonCount(1);
  check("vgrAllowSort", tr("Allow sort/search"));
  check("vgrAllowSearch", tr("Text input for search"));
  connect(vgLookupTable, &TPropertyGrid::EditValueChanged, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { vgLookupTableEditValueChanged(ARow); }); });
  // The button index is dropped because the rows here have one button at most, so the row alone
  // tells what to open.
  connect(vgLookupTable, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* ARow, int) {
    RunHandler([&] { RowButtonClicked(ARow); });
  });
  // CheckEntry gets the text from AValue, the entry being validated, and not from the row.
  vgLookupTable->OnValidate = [this](TPropertyRow* ARow, const QVariant& AValue, QString&) {
    RunHandler([&] { CheckEntry(ARow, AValue.toString()); });
    return true;  // the checks only warn
  };
  connect(vgLookupTable, &TPropertyGrid::FocusedRowChanged, this,
          [this](TPropertyRow* ARow, TPropertyRow*) { RunHandler([&] { vgLookupTableItemChanged(ARow); }); });
  layout->addWidget(bar);
  layout->addWidget(vgLookupTable);
  setWidget(body);
  ShowMadeContent(this, {body});
}

// Shows the current field's settings in the rows; without a current field or table the rows keep
// what they held.
void TLookupTableDock::LoadLookupTable() {
  Made();
  // Moving to another field does not move the grid's focus, so the focused row's pick list has to
  // be refilled by hand or it would still offer the names for the previous field.
  if (TPropertyRow* focused = vgLookupTable->FocusedRow()) vgLookupTableItemChanged(focused);
  const TZKField field = FState.Current.GetCurrentField();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!field || !table) return;
  // A detail table (of a relationship whose detail pages add or edit) shows the parent tables.
  const TZKProject project = FState.Project;
  // Relationships are numbered from 1, and the search stops at the first one that has this table
  // as its detail.
  bool detail = false;
  for (int i = 1, n = project.RelationshipCount(); i <= n && !detail; ++i)
    detail = project.Relationship(i).DetailTable() == table.TableName();
  // Being a detail table is not enough: with both DetailAdd and DetailEdit off, the parent table
  // rows stay hidden.
  detail = detail && (table.DetailAdd() || table.DetailEdit());
  TPropertyGrid& g = *vgLookupTable;
  g.BeginUpdate();
  g.RowByName("vgrLinkTableName")->SetValue(field.LinkTable());
  for (const TTextRow& r : kTextRows) g.RowByName(r.Row)->SetValue(LookupText(field, r.Property));
  g.RowByName("vgrLinkDistinct")->SetValue(TrueFalse(LookupBool(field, "LinkDistinct")));
  // Opens a parent/filter group when at least one of its three properties is set and closes it
  // otherwise. With just ParentFld3 filled, #3 opens and #2 and #4 close. Group #1 is left as it
  // is.
  for (int i = 2; i <= 4; ++i) {
    const bool used = !LookupText(field, "ParentTbl" + QString::number(i)).isEmpty() ||
                      !LookupText(field, ParentFieldProperty(i)).isEmpty() ||
                      !LookupText(field, FilterFieldProperty(i)).isEmpty();
    g.RowByName("vgrParentFilterFld" + QString::number(i))->SetExpanded(used);
  }
  // Hiding a row does not clear it: the ParentTbl values were loaded above whether or not the rows
  // show.
  for (int i = 1; i <= 4; ++i) g.RowByName("vgrParentTbl" + QString::number(i))->SetVisible(detail);
  g.RowByName("vgrAllowAdd")->SetValue(TrueFalse(LookupBool(field, "AllowAdd")));
  g.RowByName("vgrAutoFill")->SetValue(TrueFalse(LookupBool(field, "AutoFill")));
  ShowSortSearch(field);
  g.EndUpdate();
  UpdateChildLookupButton(field);
}

// Sort/search: hidden for check boxes and multiple selects; grayed (no value) while a filter is set.
void TLookupTableDock::ShowSortSearch(const TZKField& AField) {
  const QString tag = AField.EditTag().toUpper();
  const bool hidden = tag == "CHECKBOX" || (tag == "SELECT" && LookupBool(AField, "SelectMulti"));
  // A filter of nothing but spaces counts as no filter.
  const bool filtered = !LookupText(AField, "LinkFilter").trimmed().isEmpty();
  for (const char* name : {"vgrAllowSort", "vgrAllowSearch"}) {
    TPropertyRow* r = vgLookupTable->RowByName(name);
    r->SetVisible(!hidden);
    // The kind is switched both ways, so a row returns to the two-state check box once the filter
    // is removed. The three-state kind goes with the null value set below.
    r->SetKind(filtered ? ekCheck3 : ekCheck);
    r->SetCheckValues("True", "False");
    // Wrapping one side in QString compares the characters; two plain const char pointers would be
    // compared by address.
    r->SetValue(filtered ? QVariant() : QVariant(TrueFalse(LookupBool(AField, name == QString("vgrAllowSort") ? "AllowSort" : "AllowSearch"))));
  }
}

// Writes the edited row to the current field at once, chosen by the row's name. The properties
// kept as text go through kTextRows, while the others have a branch of their own because they are
// booleans or need a setter that can return messages.
void TLookupTableDock::vgLookupTableEditValueChanged(TPropertyRow* ARow) {
  Made();
  const TZKField field = FState.Current.GetCurrentField();
  if (!field || !ARow) return;
  const QString name = ARow->Name(), text = ARow->Text();
  if (name == "vgrLinkTableName") {
    // Only the table: the other rows keep what they hold.
    field.SetLinkTable(text);
  } else if (name == "vgrLinkDistinct") {
    field.SetProperty("LinkDistinct", text == "True");
  } else if (name == "vgrAllowAdd") {
    // SetAllowAdd also takes the project's database, and the texts it returns are shown by
    // ShowMessages.
    ShowMessages(SetAllowAdd(FState.Project.Database(), field, text));
  } else if (name == "vgrAutoFill") {
    field.SetProperty("AutoFill", text.compare("True", Qt::CaseInsensitive) == 0);
  } else if (name == "vgrAllowSort") {
    ShowMessages(SetAllowSort(field, text));
    // The field grid's operators follow what the field now offers.
    emit SearchOperatorsChanged();
  } else if (name == "vgrAllowSearch") {
    ShowMessages(SetAllowSearch(field, text));
  } else {
    // At most one entry matches, since the row names in the table are distinct. A row found in no
    // branch and not in the table stores nothing.
    for (const TTextRow& r : kTextRows)
      if (name == r.Row) SetLookupText(field, r.Property, text);
    // The filter decides whether the sort and search rows are grayed, so they are redone after it
    // has been stored.
    if (name == "vgrLinkFilter") ShowSortSearch(field);
  }
  // Runs after any edit, because the link table, the link field and the first display field all
  // decide whether the button is enabled.
  UpdateChildLookupButton(field);
}

// The entry checks of the link field and the parent fields: they warn, the entry stands.
void TLookupTableDock::CheckEntry(TPropertyRow* ARow, const QString& AText) {
  const QString name = ARow->Name();
  const TZKField field = FState.Current.GetCurrentField();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!field || !table) return;
  if (name == "vgrLinkFld") {
    // Clearing the link field is allowed without a warning.
    if (AText.isEmpty()) return;
    // The guard goes back to the bookmark however this branch ends, including the return after the
    // mismatch warning.
    FState.Current.SetBookmark();
    auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
    const TLinkFieldCheck check = CheckLinkField(FState.LoadedDatabase(), field, AText);
    // One warning is shown at most. When flag 9 is off or the field is exempt, the mismatch is
    // passed over and the multiple selection check below still gets its turn.
    if (!check.Mismatch.isEmpty() && FState.ShowAgainFlags[9] && !check.Exempt) {
      FState.ShowAgainMessage(9, mtWarning, check.Mismatch);
      return;
    }
    if (check.MultipleLink) WarningBox(tr("Fields allowing multiple selection should not be used as Link Field."));
  } else if (name.startsWith("vgrParentFld")) {
    // The copy is needed because replace changes the string in place: vgrParentFld2 becomes
    // vgrParentTbl2, the table row of the same pair. An empty parent table stands for the current
    // table.
    QString parent = vgLookupTable->RowByName(QString(name).replace("Fld", "Tbl"))->Text();
    if (parent.isEmpty()) parent = table.TableName();
    QStringList lookups;
    FState.Current.GetFld2(parent, lookups);
    if (!lookups.contains(AText))
      FState.ShowAgainMessage(12, mtWarning,
                              tr("The selected parent field '%1' has not been properly setup. Please make sure that the parent "
                                 "field uses\r\nlookup table. If it uses 'TEXT' Edit Tag, also make sure that 'Force selection' is "
                                 "enabled.")
                                  .arg(AText));
  }
}

void TLookupTableDock::RowButtonClicked(TPropertyRow* ARow) {
  // The digit that ends a display field row's name selects the property to edit: vgrLinkDispFld3
  // asks for 15 + 3 = 18, so the four rows give 16 to 19.
  const QString name = ARow->Name();
  if (name == "vgrAllowAdd") vgrAllowAddEditPropertiesButtonClick();
  else if (name == "vgrAutoFill") vgrAutoFillEditPropertiesButtonClick();
  else if (name == "vgrLinkFilter") vgrLinkFilterEditPropertiesButtonClick();
  else if (name.startsWith("vgrLinkDispFld")) emit PropertyEditorRequested(15 + name.right(1).toInt());
}

// Opens the SQL builder on the filter as the row shows it; cancelling leaves both the row and the
// field unchanged.
void TLookupTableDock::vgrLinkFilterEditPropertiesButtonClick() {
  Made();
  const TZKField field = FState.Current.GetCurrentField();
  if (!field || !FState.LoadedDatabase()) return;
  TSQLBuilderForm form(FState, this);
  form.FTableName = vgLookupTable->RowByName("vgrLinkTableName")->Text();
  TPropertyRow* row = vgLookupTable->RowByName("vgrLinkFilter");
  form.mmWhere()->setPlainText(row->Text());
  if (DialogService().ExecDialog(form) != QDialog::Accepted) return;
  const QString text = form.mmWhere()->toPlainText().trimmed();
  // Through the row, so its write-back stores it (and the sort/search rows follow).
  vgLookupTable->PostValue(row, text);
  // Stores the trimmed text directly as well, so the field holds it without depending on the row's
  // change signal. An empty result clears the filter.
  SetLookupText(field, "LinkFilter", text);
  ShowExpressionNote(FState, text, 19);
}

// Fills the pick list of the row that got the focus, from the state at that moment, so a list
// follows the table chosen in another row.
void TLookupTableDock::vgLookupTableItemChanged(TPropertyRow* ARow) {
  Made();
  const TZKField field = FState.Current.GetCurrentField();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!ARow || !field || !table) return;
  const QString name = ARow->Name();
  QStringList items;
  if (name == "vgrLinkTableName") {
    for (int i = 0; i < FState.ObjectNames.Count(); ++i) {
      const QString object = FState.ObjectNames.Name(i);
      const int kind = FState.ObjectNames.Kind(i);
      // Objects that are not loaded are left out. Those of kinds 4, 7, 8 and 9 are offered only
      // when they are the current table itself.
      if (!IsLoaded(FState, object)) continue;
      if ((kind == 4 || kind == 7 || kind == 8 || kind == 9) && object != table.TableName()) continue;
      items << object;
    }
    // The blank first entry lets the user remove the lookup table.
    items.prepend(QString());
  } else if (name == "vgrLinkFld" || name == "vgrLinkOrderFld" || name.startsWith("vgrFilterFld") ||
             name.startsWith("vgrLinkDispFld")) {
    // The names come from the link table stored in the field. An edit of the table row is written
    // there at once, so this list already follows it.
    FState.Current.GetLnkFld(field.LinkTable(), items);
  } else if (name.startsWith("vgrParentTbl")) {
    // Offers a blank, the current table and the masters of the relationships that have it as
    // detail. For a table Orders that is the detail of Customers, the list is blank, Orders,
    // Customers.
    items << QString() << table.TableName();
    const TZKProject project = FState.Project;
    for (int i = 1, n = project.RelationshipCount(); i <= n; ++i)
      if (project.Relationship(i).DetailTable() == table.TableName()) items << project.Relationship(i).MasterTable();
  } else if (name.startsWith("vgrParentFld")) {
    QString parent = vgLookupTable->RowByName(QString(name).replace("Fld", "Tbl"))->Text();
    if (parent.isEmpty()) parent = table.TableName();
    FState.Current.GetFld(parent, items, nullptr);
  } else {
    // Leaving here keeps the row's own items; going on to SetItems with an empty list would wipe
    // the ASC/DESC choices.
    return;
  }
  ARow->SetItems(items);
}

// Child lookups need a complete parent lookup: table, link field and first display field. The
// field itself is tested first, so a null field just disables the button.
void TLookupTableDock::UpdateChildLookupButton(const TZKField& AField) {
  Made();
  dxBarBtnLookupAdvanced->setEnabled(AField && !AField.LinkTable().isEmpty() && !AField.LinkFld().isEmpty() &&
                                     !AField.LinkDispFld().isEmpty());
}

void TLookupTableDock::ShowMessages(const QStringList& ATexts) {
  for (const QString& text : ATexts) {
    if (text.isEmpty()) continue;
    // The two known texts are recognized by comparing the whole string with the shared constants,
    // and go to the message that can be switched off under its number. Any other text gets a plain
    // warning box.
    if (text == kLookupFilterWarning) FState.ShowAgainMessage(37, mtWarning, text);
    else if (text == kLookupAddFilterNote) FState.ShowAgainMessage(25, mtInformation, text);
    else WarningBox(text);
  }
}

// Edits the child fields of the current field in a dialog, one record for each child, and saves
// them when it is accepted.
void TLookupTableDock::dxBarBtnLookupAdvancedClick() {
  Made();
  const TZKTable table = FState.Current.GetCurrentTable();
  const TZKField parent = FState.Current.GetCurrentField();
  if (!table || !parent) return;
  // The children's edit tags show in the field grid however the dialog ends.
  auto refresh = qScopeGuard([this] { emit EditTagColumnChanged(); });
  const QString parentName = parent.FieldName();
  TfrmChildField dialog(this);
  dialog.setWindowTitle(tr("Child Fields (Parent Field - %1)").arg(parentName));
  QStringList candidates;
  FState.Current.GetLnkFld(table.TableName(), candidates);
  // The blank is taken out so that the size of the list counts real fields, which sets the number
  // of records. With 6 candidates and 2 present children, 4 empty records are added. The pick list
  // gets its blank back below.
  candidates.removeAll(QString());
  // As many records as fields that could be children, the present children first.
  QList<TChildField> records = LoadChildFields(table, parentName);
  while (records.size() < candidates.size()) records << TChildField();
  dialog.SetItems(TfrmChildField::rField, QStringList{QString()} + candidates);
  dialog.SetItems(TfrmChildField::rEditTag, {"TEXT", "RADIO", "CHECKBOX", "SELECT"});
  QStringList objects{QString()};
  for (int i = 0; i < FState.ObjectNames.Count(); ++i) objects << FState.ObjectNames.Name(i);
  dialog.SetItems(TfrmChildField::rLookupTable, objects);
  // Lets the dialog ask for the fields of whichever lookup table a record names, so the link field
  // choices need not be known beforehand.
  dialog.LinkFields = [this](const QString& ATable) {
    QStringList fields;
    FState.Current.GetLnkFld(ATable, fields);
    return fields;
  };
  dialog.SetRecords(records);
  if (!dialog.Execute()) return;
  FState.Current.SetBookmark();
  // Guards run in reverse order of their declaration, so the current position is restored before
  // the refresh guard emits EditTagColumnChanged.
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  QString error;
  QStringList warnings;
  // The warnings are shown whether or not saving succeeded.
  if (!SaveChildFields(table, parentName, dialog.Records(), error, warnings)) ErrorBox(error);
  ShowMessages(warnings);
}

// Lets the user tick which fields of the lookup table are offered when a record is added to it.
// The choice is kept as AllowAddEdit on the lookup table's fields, not on the field that looks
// them up.
void TLookupTableDock::vgrAllowAddEditPropertiesButtonClick() {
  Made();
  const TZKField field = FState.Current.GetCurrentField();
  if (!field) return;
  if (field.LinkTable().isEmpty() || field.LinkFld().isEmpty() || field.LinkDispFld().isEmpty()) {
    ErrorBox(tr("Please setup lookup table for current field first."));
    return;
  }
  QStringList shown;
  // Collects the names the lookup already uses, display and filter fields alike; unset ones give
  // empty strings.
  for (int i = 1; i <= 4; ++i) shown << LookupText(field, DisplayFieldProperty(i)) << LookupText(field, FilterFieldProperty(i));
  TfrmCheckList dialog(this);
  dialog.setWindowTitle(tr("Select Fields to Add"));
  FState.Current.SetBookmark();
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  const TZKTable lookup = FState.Project.Database().Table(field.LinkTable());
  if (!lookup) return;
  const TZKFields fields = lookup.Fields();
  for (int i = 1, n = fields.Count(); i <= n; ++i) {
    const TZKField f = fields.ItemByIndex(i);
    const bool updatable = IsUpdatableAttr(f.Flags());
    // A field the lookup uses starts ticked even when its AllowAddEdit is off. A field that is not
    // updatable starts unticked whatever its setting.
    const bool offered = shown.contains(f.FieldName(), Qt::CaseInsensitive) || LookupBool(f, "AllowAddEdit");
    dialog.AddItem(f.FieldName(), updatable && offered, -1, updatable);
  }
  if (!dialog.Execute()) return;
  for (int i = 1, n = fields.Count(); i <= n; ++i) {
    const TZKField f = fields.ItemByIndex(i);
    // Fields are matched by name, and an unticked or absent one is written as false, so accepting
    // the dialog replaces the whole earlier choice.
    const int item = dialog.IndexOf(f.FieldName());
    f.SetProperty("AllowAddEdit", item >= 0 && dialog.Checked(item));
  }
}

// Pairs fields of the current table with fields of the lookup table that supply their values,
// after checking that the current field can act as the parent.
void TLookupTableDock::vgrAutoFillEditPropertiesButtonClick() {
  Made();
  const TZKTable table = FState.Current.GetCurrentTable();
  const TZKField field = FState.Current.GetCurrentField();
  if (!table || !field) return;
  // Only a lookup of one value at a time can fill other fields from its record.
  const QString tag = field.EditTag().toUpper();
  // Besides a valid table lookup, the link field and first display field must be set. A SELECT
  // with multiple selection is refused, and so is a CHECKBOX on a text type, while a CHECKBOX on
  // another type passes this test.
  const bool proper = IsTableLookupField(FieldFacts(field), nullptr) && !(tag == "SELECT" && LookupBool(field, "SelectMulti")) &&
                      !(tag == "CHECKBOX" && InTextTypes(field.FieldType())) && !field.LinkFld().isEmpty() &&
                      !field.LinkDispFld().isEmpty();
  if (!proper) {
    ErrorBox(tr("The current field has not been properly setup as parent field. Make sure this field uses lookup table and allows\r\n"
                "single selection only. If it uses 'TEXT' Edit Tag, also make sure 'Force selection' is enabled."));
    return;
  }
  QStringList targets, sources;
  // Targets come from the current table and sources from the lookup table, each narrowed by its
  // own predicate.
  FState.Current.GetFld(table.TableName(), targets, IsAutoFillTargetField);
  FState.Current.GetFld(field.LinkTable(), sources, IsSimpleTypeField);
  const QList<TAutoFillPair> stored = AutoFillPairs(field);
  TfrmAutoFill dialog(this);
  dialog.SetSourceItems(sources);
  dialog.SetColumnCaptions(tr("Target Field (Table - %1)").arg(table.TableName()),
                           tr("Source Field (Lookup Table - %1)").arg(field.LinkTable()));
  for (const QString& target : targets) {
    if (target.isEmpty()) continue;
    QString source;
    // The loop does not stop at a match, so if a target is stored twice its last pair is shown. A
    // target without a pair gets an empty source.
    for (const TAutoFillPair& p : stored)
      if (p.Target == target) source = p.Source;
    dialog.AddRow(target, source);
  }
  if (!dialog.Execute()) return;
  FState.Current.SetBookmark();
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  // Reached only when the dialog was accepted, so a cancel keeps the stored pairs.
  StoreAutoFillPairs(field, dialog.Pairs());
}
