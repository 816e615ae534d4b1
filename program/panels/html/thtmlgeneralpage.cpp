/*
 * Shows the project's general HTML settings as rows of a property grid and stores each change in
 * the project. LoadFromProject rebuilds the rows, each pairing a function that reads a setting
 * with one that stores it. Row buttons lead through ButtonClicked to the charset popup, a file
 * dialog or the OnPropertyEditor callback. The popup hands its choice to the charset row, whose
 * store function sets the charset and its code page together. Changes of charset, font and size
 * also emit PreviewWanted.
 */
#include "program/panels/html/thtmlgeneralpage.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertybinding.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"
#include "program/core/tappstate.h"

// Built on first use and kept until the program ends, so the returned reference stays good. The
// Charset text is the key that projects store and CharsetCodePage looks up; a changed spelling
// here would no longer match the stored ones.
const QList<TCharsetEntry>& CharsetList() {
  static const QList<TCharsetEntry> list = {
      {"(None)", "", ""},
      {"Arabic (ISO)", "iso-8859-6", "28596"},
      {"Arabic (Mac)", "x-mac-arabic", "10004"},
      {"Arabic (Windows)", "windows-1256", "1256"},
      {"Baltic (ISO)", "iso-8859-4", "28594"},
      {"Baltic (Windows)", "windows-1257", "1257"},
      {"Central European (DOS)", "ibm852", "852"},
      {"Central European (ISO)", "iso-8859-2", "28592"},
      {"Central European (Mac)", "x-mac-ce", "10029"},
      {"Central European (Windows)", "windows-1250", "1250"},
      {"Chinese Simplified (GB2312)", "gb2312", "936"},
      {"Chinese Simplified (HZ)", "hz-gb-2312", "52936"},
      {"Chinese Traditional (Big5)", "big5", "950"},
      {"Cyrillic (DOS)", "cp866", "866"},
      {"Cyrillic (ISO)", "iso-8859-5", "28595"},
      {"Cyrillic (KOI8-R)", "koi8-r", "20866"},
      {"Cyrillic (KOI8-U)", "koi8-u", "21866"},
      {"Cyrillic (Mac)", "x-mac-cyrillic", "10007"},
      {"Cyrillic (Windows)", "windows-1251", "1251"},
      {"Greek (ISO)", "iso-8859-7", "28597"},
      {"Greek (Mac)", "x-mac-greek", "10006"},
      {"Greek (Windows)", "windows-1253", "1253"},
      {"Hebrew (ISO-Logical)", "iso-8859-8-i", "38598"},
      {"Hebrew (ISO-Visual)", "iso-8859-8", "28598"},
      {"Hebrew (Mac)", "x-mac-hebrew", "10005"},
      {"Hebrew (Windows)", "windows-1255", "1255"},
      {"Icelandic (Mac)", "x-mac-icelandic", "10079"},
      {"Japanese (EUC)", "euc-jp", "51932"},
      {"Japanese (JIS)", "iso-2022-jp", "50220"},
      {"Japanese (Mac)", "x-mac-japanese", "10001"},
      {"Japanese (Shift-JIS)", "shift_jis", "932"},
      {"Korean (EUC)", "euc-kr", "51949"},
      {"Korean (ISO)", "iso-2022-kr", "50225"},
      {"Korean (Johab)", "Johab", "1361"},
      {"Korean (Mac)", "x-mac-korean", "10003"},
      {"Latin 3 (ISO)", "iso-8859-3", "28593"},
      {"Latin 9 (ISO)", "iso-8859-15", "28605"},
      {"Thai (Windows)", "windows-874", "874"},
      {"Turkish (DOS)", "ibm857", "857"},
      {"Turkish (ISO)", "iso-8859-9", "28599"},
      {"Turkish (Mac)", "x-mac-turkish", "10081"},
      {"Turkish (Windows)", "windows-1254", "1254"},
      {"Unicode (Little-Endian)", "utf-16", "1200"},
      {"Unicode (Big-Endian)", "unicodeFFFE", "1201"},
      {"Unicode (UTF-8)", "utf-8", "65001"},
      {"Vietnamese (Windows)", "windows-1258", "1258"},
      {"Western European (DOS)", "ibm850", "850"},
      {"Western European (ISO)", "iso-8859-1", "28591"},
      {"Western European (Mac)", "macintosh", "10000"},
      {"Western European (Windows)", "windows-1252", "1252"},
  };
  return list;
}

