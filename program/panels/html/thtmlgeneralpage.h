#pragma once
// The General page of the HTML tab: the site's charset, title, font, font size, brand logo or
// text, footer text, site icon and brand link, one property-grid row each, bound to its
// project property: a row writes the user's change at once (typed text when editing ends).
#include <QWidget>
#include <functional>

class QTreeWidget;
class TAppState;
class TPropertyGrid;

// One entry of the charset list: its name, the charset text and the code page.
struct TCharsetEntry {
  const char* Name;
  const char* Charset;
  const char* CodePage;
};
const QList<TCharsetEntry>& CharsetList();
// The code page of the first entry whose charset equals the text exactly; 0 for none.
int CharsetCodePage(const QString& ACharset);

class THtmlGeneralPage : public QWidget {
  Q_OBJECT
 public:
  THtmlGeneralPage(TAppState& AState, QWidget* AParent);

  // Showing the tab: the rows filled from the project (a font size that is no number, or
  // above 6, is stored as "0.875" first); without a project the page is empty.
  void LoadFromProject();
  TPropertyGrid* Grid() const { return FGrid; }

  // Stores the charset and its code page.
  void CharsetChange(const QString& ACharset);
  // The charset popup closed (by Esc or otherwise) with the item selected.
  void CharsetCloseUp(bool AEscape);
  void LogoButtonClick();
  void SiteIconButtonClick();
  // The multi-language editor of the title and the footer (its entry name).
  std::function<void(const QString& AEntry)> OnPropertyEditor;

 signals:
  // The charset, font or size changed: the preview is out of date.
  void PreviewWanted();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void ButtonClicked(const QString& ARow);
  void ShowCharsetList();
  // An open-file dialog for a row that names a file, starting in the folder of ACurrent when
  // it exists: the row shows the chosen path; true when that file exists (to be stored).
  bool BrowseFile(const char* ARow, const QString& ACurrent, const QString& AFilter, QString& AChosen);

  TAppState& FState;
  TPropertyGrid* FGrid;
  QTreeWidget* LMDListBox1;
  bool FCharsetClosing = false;
};
