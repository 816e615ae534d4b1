// The import of a related report project's menu items.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

#include "libs/platform/text/textroutines.h"
#include "projectmodel/core/tmodel.h"

namespace {

// One MenuItem element as read from the file. Both source ids belong to the file's own numbering
// and serve only to find parents again; the ids for this project go into Values later.
struct TImportedItem {
  int SourceId = 0;
  int SourceParentId = -1;
  QString Type;
  TModelMenuItemValues Values;
};

}  // namespace

// Works in two halves: the whole file is read into a list first, and the project's menu is touched
// only after the file has proved readable. A wrong root, an old version or broken XML therefore
// leaves the existing menu as it was.
bool TModel::ImportRelatedMenu(const QString& AFileName) {
  Begin();
  QFile file(AFileName);
  if (!QFileInfo(AFileName).isFile()) return FState->Fail(QStringLiteral("File %1 not found").arg(AFileName));
  if (!file.open(QIODevice::ReadOnly))
    return FState->Fail(QStringLiteral("Cannot read %1: %2").arg(AFileName, file.errorString()));

  QXmlStreamReader reader(&file);
  bool atRoot = true;
  QString projectId;
  QList<TImportedItem> items;
  while (!reader.atEnd() && !reader.hasError()) {
    const auto token = reader.readNext();
    // The raised error ends the loop through hasError and is reported below with the reader's
    // other errors.
    if (token == QXmlStreamReader::DTD) {
      reader.raiseError(QStringLiteral("a document type declaration is not allowed"));
    } else if (token == QXmlStreamReader::StartElement) {
      const QXmlStreamAttributes attributes = reader.attributes();
      // Attribute names as the project files write them, in any letter case.
      const auto value = [&](const char* AName) {
        for (const QXmlStreamAttribute& A : attributes)
          if (A.name().compare(QLatin1String(AName), Qt::CaseInsensitive) == 0) return A.value().toString();
        return QString();
      };
      // The first element decides whether the file is accepted at all, so its checks come before
      // any menu item is collected.
      if (atRoot) {
        if (reader.name() != u"Project") return FState->Fail(QStringLiteral("%1 is not a Sorbel project file").arg(AFileName));
        if (LeadingInteger(value("Version")) < 11)
          return FState->Fail(QStringLiteral("Sorbel 11.0 project (or later) is required."));
        projectId = value("ProjID");
        atRoot = false;
        continue;
      }
      if (reader.name().compare(QLatin1String("MenuItem"), Qt::CaseInsensitive) != 0) continue;
      TImportedItem item;
      item.SourceId = value("Id").toInt();
      const QString parent = value("ParentId");
      // A missing or empty ParentId means a root item, -1; plain toInt would give 0, which could
      // be the id of an item.
      item.SourceParentId = parent.isEmpty() ? -1 : parent.toInt();
      item.Type = value("Type");
      TModelMenuItemValues& V = item.Values;
      V.Text = value("Text");
      V.Url = value("Url");
      V.CustomUrl = TextToBool(value("CustomUrl"));
      V.Level = value("Level").toInt();
      // A missing or empty Show counts as shown, unlike the other flags, whose text goes straight
      // to TextToBool.
      V.Show = value("Show").isEmpty() || TextToBool(value("Show"));
      V.DisplayOrder = value("DisplayOrder").toInt();
      V.ExtUrl = value("ExtUrl");
      V.Anonymous = value("Anonymous").toInt();
      V.Security = value("Security");
      V.Group = TextToBool(value("Group"));
      V.IconClass = value("IconClass");
      V.Navbar = TextToBool(value("Navbar"));
      items << item;
    }
  }
  if (reader.hasError())
    return FState->Fail(QStringLiteral("%1 cannot be read: %2").arg(AFileName, reader.errorString()));
  if (atRoot) return FState->Fail(QStringLiteral("%1 is not a Sorbel project file").arg(AFileName));
  if (projectId.isEmpty()) projectId = QStringLiteral("Sorbel");

  // A second import of the same project replaces the first.
  auto& menus = FProject->Menus();
  // Goes through a copy of the list because Remove erases from the vector that Items returns.
  for (const auto& M : std::vector<std::shared_ptr<TModelMenuItem>>(menus.Items()))
    if (M->Text(MnuP_Source).compare(projectId, Qt::CaseInsensitive) == 0) menus.Remove(M->ListKey());

  // New ids after the highest one; the imported roots follow the menu's own roots.
  int nextId = 1, lastRootOrder = 0;
  for (const auto& M : menus.Items()) {
    nextId = std::max(nextId, M->Id() + 1);
    // An item whose parent is not in the menu counts as a root too.
    if (M->Int(MnuP_ParentId) == -1 || !menus.Find(QString::number(M->Int(MnuP_ParentId))))
      lastRootOrder = std::max(lastRootOrder, M->Int(MnuP_DisplayOrder));
  }
  QHash<int, int> newIds;
  for (TImportedItem& item : items) {
    item.Values.Id = nextId++;
    // When the file repeats an id, its children go to the first item that has it.
    if (!newIds.contains(item.SourceId)) newIds.insert(item.SourceId, item.Values.Id);
  }
  // A second pass, since a child may stand before its parent in the file. With 7 as the highest id
  // in the menu, items 1 and 2 (parent 1) become 8 and 9, and 9 gets parent 8. An unknown parent,
  // or an item that is its own parent, gives a root.
  for (TImportedItem& item : items) {
    TModelMenuItemValues& V = item.Values;
    V.Source = projectId;
    const int parent = newIds.value(item.SourceParentId, -1);
    V.ParentId = parent == V.Id ? -1 : parent;
  }
  // The imported roots keep their own order and follow the menu's roots.
  QList<TImportedItem*> roots;
  for (TImportedItem& item : items)
    if (item.Values.ParentId == -1) roots << &item;
  std::stable_sort(roots.begin(), roots.end(), [](const TImportedItem* A, const TImportedItem* B) {
    return A->Values.DisplayOrder < B->Values.DisplayOrder;
  });
  // With the last root at 300, the imported roots get 400, 500 and so on. Items below a root keep
  // the order number from the file.
  for (int i = 0; i < roots.size(); ++i) roots.at(i)->Values.DisplayOrder = lastRootOrder + 100 * (i + 1);
  for (const TImportedItem& item : items) {
    const TModelMenuItemValues& V = item.Values;
    const auto M = FProject->AddMenuItem(V);
    if (!M) return false;
    // The type is not among the values AddMenuItem stores, so it is set on the new item.
    M->Store(MnuP_Type, item.Type);
  }
  FProject->Store(PrjP_MenuImportSource, AFileName);
  FState->Modified = true;
  return true;
}
