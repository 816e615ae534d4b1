/*
 * Holds a SELECT statement as a canvas of source boxes and join links, with a list of output
 * columns and the remaining clauses as plain texts, and converts between this model and SQL. Load
 * parses a statement and fills the model, AddSource and AddColumn extend it step by step, and Sql
 * writes it out again. Each box carries its schema, table and alias as data, from which the names
 * in the SQL are built, so a box's caption and data have to be changed together.
 */
#include "program/core/tquerybuildermodel.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>

namespace {

// What a source box carries: its object's schema and name, and its alias.
QVariant SourceData(const QString& ASchema, const QString& ATable, const QString& AAlias) {
  return QVariantMap{{"schema", ASchema}, {"table", ATable}, {"alias", AAlias}};
}

// A source's box: its alias with the object's name, or the name alone.
QString BoxCaption(const QString& ATable, const QString& AAlias) {
  // The table Orders with the alias o is captioned "o (Orders)".
  return AAlias.isEmpty() ? ATable : AAlias + " (" + ATable + ")";
}

// What a join link carries: its kind.
QVariant JoinData(const QString& AKind) { return QVariantMap{{"join", AKind}}; }

// A link that carries no kind counts as an inner join.
QString Kind(const QVariant& AData) {
  const QString K = AData.toMap().value("join").toString();
  return K.isEmpty() ? QStringLiteral("INNER") : K;
}

}  // namespace

// The canvas callback keeps a pointer to this model, so the model must stay at its address for as
// long as the canvas can call it.
TQueryBuilderModel::TQueryBuilderModel(TSqlDialect ADialect, QList<TQbObject> AObjects, QList<TQbRelation> ARelations)
    : FDialect(ADialect), FObjects(std::move(AObjects)), FRelations(std::move(ARelations)) {
  // A field dragged onto another source's field joins the two (an inner join, which the
  // link's menu can change).
  FCanvas.AcceptLink = [this](int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) {
    return CanJoin(ABeginBox, ABeginLine, AEndBox, AEndLine);
  };
}

// Without a qualifier the first object of that name is taken, whatever its schema. Of a longer
// qualifier only the last part counts: for a.b.Orders the schema compared is b. The pointer leads
// into FObjects and holds only while that list is unchanged.
const TQbObject* TQueryBuilderModel::Find(const QStringList& AQualifier, const QString& ATable) const {
  for (const TQbObject& O : FObjects)
    if (O.Name.compare(ATable, Qt::CaseInsensitive) == 0 &&
        (AQualifier.isEmpty() || O.Schema.compare(AQualifier.last(), Qt::CaseInsensitive) == 0))
      return &O;
  return nullptr;
}

QString TQueryBuilderModel::Quoted(const QString& AName) const {
  static const QRegularExpression Plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  // PostgreSQL and Oracle fold a plain name's case: the builder quotes every name there.
  const bool QuoteAll = FDialect == TSqlDialect::PostgreSql || FDialect == TSqlDialect::Oracle;
  if (!QuoteAll && Plain.match(AName).hasMatch()) return AName;
  const QChar Open = SqlOpenQuote(FDialect), Close = SqlCloseQuote(FDialect);
  // A closing quote inside the name is doubled so that it does not end the name early: between [
  // and ], the name a]b becomes [a]]b].
  return Open + QString(AName).replace(Close, QString(Close) + Close) + Close;
}

// Works apart from Quoted: the quote marks come from the caller, a leading digit needs no quoting,
// and on PostgreSQL and Oracle only a name with capitals is quoted for its case. There orders
// stays plain while Orders is quoted.
QString TQueryBuilderModel::MetadataName(const QString& AName, TSqlDialect ADialect, const QString& AQuoteStart, const QString& AQuoteEnd) {
  static const QRegularExpression Plain(QStringLiteral("^[A-Za-z0-9_]+$"));
  const bool Folds = ADialect == TSqlDialect::PostgreSql || ADialect == TSqlDialect::Oracle;
  if (Plain.match(AName).hasMatch() && !(Folds && AName != AName.toLower())) return AName;
  QString Inner = AName;
  if (!AQuoteEnd.isEmpty()) Inner.replace(AQuoteEnd, AQuoteEnd + AQuoteEnd);
  return AQuoteStart + Inner + AQuoteEnd;
}

