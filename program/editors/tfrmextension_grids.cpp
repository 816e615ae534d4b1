// The "Advanced" page of the Extensions dialog: the attributes an extension declares, one
// project-level set (a vertical grid) and one set per table and per field (tree grids), read
// from the project when the page opens and written back when a grid is left or the dialog
// closes.
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocale>
#include <QTabWidget>

#include "program/core/loadedobjects.h"
#include "program/core/tappstate.h"
#include "program/editors/tfrmextension.h"
#include "libs/platform/text/colorroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertybinding.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/twebcolordlg.h"

namespace {

using TAttribute = TfrmExtension::TAttribute;

// Collects one level's attribute declarations in document order, with the index counting from 0.
// The type name is compared in upper case, so "boolean" and "Boolean" are the same. COLOR only
// sets the Color flag and leaves ValueType as it was initialised, so colours travel through the
// rest of the code as text.
QList<TAttribute> Declarations(const IXMLAttributeTypeList& AList, bool AProjectLevel) {
  QList<TAttribute> result;
  for (int i = 0; i < AList->Count(); ++i) {
    TAttribute attribute;
    attribute.Setting = DescribeExtensionSetting(AList->Items(i), AProjectLevel);
    // A repeated name gets no second cell.
    if (std::any_of(result.cbegin(), result.cend(),
                    [&](const TAttribute& A) { return A.Setting.Name == attribute.Setting.Name; }))
      continue;
    const QString type = AList->Items(i)->Type().toUpper();
    if (type == QLatin1String("BOOLEAN")) attribute.ValueType = TfrmExtension::vtBoolean;
    else if (type == QLatin1String("INTEGER")) attribute.ValueType = TfrmExtension::vtInteger;
    else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) attribute.ValueType = TfrmExtension::vtFloat;
    attribute.Color = type == QLatin1String("COLOR");
    result << attribute;
  }
  return result;
}

// A value in the attribute's type; Null when it does not read as one.
QVariant Typed(const QVariant& AValue, const TAttribute& AAttribute) {
  // An invalid value, a null one and an empty text all become the same thing, an invalid QVariant,
  // which the callers take as "nothing stored" and may replace with the default.
  if (!AValue.isValid() || AValue.isNull()) return {};
  const QString text = AValue.toString();
  if (text.isEmpty()) return {};
  bool ok = false;
  switch (AAttribute.ValueType) {
    // A boolean text never ends up Null once it is non-empty: "true" in any case, "1" and "-1" are
    // true, and every other text is false.
    case TfrmExtension::vtBoolean:
      if (AValue.typeId() == QMetaType::Bool) return AValue;
      return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
             text == QLatin1String("-1");
    // The whole text must be an integer: "12" gives 12, while "12.5" and "12px" give Null.
    case TfrmExtension::vtInteger: {
      const int value = text.toInt(&ok);
      return ok ? QVariant(value) : QVariant();
    }
    case TfrmExtension::vtFloat: {
      // The C locale is tried first, so "1.234" is the same number on every machine. The user's
      // locale only gets what C rejects, such as "1,5" where the comma is the decimal sign.
      double value = QLocale::c().toDouble(text, &ok);
      if (!ok) value = QLocale().toDouble(text, &ok);
      return ok ? QVariant(value) : QVariant();
    }
    default:
      return text;
  }
}

// The declared default goes through the same conversion as a stored value, so a default colour is
// normalised alike and an integer default that does not parse yields Null.
QVariant DefaultValue(const TAttribute& AAttribute) {
  return TfrmExtension::ValueFromModel(AAttribute.Setting.Default, AAttribute);
}

bool FieldServed(const QString& AExtensionType, const TZKField& AField) {
  return ExtensionServesField(AExtensionType, AField.EditTag(), AField.PopupCalendar(), AField.Validate(), AField.DTNamedFormat());
}

// Text for a value with Null kept visible as an empty string, even for a boolean. CellText differs
// from this on that one point.
QString DisplayText(const QVariant& AValue, const TAttribute& AAttribute) {
  if (!AValue.isValid() || AValue.isNull()) return {};
  if (AAttribute.ValueType == TfrmExtension::vtBoolean) return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return AValue.toString();
}

// True for the grid itself and for its child widgets, such as an editor placed inside it. A null
// AWidget, as when the focus had been outside the program, is within nothing.
bool Within(const QWidget* AWidget, const QWidget* AGrid) {
  return AWidget && (AWidget == AGrid || AGrid->isAncestorOf(AWidget));
}

}  // namespace

