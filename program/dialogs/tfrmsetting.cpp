/*
 * Shows settings as rows of a property grid and checks them on OK. One of the LoadFrom methods
 * fills the grid from XML, language files, DOM nodes or JSON, and rows whose value lives in the
 * registry or the project are bound to it, with writes held back until OK. The window title
 * selects the checks in CheckInput and the table handling in ValueChanged, so it must be set to
 * the expected text. The search box filters the rows by caption or, after SetAllowAdd, looks up
 * packages to add as new rows. FModel may be null, and the code then works without project data.
 */
#include "program/dialogs/tfrmsetting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "program/dialogs/tsettingdialogmodel.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/descriptors/qzsetting.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tregistrybinding.h"

namespace {

const QString kGeneralSection = QStringLiteral("Settings\\General");

// Lets the current style draw a 14-pixel check box inside a 16-pixel transparent picture, so the
// row pictures look like the platform's own check boxes.
QIcon CheckPicture(bool checked) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOptionButton option;
  option.rect = QRect(1, 1, 14, 14);
  option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
  return QIcon(pixmap);
}

QList<QIcon> RowPictures() {
  QStyle* style = QApplication::style();
  // The position in this list is the image index of a row, so the order must match the img
  // constants.
  return {CheckPicture(false),
          CheckPicture(true),
          QIcon(),
          style->standardIcon(QStyle::SP_FileIcon),
          style->standardIcon(QStyle::SP_FileDialogDetailedView),
          style->standardIcon(QStyle::SP_DirHomeIcon)};
}

// "hidden" hides unless absent or "0" / "False"; "readonly" holds when present and neither.
bool FalseText(const QString& text) {
  // Any other text counts as true, so hidden="no" hides a setting and readonly="no" locks it.
  return text == QStringLiteral("0") || text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
}

bool IsEmptyValue(const TPropertyRow* row) { return row->IsNull() || row->Text().isEmpty(); }

// A check-box row of a project setting shows "True" or "False" whatever the setting holds,
// so such a row never falls back to a default.
class TBoolTextBinding : public TPropertyBinding {
 public:
  explicit TBoolTextBinding(std::unique_ptr<TPropertyBinding> setting) : FSetting(std::move(setting)) {}
  QString Name() const override { return FSetting->Name(); }
  // A missing or null setting is passed on as empty text, so the row receives a text in all cases
  // and not a null value.
  QVariant Read() const override {
    const QVariant value = FSetting->Read();
    return BoolToText(TextToBool(value.isValid() && !value.isNull() ? value.toString() : QString()));
  }
  bool Write(const QVariant& value, QString& error) override { return FSetting->Write(value, error); }

 private:
  std::unique_ptr<TPropertyBinding> FSetting;
};