bool TQueryBuilderModel::CanJoin(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const {
  const TCanvasBox *Begin = FCanvas.Box(ABeginBox), *End = FCanvas.Box(AEndBox);
  // A box cannot be joined to itself; joining a table with itself takes two boxes of that table.
  if (!Begin || !End || ABeginBox == AEndBox || ABeginLine < 0 || ABeginLine >= Begin->Lines.size() || AEndLine < 0 ||
      AEndLine >= End->Lines.size())
    return false;
  // One link per pair of fields, whichever way it was drawn.
  return !FCanvas.FindLink(ABeginBox, ABeginLine, AEndBox, AEndLine) && !FCanvas.FindLink(AEndBox, AEndLine, ABeginBox, ABeginLine);
}

bool TQueryBuilderModel::AddColumn(int ABox, int ALine) {
  const TCanvasBox* B = FCanvas.Box(ABox);
  if (!B || ALine < 0 || ALine >= B->Lines.size()) return false;
  // The column is written as the source's alias, or its table name, and the field, for instance
  // o.Total. It starts without an alias of its own and is part of the output.
  Columns.append({Quoted(AliasOf(ABox)) + '.' + Quoted(B->Lines[ALine]), QString(), true});
  return true;
}

QStringList TQueryBuilderModel::FieldChoices() const {
  QStringList R;
  for (int Box : FCanvas.BoxIds())
    for (const QString& Line : FCanvas.Box(Box)->Lines) R << Quoted(AliasOf(Box)) + '.' + Quoted(Line);
  return R;
}

void TQueryBuilderModel::Clear() {
  FCanvas.Clear();
  Columns.clear();
  Distinct = false;
  Where.clear();
  GroupBy.clear();
  Having.clear();
  OrderBy.clear();
}

// Answers the new box's id, or 0 when no object has that name. The schema is not asked for, so the
// first object of the name is used.
int TQueryBuilderModel::AddSource(const QString& ATable, const QString& AAlias) {
  const TQbObject* O = Find({}, ATable);
  if (!O) return 0;
  QStringList Lines;
  for (const TQbField& F : O->Fields) Lines << F.Name;
  const int Box = FCanvas.AddBox(BoxCaption(O->Name, AAlias), 0, Lines, {},
                                 SourceData(O->Schema, O->Name, AAlias));
  // The project's relations join the new source to those already there.
  for (int Other : FCanvas.BoxIds()) {
    if (Other == Box) continue;
    const QString T = FCanvas.Box(Other)->Data.toMap().value("table").toString();
    for (const TQbRelation& R : FRelations) {
      // The master field is the link's begin and its "one" end, the detail field the "many" end,
      // whichever source came first. For a relation of a table with itself this first branch
      // applies, so the pair gets one link, with the earlier box as master.
      if (R.Master.compare(T, Qt::CaseInsensitive) == 0 && R.Detail.compare(O->Name, Qt::CaseInsensitive) == 0)
        FCanvas.AddLink(Other, FCanvas.LineOf(Other, R.MasterField), Box, FCanvas.LineOf(Box, R.DetailField),
                        TLinkEnd::One, TLinkEnd::Many, JoinData("INNER"));
      else if (R.Detail.compare(T, Qt::CaseInsensitive) == 0 && R.Master.compare(O->Name, Qt::CaseInsensitive) == 0)
        FCanvas.AddLink(Box, FCanvas.LineOf(Box, R.MasterField), Other, FCanvas.LineOf(Other, R.DetailField),
                        TLinkEnd::One, TLinkEnd::Many, JoinData("INNER"));
    }
  }
  return Box;
}

// The texts answered have two meanings: a refusal comes alone and leaves the model as it was,
// while warnings come after the statement has been loaded. An unknown object is raised as an error
// with its position instead, also before anything changes.
QStringList TQueryBuilderModel::Load(const QString& ASql) {
  const TSqlStatement St = ParseSqlSelect(ASql, FDialect);
  if (!St.IsSingleSelect()) return {QStringLiteral("The builder shows one SELECT; the compound statement stays on the SQL page.")};
  const TSqlSelect& S = St.Selects.first();
  for (const TSqlDataSource& D : S.Sources) {
    if (D.IsSubquery) return {QStringLiteral("The builder cannot show a subquery in FROM; the statement stays on the SQL page.")};
    if (!Find(D.Qualifier, D.Table)) {
      // Where the name stands, for the message.
      int Line = 1, Column = 1;
      for (const TSqlToken& T : TSqlTokenizer(ASql, FDialect).Tokens())
        if (T.IsName() && T.Value.compare(D.Table, Qt::CaseInsensitive) == 0) {
          TSqlTokenizer::Position(ASql, T.Start, Line, Column);
          break;
        }
      throw ESqlParseError(QStringLiteral("Unknown object: %1").arg(D.Table), Line, Column);
    }
  }
  // Every join must be drawable between two sources' field lines.
  for (const TSqlJoinLink& L : S.Links)
    if (L.Left < 0 || L.Right < 0 || !Find(S.Sources[L.Left].Qualifier, S.Sources[L.Left].Table))
      return {QStringLiteral("The builder cannot show a join of the statement; it stays on the SQL page.")};
  // From here the former model is gone, so each check that can refuse the statement has to stand
  // above this line.
  Clear();
  // Filled in the order of the statement's sources, so that the source numbers in the join links
  // can serve as indexes into it.
  QList<int> Boxes;
  for (const TSqlDataSource& D : S.Sources) {
    const TQbObject* O = Find(D.Qualifier, D.Table);
    QStringList Lines;
    for (const TQbField& F : O->Fields) Lines << F.Name;
    Boxes << FCanvas.AddBox(BoxCaption(O->Name, D.Alias), 0, Lines, {},
                            SourceData(O->Schema, O->Name, D.Alias));
  }
  QStringList Warnings;
  for (const TSqlJoinLink& L : S.Links) {
    const int A = Boxes[L.Left], B = Boxes[L.Right];
    const int AL = FCanvas.LineOf(A, L.LeftColumn.Column), BL = FCanvas.LineOf(B, L.RightColumn.Column);
    // A join that cannot be drawn is left out with a warning, so the SQL written later lacks that
    // condition. The message names the left field if that one is missing, otherwise the right one.
    if (AL < 0 || BL < 0 || !FCanvas.AddLink(A, AL, B, BL, TLinkEnd::One, TLinkEnd::Many, JoinData(L.JoinType())))
      Warnings << QStringLiteral("No field %1 to draw a join by.").arg(AL < 0 ? L.LeftColumn.Text() : L.RightColumn.Text());
  }
  Distinct = S.Distinct;
  for (const TSqlSelectItem& I : S.Items) Columns.append({I.Expression, I.HasAlias ? I.Alias : QString(), true});
  // The clauses are taken over as text without being interpreted; Sql puts them back behind their
  // keywords.
  Where = S.Clauses[scWhere];
  GroupBy = S.Clauses[scGroupBy];
  Having = S.Clauses[scHaving];
  OrderBy = S.Clauses[scOrderBy];
  return Warnings;
}

QString TQueryBuilderModel::Alias(int ABox) const {
  const TCanvasBox* B = FCanvas.Box(ABox);
  return B ? B->Data.toMap().value("alias").toString() : QString();
}

void TQueryBuilderModel::SetAlias(int ABox, const QString& AAlias) {
  const TCanvasBox* B = FCanvas.Box(ABox);
  // An unknown box or an unchanged alias leaves the canvas untouched.
  if (!B || Alias(ABox) == AAlias) return;
  const QVariantMap D = B->Data.toMap();
  const QString Table = D.value("table").toString();
  // Only the box is rewritten here; the columns and clause texts are not touched.
  FCanvas.SetBoxCaption(ABox, BoxCaption(Table, AAlias), SourceData(D.value("schema").toString(), Table, AAlias));
}

// The name that qualifies a source's fields: its alias, or the table name without the schema.
// Unlike Alias, it needs an id that is on the canvas.
QString TQueryBuilderModel::AliasOf(int ABox) const {
  const QVariantMap D = FCanvas.Box(ABox)->Data.toMap();
  return D.value("alias").toString().isEmpty() ? D.value("table").toString() : D.value("alias").toString();
}

QString TQueryBuilderModel::SourceText(int ABox) const {
  const QVariantMap D = FCanvas.Box(ABox)->Data.toMap();
  QString T = Quoted(D.value("table").toString());
  if (!D.value("schema").toString().isEmpty()) T = Quoted(D.value("schema").toString()) + '.' + T;
  // Gives texts such as dbo.Orders o. The alias follows without AS, which Oracle does not accept
  // before a table alias.
  if (!D.value("alias").toString().isEmpty()) T += ' ' + Quoted(D.value("alias").toString());
  return T;
}

QString TQueryBuilderModel::Sql() const {
  const std::vector<int> Boxes = FCanvas.BoxIds();
  QStringList Output;
  // Columns with Output off stay in the model but out of the list; with none left, the statement
  // selects *.
  for (const TQbColumn& C : Columns)
    if (C.Output) Output << (C.Alias.isEmpty() ? C.Expression : C.Expression + " AS " + Quoted(C.Alias));
  QString Sql = QStringLiteral("SELECT ") + (Distinct ? QStringLiteral("DISTINCT ") : QString()) +
                (Output.isEmpty() ? QStringLiteral("*") : Output.join(QStringLiteral(", ")));
  // Without a source there is no FROM, and the clause texts are left out too.
  if (Boxes.empty()) return Sql;
  // The first source, then each other one joined by the links to those before it (several
  // links of one pair: one ON with AND); a source without a link to them is a cross join.
  QString From = SourceText(Boxes[0]);
  for (size_t I = 1; I < Boxes.size(); ++I) {
    QStringList On;
    QString JoinKind;
    for (int L : FCanvas.LinkIds()) {
      const TCanvasLink& Link = *FCanvas.Link(L);
      // A link is used once, at the later of its two boxes. With boxes 1, 2, 3 and links from 1 to
      // 2 and from 3 to 2, box 2 takes the first link as Back and box 3 the second as Forth; at
      // box 2 the second link is passed over, since box 3 is not yet written.
      const bool Back = Link.EndBox == Boxes[I] &&
                        std::find(Boxes.begin(), Boxes.begin() + long(I), Link.BeginBox) != Boxes.begin() + long(I);
      const bool Forth = Link.BeginBox == Boxes[I] &&
                         std::find(Boxes.begin(), Boxes.begin() + long(I), Link.EndBox) != Boxes.begin() + long(I);
      if (!Back && !Forth) continue;
      // The kind reads from the link's begin to its end; a source that begins it is joined the other way.
      if (JoinKind.isEmpty()) {
        JoinKind = Kind(Link.Data);
        // If Orders stands first and a LEFT link runs from Customers to Orders, Customers is
        // joined second, so the text must read Orders RIGHT JOIN Customers to keep all customers.
        // INNER and OUTER are the same both ways. The first link found sets the kind; further
        // links of the box only add conditions.
        if (Forth && JoinKind == QLatin1String("LEFT")) JoinKind = QStringLiteral("RIGHT");
        else if (Forth && JoinKind == QLatin1String("RIGHT")) JoinKind = QStringLiteral("LEFT");
      }
      // The condition keeps the link's own direction, begin field first, since the sides of an
      // equality may stand either way.
      On << Quoted(AliasOf(Link.BeginBox)) + '.' + Quoted(FCanvas.Box(Link.BeginBox)->Lines[Link.BeginLine]) + " = " +
                Quoted(AliasOf(Link.EndBox)) + '.' + Quoted(FCanvas.Box(Link.EndBox)->Lines[Link.EndLine]);
    }
    if (On.isEmpty())
      From += ", " + SourceText(Boxes[I]);
    else
      From += ' ' + (JoinKind == QLatin1String("OUTER") ? QStringLiteral("FULL OUTER") : JoinKind) + " JOIN " +
              SourceText(Boxes[I]) + " ON " + On.join(QStringLiteral(" AND "));
  }
  Sql += " FROM " + From;
  // The clause texts hold no keywords of their own. They are added here in the order SQL requires,
  // and an empty clause is left out with its keyword.
  if (!Where.isEmpty()) Sql += " WHERE " + Where;
  if (!GroupBy.isEmpty()) Sql += " GROUP BY " + GroupBy;
  if (!Having.isEmpty()) Sql += " HAVING " + Having;
  if (!OrderBy.isEmpty()) Sql += " ORDER BY " + OrderBy;
  return Sql;
}