// A project-level attribute row: the stored value (else the default) and its write-back.
class TfrmExtension::TProjectBinding : public TPropertyBinding {
 public:
  // The attribute and the extension name are copied, so the row does not depend on
  // FProjectAttributes staying unchanged. The form is held by reference and must outlive the
  // binding.
  TProjectBinding(TfrmExtension& AForm, const TAttribute& AAttribute, const QString& AExtension)
      : F(AForm), A(AAttribute), FExtension(AExtension) {}
  QString Name() const override { return {}; }  // attribute names need not be identifiers
  QString Caption() const override { return A.Setting.Name; }
  TPropEditorKind Kind() const override {
    switch (A.Setting.Kind) {
      case eskBoolean: return ekCheck;
      case eskInteger: return ekSpin;
      case eskFloat: return ekNumber;
      case eskColor: return ekColor;
      case eskFont: return ekFont;
      case eskList: return ekList;
      // A field choice is a list only if there are names to offer. In Extensions mode, without a
      // project or without a current table it falls back to free text.
      case eskField: return FieldNames().isEmpty() ? ekText : ekList;
      default: return ekText;
    }
  }
  bool ReadOnly() const override { return !F.ProjectOpen(); }
  // Three cases give the default: no open project, a mode other than Extensions, and a stored
  // value that is empty. In the custom-tag modes the stored settings arrive afterwards, through
  // ApplySettings.
  QVariant Read() const override {
    QVariant value;
    if (F.ProjectOpen() && F.IsExtensionsMode()) {
      try {
        value = ValueFromModel(F.FState.ProjectModel.GetExtensionProperty(FExtension, A.Setting.Name), A);
      } catch (const std::exception&) {
        // Returning here skips the default on the last line, so a failed read is not shown as if
        // the default were in force.
        return {};  // an unreadable value stays empty
      }
    }
    return value.isValid() ? value : DefaultValue(A);
  }
  // With no open project there is nowhere to store the value, and this counts as success so that
  // no error is raised. A refusal by the model is passed back through AError with the model's own
  // message.
  bool Write(const QVariant& AValue, QString& AError) override {
    if (!F.ProjectOpen()) return true;
    if (F.FState.ProjectModel.SetExtensionProperty(FExtension, A.Setting.Name, ValueToModel(AValue, A))) return true;
    AError = F.FState.ProjectModel.LastError();
    return false;
  }
  // The current table's field names, for a field choice in the custom-tag modes.
  QStringList FieldNames() const {
    if (F.IsExtensionsMode() || !F.ProjectOpen()) return {};
    const TZKTable table = F.FState.Current.GetCurrentTable();
    if (!table) return {};
    QStringList names;
    F.FState.Current.GetFld(table.TableName(), names, {});
    return names;
  }

 private:
  TfrmExtension& F;
  TAttribute A;
  QString FExtension;
};

// Brings a stored, typed or default value into the form kept in the rows. Colours are rewritten
// through ColorToHtml so that equal colours have one spelling; a colour text that cannot be parsed
// is not dropped but falls through to Typed and stays as plain text.
QVariant TfrmExtension::ValueFromModel(const QVariant& AValue, const TAttribute& AAttribute) {
  if (!AValue.isValid() || AValue.isNull() || AValue.toString().isEmpty()) return {};
  if (AAttribute.Color) {
    TColor color = 0;
    if (TryHtmlToColor(AValue.toString(), color)) return ColorToHtml(color);
  }
  return Typed(AValue, AAttribute);
}

QVariant TfrmExtension::ValueToModel(const QVariant& AValue, const TAttribute& AAttribute) {
  if (!AValue.isValid() || AValue.isNull()) return {};
  if (AAttribute.Color) {
    const TColor color = HtmlToColor(AValue.toString());
    // A text that HtmlToColor gives back as clNone is handed on unchanged instead of being turned
    // into some other colour, so an unparsed colour survives the trip from the project and back.
    return color == clNone ? AValue.toString() : ColorToHtml(color);
  }
  return AValue;
}

// Relies on FProjectRows running parallel to FProjectAttributes. The value(i) call yields nullptr
// rather than reading past the end while the rows have not been made yet. The name must match in
// case.
TPropertyRow* TfrmExtension::ProjectRow(const QString& AName) const {
  for (int i = 0; i < FProjectAttributes.size(); ++i)
    if (FProjectAttributes[i].Setting.Name == AName) return FProjectRows.value(i);
  return nullptr;
}