// The comparison is case-sensitive and an unlisted charset gives 0: "utf-8" gives 65001, "UTF-8"
// gives 0.
int CharsetCodePage(const QString& ACharset) {
  for (const TCharsetEntry& entry : CharsetList())
    if (ACharset == QLatin1String(entry.Charset)) return QString::fromLatin1(entry.CodePage).toInt();
  return 0;
}

namespace {

const QString DefaultFontSize = QStringLiteral("0.875");

}  // namespace

THtmlGeneralPage::THtmlGeneralPage(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("TabHTMLGeneral");
  FGrid = new TPropertyGrid(this);
  FGrid->setObjectName("vgHTMLGeneral");
  (new QVBoxLayout(this))->addWidget(FGrid);
  connect(FGrid, &TPropertyGrid::ButtonClicked, this,
          [this](TPropertyRow* ARow, int) { RunHandler([&] { ButtonClicked(ARow->Name()); }); });
  // A row's buttons are named after the row ("EditHTMLTitleButton1"), as the boxes' were.
  connect(FGrid, &TPropertyGrid::FocusedRowChanged, this, [this](TPropertyRow* ARow) {
    if (!ARow || !FGrid->Editor()) return;
    int i = 0;
    for (QToolButton* button : FGrid->Editor()->findChildren<QToolButton*>())
      button->setObjectName(QStringLiteral("%1Button%2").arg(ARow->Name()).arg(++i));
  });

  LMDListBox1 = new QTreeWidget(this);
  LMDListBox1->setObjectName("LMDListBox1");
  // The popup flag makes the list a window of its own that Qt closes on a click outside; as a
  // child it is still deleted with the page.
  LMDListBox1->setWindowFlags(Qt::Popup);
  LMDListBox1->resize(300, 130);
  LMDListBox1->setRootIsDecorated(false);
  LMDListBox1->setHeaderLabels({tr("Charset Name"), tr("Charset"), tr("CodePage")});
  LMDListBox1->header()->resizeSection(0, 130);
  LMDListBox1->header()->resizeSection(1, 80);
  LMDListBox1->header()->resizeSection(2, 100);
  // The itemEntered signal needs mouse tracking. The item under the pointer becomes the current
  // one, which is the item CharsetCloseUp posts.
  LMDListBox1->setMouseTracking(true);
  for (const TCharsetEntry& entry : CharsetList())
    new QTreeWidgetItem(LMDListBox1, {QString::fromLatin1(entry.Name), QString::fromLatin1(entry.Charset),
                                      QString::fromLatin1(entry.CodePage)});
  LMDListBox1->hide();
  connect(LMDListBox1, &QTreeWidget::itemEntered, this,
          [this](QTreeWidgetItem* AItem) { LMDListBox1->setCurrentItem(AItem); });
  connect(LMDListBox1, &QTreeWidget::itemClicked, this, Guarded([this] { CharsetCloseUp(false); }));
  LMDListBox1->installEventFilter(this);
}

