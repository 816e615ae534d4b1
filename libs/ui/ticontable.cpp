/*
 * Finds a picture number in a static table and makes its icon from the first source that has one:
 * the icon theme, the style's standard pictures, then a letter drawn here. ProgramIconSource
 * repeats that order to tell which source answers, so a change to one must be made in the other.
 * Both set up the theme before they ask it, because its answer depends on the search paths and the
 * theme name. Tree items keep their number in a data role beside the icon.
 */
#include "libs/ui/ticontable.h"

#include "libs/ui/tthemeicon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidgetItem>
#include <algorithm>
#include <iterator>

namespace {

constexpr int kNoPixmap = -1;
// Kept apart from Qt::UserRole, so that storing a picture number does not overwrite data an item
// holds under that role.
constexpr int kPictureRole = Qt::UserRole + 100;

// Letter is filled in even on rows with a Fallback, since a style may have no picture for it.
// Names may repeat, as "configure" does, but each Index must be unique: Find stops at the first
// match.
struct TIconDef {
  int Index;
  const char* Name;  // freedesktop icon name
  int Fallback;      // QStyle::StandardPixmap, or kNoPixmap for a drawn letter
  char Letter;
};

// clang-format off
const TIconDef IconTable[] = {
  {picReport, "office-report", QStyle::SP_FileIcon, 'R'},
  {picConnect, "network-connect", kNoPixmap, 'C'},
  {picDatabase, "server-database", QStyle::SP_DriveHDIcon, 'D'},
  {picField, "code-variable", kNoPixmap, 'F'},
  {picTable, "table", QStyle::SP_FileDialogDetailedView, 'T'},
  {picView, "view-list-details", QStyle::SP_FileDialogListView, 'V'},
  {picGenerate, "run-build", QStyle::SP_MediaPlay, 'G'},
  {picTablesFolder, "folder-table", QStyle::SP_DirIcon, 'T'},
  {picViewsFolder, "folder-documents", QStyle::SP_DirIcon, 'V'},
  {picKeyField, "primarykey_constraint", kNoPixmap, 'K'},
  {picAspNetSettings, "configure", kNoPixmap, 'A'},
  {picReportsFolder, "folder-chart", QStyle::SP_DirIcon, 'R'},
  {picSummaryReport, "view-statistics", kNoPixmap, 'S'},
  {picCustomViewsFolder, "folder-database", QStyle::SP_DirIcon, 'C'},
  {picCustomView, "view-filter", kNoPixmap, 'Q'},
  {picInvalidSummaryReport, "dialog-warning", QStyle::SP_MessageBoxWarning, '!'},
  {picInvalidCustomView, "emblem-important", QStyle::SP_MessageBoxCritical, '!'},
  {picCrosstabReport, "view-grid", kNoPixmap, 'X'},
  {picInvalidCrosstabReport, "data-warning", QStyle::SP_MessageBoxWarning, '!'},
  {picCustomFilesFolder, "folder-text", QStyle::SP_DirIcon, 'F'},
  {picCustomFile, "text-x-generic", QStyle::SP_FileIcon, 'F'},
  {picLinkedTablesFolder, "folder-remote", QStyle::SP_DirLinkIcon, 'L'},
  {picLinkedTable, "insert-link", QStyle::SP_FileLinkIcon, 'L'},
  {picDashboardReport, "dashboard-show", kNoPixmap, 'D'},
  {picNew, "document-new", QStyle::SP_FileIcon, 'N'},
  {picOpen, "document-open", QStyle::SP_DialogOpenButton, 'O'},
  {picSave, "document-save", QStyle::SP_DialogSaveButton, 'S'},
  {picClose, "document-close", QStyle::SP_DialogCloseButton, 'X'},
  {picSaveAs, "document-save-as", QStyle::SP_DialogSaveButton, 'A'},
  {picSaveCopy, "edit-copy", kNoPixmap, 'Y'},
  {picHistory, "document-open-recent", QStyle::SP_BrowserReload, 'H'},
  {picImport, "document-import", kNoPixmap, 'I'},
  {picExit, "application-exit", QStyle::SP_DialogCloseButton, 'Q'},
  {picSecurity, "security-high", QStyle::SP_VistaShield, 'S'},
  {picPageOptions, "view-list-text", kNoPixmap, 'P'},
  {picEmail, "mail-message", kNoPixmap, 'E'},
  {picHtml, "text-html", kNoPixmap, 'H'},
  {picStyles, "preferences-desktop-color", kNoPixmap, 'S'},
  {picViewTag, "view-preview", kNoPixmap, 'V'},
  {picEditTag, "document-edit", kNoPixmap, 'E'},
  {picTableSpecific, "document-properties", kNoPixmap, 'O'},
  {picMasterDetail, "view-split-top-bottom", kNoPixmap, 'M'},
  {picRelationships, "relationship", kNoPixmap, 'R'},
  {picXml, "text-xml", kNoPixmap, 'X'},
  {picHelpContents, "help-contents", QStyle::SP_DialogHelpButton, '?'},
  {picHomePage, "go-home", QStyle::SP_DirHomeIcon, 'W'},
  {picAbout, "help-about", QStyle::SP_MessageBoxInformation, 'i'},
  {picGenerateLast, "run-build-file", QStyle::SP_MediaSeekForward, 'G'},
  {picSelectAll, "edit-select-all", kNoPixmap, 'A'},
  {picUnselectAll, "edit-select-none", kNoPixmap, 'U'},
  {picLoadedTablesOnly, "view-filter", kNoPixmap, 'L'},
  {picSync, "view-refresh", QStyle::SP_BrowserReload, 'S'},
  {picWordWrap, "text-wrap", kNoPixmap, 'W'},
  {picCharts, "office-chart-bar", kNoPixmap, 'C'},
  {picCode, "code-context", kNoPixmap, 'C'},
  {picUnsupported, "data-error", QStyle::SP_MessageBoxWarning, '!'},
  {picOptions, "configure", kNoPixmap, 'O'},
  {picReportSettings, "office-report", kNoPixmap, 'R'},
  {picColors, "color-management", kNoPixmap, 'C'},
  {picPackages, "package-x-generic", kNoPixmap, 'P'},
  {picAdvancedSettings, "settings-configure", kNoPixmap, 'S'},
  {picTheme, "preferences-desktop-theme", kNoPixmap, 'T'},
};
// clang-format on

const TIconDef* Find(int AIndex) {
  // picNone has no row, so it gives nullptr like an unknown number.
  const auto it = std::find_if(std::begin(IconTable), std::end(IconTable),
                               [AIndex](const TIconDef& D) { return D.Index == AIndex; });
  return it == std::end(IconTable) ? nullptr : it;
}

// A letter on a tinted square: the last stand-in, which no theme or style can take away.
QIcon LetterIcon(const TIconDef& ADef) {
  static const QColor tints[] = {QColor(0x2e, 0x6d, 0xb4), QColor(0x3a, 0x8c, 0x4a), QColor(0xb0, 0x5a, 0x1c),
                                 QColor(0x7b, 0x4a, 0xa8), QColor(0x8a, 0x6d, 0x12), QColor(0x1d, 0x7e, 0x86)};
  QIcon icon;
  // QIcon scales a pixmap down but not up, so a request for more than 32 pixels still gets the
  // 32-pixel drawing.
  for (const int size : {16, 22, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The number picks the tint, so a picture keeps its colour: 8 % 6 = 2 takes the third one.
    // This relies on the table's numbers being 0 or more.
    painter.setBrush(tints[ADef.Index % std::size(tints)]);
    // The half-pixel inset keeps the smoothed edge inside the pixmap: at size 16 the square runs
    // from 0.5 to 15.5, with a corner radius of 3.2.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = QApplication::font();
    font.setBold(true);
    // Whole-number division: 10, 14 and 21 pixels for the three sizes.
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar::fromLatin1(ADef.Letter)));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// Looks for the theme's index file, which Qt needs to load a theme; a bare "breeze" folder does
// not count.
bool BreezeInstalled() {
  const QStringList paths = QIcon::themeSearchPaths();
  return std::any_of(paths.begin(), paths.end(), [](const QString& APath) {
    return QFileInfo::exists(QDir(APath).filePath(QStringLiteral("breeze/index.theme")));
  });
}

// A direct call to SetUpIconTheme() leaves this flag alone, so the setup runs once more at the
// first picture. That run skips the folders already listed and keeps a theme that is already
// Breeze.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  SetUpIconTheme();
}

}  // namespace

