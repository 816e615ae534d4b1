// A custom view made in the visual query builder on the shared sites: three tables joined by
// dragging a field onto another box's field, two output columns chosen, added to the project as
// the builder's OK adds it; its list page shows the rows its statement returns.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "program/core/tquerybuildermodel.h"
#include "site/sitefixture.h"

namespace sitetest {

namespace {

const char* const kView = "Sold tracks";
const char* const kPage = "/SoldTracks";

TSqlDialect Dialect(const QString& kind) {
  return kind == "postgresql" ? TSqlDialect::PostgreSql : kind == "mysql" ? TSqlDialect::MySql : TSqlDialect::Sqlite;
}

// The statement as the builder writes it: invoice lines, tracks and genres dropped on the
// canvas, each line's track dragged onto the track's id and the track's genre onto the genre's
// id, the track's title and the genre's name chosen as the output columns.
QString BuiltSql(const QString& kind) {
  const QList<TQbObject> objects{
      {"", "qb_invoice_lines", {{"line_id", "int", 4, true}, {"track_id", "int", 4, false}, {"quantity", "int", 4, false}}},
      {"", "qb_tracks", {{"track_id", "int", 4, true}, {"title", "varchar", 40, false}, {"genre_id", "int", 4, false}}},
      {"", "qb_genres", {{"genre_id", "int", 4, true}, {"name", "varchar", 40, false}}}};
  TQueryBuilderModel builder(Dialect(kind), objects);
  const int lines = builder.AddSource("qb_invoice_lines"), tracks = builder.AddSource("qb_tracks"),
            genres = builder.AddSource("qb_genres");
  TCanvasModel& canvas = builder.Canvas();
  const auto drag = [&canvas](int from, const char* fromField, int onto, const char* ontoField) {
    canvas.SelectBox(from, canvas.LineOf(from, fromField));
    EXPECT_GT(canvas.DropLink(onto, canvas.LineOf(onto, ontoField)), 0) << fromField << " onto " << ontoField;
  };
  drag(lines, "track_id", tracks, "track_id");
  drag(tracks, "genre_id", genres, "genre_id");
  EXPECT_TRUE(builder.AddColumn(tracks, canvas.LineOf(tracks, "title")));
  EXPECT_TRUE(builder.AddColumn(genres, canvas.LineOf(genres, "name")));
  return builder.Sql();
}

QStringList Sorted(QSqlDatabase db, const QString& sql) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  QStringList rows;
  while (q.next()) rows << q.value(0).toString() + '|' + q.value(1).toString();
  rows.sort();
  return rows;
}

QStringList Sorted(const QList<QStringList>& rows) {
  QStringList r;
  for (const QStringList& cells : rows) r << cells.mid(0, 2).join('|');
  r.sort();
  return r;
}

}  // namespace

QStringList QueryBuilderTables(const QString& kind) {
  for (const char* t : {"qb_invoice_lines", "qb_tracks", "qb_genres"}) Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(t));
  Exec(kind, "CREATE TABLE qb_genres (genre_id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL)");
  Exec(kind, "CREATE TABLE qb_tracks (track_id INTEGER PRIMARY KEY, title VARCHAR(40) NOT NULL, genre_id INTEGER NOT NULL)");
  Exec(kind, "CREATE TABLE qb_invoice_lines (line_id INTEGER PRIMARY KEY, track_id INTEGER NOT NULL, quantity INTEGER NOT NULL)");
  // A genre without tracks and a track never sold: the joins leave them out.
  Exec(kind, "INSERT INTO qb_genres VALUES (1, 'Rock'), (2, 'Jazz'), (3, 'Folk')");
  Exec(kind, "INSERT INTO qb_tracks VALUES (1, 'Highway', 1), (2, 'Blue Train', 2), (3, 'So What', 2), (4, 'Unsold', 1)");
  Exec(kind, "INSERT INTO qb_invoice_lines VALUES (1, 1, 1), (2, 2, 2), (3, 3, 1), (4, 1, 3), (5, 2, 1)");
  return {"qb_genres", "qb_tracks", "qb_invoice_lines"};
}

void SetUpQueryBuilder(const QString& kind, TModel& model) {
  const QString sql = BuiltSql(kind);
  ASSERT_TRUE(model.AddCustomView(kView, sql, false)) << model.LastError().toStdString() << "\n" << sql.toStdString();
  SetObject(model, kView, TblP_Generate, true);
}

namespace {

void ListsTheBuiltViewsRows(const QString& kind, const QString& url) {
  const QString sql = BuiltSql(kind);
  EXPECT_EQ(sql.count(" INNER JOIN "), 2) << sql.toStdString();
  const QStringList expected = Sorted(Connect(kind), sql);
  // Five sold lines: not the sixty of the three tables' product.
  ASSERT_EQ(expected, (QStringList{"Blue Train|Jazz", "Blue Train|Jazz", "Highway|Rock", "Highway|Rock", "So What|Jazz"}));
  Http http;
  const Response r = http.Get(url);
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_EQ(Sorted(TableRows(r.body)), expected);
  EXPECT_TRUE(r.body.contains(QString("%1 record(s)").arg(expected.size())));
}

}  // namespace

TEST_F(SiteSqlite, ListsTheRowsOfACustomViewBuiltInTheQueryBuilder) { ListsTheBuiltViewsRows(Kind, Url(kPage)); }
TEST_F(SitePostgreSQL, ListsTheRowsOfACustomViewBuiltInTheQueryBuilder) { ListsTheBuiltViewsRows(Kind, Url(kPage)); }
TEST_F(SiteMariaDB, ListsTheRowsOfACustomViewBuiltInTheQueryBuilder) { ListsTheBuiltViewsRows(Kind, Url(kPage)); }

}  // namespace sitetest