QString JsonValueText(const nlohmann::ordered_json& value) {
  // Strings are shown without their JSON quotes. Other values are shown as JSON text: 5 becomes
  // "5" and [1,2] becomes "[1,2]".
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace

TfrmSetting* frmSetting = nullptr;

TfrmSetting::TfrmSetting(QWidget* owner)
    : QDialog(owner),
      FGrid(new TPropertyGrid(this)),
      FSearchPane(new QWidget(this)),
      FSearch(new QComboBox(FSearchPane)),
      FButton(new QPushButton(tr("Clear"), FSearchPane)),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                        QDialogButtonBox::Help,
                                    this)),
      FTimer(new QTimer(this)),
      FPopup(new QMenu(this)),
      FDeleteAction(FPopup->addAction(tr("Delete"))),
      FPackages(new TNuGetPackageSearch(this)) {
  resize(534, 466);
  auto* layout = new QVBoxLayout(this);
  auto* searchLayout = new QHBoxLayout(FSearchPane);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->addWidget(new QLabel(tr("Search"), FSearchPane));
  FSearch->setEditable(true);
  FSearch->setMaxVisibleItems(10);
  FSearch->setInsertPolicy(QComboBox::NoInsert);
  FSearch->setCompleter(nullptr);  // no auto-select
  FSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Typing is watched through eventFilter, which restarts the search timer when a key is released.
  FSearch->lineEdit()->installEventFilter(this);
  searchLayout->addWidget(FSearch, 1);
  searchLayout->addWidget(FButton);
  FButton->setEnabled(false);
  FSearchPane->setFixedHeight(29);
  layout->addWidget(FSearchPane);
  layout->addWidget(FGrid, 1);
  layout->addWidget(FButtons);

  // Bound rows keep their changes until OK writes them (SetApplyOnOK).
  FGrid->SetDeferredWrites(true);
  FGrid->SetHeaderWidth(250);
  FGrid->SetMinValueWidth(100);
  FGrid->SetImages(RowPictures());

  FTimer->setInterval(200);
  // A restart begins the 200 ms again, so quick typing leads to one search after the last key
  // instead of one per key.
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, &TfrmSetting::Timer1Timer);
  connect(FButton, &QPushButton::clicked, this, &TfrmSetting::ButtonClick);
  connect(FButtons, &QDialogButtonBox::accepted, this, [this] {
    // The order matters: bound values are written only after CheckInput has passed, and the dialog
    // closes only if that write succeeds too.
    if (CheckInput() && (!FApplyOnOK || FGrid->ApplyBindings())) accept();
  });
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FButtons, &QDialogButtonBox::helpRequested, this, Guarded([this] {
    if (OnHelp) OnHelp(Help);
  }));
  connect(FGrid, &TPropertyGrid::EditValueChanged, this, &TfrmSetting::ValueChanged);
  connect(FGrid, &TPropertyGrid::RowImageClicked, this, &TfrmSetting::ImageClicked);
  connect(FGrid, &TPropertyGrid::FocusedRowChanged, this, [this] { UpdatePopup(); });
  connect(FDeleteAction, &QAction::triggered, this, &TfrmSetting::DeleteCurrentRow);
  connect(FPackages, &TNuGetPackageSearch::Replied, this, &TfrmSetting::PackageReplied);
  connect(FPackages, &TNuGetPackageSearch::Failed, this, [this] { PackageFailed(); });

  CreateDesignedRows();
  UpdatePopup();
  // A dialog without an owner has no search pane.
  if (!owner) {
    FSearchPane->hide();
    FSearchPaneShown = false;
  }
}

TfrmSetting::~TfrmSetting() {
  // Override cursors form a stack for the whole application. If the dialog goes away during a
  // package search, its wait cursor has to be taken off here or it would stay.
  if (FCursorShown) QApplication::restoreOverrideCursor();
  if (frmSetting == this) frmSetting = nullptr;
}

void TfrmSetting::SetBaseFolder(const QString& folder) {
  FBaseFolder = folder;
  // The folder ends with a slash so that LoadFromFiles can append to it: "/srv/app" becomes
  // "/srv/app/". An empty folder stays empty.
  if (!FBaseFolder.isEmpty() && !FBaseFolder.endsWith(u'/')) FBaseFolder += u'/';
}

void TfrmSetting::CreateDesignedRows() {
  // These two names are how rSourceTable and rTargetTable find the rows. After ClearRows the rows
  // are gone, so users of those methods must test for null.
  for (const auto& [name, caption] : {std::pair{QStringLiteral("rSourceTable"), tr("Source table")},
                                      std::pair{QStringLiteral("rTargetTable"), tr("Target table")}}) {
    TPropertyRow* row = FGrid->AddRow(name, caption, ekList);
    row->SetImageIndex(imgTable);
  }
}

TPropertyRow* TfrmSetting::rSourceTable() const { return FGrid->RowByName(QStringLiteral("rSourceTable")); }
TPropertyRow* TfrmSetting::rTargetTable() const { return FGrid->RowByName(QStringLiteral("rTargetTable")); }

// A row that LoadFromFile did not put into the map gives an empty section name.
QString TfrmSetting::RowSection(const TPropertyRow* row) const { return FSections.value(row); }

bool TfrmSetting::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }

void TfrmSetting::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FGrid->isEnabled()) FGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmSetting::ClearRows() {
  FGrid->Clear();
  // The map is keyed by row pointers, which mean nothing once the grid has dropped its rows, so
  // both are cleared together.
  FSections.clear();
}

