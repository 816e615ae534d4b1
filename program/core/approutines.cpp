/*
 * Supplies helpers for project names and folders, tree searches, registry and settings reads, ODBC
 * driver detection and opening the help. The tree helpers treat a null parent as the top level of
 * the tree, so one loop can serve both cases. The SQL Server and Oracle checks both go through
 * InstalledOdbcDrivers, which parses the driver file again on each call, so nothing is cached
 * between them. The help functions append names straight to the base folder, which must therefore
 * end with a separator.
 */
#include "program/core/approutines.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>

#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "projectmodel/api/tzk.h"
#include "libs/ui/tdialogservice.h"

bool CheckProjectName(const QString& AName) {
  bool ok = !AName.isEmpty();
  // Letters and digits are the Unicode ones, so "Köln_2" passes while "my-site" fails. The message
  // waits until after the loop, so it appears once however many characters are wrong.
  for (QChar c : AName)
    if (!(c.isLetter() || c.isDigit() || c == '_')) ok = false;
  if (!ok) ErrorBox(QStringLiteral("A project name should consist of alpha-numerical characters only."));
  return ok;
}

QString GetUserFolder() {
  QString docs = DocumentsFolder();
  if (!docs.endsWith('/')) docs += '/';
  return docs + QStringLiteral("Corvane/");
}

QString GetProjectsFolder() { return GetUserFolder() + QStringLiteral("Projects/"); }

namespace {

// Folds case for ASCII pairs and compares everything else exactly: "Tables" equals "TABLES", but
// "É" differs from "é". The size check comes first so that B.at(i) stays in range.
bool SameAsciiText(const QString& A, const QString& B) {
  if (A.size() != B.size()) return false;
  for (int i = 0; i < A.size(); ++i) {
    QChar a = A.at(i), b = B.at(i);
    if (a.unicode() < 128 && b.unicode() < 128) {
      if (QChar::toLower(a.unicode()) != QChar::toLower(b.unicode())) return false;
    } else if (a != b) {
      return false;
    }
  }
  return true;
}

// AIndex must be below ChildCount for the same tree and parent.
QTreeWidgetItem* Child(QTreeWidget* ATree, QTreeWidgetItem* AParent, int AIndex) {
  return AParent ? AParent->child(AIndex) : ATree->topLevelItem(AIndex);
}

int ChildCount(QTreeWidget* ATree, QTreeWidgetItem* AParent) {
  return AParent ? AParent->childCount() : ATree->topLevelItemCount();
}

int Depth(QTreeWidgetItem* AItem) {
  int depth = 0;
  for (QTreeWidgetItem* p = AItem->parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Top-level items have no parent to ask, so the tree gives their index; an item outside a tree
// counts as 0.
int SiblingIndex(QTreeWidgetItem* AItem) {
  if (QTreeWidgetItem* p = AItem->parent()) return p->indexOfChild(AItem);
  return AItem->treeWidget() ? AItem->treeWidget()->indexOfTopLevelItem(AItem) : 0;
}

}  // namespace

QTreeWidgetItem* FindTreeNode(QTreeWidget* ATree, QTreeWidgetItem* AParent, const QString& AText,
                              bool ASelect) {
  for (int i = 0; i < ChildCount(ATree, AParent); ++i) {
    QTreeWidgetItem* item = Child(ATree, AParent, i);
    if (SameAsciiText(item->text(0), AText)) {
      // Making the item current can emit the tree's selection signals, so connected slots may run
      // before this function returns.
      if (ASelect) ATree->setCurrentItem(item);
      return item;
    }
  }
  return nullptr;
}

QTreeWidgetItem* FindTreeListNode(QTreeWidget* ATree, const QString& AText,
                                  QTreeWidgetItem* AParent) {
  // Folds case for all letters, unlike FindTreeNode: here "É" does match "é".
  auto same = [&](QTreeWidgetItem* item) {
    return item->text(0).compare(AText, Qt::CaseInsensitive) == 0;
  };
  if (AParent) {
    for (int i = 0; i < AParent->childCount(); ++i)
      if (same(AParent->child(i))) return AParent->child(i);
    return nullptr;
  }
  // The search goes two levels deep; items further down are not found without passing their
  // parent.
  for (int i = 0; i < ATree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = ATree->topLevelItem(i);
    if (same(top)) return top;
    for (int j = 0; j < top->childCount(); ++j)
      if (same(top->child(j))) return top->child(j);
  }
  return nullptr;
}

// A negative result puts A before B. For siblings at index 1 (A) and 3 (B) the result is 3 - 1 =
// 2, so B comes first. The ancestor tests must run before the levelling below, which would
// otherwise lift the deeper item onto the other one and give 0.
int CompareNodePosition(QTreeWidgetItem* A, QTreeWidgetItem* B) {
  for (QTreeWidgetItem* p = A->parent(); p; p = p->parent())
    if (p == B) return -1;
  for (QTreeWidgetItem* p = B->parent(); p; p = p->parent())
    if (p == A) return 1;
  int da = Depth(A), db = Depth(B);
  while (da > db) {
    A = A->parent();
    --da;
  }
  while (db > da) {
    B = B->parent();
    --db;
  }
  // Both items are now at the same depth, so they climb in step until they share a parent. For
  // top-level items that parent is null on both sides, which ends the loop too.
  while (A->parent() != B->parent()) {
    A = A->parent();
    B = B->parent();
  }
  return SiblingIndex(B) - SiblingIndex(A);
}

bool IsInternetConnected(const TZK& AModel) {
  if (!AModel) return false;
  QString text = AModel.GetSetting("CheckInternetConnection").toString();
  // A missing or blank setting means the check is on.
  bool check = text.trimmed().isEmpty() ? true : TextToBool(text);
  if (!check) return true;
  // Looks at local interfaces without contacting a host, so a machine on an isolated network also
  // counts as connected.
  for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
    auto flags = itf.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    if (!itf.addressEntries().isEmpty()) return true;
  }
  return false;
}

bool HasToolbarLayout() {
  TRegistry reg(HKEY_CURRENT_USER);
  // RootPath is joined to "Menu" without a separator, so it has to bring its own.
  return reg.KeyExists(AppSettings().RootPath() + QStringLiteral("Menu"));
}

QString ReadMachineString(const QString& AKey, const QString& AName) {
  // A read that throws a standard exception also ends as an empty string, so callers cannot tell a
  // failure from a missing or empty value.
  try {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(AKey) || !reg.ValueExists(AName)) return QString();
    return reg.ReadString(AName);
  } catch (const std::exception&) {
    return QString();
  }
}