void THtmlGeneralPage::LoadFromProject() {
  FGrid->Clear();
  if (!FState.Project) return;
  TZKProject& project = FState.Project;
  const QString size = project.FontSize();
  // An unusable size is replaced in the project itself, before the rows read it. "14" has the
  // leading integer 14, which is over 6, so it becomes 0.875; "6.5" has 6 and stays.
  if (!IsFloatText(size) || LeadingInteger(size) > 6) project.SetFontSize(DefaultFontSize);

  // One row per setting: name, label, editor, the stored value and how a change is stored.
  using TStore = std::function<void(const QVariant&)>;
  // The grid's rows keep these functions after this method has returned. They capture the project
  // by reference to FState.Project, not to a local copy, so they stay valid and work on whatever
  // project FState holds when they are called.
  const struct {
    const char* Name;
    const char* Caption;
    TPropEditorKind Kind;
    std::function<QVariant()> Read;
    TStore Store;
  } rows[] = {
      {"cbCharSet", "Charset", ekButtonText, [&project] { return QVariant(project.HtmlCharset()); },
       [this](const QVariant& V) { CharsetChange(V.toString()); }},
      {"EditHTMLTitle", "Title", ekButtonText, [&project] { return QVariant(project.HtmlTitle()); },
       [&project](const QVariant& V) { project.SetHtmlTitle(V.toString()); }},
      {"cbFontName", "Font", ekFont, [&project] { return QVariant(project.FontName()); },
       [this, &project](const QVariant& V) {
         project.SetFontName(V.toString());
         emit PreviewWanted();
       }},
      {"CbBxFontSize", "Size (rem)", ekNumber,
       [&project] { return QVariant(QLocale().toDouble(project.FontSize().trimmed())); },
       [this, &project](const QVariant& V) {
         if (V.isNull()) return;  // an emptied box keeps the stored size
         // Written with three decimals in the default locale, the one the read function parses
         // with: 1.5 becomes "1.500" where the decimal sign is a point.
         project.SetFontSize(QLocale().toString(V.toDouble(), 'f', 3));
         emit PreviewWanted();
       }},
      {"edHeaderSiteLogo", "Brand logo/text", ekButtonText,
       [&project] { return QVariant(LongPathName(project.HeaderSiteLogo())); },
       [&project](const QVariant& V) { project.SetHeaderSiteLogo(V.toString()); }},
      {"edFooterText", "Footer text", ekButtonText, [&project] { return QVariant(project.FooterText()); },
       [&project](const QVariant& V) { project.SetFooterText(V.toString()); }},
      {"edSiteIcon", "Site icon", ekButtonText, [&project] { return QVariant(LongPathName(project.SiteIcon())); },
       [&project](const QVariant& V) { project.SetSiteIcon(V.toString()); }},
      {"edBrandHref", "Brand href", ekText, [&project] { return QVariant(project.BrandHref()); },
       [&project](const QVariant& V) { project.SetBrandHref(V.toString()); }},
  };
  FGrid->BeginUpdate();
  for (const auto& r : rows) {
    // Adapts the store function to the binding's form, with an error text and a result; returning
    // true means these rows refuse no value. The function is copied into the lambda because the
    // rows array ends with this method.
    auto store = [Store = r.Store](const QVariant& V, QString&) {
      Store(V);
      return true;
    };
    TPropertyRow* row = FGrid->AddBoundRow(
        std::make_unique<TFunctionBinding>(r.Name, tr(r.Caption), r.Kind, r.Read, std::move(store)));
    if (r.Kind == ekButtonText) row->SetButtonCount(1);
  }
  TPropertyRow* sizeRow = FGrid->RowByName("CbBxFontSize");
  sizeRow->SetMin(0);
  // Agrees with the test at the top of this method: 6.999 has the leading integer 6 and survives
  // the next load, while 7 would be replaced by the default.
  sizeRow->SetMax(6.999);
  FGrid->EndUpdate();
}

// The names must match those in LoadFromProject; a name not listed here does nothing.
void THtmlGeneralPage::ButtonClicked(const QString& ARow) {
  if (ARow == "cbCharSet") {
    ShowCharsetList();
  } else if (ARow == "EditHTMLTitle") {
    if (OnPropertyEditor) OnPropertyEditor(QStringLiteral("Site Title"));
  } else if (ARow == "edFooterText") {
    if (OnPropertyEditor) OnPropertyEditor(QStringLiteral("Site Footer Text"));
  } else if (ARow == "edHeaderSiteLogo") {
    LogoButtonClick();
  } else if (ARow == "edSiteIcon") {
    SiteIconButtonClick();
  }
}