// ---------------------------------------------------------------------------------------
// Filling

void TfrmSetting::LoadFromFile(const QString& FileName, bool UseCheckbox) {
  // The argument may be the XML itself instead of a path, recognised by its "<?xml" start. Parsing
  // comes before ClearRows, so the old rows remain if it throws.
  const IXMLQzsettingType root =
      FileName.startsWith(QStringLiteral("<?xml"), Qt::CaseInsensitive)
          ? GetQzsetting(ParseXmlText(FileName))
          : LoadQzsetting(FileName);
  ClearRows();
  FGrid->BeginUpdate();
  FSearch->clear();
  // With tag 0, ValueChanged leaves the check pictures alone, so values set while filling do not
  // tick their rows. The final tag is set after the last row.
  FGridTag = 0;
  // Ends the grid update on every way out, including an exception.
  struct TUpdateEnd {
    TPropertyGrid* Grid;
    ~TUpdateEnd() { Grid->EndUpdate(); }
  } updateEnd{FGrid};

  // A file with a single section gets no category row, and its settings stand at the top level.
  const bool categories = root->Count() > 1;
  for (int s = 0; s < root->Count(); ++s) {
    const IXMLSectionType section = root->Section(s);
    const QString sectionName = section->Name();
    QString categoryName = sectionName;
    // The category's row name is the section name without dashes and spaces: "Date-Time Format"
    // becomes "DateTimeFormat". A section is skipped if a row already has either form of the name.
    categoryName.remove(u'-').remove(u' ');
    if (FGrid->RowByName(sectionName) || FGrid->RowByName(categoryName)) continue;
    TPropertyRow* category = categories ? FGrid->AddCategory(categoryName, sectionName) : nullptr;
    for (int i = 0; i < section->Count(); ++i) {
      const IXMLSettingType setting = section->Setting(i);
      if (setting->HasAttribute(QStringLiteral("hidden")) &&
          !FalseText(setting->GetAttribute(QStringLiteral("hidden"))))
        continue;
      const QString id = setting->Id();
      // Row names must be unique for RowByName, so the first setting with a given id is kept and
      // later ones are dropped.
      if (FGrid->RowByName(id)) continue;
      const bool readOnly = setting->HasAttribute(QStringLiteral("readonly")) &&
                            !FalseText(setting->GetAttribute(QStringLiteral("readonly")));
      const QString type = setting->Type().toUpper();
      const QStringList options = FromCommaText(setting->Options());

      TPropertyRow* row = FGrid->AddRow(id, setting->Name(), ekText, category);
      FSections.insert(row, sectionName);
      if (UseCheckbox) row->SetImageIndex(imgUnchecked);
      int code = rtText;
      bool checkBox = false;
      // Options outrank the type: a BOOLEAN setting with options becomes a plain list and keeps
      // the text code.
      if (!options.isEmpty()) {
        row->SetKind(ekList);
        row->SetItems(options);
      } else if (type == QStringLiteral("BOOLEAN")) {
        code = rtBoolean;
        // With UseCheckbox the row picture is the tick that marks the setting as chosen, so the
        // value gets a True/False list instead of a second check box.
        if (UseCheckbox) {
          row->SetKind(ekList);
          row->SetItems({QStringLiteral("True"), QStringLiteral("False")});
        } else {
          row->SetKind(ekCheck);
          row->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
          checkBox = true;
        }
      } else if (type == QStringLiteral("INTEGER")) {
        code = rtInteger;
        row->SetKind(ekSpin);
        // A limit is set only if the attribute is present, so a missing one is not taken for a
        // limit of its own.
        if (setting->HasAttribute(QStringLiteral("min"))) row->SetMin(setting->Min());
        if (setting->HasAttribute(QStringLiteral("max"))) row->SetMax(setting->Max());
      } else if (type == QStringLiteral("FONT")) {
        row->SetKind(ekFont);
      } else if (type == QStringLiteral("MEMO")) {
        row->SetKind(ekMemo);
        row->SetHeight(75);
        row->SetMemoWantsReturns(false);
      } else if (type == QStringLiteral("IMAGE")) {
        code = rtImage;
      }
      row->SetTag(code);
      row->SetClearOnDelete(row->Kind() != ekMemo);
      row->SetReadOnly(readOnly);

      // The value, by the section's source: the rows of the registry and of the project's
      // settings are bound to them.
      QVariant def;
      // def stays invalid when the file gives no value, which the code below reads as no default.
      // For a BOOLEAN, "0" becomes "False" and "1" becomes "True", the texts the row works with.
      if (!setting->Value().isEmpty()) {
        if (type == QStringLiteral("BOOLEAN"))
          def = BoolToText(setting->Value() != QStringLiteral("0"));
        else
          def = setting->Value();
      }
      // General settings live in the registry under their id, with the value type taken from the
      // setting's type. The default from the file is not used for them.
      if (sectionName == QStringLiteral("General")) {
        TRegistryValueType valueType = rvText;
        if (type == QStringLiteral("INTEGER"))
          valueType = rvInteger;
        else if (type == QStringLiteral("DOUBLE") || type == QStringLiteral("FLOAT"))
          valueType = rvFloat;
        row->Bind(std::make_unique<TRegistryBinding>(kGeneralSection, id, valueType));
      } else if (sectionName == QStringLiteral("Locale") || sectionName == QStringLiteral("Project")) {
        // A check-box row passes no default, because TBoolTextBinding turns an unset value into
        // text anyway. Without a model or a binding the row shows a plain unbound value: "False"
        // for a check box, otherwise the default.
        std::unique_ptr<TPropertyBinding> binding =
            FModel ? FModel->SettingBinding(id, checkBox ? QVariant() : def) : nullptr;
        if (binding && checkBox) binding = std::make_unique<TBoolTextBinding>(std::move(binding));
        if (binding)
          row->Bind(std::move(binding));
        else if (checkBox)
          row->SetValue(BoolToText(false));
        else if (def.isValid())
          row->SetValue(def);
      } else if (sectionName == QStringLiteral("Convert") && def.isValid()) {
        row->SetValue(def);
      }
    }
  }
  FGridTag = UseCheckbox ? 1 : 0;
}

