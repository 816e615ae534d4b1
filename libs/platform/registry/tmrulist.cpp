/*
 * Keeps recently used texts as numbered string values and rebuilds the list from the store on each
 * call, so no copy lives between calls. Reading sorts the values by number and skips empty texts
 * and repeats; every change goes through Store(), which numbers the list anew from Item1 and
 * deletes what lies beyond its end.
 */
#include "libs/platform/registry/tmrulist.h"

#include <QRegularExpression>
#include <algorithm>

#include "libs/platform/registry/tsettingsstore.h"

namespace {

// Entries are the values "Item1" (newest) to "ItemN" of the list's section.
QString ItemName(int index) { return QStringLiteral("Item%1").arg(index + 1); }

int ItemIndex(const QString& valueName) {
  // At most nine digits, so toInt() cannot overflow; "item3" gives 2, while "Item03" and foreign
  // names give -1.
  static const QRegularExpression pattern(QStringLiteral("^Item([1-9][0-9]{0,8})$"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = pattern.match(valueName);
  return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}

}  // namespace

TMRUList::TMRUList(TSettingsStore& store, const QString& section, int maxCount)
    : FStore(store), FSection(section), FMaxCount(std::max(0, maxCount)) {}

int TMRUList::MaxCount() const { return FMaxCount; }

QStringList TMRUList::Items() const {
  QList<QPair<int, QString>> entries;
  for (const QString& name : FStore.ReadValueNames(FSection)) {
    const int index = ItemIndex(name);
    if (index >= 0) entries.append({index, FStore.ReadString(FSection, name)});
  }
  // Sorted as numbers: by text, Item10 would come before Item2.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList items;
  for (const auto& [index, text] : entries) {
    if (items.size() >= FMaxCount) break;
    if (!text.isEmpty() && !items.contains(text, Qt::CaseInsensitive)) items << text;
  }
  return items;
}

void TMRUList::Add(const QString& item) {
  if (item.isEmpty()) return;
  QStringList items = Items();
  items.removeIf([&](const QString& s) { return s.compare(item, Qt::CaseInsensitive) == 0; });
  items.prepend(item);
  while (items.size() > FMaxCount) items.removeLast();
  // With a MaxCount of 0 the new item is already cut off here and an empty list is stored.
  Store(items);
}

void TMRUList::Remove(const QString& item) {
  QStringList items = Items();
  if (items.removeIf([&](const QString& s) { return s.compare(item, Qt::CaseInsensitive) == 0; }) > 0) Store(items);
}

void TMRUList::Clear() { Store({}); }

void TMRUList::Store(const QStringList& items) {
  for (int i = 0; i < items.size(); ++i) {
    // Written only where it changed: each write stores the whole hive file.
    if (FStore.ReadString(FSection, ItemName(i)) != items[i]) FStore.WriteString(FSection, ItemName(i), items[i]);
  }
  for (const QString& name : FStore.ReadValueNames(FSection)) {
    // With two items left, Item3 (index 2) goes; a name that is no list entry has index -1 and
    // stays.
    if (ItemIndex(name) >= int(items.size())) FStore.DeleteValue(FSection, name);
  }
}
