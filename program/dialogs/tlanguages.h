#pragma once
// The project's languages: the language files of the template ("languages/*.xml"), which of
// them the project uses and which is its default, the "Multi-language" switch, Tools >
// Languages, and Tools > Locale Settings, which edits a locale file of the template.
#include <QList>
#include <QString>
#include <functional>

class QWidget;
class TAppState;

// One language file of a listing.
struct TLangProp {
  QString Id;
  QString Desc;
  QString XmlFile;
  bool Selected = false;
};

// One item of the default-language box: the language's name and its file.
struct TLanguageItem {
  QString Name;
  QString XmlFile;
};

class TLanguages {
 public:
  explicit TLanguages(TAppState& AState);

  // Refills and selects the default-language box where one is shown (the option page's row
  // sets it); Tools > Languages and the multi-language switch call it.
  std::function<void()> RefreshDefaultLanguage;

  // The language files in name order, case ignored, each marked when the project uses it.
  // None: the error box "Language files not found in <folder>."; exactly one: the project's
  // languages (and default language) become that file.
  QList<TLangProp> GetLanguageFiles();
  // A language id is a well-formed tag: a primary part of 2 to 8 letters, then parts of 1 to
  // 8 letters or digits, each after a "-".
  static bool IsLanguageTag(const QString& AId);

  // The default-language box's items (the file's name attribute and the file): the language
  // files that load as languages with a well-formed id; with multi-language on only the
  // project's languages.
  QList<TLanguageItem> cbDefLangDropDown();
  // The chosen item becomes the project's default language (no item: nothing is written).
  void cbDefLangChange(const TLanguageItem* AItem);
  // Refills the items and selects the project's default language, or the first item when it
  // is not there (which then becomes the default); the index chosen, -1 for none.
  int SelectDefaultLanguage(QList<TLanguageItem>& AItems);
  // The "Multi-language" box changed: on also sets code page 65001 and charset "utf-8",
  // tells show-again message 33 and refreshes the default language.
  void chkMultiLangPropertiesChange(bool AChecked);

  // Tools > Languages: the project's languages chosen in the settings dialog.
  void dxBarBtnLangClick(QWidget* AParent = nullptr);
  // Tools > Locale Settings: a locale file of the template edited in the settings dialog.
  void dxBarBtnLocaleClick(QWidget* AParent = nullptr);

  // The listed files that load as languages with a well-formed id, with their names.
  struct TLanguageFile {
    TLangProp Prop;
    QString Name;
  };
  QList<TLanguageFile> UsableFiles(const QList<TLangProp>& AFiles) const;

 private:
  TAppState& FState;
};