void TfrmSetting::LoadFromFiles(const QList<TLanguageFileEntry>& SL) {
  Help = QStringLiteral("tools.htm#lang");
  ClearRows();
  FGrid->BeginUpdate();
  for (int i = 0; i < SL.size(); ++i) {
    try {
      const IXMLQzlanguageType language =
          LoadQzlanguage(FBaseFolder + QStringLiteral("languages/") + SL[i].FileName);
      if (language->NodeName() != QStringLiteral("qz-language")) continue;
      // The row name carries the index in SL, so a row can be matched to its entry even when other
      // files were skipped. Entry 2 is "_2" whether or not entry 1 loaded.
      TPropertyRow* row = FGrid->AddRow(QStringLiteral("_%1").arg(i), language->Name(), ekCheck);
      row->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
      row->SetImageIndex(imgLanguage);
      // Without a recorded selection the row keeps no value, which is different from "False".
      if (SL[i].HasSelection) row->SetValue(BoolToText(SL[i].Selected));
    } catch (const EXMLBindingError&) {
      // a language file that does not load is not offered
    }
  }
  FGrid->EndUpdate();
}

void TfrmSetting::LoadFromNodes(const QList<QDomElement>& NodeList) {
  Help = QStringLiteral("aspsetup.htm#audit");
  const QString table = FModel ? FModel->AuditTrailTable() : QString();
  // Without an audit trail table the list stays empty and the rows remain free text; with one they
  // become lists of its fields.
  const QStringList fields = !table.isEmpty() && FModel ? FModel->FieldNames(table) : QStringList();
  ClearRows();
  for (const QDomElement& node : NodeList) {
    const QString id = node.attribute(QStringLiteral("id"));
    TPropertyRow* row = FGrid->AddRow(id, node.attribute(QStringLiteral("desc")), ekText);
    row->SetImageIndex(imgField);
    std::unique_ptr<TPropertyBinding> binding = FModel ? FModel->SettingBinding(id, QVariant()) : nullptr;
    if (!table.isEmpty()) {
      row->SetKind(ekList);
      row->SetItems(fields);
      row->SetDropDownRows(12);
      // A setting that names no field of the table is cleared (the component refuses no
      // setting that has a name).
      const QVariant stored = binding ? binding->Read() : QVariant();
      // This write goes directly to the setting before the row is bound, so it takes effect on
      // loading and not on OK. If the field list contains a blank entry, an unset setting matches
      // it and is left as it is.
      if (binding && !fields.contains(stored.isValid() && !stored.isNull() ? stored.toString() : QString())) {
        QString error;
        binding->Write(QString(), error);
      }
    }
    // The binding is moved into the row last, because the check above still reads and writes
    // through it.
    if (binding) row->Bind(std::move(binding));
  }
}

