/*
 * Presents the theme definitions as property-grid rows and moves their values between theme files,
 * the grid and the project. Choosing a theme merges its file into the grid and emits Changed;
 * CommitThemeEditor later writes the rows into the project settings. That step also drops the
 * theme's name from the project once a row differs from the theme's file, so a named theme stands
 * for unedited values. LoadThemeGrid and LoadThemeList have to run before a theme can be found and
 * shown, and FDefs keeps the definitions needed to turn row values back into text.
 */
#include "program/panels/html/thtmlthemeeditor.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/colorroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/twebcolordlg.h"
#include "program/core/tappstate.h"
#include "program/core/tcssbuild.h"

namespace {

// Three or six characters after the hash: "#abc" and "#a1b2c3" match, "#abcd" and "abc" do not.
// SetThemeRowText uses this to choose between the colour and the text editor.
const QRegularExpression& HashColour() {
  static const QRegularExpression re(QStringLiteral(R"(^#(\w{3}|\w{6})$)"));
  return re;
}

}  // namespace

THtmlThemeEditor::THtmlThemeEditor(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("TabTheme");
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  cbTheme = new QComboBox(this);
  cbTheme->setObjectName("cbTheme");
  row->addWidget(cbTheme, 1);
  auto* import = new QPushButton(tr("Import theme"), this);
  import->setObjectName("btnImportTheme");
  auto* exportButton = new QPushButton(tr("Export theme"), this);
  exportButton->setObjectName("btnExportTheme");
  row->addWidget(import);
  row->addWidget(exportButton);
  column->addLayout(row);
  vgTheme = new TPropertyGrid(this);
  vgTheme->setObjectName("vgTheme");
  vgTheme->SetHeaderWidth(277);
  vgTheme->SetMinValueWidth(100);
  column->addWidget(vgTheme, 1);
  WebColordlg1 = new TWebColordlg(this);
  WebColordlg1->RegPath = AppSettings().RootPath();
  connect(vgTheme, &TPropertyGrid::CustomColorRequested, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { SelectCustomColor(ARow); }); });
  // activated fires only for the user's choice, not for setCurrentIndex. Code that selects a theme
  // itself has to call ThemeChange, and code that clears the selection does not set it off.
  connect(cbTheme, &QComboBox::activated, this, Guarded([this] { ThemeChange(); }));
  connect(import, &QPushButton::clicked, this, Guarded([this] { ImportTheme(); }));
  connect(exportButton, &QPushButton::clicked, this, Guarded([this] { ExportTheme(); }));
  connect(vgTheme, &TPropertyGrid::EditValueChanged, this, [this] {
    // A failed refresh is not the user's concern here.
    RunSilently("vgThemeEditValueChanged", [this] { emit Changed(); });
  });
  // Typed values reach the SCSS sources: refuse what could end a declaration there.
  vgTheme->OnValidate = [](TPropertyRow*, const QVariant& AValue, QString& AMessage) {
    if (IsSafeThemeValue(AValue.toString())) return true;
    AMessage = QStringLiteral("\"%1\" is not a valid theme value.").arg(AValue.toString());
    return false;
  };
}

QList<TThemeStyleDef> THtmlThemeEditor::ReadThemeDefs(const TAppState& AState) {
  return LoadThemeStyleDefs(AState.BaseFolder + "themes/theme.xml");
}

void THtmlThemeEditor::LoadThemeGrid() { LoadThemeGrid(ReadThemeDefs(FState)); }

