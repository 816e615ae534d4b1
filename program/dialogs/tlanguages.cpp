/*
 * Keeps a project's language choice in step with the XML files in the "languages/" folder and
 * edits JSON locale files through the generic settings dialog. The language methods share one
 * path: the folder is listed and marked against the project's stored list, then files that do not
 * load as languages are dropped, and the rest feed the default-language list or the selection
 * dialog. Results go straight into the project held by the application state. Locale editing does
 * not use that path: a definition document supplies the rows, the chosen file supplies values over
 * them, and OK writes the rows back to that file.
 */
#include "program/dialogs/tlanguages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <nlohmann/json.hpp>

#include "program/core/tappstate.h"
#include "program/dialogs/tfrmsetting.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tpropertygrid.h"

using ordered_json = nlohmann::ordered_json;

namespace {

const QString kMessage33 = QStringLiteral(
    "Note that data stored in your database must be in unicode or utf-8 for multi-language to work properly.\r\n"
    "The project's charset has been set to 'utf-8'.\r\n\r\nTo select languages, click Tools->Languages.");

bool ContainsIgnoringCase(const QStringList& AList, const QString& AText) {
  return AList.contains(AText, Qt::CaseInsensitive);
}

}  // namespace

TLanguages::TLanguages(TAppState& AState) : FState(AState) {}

// The leading "::" picks the free function; without it the call would find this member again and
// recurse without end.
bool TLanguages::IsLanguageTag(const QString& AId) { return ::IsLanguageTag(AId); }

// Listing can also write to the project, so calling it is not a pure read.
QList<TLangProp> TLanguages::GetLanguageFiles() {
  const QString folder = FState.BaseFolder + QStringLiteral("languages/");
  // "*.xml" in any letter case, as the template's files may be named.
  QStringList names;
  // Without the Hidden and System flags Qt would leave such files out of the listing.
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (info.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0) names << info.fileName();
  names.sort(Qt::CaseInsensitive);
  if (names.isEmpty()) {
    ErrorBox("Language files not found in " + folder + ".");
    return {};
  }
  const TZKProject& project = FState.Project;
  // With one file there is nothing to choose, so it becomes the project's language list. This must
  // come before the list is read back below, so that the file is marked as selected.
  if (names.size() == 1) {
    project.SetLanguages(names.first());
    if (project.DefaultLanguage().compare(names.first(), Qt::CaseInsensitive) != 0)
      project.SetDefaultLanguage(names.first());
  }
  const QStringList chosen = FromCommaText(project.Languages());
  QList<TLangProp> result;
  for (const QString& name : names) {
    TLangProp prop;
    prop.XmlFile = name;
    prop.Selected = ContainsIgnoringCase(chosen, name);
    result << prop;
  }
  return result;
}

// Keeps the order of the input and completes each entry with the id and description read from its
// file.
QList<TLanguages::TLanguageFile> TLanguages::UsableFiles(const QList<TLangProp>& AFiles) const {
  QList<TLanguageFile> result;
  for (const TLangProp& file : AFiles) {
    // A file that does not load, is no language file or carries an id that is no language
    // tag is left out without a message.
    try {
      const IXMLQzlanguageType language = LoadQzlanguage(FState.BaseFolder + QStringLiteral("languages/") + file.XmlFile);
      if (language->NodeName() != QStringLiteral("qz-language") || !IsLanguageTag(language->Id())) continue;
      TLanguageFile usable{file, language->Name()};
      usable.Prop.Id = language->Id();
      usable.Prop.Desc = language->Desc();
      result << usable;
    } catch (const ECorvaneError&) {
    }
  }
  return result;
}

QList<TLanguageItem> TLanguages::cbDefLangDropDown() {
  const QList<TLangProp> files = GetLanguageFiles();
  const bool multi = FState.Project.MultiLanguage();
  QList<TLanguageItem> items;
  // In multi-language mode the default must be one of the selected languages; otherwise every
  // usable file is offered.
  for (const TLanguageFile& file : UsableFiles(files))
    if (!multi || file.Prop.Selected) items << TLanguageItem{file.Name, file.Prop.XmlFile};
  return items;
}

void TLanguages::cbDefLangChange(const TLanguageItem* AItem) {
  if (AItem) FState.Project.SetDefaultLanguage(AItem->XmlFile);
}

// Fills the list and returns the index to show, or -1 when it is empty. A stored default that is
// not offered is replaced by the first item: with items English.xml and German.xml and a stored
// French.xml, the result is 0 and English.xml is stored.
int TLanguages::SelectDefaultLanguage(QList<TLanguageItem>& AItems) {
  AItems = cbDefLangDropDown();
  const QString current = FState.Project.DefaultLanguage();
  int index = -1;
  for (int i = 0; i < AItems.size(); ++i) {
    if (AItems[i].XmlFile.compare(current, Qt::CaseInsensitive) == 0) {
      index = i;
      break;
    }
  }
  if (index < 0 && !AItems.isEmpty()) index = 0;
  cbDefLangChange(index >= 0 ? &AItems[index] : nullptr);
  return index;
}

void TLanguages::chkMultiLangPropertiesChange(bool AChecked) {
  const TZKProject& project = FState.Project;
  project.SetMultiLanguage(AChecked);
  // Switching off changes the flag alone; the code page and charset stay as they are.
  if (!AChecked) return;
  project.SetCodePage(65001);
  project.SetHtmlCharset(QStringLiteral("utf-8"));
  FState.ShowAgainMessage(33, mtInformation, kMessage33);
  // Runs last because the default-language list depends on the multi-language flag stored above.
  if (RefreshDefaultLanguage) RefreshDefaultLanguage();
}