// Loads the focused extension's descriptor, builds the grids from it and then fills them. Without
// a focused entry, or with one that has no path, the grids stay as they are. FGridsName and
// FGridsType are remembered here because filling and writing back use them instead of the entry
// focused at that later moment.
void TfrmExtension::pcExtChange() {
  const TExtensionEntry* entry = FocusedEntry();
  if (!entry || entry->Path.isEmpty()) return;
  TCursorGuard cursor;
  // FGridsFor marks the grids as complete. It is emptied first and set only after filling has
  // succeeded, and the three Write methods do nothing while it is empty. An exception on the way
  // therefore cannot lead to half-built rows being written to the project.
  FGridsFor.clear();
  FGridsName = entry->Name;
  FGridsType = entry->Type;
  try {
    BuildAttributeGrids(LoadQzextension(entry->Path));
  } catch (const EXMLBindingError& e) {
    throw ECorvaneError(tr("The extension descriptor %1 cannot be read: %2").arg(entry->Path, e.Message()));
  }
  FillAttributeGrids();
  FGridsFor = entry->Path;
}

// Rebuilds rows, columns and tabs from a descriptor, without any table or field data. The row
// lists hold raw node pointers into the tree models, so lists and models have to be emptied
// together.
void TfrmExtension::BuildAttributeGrids(const IXMLQzextensionType& ADescriptor) {
  // Remembered before anything changes, so the user stays on the same tab when it still exists for
  // the new extension.
  const int active = pcExt->currentIndex();
  vgProject->Clear();
  FProjectRows.clear();
  FTableRows.clear();
  FFieldRows.clear();
  FTableModel->Clear();
  FFieldModel->Clear();
  FTableAttributes.clear();
  FFieldAttributes.clear();
  // Every declaration is read (and checked) before any row is made.
  const IXMLProjectType project = ADescriptor->Project();
  FProjectAttributes = Declarations(project->Attribute(), true);
  const bool extensionsMode = IsExtensionsMode();
  if (extensionsMode) {
    const IXMLTableType table = project->Database()->Table();
    FTableAttributes = Declarations(table->Attribute(), false);
    FFieldAttributes = Declarations(table->Field()->Attribute(), false);
  }

  vgProject->BeginUpdate();
  for (const TAttribute& attribute : std::as_const(FProjectAttributes)) {
    auto binding = std::make_unique<TProjectBinding>(*this, attribute, FGridsName);
    // The names have to be fetched before the binding is moved into the grid, as the local pointer
    // is empty afterwards.
    const QStringList fieldNames = binding->FieldNames();
    TPropertyRow* row = vgProject->AddBoundRow(std::move(binding));
    const TExtensionSetting& s = attribute.Setting;
    if (s.Kind == eskList) row->SetItems(s.Options);
    if (s.Kind == eskField) row->SetItems(fieldNames);
    if (s.Min) row->SetMin(*s.Min);
    if (s.Max) row->SetMax(*s.Max);
    // The length limit is set only on plain text rows, going by the row's actual kind. A field
    // choice that fell back to text therefore gets it, and one shown as a list does not.
    if (s.MaxLength > 0 && row->Kind() == ekText) row->SetMaxLength(s.MaxLength);
    if (s.Kind == eskColor) row->SetNullColorText(tr("Default"));
    row->SetClearOnDelete(s.Kind == eskList || s.Kind == eskField || s.Kind == eskColor || s.Kind == eskFont);
    FProjectRows << row;
  }
  vgProject->EndUpdate();

  // Columns in bands named after their categories, bands in order of first use.
  const auto columns = [](QList<TAttribute>& AAttributes, const QStringList& AFixed, const QStringList& AFixedNames,
                          TTreeGridModel* AModel) {
    // "General" is always band 0, even if another category is declared first; the others follow in
    // the order in which they first appear.
    QStringList bands{QStringLiteral("General")};
    for (const TAttribute& a : std::as_const(AAttributes))
      if (!bands.contains(a.Setting.Category)) bands << a.Setting.Category;
    // Sorts the member list itself and not a copy, because every later step assumes that attribute
    // i sits in column AFixed + i. The sort is stable, so declaration order holds within a band:
    // categories General, Look, General, Look bring attributes 0, 1, 2, 3 into the order 0, 2, 1,
    // 3, shown in columns 2 to 5 of the table grid.
    std::stable_sort(AAttributes.begin(), AAttributes.end(), [&](const TAttribute& A, const TAttribute& B) {
      return bands.indexOf(A.Setting.Category) < bands.indexOf(B.Setting.Category);
    });
    QList<TGridColumn> result;
    for (int i = 0; i < AFixed.size(); ++i) {
      TGridColumn c;
      c.Id = i;
      c.Name = AFixedNames[i];
      c.Caption = AFixed[i];
      c.Kind = TGridColumnKind::ReadOnly;
      result << c;
    }
    for (const TAttribute& a : std::as_const(AAttributes)) {
      TGridColumn c;
      // The id equals the column's position, continuing after the fixed columns: the first
      // attribute gets 2 in the table grid and 3 in the field grid.
      c.Id = int(result.size());
      c.Name = a.Setting.Name;
      c.Caption = a.Setting.Caption;
      c.Band = int(bands.indexOf(a.Setting.Category));
      c.FolderAggregate = false;
      switch (a.Setting.Kind) {
        case eskBoolean: c.Kind = TGridColumnKind::Check; break;
        case eskInteger: c.Kind = TGridColumnKind::Spin; break;
        // The empty entry in front lets the user take a choice back: CellEdited stores an empty
        // text as Null.
        case eskList: c.Kind = TGridColumnKind::FixedList; c.Items = QStringList{QString()} + a.Setting.Options; break;
        case eskColor: c.Kind = TGridColumnKind::Ellipsis; break;
        case eskFont: c.Kind = TGridColumnKind::List; c.Items = QFontDatabase::families(); break;
        default: c.Kind = TGridColumnKind::Text;
      }
      result << c;
    }
    QList<TGridBand> gridBands;
    if (bands.size() > 1)  // band headers only when there is more than one band
      for (const QString& band : bands) gridBands << TGridBand{band, true};
    AModel->SetColumns(result, gridBands);
  };
  if (extensionsMode) {
    // The number of fixed captions must agree with FixedColumns and with the AFixed argument
    // passed to FillGridRows, 2 for tables and 3 for fields. Otherwise values appear under the
    // wrong headings and edits reach the wrong attribute.
    columns(FTableAttributes, {tr("Table"), tr("Type")}, {"__TblName", "__TblType"}, FTableModel);
    columns(FFieldAttributes, {tr("Table"), tr("Type"), tr("Field")}, {"__TblName", "__TblType", "__FldName"}, FFieldModel);
  }

  pcExt->setTabVisible(pgProject, !FProjectAttributes.isEmpty());
  pcExt->setTabVisible(pgTables, extensionsMode && !FTableAttributes.isEmpty());
  pcExt->setTabVisible(pgFields, extensionsMode && !FFieldAttributes.isEmpty());
  // Only when the remembered tab has just been hidden, or there was none, does the first visible
  // tab take over.
  if (active < 0 || !pcExt->isTabVisible(active))
    for (int i = 0; i < pcExt->count(); ++i)
      if (pcExt->isTabVisible(i)) {
        pcExt->setCurrentIndex(i);
        break;
      }
}