void SetUpIconTheme() {
  // A platform without a desktop of its own (offscreen) searches no system folder: the
  // icon folders of the data folders are added.
  QStringList paths = QIcon::themeSearchPaths();
  const QStringList found =
      QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
  bool added = false;
  for (const QString& folder : found) {
    // A search path may be written with or without its closing slash; both forms count as present,
    // so no folder is listed twice.
    if (paths.contains(folder) || paths.contains(folder + u'/')) continue;
    paths << folder;
    added = true;
  }
  // Must come before BreezeInstalled(), which reads the search paths: a Breeze found only in an
  // added folder would be missed otherwise.
  if (added) QIcon::setThemeSearchPaths(paths);
  if (!BreezeInstalled()) return;
  const QString breeze = QStringLiteral("breeze");
  const QString theme = QIcon::themeName();
  // "hicolor" is only the base every theme inherits: it holds no command pictures.
  if (theme.isEmpty() || theme == QLatin1String("hicolor"))
    QIcon::setThemeName(breeze);
  else if (theme != breeze)
    QIcon::setFallbackThemeName(breeze);
}

// Needs a running QApplication, for the style and for the pixmaps of the letter. An unknown number
// returns before the theme is set up.
QIcon ProgramIcon(int AIndex) {
  const TIconDef* def = Find(AIndex);
  if (!def) return QIcon();
  SetUpOnce();
  const QString name = QString::fromLatin1(def->Name);
  if (QIcon::hasThemeIcon(name)) return CachedThemeIcon(name);
  if (def->Fallback != kNoPixmap) {
    const QIcon icon = QApplication::style()->standardIcon(QStyle::StandardPixmap(def->Fallback));
    // A style may answer with a null icon; the letter then takes over.
    if (!icon.isNull()) return icon;
  }
  return LetterIcon(*def);
}