void THtmlThemeEditor::LoadThemeGrid(const QList<TThemeStyleDef>& ADefs) {
  FDefs = ADefs;
  vgTheme->BeginUpdate();
  vgTheme->Clear();
  QMap<QString, TPropertyRow*> categories;
  for (const TThemeStyleDef& def : FDefs) {
    // A reference into the map: a category seen for the first time yields null and is created
    // here, and later definitions share its row even when they do not follow one another.
    TPropertyRow*& category = categories[def.Category];
    if (!category) category = vgTheme->AddCategory(QString(), def.Category);
    TPropertyRow* row = nullptr;
    // Tested before the type, so a definition with options becomes a list whatever its type says.
    // A type not named below ends as a plain text row.
    if (!def.Options.isEmpty()) {
      row = vgTheme->AddRow(def.Id, def.Caption, ekList, category);
      row->SetItems(def.Options);
      row->SetClearOnDelete(true);
    } else if (def.Type == "BOOLEAN") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekCheck, category);
      row->SetCheckValues(QStringLiteral("1"), QStringLiteral("0"));
    } else if (def.Type == "INTEGER" || def.Type == "DOUBLE" || def.Type == "FLOAT") {
      row = vgTheme->AddRow(def.Id, def.Caption, def.Type == "INTEGER" ? ekSpin : ekNumber, category);
      if (def.Min) row->SetMin(*def.Min);
      if (def.Max) row->SetMax(*def.Max);
    } else if (def.Type == "COLOR") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekColor, category);
      row->SetNullColorText(QStringLiteral("inherit"));
      row->SetClearOnDelete(true);
    } else if (def.Type == "FONT") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekFont, category);
      row->SetClearOnDelete(true);
    } else {
      row = vgTheme->AddRow(def.Id, def.Caption, ekText, category);
    }
    // SetThemeRowText and ThemeRowText read this: a row tagged 1 may hold either a colour or free
    // text and changes its editor to suit.
    row->SetTag(def.Tag());
  }
  vgTheme->EndUpdate();
}

void THtmlThemeEditor::LoadThemeList() {
  cbTheme->clear();
  QList<TThemeFileInfo> themes = ScanThemeFiles(FState.BaseFolder + "themes");
  std::sort(themes.begin(), themes.end(),
            [](const TThemeFileInfo& A, const TThemeFileInfo& B) { return A.Name.localeAwareCompare(B.Name) < 0; });
  // The file path travels as the item's data; ThemeChange and CommitThemeEditor load the theme
  // from it.
  for (const TThemeFileInfo& theme : themes) cbTheme->addItem(theme.Name, theme.XmlFile);
  // Adding the first item to an empty combo box selects it, so the selection is cleared, or the
  // first theme would seem to be chosen.
  cbTheme->setCurrentIndex(-1);
}

void THtmlThemeEditor::ShowProjectTheme() {
  QString name = FState.Project.Theme();
  // A project naming no theme gets the default from the program's settings, or "Silver", but only
  // if its ThemeGridLineWidth is empty too. With that setting filled the project keeps its own
  // values, which are shown further down.
  if (name.isEmpty() && FState.ProjectModel.GetSetting("ThemeGridLineWidth").toString().isEmpty())
    name = AppSettings().ReadString("Settings\\Project", "ApplicationTheme", "Silver");
  const int index = cbTheme->findText(name, Qt::MatchFixedString);
  // The text match ignores case. A theme already selected is not loaded again, so showing the tab
  // once more leaves the grid's values alone.
  if (index >= 0 && index != cbTheme->currentIndex()) {
    cbTheme->setCurrentIndex(index);
    ThemeChange();
  } else if (index < 0) {
    cbTheme->setCurrentIndex(-1);
  }
  // No theme is selected, either because none is named or because the named one is not in the
  // list, so the rows come from the project's own settings.
  if (cbTheme->currentIndex() < 0) {
    vgTheme->BeginUpdate();
    for (TPropertyRow* row : vgTheme->Rows())
      if (!row->IsCategory()) SetThemeRowText(row, FState.ProjectModel.GetSetting(row->Name()).toString());
    vgTheme->EndUpdate();
  }
}

// An unknown name gives index -1: the selection is cleared, while the grid and the project's theme
// stay as they are.
void THtmlThemeEditor::SelectTheme(const QString& ATheme) {
  const int index = cbTheme->findText(ATheme, Qt::MatchFixedString);
  if (index == cbTheme->currentIndex()) return;
  cbTheme->setCurrentIndex(index);
  if (index >= 0) ThemeChange();
}