// Fills the grids that BuildAttributeGrids has laid out. In Extensions mode it gathers one row per
// loaded table and per served field, then hands the lists to FillGridRows; in the other modes only
// the project rows take values, from FSettings.
void TfrmExtension::FillAttributeGrids() {
  if (IsExtensionsMode()) {
    FTableModel->BeginUpdate();
    FFieldModel->BeginUpdate();
    if (ProjectOpen()) {
      // The position in FState.Current is bookmarked before the walk and restored on both ways
      // out, normal and by exception, so the rest of the program finds it where it was.
      FState.Current.SetBookmark();
      try {
        const TZKDatabase database = FState.LoadedDatabase();
        const int count = database ? database.TableCount() : 0;
        // Tables and, further down, fields are numbered from 1, unlike the attribute lists.
        for (int i = 1; i <= count; ++i) {
          const TZKTable table = database.TableByIndex(i);
          const QString name = table.TableName();
          // Tables whose report type is "custom" and tables that are not loaded get no row in
          // either grid, and so are not touched by the write-back.
          if (table.ReportType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0 || !IsLoaded(FState, name))
            continue;
          const int type = StrToObjectType(table.TableType());
          if (!FTableAttributes.isEmpty()) {
            TAttributeRow row{FNextId++, name, type, {}, {}, nullptr};
            for (const TAttribute& a : std::as_const(FTableAttributes)) {
              QVariant value;
              try {
                value = ValueFromModel(FState.ProjectModel.GetExtensionTableProperty(FGridsName, name, a.Setting.Name), a);
                // The default becomes the row's value and not merely a hint on screen, so it is
                // written to the project with the other values when the grid is left.
                if (!value.isValid()) value = DefaultValue(a);
              } catch (const std::exception&) {
                value = QVariant();  // an unreadable value stays empty
              }
              row.Values << value;
            }
            FTableRows << row;
          }
          if (!FFieldAttributes.isEmpty()) {
            const TZKFields fields = table.Fields();
            for (int j = 1; j <= fields.Count(); ++j) {
              const TZKField field = fields.ItemByIndex(j);
              if (!FieldServed(FGridsType, field)) continue;
              TAttributeRow row{FNextId++, name, type, field.FieldName(), {}, nullptr};
              for (const TAttribute& a : std::as_const(FFieldAttributes)) {
                QVariant value;
                try {
                  value = ValueFromModel(
                      FState.ProjectModel.GetExtensionFieldProperty(FGridsName, name, row.FldName, a.Setting.Name), a);
                  if (!value.isValid()) value = DefaultValue(a);
                } catch (const std::exception&) {
                  value = QVariant();
                }
                row.Values << value;
              }
              FFieldRows << row;
            }
          }
        }
      } catch (...) {
        // Both models are still inside BeginUpdate at this point, so the updates must be closed
        // here before the exception goes on.
        FState.Current.GotoBookmark();
        FTableModel->EndUpdate();
        FFieldModel->EndUpdate();
        throw;
      }
      FState.Current.GotoBookmark();
    } else {
      // Without a project each grid shows a single sample row with the declared defaults. The grid
      // is not editable then, and the Write methods return before storing anything.
      const QString all = ObjectTypeCaption(0);
      const auto defaults = [](const QList<TAttribute>& AAttributes) {
        QList<QVariant> values;
        for (const TAttribute& a : AAttributes) values << DefaultValue(a);
        return values;
      };
      if (!FTableAttributes.isEmpty()) FTableRows << TAttributeRow{FNextId++, all, 0, {}, defaults(FTableAttributes), nullptr};
      if (!FFieldAttributes.isEmpty()) FFieldRows << TAttributeRow{FNextId++, all, 0, all, defaults(FFieldAttributes), nullptr};
    }
    // The nodes are made only after the row lists are complete. Each row then keeps a pointer to
    // its node, which is how RowOfNode finds it again.
    FillGridRows(FTableModel, FTableRows, FTableAttributes, 2, false);
    FillGridRows(FFieldModel, FFieldRows, FFieldAttributes, 3, true);
    FTableModel->EndUpdate();
    FFieldModel->EndUpdate();
    const bool editable = ProjectOpen();
    for (TTreeGrid* grid : {tvTables, tvFields}) {
      const int fixed = FixedColumns(grid);
      // Both values are captured by copy, so the rule reflects the project state at the time of
      // filling. Group nodes and the leading fixed columns can never be edited.
      grid->GridModel()->CellEditable = [editable, fixed](const TTreeGridNode* ANode, int AColumn) {
        return editable && !ANode->Folder && AColumn >= fixed;
      };
      // Read-only grids look it.
      grid->setStyleSheet(editable ? QString() : QStringLiteral("QTreeView { background: palette(button); color: gray; }"));
      grid->BestFitAll();
      grid->ApplyExpansion();
    }
  } else {
    ApplySettings();
  }
  if (pcExt->isTabVisible(pgProject) && !vgProject->Rows().isEmpty()) vgProject->setFocus();
  else if (pcExt->isTabVisible(pgTables)) tvTables->setFocus();
  else tvFields->setFocus();
}