// At 120 dpi a size of 16 becomes 16 * 120 / 96 = 20; at 144 dpi 15 gives 22.5, which rounds to
// 23. Without a screen the size stays as it is.
int ScaleForDpi(int ASize) {
  QScreen* screen = QGuiApplication::primaryScreen();
  double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return int(std::lround(ASize * dpi / 96.0));
}

QStringList ComboItems(const QComboBox* ABox) {
  QStringList items;
  for (int i = 0; i < ABox->count(); ++i) items << ABox->itemText(i);
  return items;
}

QStringList GeneralSettingList(const QString& AName) {
  const QString values = AppSettings().ReadString(QStringLiteral("Settings\\General"), AName);
  // Splitting an empty string would give a list with one empty entry, hence the test. Entries are
  // not trimmed: "a, b" gives "a" and " b".
  return values.isEmpty() ? QStringList() : values.split(',');
}

QString JoinArguments(const QStringList& AArgs) {
  QString joined;
  for (const QString& arg : AArgs) joined += arg + ' ';
  return joined.trimmed();
}

// Reads the file line by line: a section header starts a new driver, and its "Driver" key fills in
// the library. A file that cannot be opened gives an empty list, and a section without that key
// keeps an empty Driver.
QList<TOdbcDriver> InstalledOdbcDrivers() {
  // unixODBC's rules: ODBCSYSINI names the folder (default /etc), ODBCINSTINI the file name.
  QString folder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
  QString name = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
  // An absolute file name overrides the folder.
  QString path = QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name);
  QList<TOdbcDriver> drivers;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return drivers;
  QTextStream in(&file);
  TOdbcDriver* current = nullptr;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      QString section = line.mid(1, line.size() - 2).trimmed();
      if (section.compare("ODBC", Qt::CaseInsensitive) == 0) {
        // The [ODBC] section does not describe a driver. Clearing the pointer keeps its keys from
        // landing in the driver read before it.
        current = nullptr;
        continue;
      }
      drivers.append({section, QString()});
      // The pointer is valid until the next append, which may move the elements, so it is set
      // again right after each one.
      current = &drivers.last();
      continue;
    }
    // Splits at the first "=", so the value may contain more of them. "Driver = libtdsodbc.so" has
    // it at index 7, giving the key "Driver" and the value "libtdsodbc.so". A line starting with
    // "=" has no key and is skipped.
    int eq = int(line.indexOf('='));
    if (current && eq > 0 && line.left(eq).trimmed().compare("Driver", Qt::CaseInsensitive) == 0)
      current->Driver = line.mid(eq + 1).trimmed();
  }
  return drivers;
}