QString THtmlThemeEditor::CurrentTheme() const {
  return cbTheme->currentIndex() < 0 ? QString() : cbTheme->currentText();
}

void THtmlThemeEditor::ThemeChange() {
  if (cbTheme->currentIndex() < 0) return;
  // The focus returns to the list on each way out from here, the missing file included.
  const auto refocus = qScopeGuard([this] { cbTheme->setFocus(); });
  FState.Project.SetTheme(cbTheme->currentText());
  const QString file = cbTheme->currentData().toString();
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " not found,");
    return;
  }
  ApplyThemeFile(LoadTheme(file));
  // Applied after the theme, so where ids coincide these values replace the theme's, and those of
  // adminlte.xml replace those of bootstrap.xml.
  for (const char* base : {"themes/bootstrap.xml", "themes/adminlte.xml"})
    if (QFileInfo::exists(FState.BaseFolder + base)) ApplyThemeFile(LoadTheme(FState.BaseFolder + base));
  emit Changed();
}

// This is a merge: ids without a row are skipped, and rows the file does not name keep their
// value. The guard ends the grid's update even if a value throws.
void THtmlThemeEditor::ApplyThemeFile(const IXMLThemeType& ATheme) {
  TCursorGuard cursor;
  vgTheme->BeginUpdate();
  const auto restore = qScopeGuard([this] { vgTheme->EndUpdate(); });
  for (int i = 0; i < ATheme->Count(); ++i)
    if (TPropertyRow* row = vgTheme->RowByName(ATheme->Style(i)->Id())) SetThemeRowText(row, ATheme->Style(i)->Value());
}

QString THtmlThemeEditor::ThemeRowText(TPropertyRow* ARow) const {
  if (!ARow) return QString();
  // For the row being edited the editor's content counts, not the stored value, so a commit or an
  // export takes in what the user is still typing.
  const QVariant value = vgTheme->FocusedRow() == ARow && vgTheme->Editing() ? vgTheme->EditorValue() : ARow->Value();
  const TThemeStyleDef* def = FindThemeStyle(FDefs, ARow->Name());
  return ThemeValueText(ARow->Tag() == 1 ? def : nullptr, value);
}

// For rows tagged 1 the text picks the editor: empty gives a colour row without a value, shown as
// "inherit"; " #1a2b3c " is trimmed and gives a colour; "$primary" gives a text row. Other rows
// take the trimmed text as it is.
void THtmlThemeEditor::SetThemeRowText(TPropertyRow* ARow, const QString& AText) {
  const QString text = AText.trimmed();
  if (ARow->Tag() != 1) {
    ARow->SetValue(text);
  } else if (text.isEmpty()) {
    SetColourRowValue(ARow, true, QVariant());
  } else if (HashColour().match(text).hasMatch()) {
    SetColourRowValue(ARow, true, text);
  } else {
    SetColourRowValue(ARow, false, text);
  }
}

void THtmlThemeEditor::SetColourRowValue(TPropertyRow* ARow, bool AColourMode, const QVariant& AValue) {
  if (AColourMode) {
    if (ARow->Kind() != ekColor) {
      ARow->SetKind(ekColor);
      ARow->SetNullColorText(QStringLiteral("inherit"));
      ARow->SetClearOnDelete(true);
    }
    const bool none = !AValue.isValid() || AValue.isNull();
    // The round trip through TColor brings colours into the one form ColorToHtml writes.
    ARow->SetValue(none ? QVariant() : QVariant(ColorToHtml(HtmlToColor(AValue.toString()))));
  } else {
    if (ARow->Kind() != ekText) ARow->SetKind(ekText);
    ARow->SetValue(AValue);
  }
}