// Turns the flat row list into a tree: object kind, then row for tables; object kind, table, then
// field row for fields. ARows is changed, since each row receives its node.
void TfrmExtension::FillGridRows(TTreeGridModel* AModel, QList<TAttributeRow>& ARows,
                                 const QList<TAttribute>& AAttributes, int AFixed, bool AByTable) {
  for (TAttributeRow& row : ARows) {
    // Grouped by object kind (and, for fields, by table).
    const QString kind = ObjectTypeCaption(row.TblType);
    // A group is looked up before it is made, so rows of one kind share a node even if they are
    // not adjacent in the list.
    TTreeGridNode* parent = AModel->FindChild(AModel->Root(), kind, Qt::CaseSensitive);
    if (!parent) {
      parent = AModel->AddRow(nullptr, kind);
      parent->Folder = parent->Expanded = true;
    }
    if (AByTable) {
      TTreeGridNode* table = AModel->FindChild(parent, row.TblName, Qt::CaseSensitive);
      if (!table) {
        table = AModel->AddRow(parent, row.TblName);
        table->Folder = table->Expanded = true;
      }
      parent = table;
    }
    row.Node = AModel->AddRow(parent, row.TblName);
    row.Node->Tag = row.Id;
    AModel->SetCell(row.Node, 1, kind);
    if (AByTable) AModel->SetCell(row.Node, 2, row.FldName);
    for (int i = 0; i < AAttributes.size(); ++i)
      AModel->SetCell(row.Node, AFixed + i, CellText(row.Values.value(i), AAttributes[i]));
  }
}