void TfrmSetting::LoadFromJson(const QString& Json) {
  const std::string text = Json.trimmed().toStdString();
  if (text.empty()) return;
  // Parsing without exceptions gives a discarded value for malformed text, and the next line then
  // adds no rows. The ordered type keeps the keys in the order of the text.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return;
  for (const auto& [name, value] : json.items()) {
    // Rows are added to those already present, since nothing is cleared here. SetAllowAdd(true)
    // clears the grid, so it has to be called before this method.
    TPropertyRow* row = FGrid->AddRow(QString(), QString::fromStdString(name), ekText);
    if (!value.is_null()) row->SetValue(JsonValueText(value));
  }
}

void TfrmSetting::SetAllowAdd(bool value) {
  FAllowAdd = value;
  if (!value) return;
  ClearRows();
  FButton->setText(tr("Add"));
  // Connected once (a lambda cannot be a unique connection, which Qt refuses outright).
  if (FGrid->Tree()->contextMenuPolicy() != Qt::CustomContextMenu) {
    // The changed menu policy also serves as the mark that the connection exists, so a second call
    // does not open the menu twice.
    FGrid->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid->Tree(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
      UpdatePopup();
      FPopup->popup(FGrid->Tree()->viewport()->mapToGlobal(pos));
    });
  }
  FPackages->SetServiceAddress(
      AppSettings().ReadString(kGeneralSection, QStringLiteral("PackageSearchService"), QString()));
  UpdatePopup();
}

// ---------------------------------------------------------------------------------------
// Search box

bool TfrmSetting::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and still goes on to the base class, so typing works as usual.
  if (watched == FSearch->lineEdit() && event->type() == QEvent::KeyRelease) FTimer->start();
  return QDialog::eventFilter(watched, event);
}

void TfrmSetting::Timer1Timer() {
  FTimer->stop();
  if (FAllowAdd)
    StartPackageSearch();
  else
    Filter();
}

void TfrmSetting::Filter() {
  FButton->setEnabled(false);
  // The open editor may belong to a row that is about to be hidden.
  FGrid->CloseEditor();
  const QString text = FSearch->currentText().trimmed();
  FGrid->BeginUpdate();
  for (TPropertyRow* row : FGrid->Rows()) {
    // Category rows stay visible whatever is typed. Other rows match on any part of the caption
    // regardless of case, so "col" keeps "Text Color", and an empty text shows all rows again.
    if (row->IsCategory()) continue;
    row->SetVisible(text.isEmpty() || row->Caption().contains(text, Qt::CaseInsensitive));
  }
  FGrid->EndUpdate();
  FButton->setEnabled(true);
}

void TfrmSetting::StartPackageSearch() {
  FButton->setEnabled(false);
  // Without the IsInternetConnected callback the connection is taken as present. The button is off
  // during a search, so both early exits must turn it on again.
  if (IsInternetConnected && !IsInternetConnected()) {
    FButton->setEnabled(true);
    return;
  }
  if (!FPackages->Search(FSearch->currentText().trimmed())) {
    FButton->setEnabled(true);
    return;
  }
  // The flag keeps the wait cursor from being pushed twice when a new search starts before the
  // last reply, since a reply takes off just one.
  if (!FCursorShown) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FCursorShown = true;
  }
}