void THtmlThemeEditor::SelectCustomColor(TPropertyRow* ARow) {
  QTreeWidget* tree = vgTheme->Tree();
  const QRect rowRect = tree->visualItemRect(tree->currentItem());
  // Places the dialog just under the current row, with its right edge 2 pixels inside the
  // viewport, and 19 further left when the scroll bar shows.
  int x = tree->viewport()->width() - TWebColorForm::WebColorFormWidth - 2;
  if (tree->verticalScrollBar()->isVisible()) x -= 19;
  const QPoint at = tree->viewport()->mapToGlobal(QPoint(x, rowRect.bottom() + 2));
  WebColordlg1->ScreenLeft = at.x();
  WebColordlg1->ScreenTop = at.y();
  WebColordlg1->OffsetY = rowRect.height();
  const QString picked = WebColordlg1->Execute(QString());
  TColor color = 0;
  // An empty answer or one that is no colour leaves the row unchanged.
  if (!picked.isEmpty() && TryHtmlToColor(picked, color)) vgTheme->PostValue(ARow, ColorToHtml(color));
}

void THtmlThemeEditor::CommitThemeEditor() {
  const QString file = cbTheme->currentIndex() >= 0 ? cbTheme->currentData().toString() : QString();
  const IXMLThemeType theme = !file.isEmpty() && QFileInfo::exists(file) ? LoadTheme(file) : IXMLThemeType();
  // Comparing needs a selected theme whose file exists; without one the rows are only written to
  // the settings.
  bool compare = bool(theme);
  for (TPropertyRow* row : vgTheme->Rows()) {
    if (row->IsCategory()) continue;
    const QString text = ThemeRowText(row);
    FState.ProjectModel.SetSetting(row->Name(), text);
    if (!compare) continue;
    for (int i = 0; i < theme->Count(); ++i) {
      if (theme->Style(i)->Id() != row->Name()) continue;
      // Case is ignored, so "#ABCDEF" equals "#abcdef". The first difference clears the theme in
      // the list and the project and ends the comparing, but the loop goes on because the
      // remaining rows still have to be stored. Rows the theme file does not name never count as
      // different.
      if (theme->Style(i)->Value().compare(text, Qt::CaseInsensitive) != 0) {
        cbTheme->setCurrentIndex(-1);
        FState.Project.SetTheme(QString());
        compare = false;
      }
      break;
    }
  }
}

void THtmlThemeEditor::ImportTheme() {
  TFileDialogOptions options;
  options.Filter = QStringLiteral("XML Files (*.xml)|*.XML");
  options.FileMustExist = true;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  const QString file = chosen.first();
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " does not exist.");
    return;
  }
  ApplyThemeFile(LoadTheme(file));
  // The imported values belong to no listed theme, so none stays selected or named. They are only
  // in the grid at this point; Changed asks for a preview, whose build commits them to the
  // project.
  cbTheme->setCurrentIndex(-1);
  FState.Project.SetTheme(QString());
  emit Changed();
  cbTheme->setFocus();
}

void THtmlThemeEditor::ExportTheme() {
  const IXMLThemeType theme = CreateThemeDocument();
  for (TPropertyRow* row : vgTheme->Rows()) {
    if (row->IsCategory()) continue;
    const IXMLStyleType style = theme->Add();
    style->SetId(row->Name());
    style->SetValue(ThemeRowText(row));
  }
  TFileDialogOptions options;
  options.Filter = QStringLiteral("XML Files (*.xml)|*.XML");
  QString file = DialogService().SaveFileDialog(options);
  if (file.isEmpty()) return;
  const QFileInfo info(file);
  // The ending is always .xml and only the last suffix is replaced: "blue" becomes "blue.xml" and
  // "a.b.txt" becomes "a.b.xml". The same base name is stored as the theme's name.
  file = info.path() + '/' + info.completeBaseName() + ".xml";
  theme->SetName(info.completeBaseName());
  theme->SetVersion(FState.VersionText);
  theme->SetAuthor(QStringLiteral("Corvane"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ECorvaneError("Cannot write " + file);
  out.write(theme->IndentedXML().toUtf8());
}