// The first matching driver wins. AProvider is left untouched when the answer is false.
bool HasSqlServerNativeClient(QString* AProvider) {
  for (const TOdbcDriver& d : InstalledOdbcDrivers()) {
    bool freeTds = d.Name.contains("FreeTDS", Qt::CaseInsensitive) ||
                   QFileInfo(d.Driver).fileName().contains("tdsodbc", Qt::CaseInsensitive);
    if (!freeTds || d.Driver.isEmpty()) continue;
    // A bare library name is looked up by the loader; a path must exist.
    if (d.Driver.contains('/') && !QFileInfo::exists(d.Driver)) continue;
    if (AProvider) *AProvider = d.Name;
    return true;
  }
  return false;
}

// Unlike the SQL Server check, an entry counts here without a test that its library exists.
bool HasOracleHome() {
  for (const TOdbcDriver& d : InstalledOdbcDrivers()) {
    if (d.Name.contains("Oracle", Qt::CaseInsensitive) ||
        QFileInfo(d.Driver).fileName().contains("sqora", Qt::CaseInsensitive))
      return true;
  }
  return QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"));
}

QString HelpFileArguments(const QString& ABaseFolder, const QString& APage) {
  QString parameters = "-800 mk:@MSITStore:" + ABaseFolder + "Corvane" + ".chm";
  // "::/" separates the help file from the page inside it.
  if (!APage.isEmpty()) parameters += "::/" + APage;
  return parameters;
}

// Tries the HTML page first, then the help file. A page that is not in the HTML folder falls back
// to the help file, which then opens without that page.
void OpenHelpFile(const QString& ABaseFolder, const QString& APage) {
  // The help ships as HTML pages: without a page name they open at their contents page.
  QString page = APage.section('#', 0, 0);
  if (page.isEmpty() && QFileInfo(ABaseFolder + "help/index.htm").isFile()) page = QStringLiteral("index.htm");
  const QString anchor = APage.contains('#') ? APage.section('#', 1) : QString();
  const QString html = ABaseFolder + "help/" + page;
  QString file = ABaseFolder + "Corvane.chm";
  QString target = file;
  if (!page.isEmpty() && QFileInfo(html).isFile()) {
    QUrl url = QUrl::fromLocalFile(html);
    // The anchor is set separately because fromLocalFile would take a "#" as part of the file name
    // and encode it.
    if (!anchor.isEmpty()) url.setFragment(anchor);
    // The plain path is kept for the error message, while the URL goes to the viewer.
    file = html;
    target = url.toString();
  } else if (!QFileInfo(file).isFile()) {
    // The program ships without a help file; say where one goes rather than open nothing.
    throw ECorvaneError(QStringLiteral("There is no help file. Put the help file \"%1\" (or its pages, "
                                       "in the folder \"%2\") into the base folder.")
                            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(ABaseFolder + "help/")));
  }
  if (!ShellOpen(target))
    throw ECorvaneError(
        QStringLiteral("The help \"%1\" cannot be opened: no program is set to open it.").arg(QDir::toNativeSeparators(file)));
}
