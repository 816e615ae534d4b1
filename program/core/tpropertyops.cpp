/*
 * Gathers helpers that read and change table and field settings kept as plain texts and numbers.
 * The key list is split, changed and joined again on each call. The page functions build on each
 * other: the stored label text is parsed into a list, which is then fitted to the page count found
 * from the fields' own page numbers.
 */
#include "program/core/tpropertyops.h"

#include <QSet>

#include "program/core/tappstate.h"

QString ExpressionNoteCaption(int AId) {
  switch (AId) {
    case 7: return "Default year";
    case 8: return "Default quarter";
    case 9: return "Default month";
    case 10: return "Default value";
    case 11: return "Custom value";
    case 12: return "Default day";
    case 13: return "Default values";
    case 19: return "Filter";
    case 34: return "Upload folder";
    case 35:
    case 36: return "Custom attributes";
    case 38: return "Arguments (server-side)";
    case 39: return "Arguments (client-side)";
    case 43: return "Default value";
    case 44: return "Search default value";
    case 45: return "Search default value 2";
    default: return {};
  }
}

QString ExpressionNoteText(int AId) {
  const QString caption = ExpressionNoteCaption(AId);
  const auto arguments = [](const char* ASide) {
    return QString("The arguments are used for %1-side validation function and are applicable to Regular Expression "
                   "or custom validation functions only.")
               .arg(ASide) +
           "\r\nIf validating by Regular Expression, the argument must be the pattern to match.";
  };
  // Only id 39 speaks of JavaScript, where either kind of quote will do; the other ids get the C#
  // wording with double quotes, and 38 adds the server-side paragraph about arguments.
  if (AId == 39)
    return QString("Make sure that '%1' is a valid JavaScript expression. If it is a string, it must be single-quoted "
                   "or double-quoted.")
               .arg(caption) +
           "\r\n" + arguments("client");
  const QString text =
      QString("Make sure that '%1' is a valid C# expression. If it is a string, it must be double-quoted.").arg(caption);
  return AId == 38 ? text + "\r\n" + arguments("server") : text;
}

void ShowExpressionNote(TAppState& AState, const QString& AText, int AId) {
  if (AText.isEmpty()) return;
  AState.ShowAgainMessage(AId, mtInformation, ExpressionNoteText(AId));
}