// Both values are stored together so that they agree: "euc-jp" brings code page 51932, and text
// that is not in the list brings 0.
void THtmlGeneralPage::CharsetChange(const QString& ACharset) {
  FState.Project.SetHtmlCharset(ACharset);
  FState.Project.SetCodePage(CharsetCodePage(ACharset));
  emit PreviewWanted();
}

void THtmlGeneralPage::ShowCharsetList() {
  QTreeWidget* tree = FGrid->Tree();
  // The row's rectangle is in viewport coordinates, while the popup is placed on the screen, hence
  // the mapping. The list opens just below the row and takes the focus so that its keys reach
  // eventFilter.
  const QRect rowRect = tree->visualItemRect(tree->currentItem());
  LMDListBox1->move(tree->viewport()->mapToGlobal(rowRect.bottomLeft()));
  LMDListBox1->show();
  LMDListBox1->setFocus();
}

// Handles the ways the charset list closes from outside its own items. Escape drops the choice;
// Enter takes it, but only with a current item, otherwise the key goes on to the list. Both keys
// are consumed when handled, whereas the Hide event is passed on.
bool THtmlGeneralPage::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != LMDListBox1) return QWidget::eventFilter(AWatched, AEvent);
  if (AEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (key == Qt::Key_Escape) {
      RunHandler([this] { CharsetCloseUp(true); });
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && LMDListBox1->currentItem()) {
      RunHandler([this] { CharsetCloseUp(false); });
      return true;
    }
  } else if (AEvent->type() == QEvent::Hide && !FCharsetClosing) {
    // Closed by a click elsewhere: the selected item counts.
    RunHandler([this] { CharsetCloseUp(false); });
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void THtmlGeneralPage::CharsetCloseUp(bool AEscape) {
  // Calling hide() sends the Hide event to eventFilter before it returns. Without the flag, the
  // filter would take it for a click elsewhere, so Escape would post the item after all and Enter
  // would post it twice.
  FCharsetClosing = true;
  LMDListBox1->hide();
  FCharsetClosing = false;
  if (AEscape) return;
  QTreeWidgetItem* item = LMDListBox1->currentItem();
  TPropertyRow* row = FGrid->RowByName("cbCharSet");
  // Column 1 holds the charset, not the name shown first: choosing "Greek (ISO)" posts
  // "iso-8859-7".
  if (item && row) FGrid->PostValue(row, item->text(1));
}

// Returns true only when the chosen file exists, which is the callers' sign to store it. A
// cancelled dialog returns false and leaves both AChosen and the row as they were.
bool THtmlGeneralPage::BrowseFile(const char* ARow, const QString& ACurrent, const QString& AFilter,
                                  QString& AChosen) {
  TFileDialogOptions options;
  options.Filter = AFilter;
  const QString folder = QFileInfo(ACurrent).path();
  // The dialog opens in the current file's folder if that still exists. The test for empty text is
  // needed because QFileInfo gives "." as the path of an empty name, which would pass as a folder.
  if (!ACurrent.isEmpty() && QFileInfo(folder).isDir()) options.InitialDir = folder;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return false;
  AChosen = chosen.first();
  if (TPropertyRow* row = FGrid->RowByName(ARow)) row->SetValue(AChosen);
  return QFileInfo::exists(AChosen);
}

// The start folder comes from the stored setting, not from the row, which shows it through
// LongPathName.
void THtmlGeneralPage::LogoButtonClick() {
  QString file;
  if (BrowseFile("edHeaderSiteLogo", FState.Project.HeaderSiteLogo(),
                 "Web images (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.BMP;*.GIF;*.JPG;*.JPEG;*.PNG", file))
    FState.Project.SetHeaderSiteLogo(file);
}

void THtmlGeneralPage::SiteIconButtonClick() {
  QString file;
  if (BrowseFile("edSiteIcon", FState.Project.SiteIcon(), "Icon files (*.ico)|*.ICO", file))
    FState.Project.SetSiteIcon(file);
}