void TfrmSetting::PackageReplied(TNuGetPackageSearch::TReplyKind kind,
                                 const QList<TNuGetPackage>& packages) {
  if (FCursorShown) {
    QApplication::restoreOverrideCursor();
    FCursorShown = false;
  }
  if (kind == TNuGetPackageSearch::rkList) {
    // Clearing the box also clears the typed text, so it is saved and put back after the results
    // are in.
    const QString typed = FSearch->currentText();
    const QSignalBlocker blocker(FSearch);
    FSearch->clear();
    for (const TNuGetPackage& package : packages)
      FSearch->addItem(package.Id, package.Version.isEmpty() ? QVariant() : QVariant(package.Version));
    // No result counts as chosen until the user picks one, because ButtonClick takes the version
    // from the current item.
    FSearch->setCurrentIndex(-1);
    FSearch->setEditText(typed);
    if (isVisible() && FSearch->count() > 0) FSearch->showPopup();
  }
  // A reply that reads as no object leaves the button usable too, so the typed name can
  // still be added.
  FButton->setEnabled(true);
}

void TfrmSetting::PackageFailed() {
  if (FCursorShown) {
    QApplication::restoreOverrideCursor();
    FCursorShown = false;
  }
  FButton->setEnabled(true);
}

void TfrmSetting::ButtonClick() {
  if (!FAllowAdd) {
    // Setting the text in code releases no key, so the timer is started by hand to make Filter
    // show all rows again.
    FSearch->setEditText(QString());
    FTimer->start();
    FGrid->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString text = FSearch->currentText().trimmed();
  if (text.isEmpty()) return;
  // A package that is already listed is focused instead of added a second time.
  if (TPropertyRow* existing = FGrid->RowByCaption(text); existing && !existing->IsCategory()) {
    FGrid->SetFocusedRow(existing);
    return;
  }
  // The caption becomes a package id of the project: only a well-formed one is taken.
  if (!TNuGetPackageSearch::IsValidPackageId(text)) {
    ErrorBox(tr("\"%1\" is not a valid package name.").arg(text));
    return;
  }
  TPropertyRow* row = FGrid->AddRow(QString(), text, ekText);
  const int index = FSearch->currentIndex();
  // The current index can lag behind the text: after picking "Foo" and typing on to "FooBar" it
  // still points to "Foo". The version is taken only while both texts agree, otherwise the row
  // starts without one.
  if (index >= 0 && FSearch->itemText(index) == FSearch->currentText()) {
    const QVariant version = FSearch->itemData(index);
    if (version.isValid()) row->SetValue(version.toString());
  }
  FGrid->SetFocusedRow(row);
}

// ---------------------------------------------------------------------------------------
// Rows

void TfrmSetting::ValueChanged(TPropertyRow* row) {
  // Runs after a LoadFromFile with check boxes: entering a value ticks the row and emptying it
  // removes the tick. Rows without a picture are left out.
  if (FGridTag == 1 && row->ImageIndex() >= 0) row->SetImageIndex(IsEmptyValue(row) ? imgUnchecked : imgChecked);
  if (windowTitle() == QStringLiteral("Copy Field Settings")) {
    if (row == rTargetTable())
      TargetTableChanged();
    else if (row == rSourceTable())
      SourceTableChanged();
  }
}

void TfrmSetting::ImageClicked(TPropertyRow* row) {
  // Only rows directly below a category can be ticked by a click on the picture. In a file with
  // one section the tick follows the value alone.
  if (FGridTag != 1 || row->IsCategory() || !row->Parent() || !row->Parent()->IsCategory()) return;
  if (row->ImageIndex() == imgUnchecked)
    row->SetImageIndex(imgChecked);
  else if (row->ImageIndex() == imgChecked)
    row->SetImageIndex(imgUnchecked);
}

void TfrmSetting::TargetTableChanged() {
  TPropertyRow* target = rTargetTable();
  if (!target) return;
  for (TPropertyRow* child : target->Children()) FGrid->DeleteRow(child);
  const QString table = target->Text();
  if (!table.isEmpty() && FModel) {
    QStringList fields = FModel->FieldNames(table);
    // A leading blank entry is useful in a list to choose from but names no field, so it gets no
    // row.
    if (!fields.isEmpty() && fields.first().isEmpty()) fields.removeFirst();
    for (const QString& field : fields) {
      TPropertyRow* row = FGrid->AddRow(QString(), field, ekList, target);
      row->SetImageIndex(imgField);
      row->SetDropDownRows(12);
    }
  }
  // The new rows have no choices yet; this fills them from the source table and preselects
  // matching names.
  SourceTableChanged();
}

void TfrmSetting::SourceTableChanged() {
  TPropertyRow* source = rSourceTable();
  TPropertyRow* target = rTargetTable();
  if (!source || !target || source->Text().isEmpty() || !FModel) return;
  const QStringList fields = FModel->FieldNames(source->Text());
  for (TPropertyRow* row : target->Children()) {
    // Drops the choice made for the previous source table before the new fields are offered.
    row->Clear();
    row->SetItems(fields);
    for (const QString& field : fields) {
      // Names match regardless of case, and the value takes the spelling of the source: a target
      // "OrderID" is mapped to a source field "orderid". Rows without a match stay empty for the
      // user to fill.
      if (field.compare(row->Caption(), Qt::CaseInsensitive) == 0) {
        row->SetValue(field);
        break;
      }
    }
  }
}

void TfrmSetting::UpdatePopup() {
  TPropertyRow* row = FGrid->FocusedRow();
  FDeleteAction->setEnabled(FAllowAdd && row && !row->IsCategory());
}

void TfrmSetting::DeleteCurrentRow() {
  // The state is worked out afresh, because the action must not act on a category or outside add
  // mode.
  UpdatePopup();
  TPropertyRow* row = FGrid->FocusedRow();
  if (!FDeleteAction->isEnabled() || !row) return;
  if (MessageDlg(tr("Are you sure you want to delete current row?"), mtConfirmation, mbYes | mbNo) == mrYes)
    FGrid->DeleteRow(row);
}

// ---------------------------------------------------------------------------------------
// Input checks

bool TfrmSetting::Refuse(const QString& message, TPropertyRow* focus) {
  DialogService().MessageDlg(message, mtError, mbOK);
  if (focus) FGrid->SetFocusedRow(focus);
  // The result is false so that CheckInput can report and fail in one return statement.
  return false;
}

QString TfrmSetting::RowText(const QString& name) const {
  const TPropertyRow* row = FGrid->RowByName(name);
  // A missing row reads like an empty one, so the checks treat both as missing input.
  return row ? row->Text().trimmed() : QString();
}

bool TfrmSetting::CheckInput() {
  // Ends a running edit first so that the checks see the final values; if the grid refuses to
  // close the editor, OK is refused too.
  if (!FGrid->CloseEditor()) return false;
  // The title is compared with fixed English text. A title that matches no branch passes without
  // further checks.
  const QString caption = windowTitle();
  if (caption == QStringLiteral("Copy Field Settings")) {
    TPropertyRow* source = rSourceTable();
    TPropertyRow* target = rTargetTable();
    if (!source || source->Text().isEmpty()) return Refuse(tr("Missing source table."), source);
    if (!target || target->Text().isEmpty()) return Refuse(tr("Missing target table."), target);
    if (source->Text() == target->Text())
      return Refuse(tr("Source table and target table should not be the same table."), source);
  } else if (caption == QStringLiteral("Languages")) {
    bool any = false;
    for (const TPropertyRow* row : FGrid->Rows())
      if (!row->IsCategory() && TextToBool(row->Text())) any = true;
    if (!any) return Refuse(tr("No languages are selected."));
  } else if (caption == QStringLiteral("Custom File")) {
    const QString name = RowText(QStringLiteral("FileName"));
    static const QRegularExpression valid(QStringLiteral("^[\\w\\-\\. ]+$"));
    // "." and ".." pass the pattern but name folders, not a file of the site.
    static const QRegularExpression dotsOnly(QStringLiteral("^[. ]+$"));
    // "my-page.php" passes, "a/b" fails on the slash, and ".." is caught by the second pattern.
    if (!valid.match(name).hasMatch() || dotsOnly.match(name).hasMatch())
      return Refuse(tr("Invalid file name. Please use alphanumeric characters only."));
    if (FModel) {
      FModel->SetBookmark();
      // Goes back to the bookmark on every return below, including the refusal for a duplicate
      // name.
      struct TRestore {
        TSettingDialogModel* Model;
        ~TRestore() { Model->GotoBookmark(); }
      } restore{FModel};
      // With Tag 1 the current table may keep its own name, even in different case; without this
      // exception it would collide with itself in the list.
      const bool keepsOwnName =
          Tag == 1 && name.compare(FModel->CurrentTableName(), Qt::CaseInsensitive) == 0;
      if (!keepsOwnName) {
        for (const QString& table : FModel->TableNames())
          if (table.compare(name, Qt::CaseInsensitive) == 0) return Refuse(tr("File name already exists."));
      }
    }
  } else if (caption == QStringLiteral("Set Field Properties for Selected Fields")) {
    bool pictures = false;
    bool checked = false;
    // The check applies only if rows carry check pictures. A grid loaded without them passes with
    // nothing ticked.
    for (const TPropertyRow* row : FGrid->Rows()) {
      if (row->ImageIndex() == imgUnchecked || row->ImageIndex() == imgChecked) pictures = true;
      if (row->ImageIndex() == imgChecked) checked = true;
    }
    if (pictures && !checked) return Refuse(tr("No field properties are selected."));
  } else if (caption == QStringLiteral("Add Custom Field")) {
    const QString name = RowText(QStringLiteral("FldName"));
    if (name.isEmpty()) return Refuse(tr("Please enter field name."));
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!valid.match(name).hasMatch())
      return Refuse(tr("Invalid field name. Please use alphanumeric characters only."));
    if (FModel) {
      const QString table = FModel->CurrentTableName();
      // Field names are compared regardless of case, so "Total" is refused when "total" exists.
      for (const QString& field : FModel->FieldNames(table))
        if (field.compare(name, Qt::CaseInsensitive) == 0)
          return Refuse(tr("Field '%1' already exists.").arg(name));
      QString expression = RowText(QStringLiteral("FldSQL"));
      // An empty expression becomes an empty SQL string literal, so the field has an expression in
      // any case.
      if (expression.isEmpty()) expression = QStringLiteral("''");
      // The field is created here, within the check itself, so that a failure can be shown with
      // the model's error while the dialog stays open with the input intact.
      if (!FModel->AddCustomField(table, name, expression))
        return Refuse(tr("Failed to add Custom Field.") + QStringLiteral("\r\n") + FModel->LastError().trimmed());
    }
  } else if (caption == QStringLiteral("Edit Custom Field")) {
    if (FModel && !FModel->CurrentTableName().isEmpty() && !FModel->CurrentFieldName().isEmpty()) {
      QString expression = RowText(QStringLiteral("FldSQL"));
      if (expression.isEmpty()) expression = QStringLiteral("''");
      // An unchanged expression makes no call to the model, and OK simply closes.
      if (expression != FModel->CurrentFieldExpression() &&
          !FModel->EditCustomField(FModel->CurrentTableName(), FModel->CurrentFieldName(), expression))
        return Refuse(tr("Failed to edit Custom Field.") + QStringLiteral("\r\n") + FModel->LastError().trimmed());
    }
  } else if (caption == QStringLiteral("NuGet Packages")) {
    // Package names and versions go into the project as they stand here: only well-formed
    // ones leave the dialog.
    for (TPropertyRow* row : FGrid->Rows()) {
      if (row->IsCategory()) continue;
      if (!TNuGetPackageSearch::IsValidPackageId(row->Caption()))
        return Refuse(tr("\"%1\" is not a valid package name.").arg(row->Caption()), row);
      // The version may be left empty; the package name may not.
      if (!row->Text().isEmpty() && !TNuGetPackageSearch::IsValidPackageVersion(row->Text()))
        return Refuse(tr("\"%1\" is not a valid package version.").arg(row->Text()), row);
    }
  }
  return true;
}
