#pragma once
// The program's one image list: a picture number means the same in the object tree, the
// grids, the page controls, the menus, the toolbars and the status bar. Each number names a
// freedesktop icon, taken from the icon theme (Breeze, which the program's setup installs);
// where the theme has none, a picture of the style or a drawn letter stands in, so that no
// button is ever left with its caption alone.
#include <QIcon>
#include <QList>
#include <QString>

class QTreeWidgetItem;

// The numbers with a fixed meaning throughout the program.
enum TPicture : int {
  picNone = -1,
  picReport = 0,  // a report of no known kind
  picConnect = 3,
  picDatabase = 4,
  picField = 8,
  picTable = 20,
  picView = 27,
  picGenerate = 29,
  picTablesFolder = 34,
  picViewsFolder = 35,
  picKeyField = 38,
  picAspNetSettings = 42,
  picReportsFolder = 68,
  picSummaryReport = 69,
  picCustomViewsFolder = 70,
  picCustomView = 71,
  picInvalidSummaryReport = 78,
  picInvalidCustomView = 79,
  picCrosstabReport = 103,
  picInvalidCrosstabReport = 104,
  picCustomFilesFolder = 119,
  picCustomFile = 120,
  picLinkedTablesFolder = 121,
  picLinkedTable = 122,
  picDashboardReport = 127,
  // The program's own commands, numbered after the pictures above.
  picNew = 140,
  picOpen,
  picSave,
  picClose,
  picSaveAs,
  picSaveCopy,
  picHistory,
  picImport,
  picExit,
  picSecurity,
  picPageOptions,
  picEmail,
  picHtml,
  picStyles,
  picViewTag,
  picEditTag,
  picTableSpecific,
  picMasterDetail,
  picRelationships,
  picXml,
  picHelpContents,
  picHomePage,
  picAbout,
  picGenerateLast,
  picSelectAll,
  picUnselectAll,
  picLoadedTablesOnly,
  picSync,
  picWordWrap,
  picCharts,
  picCode,
  picUnsupported,
  picOptions,
  picReportSettings,
  picColors,
  picPackages,
  picAdvancedSettings,
  picTheme,
};

// Where a picture came from.
enum TIconSource { isNone, isTheme, isStyle, isLetter };

// Makes the icon theme that holds the program's pictures the one they are taken from: the
// icon folders of the data folders are searched, a system without an icon theme of its own
// (no desktop, or only "hicolor") gets Breeze, and any other theme gets Breeze behind it for
// the names it lacks. The theme stays as it is when Breeze is not installed. Done once by the first picture asked for; the program calls it at start.
void SetUpIconTheme();

// The picture of a number; a null icon for picNone and for numbers the list does not hold.
QIcon ProgramIcon(int AIndex);
// The freedesktop name the number stands for (empty when the list does not hold it).
QString ProgramIconName(int AIndex);
TIconSource ProgramIconSource(int AIndex);
// Every number the list holds, in increasing order.
QList<int> ProgramIconIndexes();

// A tree item's picture: its number kept with it (as image and selected image) and the icon
// shown in the first column.
void SetItemPicture(QTreeWidgetItem* AItem, int AIndex);
int ItemPicture(const QTreeWidgetItem* AItem);
