#pragma once
// Routines of the main window's unit that need no window: names, folders, registry reads,
// tree searches, the internet check, the database-driver checks.
#include <QString>
#include <QStringList>

class QComboBox;
class QTreeWidget;
class TZK;
class QTreeWidgetItem;

// True when the name is not empty and holds only letters, digits and "_"; otherwise shows
// "A project name should consist of alpha-numerical characters only." and answers false.
bool CheckProjectName(const QString& AName);

// The user's documents folder + "Corvane/", and that + "Projects/"; neither is created.
QString GetUserFolder();
QString GetProjectsFolder();

// The first direct child of AParent (top-level items when nullptr) whose text equals AText
// ignoring the case of ASCII letters; selected when ASelect. nullptr when none.
QTreeWidgetItem* FindTreeNode(QTreeWidget* ATree, QTreeWidgetItem* AParent, const QString& AText,
                              bool ASelect);
// Compares the first column ignoring case. With a parent: its direct children. Without:
// each top-level item, then its direct children, before the next top-level item.
QTreeWidgetItem* FindTreeListNode(QTreeWidget* ATree, const QString& AText,
                                  QTreeWidgetItem* AParent);
// Sort order that gives the reverse of display order (later siblings first, children before
// their parents), so items can be removed one by one from the bottom.
int CompareNodePosition(QTreeWidgetItem* A, QTreeWidgetItem* B);

// The project setting "CheckInternetConnection" off: true without checking. Otherwise
// whether a network interface other than loopback is up with an address. False when the
// project-model component is missing (a null wrapper).
bool IsInternetConnected(const TZK& AModel);

// The bar layout key (settings root + "Menu") exists for the user.
bool HasToolbarLayout();
// A string value of HKEY_LOCAL_MACHINE; empty when the key or value is missing.
QString ReadMachineString(const QString& AKey, const QString& AName);
// ASize * the screen's logical dots per inch / 96, rounded.
int ScaleForDpi(int ASize);

// The texts of a combo box's items, in order.
QStringList ComboItems(const QComboBox* ABox);
// The comma-separated list a "Settings\General" value holds; empty without one.
QStringList GeneralSettingList(const QString& AName);

// The program's arguments joined, each followed by one blank, trimmed.
QString JoinArguments(const QStringList& AArgs);

// The ODBC driver registry (odbcinst.ini of unixODBC): the names of the installed drivers
// with the driver library each names.
struct TOdbcDriver {
  QString Name;
  QString Driver;
};
QList<TOdbcDriver> InstalledOdbcDrivers();

// SQL Server is offered when a FreeTDS ODBC driver is installed whose library exists; the
// driver's name goes into AProvider.
bool HasSqlServerNativeClient(QString* AProvider = nullptr);
// Oracle is offered when an Oracle ODBC driver is installed or Qt's QOCI driver is present.
bool HasOracleHome();

// The help viewer's arguments for a page of the help file in ABaseFolder (empty: the
// contents).
QString HelpFileArguments(const QString& ABaseFolder, const QString& APage);
// Opens a page of the help (empty: the contents): the page of the HTML help folder when it is
// there, else the help file itself, with the desktop's viewer. Raises ECorvaneError, naming
// where the help goes, when the base folder holds none, or when nothing opens it.
void OpenHelpFile(const QString& ABaseFolder, const QString& APage);