namespace {

// Skipping empty parts makes an empty list give no keys instead of one empty name. Names are not
// trimmed, so the stored list must have no blanks around its commas.
QStringList KeyList(const TZKTable& ATable) { return ATable.KeyFields().split(',', Qt::SkipEmptyParts); }

int KeyIndex(const QStringList& AKeys, const QString& AName) {
  for (int i = 0; i < AKeys.size(); ++i)
    if (AKeys.at(i).compare(AName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

void AddKeyField(const TZKTable& ATable, const QString& AName) {
  if (!ATable) return;
  QStringList keys = KeyList(ATable);
  // With keys "ID,Code", adding "code" changes nothing: the stored spelling and order stay, and
  // the table is not written.
  if (KeyIndex(keys, AName) >= 0) return;
  keys << AName;
  ATable.SetKeyFields(keys.join(','));
}

void RemoveKeyField(const TZKTable& ATable, const QString& AName) {
  if (!ATable) return;
  QStringList keys = KeyList(ATable);
  const int at = KeyIndex(keys, AName);
  if (at < 0) return;
  keys.removeAt(at);
  ATable.SetKeyFields(keys.join(','));
}

bool HasKeyFields(const TZKTable& ATable) { return ATable && !ATable.KeyFields().isEmpty(); }

// The fields are read by position, which leaves the current field where it was.
bool HasMultiUpdateField(const TZKTable& ATable) {
  TZKFields fields = ATable ? ATable.Fields() : TZKFields();
  for (int i = 1, count = fields ? fields.Count() : 0; i <= count; ++i)
    if (TZKField field = fields.ItemByIndex(i); field && field.MultiUpdate()) return true;
  return false;
}

namespace {
// The stored page number of each field, read by position (the current field stays).
QList<int> FieldPages(const TZKTable& ATable) {
  // An empty table handle gives no pages, so the callers need no check of their own.
  TZKFields fields = ATable ? ATable.Fields() : TZKFields();
  QList<int> pages;
  for (int i = 1, count = fields ? fields.Count() : 0; i <= count; ++i)
    if (TZKField field = fields.ItemByIndex(i)) pages << field.PageNo();
  return pages;
}
}  // namespace

int GetPageCount(const TZKTable& ATable) {
  const QList<int> stored = FieldPages(ATable);
  // A negative number, or one above the number of fields, counts as 0.
  int pages = 0;
  // The size of the list is the number of fields read. Three fields on pages 1, 2 and 9 give 2,
  // because 9 is above 3 and counts as 0.
  for (int page : stored) pages = std::max(pages, page < 0 || page > stored.size() ? 0 : page);
  return pages;
}

bool IsMultiPage(const TZKTable& ATable) {
  const QList<int> stored = FieldPages(ATable);
  // Raw numbers are compared, so fields on pages 0 and 1 make the table multi-page although
  // GetPageCount answers 1.
  return QSet<int>(stored.begin(), stored.end()).size() > 1;
}

QString FormatPageLabels(const QStringList& ALabels) {
  QStringList parts;
  for (const QString& label : ALabels) {
    bool quote = false;
    // These are characters ParsePageLabels would split at or take as a quote. The label Main "A"
    // is written as "Main ""A""", and an empty label as nothing between its bars.
    for (QChar c : label) quote = quote || c == ' ' || c == '|' || c == '"' || c.category() == QChar::Other_Control;
    parts << (quote ? '"' + QString(label).replace("\"", "\"\"") + '"' : label);
  }
  return parts.join('|');
}

QStringList ParsePageLabels(const QString& AText) {
  QStringList labels;
  QString current;
  // The second flag records that a label has begun even if it has no characters yet, so that a
  // quoted empty label is kept.
  bool quoted = false, any = false;
  for (int i = 0; i < AText.size(); ++i) {
    const QChar c = AText.at(i);
    if (quoted) {
      // A doubled quote inside quotes stands for one quote character; the second is skipped so
      // that it does not end the quoted part.
      if (c == '"' && i + 1 < AText.size() && AText.at(i + 1) == '"') {
        current += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == '|' || c.isSpace()) {
      // A bar ends a label even when it is empty, which keeps later labels on their pages; a blank
      // ends only one that has begun.
      if (any || !current.isEmpty() || c == '|') labels << current;
      current.clear();
      any = false;
      // blanks around a "|" separate once
      while (c.isSpace() && i + 1 < AText.size() && (AText.at(i + 1).isSpace() || AText.at(i + 1) == '|')) ++i;
    } else {
      current += c;
      any = true;
    }
  }
  if (any || !current.isEmpty()) labels << current;
  return labels;
}

QStringList PageLabels(const TZKTable& ATable) {
  const int pages = GetPageCount(ATable);
  const QStringList stored = ParsePageLabels(ATable.MultiPageLabels());
  QStringList labels;
  for (int i = 1; i <= pages; ++i) {
    // Reading past the end gives an empty text. With three pages and the labels "Main||Notes" the
    // result is Main, Page 2, Notes; labels beyond the page count are left out.
    const QString label = stored.value(i - 1);
    labels << (label.isEmpty() ? "Page " + QString::number(i) : label);
  }
  return labels;
}

QString PropertyEditorCaption(int AId) {
  static const char* captions[] = {"Table Captions", "Field Captions", "Field Edit Tag Title", "Field Error Message",
                                   "Field Image Tag Alt", "Field User Values", "Site Title", "Site Footer Text",
                                   "Menu Text", "Chart Caption", "Chart X Axis Title", "Chart Y Axis Title",
                                   "Chart Primary Y Axis Title", "Chart Secondary Y Axis Title", "Table Page Names",
                                   "Field Display Field #1", "Field Display Field #2", "Field Display Field #3",
                                   "Field Display Field #4"};
  // Ids are the 1-based positions in the array, so the upper bound must change together with the
  // number of captions.
  return AId >= 1 && AId <= 19 ? QString(captions[AId - 1]) : QString();
}