void TLanguages::dxBarBtnLangClick(QWidget* AParent) {
  const QList<TLanguageFile> files = UsableFiles(GetLanguageFiles());
  TfrmSetting dlg(AParent);
  dlg.setWindowTitle(QStringLiteral("Languages"));
  dlg.SetBaseFolder(FState.BaseFolder);
  QList<TLanguageFileEntry> entries;
  for (const TLanguageFile& file : files) entries << TLanguageFileEntry{file.Prop.XmlFile, true, file.Prop.Selected};
  dlg.LoadFromFiles(entries);
  if (!dlg.Execute()) return;

  QStringList chosen;
  // A row is matched to its file by name, "_" plus the index in the entries list, so "_2" means
  // entries.at(2). The list must therefore keep its order while the dialog is open.
  for (TPropertyRow* row : dlg.vgSetting()->Rows()) {
    if (row->IsCategory() || !row->Name().startsWith(u'_')) continue;
    bool ok = false;
    const int position = row->Name().mid(1).toInt(&ok);
    if (ok && position >= 0 && position < entries.size() && TextToBool(row->Text())) chosen << entries.at(position).FileName;
  }
  const TZKProject& project = FState.Project;
  project.SetLanguages(CommaText(chosen));
  // A default that was just deselected would no longer be offered in multi-language mode, so the
  // first chosen file takes its place. An empty choice leaves the default alone.
  if (project.MultiLanguage() && !chosen.isEmpty() && !ContainsIgnoringCase(chosen, project.DefaultLanguage())) {
    project.SetDefaultLanguage(chosen.first());
    if (RefreshDefaultLanguage) RefreshDefaultLanguage();
  }
}

void TLanguages::dxBarBtnLocaleClick(QWidget* AParent) {
  // 1.
  TFileDialogOptions options;
  options.Filter = QStringLiteral("JSON file (*.json)|*.JSON");
  options.InitialDir = FState.BaseFolder + QStringLiteral("locales");
  const QStringList picked = DialogService().OpenFileDialog(options);
  if (picked.isEmpty()) return;
  const QString file = picked.first();

  // 2.-3.
  const QByteArray previous = QFileInfo::exists(file) ? ReadUtf8File(file).toUtf8() : QByteArray();
  const QString definition = FState.BaseFolder + QStringLiteral("src/locale.xml");
  if (!QFileInfo::exists(definition)) {
    ErrorBox("File " + definition + " not found.");
    return;
  }

  // 4.
  TfrmSetting dlg(AParent);
  dlg.setWindowTitle("Locale Settings - " + QFileInfo(file).fileName());
  dlg.Help = QStringLiteral("aspsetup.htm");
  dlg.SetBaseFolder(FState.BaseFolder);
  // Apply-on-OK stays off here, so OK does not write bound rows to the registry or project; the
  // values go to the chosen file only.
  dlg.LoadFromFile(definition, false);
  TPropertyGrid* grid = dlg.vgSetting();

  // 5. The file's values over the definition's; content that is no JSON object sets nothing.
  const ordered_json json = ordered_json::parse(previous.constData(), previous.constData() + previous.size(), nullptr, false);
  if (json.is_object()) {
    for (const auto& [name, value] : json.items()) {
      TPropertyRow* row = grid->RowByName(QString::fromStdString(name));
      if (!row || row->IsCategory()) continue;
      // Values are turned into what the row's editor holds, so that saving can reverse it: 1 in a
      // check row becomes "True" and is saved as 1 again.
      if (value.is_null())
        row->SetValue(QVariant());
      else if (value.is_boolean())
        row->SetValue(value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False"));
      else if (value.is_number() && row->Kind() == ekCheck)
        row->SetValue(value.dump() == "0" ? QStringLiteral("False") : QStringLiteral("True"));
      else
        row->SetValue(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                        : QString::fromStdString(value.dump()));
    }
  }

  // 6.
  if (!dlg.Execute()) return;

  // 7.
  ordered_json result = ordered_json::object();
  // The ordered JSON type keeps insertion order, so the saved names follow the order of the grid.
  for (TPropertyRow* row : grid->Rows()) {
    if (row->IsCategory()) continue;
    const std::string name = row->Name().toStdString();
    // Tested before the row kinds; otherwise an unset check or spin row would be saved as 0
    // instead of null.
    if (row->IsNull()) {
      result[name] = nullptr;
    } else if (row->Kind() == ekCheck) {
      result[name] = row->Text() == QStringLiteral("True") ? 1 : 0;
    } else if (row->Kind() == ekSpin) {
      // Text that is no number yields 0. "12" is saved as 12 and "1.5" as 1.5; the 9e15 limit
      // stays below 2^53, where a double still holds every whole number exactly and the cast
      // cannot overflow.
      const double number = row->Text().toDouble();
      // A whole number is written as one ("0", not "0.0").
      if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9e15)
        result[name] = static_cast<long long>(number);
      else
        result[name] = number;
    } else {
      // Other rows are saved as strings, so a number 5 read into a text row comes back as "5".
      result[name] = row->Text().toStdString();
    }
  }

  // 8.
  const QByteArray content = result.empty() ? previous : QByteArray::fromStdString(result.dump());
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old locale file intact.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
    throw ECorvaneError("Cannot write " + file + ": " + out.errorString());
}