// Shows a Null boolean as "False", since a check cell has to show one state or the other. The
// row's value itself remains Null.
QString TfrmExtension::CellText(const QVariant& AValue, const TAttribute& AAttribute) {
  if (AAttribute.ValueType == vtBoolean) return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return DisplayText(AValue, AAttribute);
}

// Repaints all attribute cells of a row from its Values. The edit methods change Values first and
// then call this, so the grid never holds a value of its own; a rejected text is also replaced by
// the old value this way.
void TfrmExtension::ShowRow(TTreeGrid* AGrid, TAttributeRow& ARow) {
  const QList<TAttribute>& attributes = AttributesOf(AGrid);
  const int fixed = FixedColumns(AGrid);
  for (int i = 0; i < attributes.size(); ++i)
    AGrid->GridModel()->SetCell(ARow.Node, fixed + i, CellText(ARow.Values.value(i), attributes[i]));
}

// Any grid other than tvTables is taken to be tvFields, here and in the next two methods.
QList<TfrmExtension::TAttributeRow>& TfrmExtension::RowsOf(TTreeGrid* AGrid) {
  return AGrid == tvTables ? FTableRows : FFieldRows;
}

const QList<TfrmExtension::TAttribute>& TfrmExtension::AttributesOf(TTreeGrid* AGrid) const {
  return AGrid == tvTables ? FTableAttributes : FFieldAttributes;
}

int TfrmExtension::FixedColumns(TTreeGrid* AGrid) const { return AGrid == tvTables ? 2 : 3; }

// The result points into the row list and is valid only until that list is rebuilt. Group nodes
// have no row and give nullptr.
TfrmExtension::TAttributeRow* TfrmExtension::RowOfNode(TTreeGrid* AGrid, TTreeGridNode* ANode) {
  if (!ANode || ANode->Folder) return nullptr;
  for (TAttributeRow& row : RowsOf(AGrid))
    if (row.Node == ANode) return &row;
  return nullptr;
}

// Puts the values of the JSON object in FSettings into the project rows. Text that is not a JSON
// object gives an empty object and changes nothing, and keys without a matching attribute are
// passed over.
void TfrmExtension::ApplySettings() {
  const QJsonObject settings = QJsonDocument::fromJson(FSettings.trimmed().toUtf8()).object();
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    if (it.key() == QLatin1String("id") || it.key() == QLatin1String("name")) continue;
    for (int i = 0; i < FProjectAttributes.size(); ++i) {
      const TAttribute& attribute = FProjectAttributes[i];
      if (attribute.Setting.Name != it.key()) continue;
      const QJsonValue value = it.value();
      QVariant v;
      // A JSON true or false is used as it is, null leaves v invalid and so empties the row, and
      // anything else is converted by way of its text: the number 5 becomes "5" and then 5 for an
      // integer attribute.
      if (value.isBool()) v = value.toBool();
      else if (!value.isNull()) v = ValueFromModel(value.toVariant().toString(), attribute);
      FProjectRows[i]->SetValue(v);
    }
  }
}

void TfrmExtension::WriteProjectRows() {
  if (!ProjectOpen() || FGridsFor.isEmpty() || FProjectRows.isEmpty()) return;
  TCursorGuard cursor;
  vgProject->ApplyBindings();
}

