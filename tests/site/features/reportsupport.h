#pragma once
// The reports and charts the shared sites are given, named where both test files use them, and
// the rows of a report page.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "site/sitefixture.h"

namespace sitetest {

inline constexpr const char* kSummary = "Sales summary";
inline constexpr const char* kDetail = "Sales detail";
inline constexpr const char* kCrosstab = "Sales by month";
inline constexpr const char* kQuarters = "Sales by quarter";
inline constexpr const char* kDashboard = "Sales board";
// A value that is markup wherever it is not encoded.
inline constexpr const char* kMarkup = "<script>alert(1)</script>";

// The rows of a query, each cell as text ("" for null).
inline QList<QStringList> DbRows(const QString& kind, const QString& sql) {
  QSqlQuery q(Connect(kind));
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  QList<QStringList> rows;
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i) row << (q.value(i).isNull() ? QString() : q.value(i).toString());
    rows << row;
  }
  return rows;
}

// A number as the page and the database write it, in one form ("" stays "").
inline QString Num(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? QString::number(v, 'g', 10) : text;
}

// The rows of the report table of a page, each a list of its cells' text (tags removed, entities
// kept): the rows of every kind (group headers, details, summaries), which carry their classes.
inline QList<QStringList> ReportRows(const QString& html) {
  QList<QStringList> rows;
  const qsizetype start = html.indexOf("<tbody>");
  const qsizetype end = html.indexOf("</tbody>", start);
  if (start < 0 || end < 0) return rows;
  static const QRegularExpression row(R"(<tr[^>]*>(.*?)</tr>)", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(R"(<td[^>]*>(.*?)</td>)", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag("<[^>]*>");
  for (auto r = row.globalMatch(html.mid(start, end - start)); r.hasNext();) {
    QStringList cells;
    const QString inner = r.next().captured(1);
    for (auto c = cell.globalMatch(inner); c.hasNext();) cells << c.next().captured(1).remove(tag).simplified();
    rows << cells;
  }
  return rows;
}

}  // namespace sitetest
