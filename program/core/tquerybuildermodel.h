#pragma once
// The model behind the visual custom view editor: the statement's data sources as boxes of
// their fields on a canvas, its joins as links (with their kind and column pairs), its select
// list with expressions, aliases and output flags, and the WHERE, GROUP BY, HAVING and ORDER BY
// texts kept as written. SQL goes into it through the project's own parser and comes out again
// in the project's dialect on every change; objects are checked against the project's
// metadata, read offline.
#include <QList>
#include <QString>
#include <QStringList>

#include "libs/canvas/tcanvasmodel.h"
#include "libs/sqlparser/tsqlparser.h"

struct TQbField {
  QString Name, Type;
  int Size = 0;
  bool Key = false;
};

struct TQbObject {
  QString Schema, Name;
  QList<TQbField> Fields;
};

// A relation of the project (master field = detail field), offered as the join of two sources.
struct TQbRelation {
  QString Master, MasterField, Detail, DetailField;
};

struct TQbColumn {
  QString Expression, Alias;
  bool Output = true;
};

class TQueryBuilderModel {
 public:
  TQueryBuilderModel(TSqlDialect ADialect, QList<TQbObject> AObjects, QList<TQbRelation> ARelations = {});

  // Reads a statement into the model. An object the project does not have raises
  // ESqlParseError with its line and column; what the builder cannot show (a compound, a
  // subquery source, a join it cannot draw) leaves the model as it was and answers a warning:
  // the statement then stays on the SQL page only.
  QStringList Load(const QString& ASql);
  // The statement of the model in the dialect ("SELECT *" for an empty one).
  QString Sql() const;

  // A source added by hand: its box; joined automatically to the sources a relation links it to.
  int AddSource(const QString& ATable, const QString& AAlias = {});
  // A field of a source's box into the select list, qualified by the source's alias (or name);
  // false when the box has no such line.
  bool AddColumn(int ABox, int ALine);
  // Every field of every source as AddColumn would write it, for the column grid's choices.
  QStringList FieldChoices() const;
  // A source's alias (empty for none); a new one renames the box and the statement's source.
  QString Alias(int ABox) const;
  void SetAlias(int ABox, const QString& AAlias);
  void Clear();

  TCanvasModel& Canvas() { return FCanvas; }
  const TCanvasModel& Canvas() const { return FCanvas; }
  QList<TQbColumn> Columns;
  bool Distinct = false;
  QString Where, GroupBy, Having, OrderBy;

  // A name of a database object as the builder lists it (read back from the database): a name
  // of letters, digits and "_" only is itself, any other one goes between the database's
  // quotes (a closing quote inside doubled); for PostgreSQL and Oracle, which fold case, a name
  // with capitals is quoted as well.
  static QString MetadataName(const QString& AName, TSqlDialect ADialect, const QString& AQuoteStart, const QString& AQuoteEnd);
  // A name as the builder writes it into the statement: PostgreSQL and Oracle quote every name;
  // the other dialects only a name that is not a plain identifier.
  QString Quoted(const QString& AName) const;

 private:
  const TQbObject* Find(const QStringList& AQualifier, const QString& ATable) const;
  // Whether a link may be drawn from a field of one source to a field of another.
  bool CanJoin(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const;
  QString SourceText(int ABox) const;
  QString AliasOf(int ABox) const;

  TSqlDialect FDialect;
  QList<TQbObject> FObjects;
  QList<TQbRelation> FRelations;
  TCanvasModel FCanvas;
};