// Writes every cell of every row, changed or not, with Null cells included. The first value the
// model refuses ends the loop with its message; the cells before it have been passed on by then.
void TfrmExtension::WriteTableRows() {
  if (!ProjectOpen() || FGridsFor.isEmpty() || FTableRows.isEmpty()) return;
  TCursorGuard cursor;
  for (const TAttributeRow& row : std::as_const(FTableRows))
    for (int i = 0; i < FTableAttributes.size(); ++i)
      if (!FState.ProjectModel.SetExtensionTableProperty(FGridsName, row.TblName, FTableAttributes[i].Setting.Name,
                                                         ValueToModel(row.Values.value(i), FTableAttributes[i])))
        throw ECorvaneError(FState.ProjectModel.LastError());
}

void TfrmExtension::WriteFieldRows() {
  if (!ProjectOpen() || FGridsFor.isEmpty() || FFieldRows.isEmpty()) return;
  TCursorGuard cursor;
  for (const TAttributeRow& row : std::as_const(FFieldRows))
    for (int i = 0; i < FFieldAttributes.size(); ++i) {
      const QString name = FFieldAttributes[i].Setting.Name;
      const QVariant value = ValueToModel(row.Values.value(i), FFieldAttributes[i]);
      const QVariant stored = FState.ProjectModel.GetExtensionFieldProperty(FGridsName, row.TblName, row.FldName, name);
      // Empty cells of fields with nothing stored cause no writes.
      const bool isNull = !value.isValid() || value.isNull();
      // A Null cell is skipped when the stored text is empty too. If "5" is stored and the cell
      // was cleared, the texts differ and the Null is written, which is how a field's value gets
      // removed. Cells that do hold a value are written in any case.
      if (isNull && value.toString() == stored.toString()) continue;
      if (!FState.ProjectModel.SetExtensionFieldProperty(FGridsName, row.TblName, row.FldName, name, value))
        throw ECorvaneError(FState.ProjectModel.LastError());
    }
}

void TfrmExtension::ApplicationFocusChanged(QWidget* AOld, QWidget* ANow) {
  // A grid is written back when the focus moves from it to another control of the dialog
  // (not to a drop-down of its own editor, nor out of the program).
  if (!ANow || ANow->window() != this) return;
  if (Within(AOld, vgProject) && !Within(ANow, vgProject)) WriteProjectRows();
  if (Within(AOld, tvTables) && !Within(ANow, tvTables)) WriteTableRows();
  if (Within(AOld, tvFields) && !Within(ANow, tvFields)) WriteFieldRows();
}

// Toggles a boolean at a click; other kinds are ignored. A Null counts as false, so the first
// click on an empty cell gives true.
void TfrmExtension::CellClicked(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn) {
  TAttributeRow* row = RowOfNode(AGrid, ANode);
  const int index = AColumn - FixedColumns(AGrid);
  if (!row || !ProjectOpen() || index < 0 || index >= AttributesOf(AGrid).size() ||
      AttributesOf(AGrid)[index].ValueType != vtBoolean)
    return;
  row->Values[index] = !row->Values.value(index).toBool();
  ShowRow(AGrid, *row);
}

// Takes the text of a finished edit into the row. Nothing goes to the project yet; that happens
// when the focus leaves the grid.
void TfrmExtension::CellEdited(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn, const QString& AText) {
  TAttributeRow* row = RowOfNode(AGrid, ANode);
  const int index = AColumn - FixedColumns(AGrid);
  if (!row || index < 0 || index >= AttributesOf(AGrid).size()) return;
  const TAttribute& attribute = AttributesOf(AGrid)[index];
  // Typed colours are read strictly ("#RRGGBB" or "#RGB"); stored ones as the model keeps them.
  const bool colorText = AText.startsWith(u'#') && HtmlToColor(AText) != clNone;
  QVariant value = attribute.Color ? (colorText ? QVariant(ColorToHtml(HtmlToColor(AText))) : QVariant())
                                   : ValueFromModel(AText, attribute);
  const TExtensionSetting& s = attribute.Setting;
  if (attribute.ValueType == vtInteger && value.isValid()) {
    // Numbers out of range are moved to the nearest limit instead of being refused: with limits 1
    // and 10, typing 25 stores 10.
    int number = value.toInt();
    if (s.Min) number = std::max(number, *s.Min);
    if (s.Max) number = std::min(number, *s.Max);
    value = number;
  }
  // A text that does not read as the attribute's kind leaves the value as it was.
  const bool unreadable = !AText.isEmpty() && !value.isValid();
  if (!unreadable) row->Values[index] = value.isValid() && s.MaxLength > 0 ? QVariant(value.toString().left(s.MaxLength)) : value;
  ShowRow(AGrid, *row);
}

