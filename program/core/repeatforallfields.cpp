/*
 * Copies a selected piece of code for the fields a page shows, walking the table in index order,
 * asking OnPage about the field and writing its name into the placeholders of the copy.
 */
#include "program/core/repeatforallfields.h"

#include <QRegularExpression>

#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzktable.h"

namespace {

// Whether the page shows the field.
bool OnPage(const QString& APage, const TZKField& AField) {
  const QString Page = APage.toLower();
  if (Page == QLatin1String("add")) return AField.Add();
  if (Page == QLatin1String("edit")) return AField.Edit();
  if (Page == QLatin1String("search")) return AField.Search();
  if (Page == QLatin1String("view")) return AField.View();
  if (Page == QLatin1String("list") || Page == QLatin1String("master") || Page == QLatin1String("summary"))
    return AField.List();
  // An unknown page shows no field, so the whole result is then empty.
  return false;
}

}  // namespace

QString RepeatForAllFields(const QString& ASelection, const QString& APage, const TZKTable& ATable) {
  // The optional group takes the word together with its blank: for a field Price, "{{{x field}}}"
  // captures "x " and becomes "{{{x Price}}}", and without a word the capture is empty and gives
  // "{{{Price}}}".
  static const QRegularExpression Placeholder(QStringLiteral(R"(\{\{\{(\w+ )?field\}\}\})"));
  QString Result;
  const TZKFields Fields = ATable ? ATable.Fields() : TZKFields();
  // ItemByIndex counts from 1, and a null table or field list ends the loop before Count is asked.
  for (int I = 1; Fields && I <= Fields.Count(); ++I) {
    const TZKField Field = Fields.ItemByIndex(I);
    if (!OnPage(APage, Field)) continue;
    // Built piece by piece: a field's name is never read as a back reference.
    qsizetype From = 0;
    for (auto M = Placeholder.globalMatch(ASelection); M.hasNext();) {
      const QRegularExpressionMatch Match = M.next();
      Result += ASelection.mid(From, Match.capturedStart() - From) + QStringLiteral("{{{") + Match.captured(1) +
                Field.FieldName() + QStringLiteral("}}}");
      From = Match.capturedEnd();
    }
    Result += ASelection.mid(From);
  }
  return Result;
}