QString ProgramIconName(int AIndex) {
  const TIconDef* def = Find(AIndex);
  return def ? QString::fromLatin1(def->Name) : QString();
}

// For example, picField has no style picture: it answers isTheme when the theme has
// "code-variable", else isLetter.
TIconSource ProgramIconSource(int AIndex) {
  const TIconDef* def = Find(AIndex);
  if (!def) return isNone;
  SetUpOnce();
  if (QIcon::hasThemeIcon(QString::fromLatin1(def->Name))) return isTheme;
  if (def->Fallback != kNoPixmap &&
      !QApplication::style()->standardIcon(QStyle::StandardPixmap(def->Fallback)).isNull())
    return isStyle;
  return isLetter;
}

QList<int> ProgramIconIndexes() {
  QList<int> indexes;
  for (const TIconDef& def : IconTable) indexes << def.Index;
  // Sorted here, so the promised order does not depend on how the table's rows are arranged.
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

// The number is stored even when it has no picture: picNone stores -1 and its null icon removes
// the one shown before.
void SetItemPicture(QTreeWidgetItem* AItem, int AIndex) {
  AItem->setData(0, kPictureRole, AIndex);
  AItem->setIcon(0, ProgramIcon(AIndex));
}

int ItemPicture(const QTreeWidgetItem* AItem) {
  const QVariant value = AItem->data(0, kPictureRole);
  // An item that was never given a picture holds no value. toInt() would make that 0, which is
  // picReport, so it is told apart first.
  return value.isValid() ? value.toInt() : picNone;
}