// Sets the focused attribute to Null, not to its default. The fixed columns give a negative index
// and are left alone.
void TfrmExtension::ClearCell(TTreeGrid* AGrid) {
  TAttributeRow* row = RowOfNode(AGrid, AGrid->FocusedNode());
  const int index = AGrid->FocusedColumn() - FixedColumns(AGrid);
  if (!row || !ProjectOpen() || index < 0 || index >= AttributesOf(AGrid).size()) return;
  row->Values[index] = QVariant();
  ShowRow(AGrid, *row);
}

void TfrmExtension::PickColor(TTreeGrid* AGrid, TTreeGridNode* ANode, int AColumn) {
  TAttributeRow* row = RowOfNode(AGrid, ANode);
  const int index = AColumn - FixedColumns(AGrid);
  if (!row || !ProjectOpen() || index < 0 || index >= AttributesOf(AGrid).size()) return;
  // Any open editor is committed before the row's value is read, so the colour dialog starts from
  // what the user typed last.
  AGrid->PostEditor();
  TWebColordlg dialog;
  const QString chosen = dialog.Execute(row->Values.value(index).toString());
  row->Values[index] = ValueFromModel(chosen, AttributesOf(AGrid)[index]);
  ShowRow(AGrid, *row);
}

bool TfrmExtension::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete)
    for (TTreeGrid* grid : {tvTables, tvFields})
      if (AObject == grid && !grid->Editing()) {
        RunHandler([&] { ClearCell(grid); });
        return true;
      }
  return QDialog::eventFilter(AObject, AEvent);
}

// Copying a column needs the focus on an attribute column, but copying a row works from any
// column, fixed ones included. On a group node, on the project tab or off the Advanced page both
// items are disabled.
void TfrmExtension::UpdatePopupItems() {
  TTreeGrid* grid = nullptr;
  if (pcMain->currentIndex() == 1 && pcExt->currentIndex() == pgTables) grid = tvTables;
  if (pcMain->currentIndex() == 1 && pcExt->currentIndex() == pgFields) grid = tvFields;
  // Read-only grids (no open project) take no values either.
  TAttributeRow* row = grid && ProjectOpen() ? RowOfNode(grid, grid->FocusedNode()) : nullptr;
  if (FColItem) FColItem->setEnabled(row && grid->FocusedColumn() >= FixedColumns(grid));
  if (FRowItem) FRowItem->setEnabled(row != nullptr);
}

void TfrmExtension::ApplyColToAll() { ApplyToAll(false); }
void TfrmExtension::ApplyRowToAll() { ApplyToAll(true); }

// Copies either the focused cell (ARow false) or all values of the focused row (ARow true) to
// every row of the visible grid. Only the rows in memory change here; the usual write-back on
// leaving the grid stores them.
void TfrmExtension::ApplyToAll(bool ARow) {
  if (pcMain->currentIndex() != 1) return;
  TTreeGrid* grid = pcExt->currentIndex() == pgTables ? tvTables : pcExt->currentIndex() == pgFields ? tvFields : nullptr;
  if (!grid || !ProjectOpen()) return;
  // Must come before the values are read, or a text still in the open editor would be missing from
  // what is copied.
  grid->PostEditor();
  TAttributeRow* current = RowOfNode(grid, grid->FocusedNode());
  const int column = grid->FocusedColumn();
  const int index = column - FixedColumns(grid);
  const QList<TAttribute>& attributes = AttributesOf(grid);
  if (!current || (!ARow && (index < 0 || index >= attributes.size()))) return;
  QString what = tr("properties of current row");
  if (!ARow) {
    QString text = DisplayText(current->Values.value(index), attributes[index]);
    // Quotes inside the value are doubled so that its end stays recognisable in the question: a"b
    // is shown as "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    what = attributes[index].Setting.Name + QStringLiteral("=\"") + text + u'"';
  }
  if (MessageDlg(tr("Are you sure you want to apply %1 to all rows? This action cannot be undone.").arg(what),
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  TCursorGuard cursor;
  TTreeGridNode* focused = current->Node;
  // A copy, because the loop also assigns to the row these values come from.
  const QList<QVariant> source = current->Values;
  grid->GridModel()->BeginUpdate();
  for (TAttributeRow& row : RowsOf(grid)) {
    if (ARow) row.Values = source;
    else row.Values[index] = source.value(index);
    ShowRow(grid, row);
  }
  grid->GridModel()->EndUpdate();
  grid->FocusNode(focused, column, false);
}
