/*
 * Checks a SELECT statement by recursive descent and splits it into clause texts, select items,
 * data sources and join links. Tokens are read left to right with a single cursor; expressions
 * build no tree, and they just move the cursor and note column references. Clause texts are then
 * cut from the token ranges the cursor passed. During FROM, sources are listed before the join
 * conditions that name them are resolved, so links can hold source indexes. A syntax error throws
 * ESqlParseError with its position. Two helpers at the end work on plain text without parsing it.
 */
#include "libs/sqlparser/tsqlparser.h"

#include <QHash>
#include <QSet>
#include <utility>

QString TSqlColumnRef::Text() const {
  return Qualifier.isEmpty() ? Column : Qualifier.join(u'.') + u'.' + Column;
}

// Builds a label for display, not SQL: table orders with alias o gives "o (orders)", and
// dbo.orders without an alias gives "orders (dbo)".
QString TSqlDataSource::Name() const {
  if (IsSubquery) return Alias.isEmpty() ? QStringLiteral("(subquery)") : Alias;
  if (!Alias.isEmpty()) return Alias + QStringLiteral(" (") + Table + u')';
  if (!Qualifier.isEmpty()) return Table + QStringLiteral(" (") + Qualifier.join(u'.') + u')';
  return Table;
}

// An alias hides the table name: once a source has one, a reference matches by that single name
// alone, and a schema-qualified reference does not match.
bool TSqlDataSource::Matches(const QStringList& AQualifier) const {
  if (AQualifier.isEmpty()) return false;
  if (!Alias.isEmpty()) return AQualifier.size() == 1 && AQualifier[0].compare(Alias, Qt::CaseInsensitive) == 0;
  if (IsSubquery || AQualifier.last().compare(Table, Qt::CaseInsensitive) != 0) return false;
  // The reference's schema parts must agree with those the source names (from the right).
  const int n = int(AQualifier.size()) - 1;
  // A reference that names more schema parts than the source does cannot be confirmed, so it
  // counts as no match.
  if (n > Qualifier.size()) return false;
  // For source db.dbo.orders and reference dbo.orders, n is 1 and "dbo" is compared with the last
  // qualifier part; the unnamed "db" is not checked.
  for (int i = 1; i <= n; ++i) {
    if (AQualifier[n - i].compare(Qualifier[Qualifier.size() - i], Qt::CaseInsensitive) != 0) return false;
  }
  return true;
}

// Both flags together mean a full outer join, so that case has to be tested before the single
// flags.
QString TSqlJoinLink::JoinType() const {
  if (LeftOuter && RightOuter) return QStringLiteral("OUTER");
  if (LeftOuter) return QStringLiteral("LEFT");
  if (RightOuter) return QStringLiteral("RIGHT");
  return QStringLiteral("INNER");
}

namespace {

// A name folded code point by code point, as a comparison that ignores letter case folds it:
// names that compare equal so have the same key.
QString NameKey(const QString& AName) {
  // Going through UCS-4 folds a character outside the basic plane as one code point instead of as
  // two surrogate halves.
  QString key;
  key.reserve(AName.size());
  for (const char32_t c : AName.toUcs4()) key += QChar::fromUcs4(QChar::toCaseFolded(c));
  return key;
}

// The sources of a FROM clause by the name a qualified column reference ends in: the alias,
// or the table of a source without one. A subquery without an alias has no name.
using TSourceNames = QHash<QString, QList<int>>;

// Sources that share a name collect in one list under the same key, so a lookup can still notice
// the ambiguity. AIndex must be the source's position in the source list.
void NameSource(TSourceNames& ANames, const TSqlDataSource& ASource, int AIndex) {
  const QString& name = !ASource.Alias.isEmpty() ? ASource.Alias : ASource.IsSubquery ? QString() : ASource.Table;
  if (!name.isEmpty()) ANames[NameKey(name)].append(AIndex);
}

// See TSqlSelect::SourceOf. With ANames only the sources of the reference's name are compared,
// so that finding the sources of every join stays linear in the number of joins.
int SourceIndex(const QList<TSqlDataSource>& ASources, const TSqlColumnRef& ARef,
                const TSourceNames* ANames = nullptr) {
  // A column without a qualifier can be placed only when there is exactly one source and it is a
  // table; with several sources the result is -1, because the tables' columns are not known here.
  if (ARef.Qualifier.isEmpty()) return ASources.size() == 1 && !ASources[0].IsSubquery ? 0 : -1;
  int found = -1;
  // Returns false to stop the search at a second match, which makes the whole result -1 rather
  // than the first source found.
  const auto match = [&](int i) {
    if (!ASources[i].Matches(ARef.Qualifier)) return true;
    if (found >= 0) return false;  // ambiguous
    found = i;
    return true;
  };
  // The key is the last qualifier part because a source matches by its alias or by its table name,
  // and both stand there. Matches still decides, since the key ignores the schema parts: a.orders
  // and b.orders share one key.
  if (ANames) {
    const auto named = ANames->constFind(NameKey(ARef.Qualifier.last()));
    if (named == ANames->cend()) return -1;
    for (const int i : *named) {
      if (!match(i)) return -1;
    }
  } else {
    for (int i = 0; i < ASources.size(); ++i) {
      if (!match(i)) return -1;
    }
  }
  return found;
}

// Unquoted words that cannot serve as an alias or a table name. This is what keeps LEFT in "FROM a
// LEFT JOIN b" from being read as an alias of a. Words such as FIRST, ROWS or UPDATE are absent,
// so they stay usable as names and are recognised just where the grammar expects them.
const QSet<QString>& ReservedWords() {
  static const QSet<QString> words = {
      "SELECT", "FROM",    "WHERE",  "GROUP",   "BY",     "HAVING",      "ORDER",     "UNION", "INTERSECT",
      "EXCEPT", "MINUS",   "JOIN",   "INNER",   "LEFT",   "RIGHT",       "FULL",      "OUTER", "CROSS",
      "NATURAL", "ON",     "USING",  "AS",      "AND",    "OR",          "XOR",       "NOT",   "IN",
      "IS",     "NULL",    "LIKE",   "ILIKE",   "BETWEEN", "CASE",       "WHEN",      "THEN",  "ELSE",
      "END",    "DISTINCT", "DISTINCTROW", "ALL", "LIMIT", "OFFSET",     "FETCH",     "FOR",   "INTO",
      "TOP",    "EXISTS",  "WITH",   "WINDOW",  "APPLY",  "STRAIGHT_JOIN", "ESCAPE",  "TRUE",  "FALSE",
      "REGEXP", "RLIKE",   "SIMILAR", "ANY",    "SOME",   "QUALIFY",     "RETURNING", "VALUES", "DIV",
      "MOD",    "COLLATE", "USE",    "FORCE",   "IGNORE", "LATERAL",     "OVER",      "PARTITION"};
  return words;
}

// SelectItem compares these with the first word of an item to mark it as an aggregate.
const QSet<QString>& AggregateNames() {
  static const QSet<QString> names = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
  return names;
}

// Each method reads one grammar rule from the current token on and leaves the cursor on the first
// token it did not use. Alternatives are chosen by looking ahead, so the cursor is not moved back,
// and errors leave by exception. An instance parses one statement.
class TParser {
 public:
  TParser(const QString& AText, TSqlDialect ADialect)
      : FText(AText), FDialect(ADialect), T(TSqlTokenizer(AText, ADialect).Tokens()) {}

  // A leading parenthesis is let through because a compound may begin with a parenthesised SELECT.
  // One trailing semicolon is allowed, and anything after it is an error, so a text holds one
  // statement.
  TSqlStatement Statement() {
    TSqlStatement s;
    if (Cur().IsWord("WITH")) Fail(QStringLiteral("WITH queries are not supported"), false);
    if (!Cur().IsWord("SELECT") && !Cur().IsOp("(")) {
      if (Cur().Kind == TSqlToken::tkEnd) Fail(QStringLiteral("the statement is empty"), false);
      Fail(QStringLiteral("only a SELECT statement can be parsed; found '%1'").arg(Cur().Text), false);
    }
    QueryExpression(s.Selects);
    AcceptOp(";");
    if (Cur().Kind != TSqlToken::tkEnd)
      Fail(QStringLiteral("unexpected '%1' after the end of the statement").arg(Cur().Text), false);
    return s;
  }

 private:
  // ---- tokens
  const TSqlToken& Cur() const { return T[FPos]; }
  // Looking past the end yields the last token instead of an index out of range, so callers need
  // no length check. Peek(0) is the current token.
  const TSqlToken& Peek(int k = 1) const { return T[qMin(FPos + k, int(T.size()) - 1)]; }
  void Advance() {
    // The cursor stays on the last token, the end mark, so Cur() remains valid however often this
    // is called.
    if (FPos < T.size() - 1) ++FPos;
  }
  bool AcceptWord(const char* w) {
    if (!Cur().IsWord(w)) return false;
    Advance();
    return true;
  }
  bool AcceptOp(const char* op) {
    if (!Cur().IsOp(op)) return false;
    Advance();
    return true;
  }
  void ExpectWord(const char* w) {
    if (!AcceptWord(w)) Fail(QStringLiteral("expected %1").arg(QLatin1String(w)));
  }
  void ExpectOp(const char* op) {
    if (!AcceptOp(op)) Fail(QStringLiteral("expected '%1'").arg(QLatin1String(op)));
  }
  // The position reported is that of the current token, so call this before advancing past the
  // offending one. AFound adds what was found there; pass false when the message is complete by
  // itself.
  [[noreturn]] void Fail(const QString& AWhat, bool AFound = true) const {
    QString message = AWhat;
    if (AFound) {
      message += Cur().Kind == TSqlToken::tkEnd ? QStringLiteral(", found the end of the statement")
                                                : QStringLiteral(", found '%1'").arg(Cur().Text);
    }
    int line, column;
    TSqlTokenizer::Position(FText, Cur().Start, line, column);
    throw ESqlParseError(message, line, column);
  }
  // A quoted name is not reserved, whatever it spells, so a quoted "order" can be a table or an
  // alias.
  bool IsReserved(const TSqlToken& t) const { return t.Kind == TSqlToken::tkWord && ReservedWords().contains(t.Value); }
  // A name that may stand as an alias or a part of a name: a quoted name or a word that is not reserved.
  bool IsPlainName(const TSqlToken& t) const {
    return t.Kind == TSqlToken::tkQuotedName || (t.Kind == TSqlToken::tkWord && !IsReserved(t));
  }
  // Text of the tokens [AFrom, ATo): one blank wherever whitespace or a comment stood.
  QString Slice(int AFrom, int ATo) const {
    // Whitespace before the first token is ignored, so a slice does not begin with a blank.
    QString s;
    for (int i = AFrom; i < ATo; ++i) {
      if (i > AFrom && T[i].SpaceBefore) s += u' ';
      s += T[i].Text;
    }
    return s;
  }

  // Limits recursion so that deeply nested input gives an error instead of exhausting the stack.
  // Several rules count per level: a parenthesis in an expression adds four (Expression,
  // NotCondition, Unary, Primary). With one level for the query, "SELECT ((...1...))" works up to
  // 48 parentheses, at depth 197, and fails with 49, at 201.
  struct TDepth {
    explicit TDepth(TParser& p) : P(p) {
      if (++P.FDepth > 200) P.Fail(QStringLiteral("the statement nests too deeply"), false);
    }
    ~TDepth() { --P.FDepth; }
    TParser& P;
  };

  // ---- queries
  void QueryExpression(QList<TSqlSelect>& ASelects) {
    TDepth d(*this);
    QueryTerm(ASelects);
    for (;;) {
      if (AcceptWord("UNION") || AcceptWord("INTERSECT") || AcceptWord("EXCEPT") ||
          (FDialect == TSqlDialect::Oracle && AcceptWord("MINUS"))) {
        if (!AcceptWord("ALL")) AcceptWord("DISTINCT");
        QueryTerm(ASelects);
      } else {
        break;
      }
    }
    // ORDER BY and limits after a parenthesised last term belong to the whole compound.
    if (Cur().IsWord("ORDER") && !ASelects.isEmpty()) {
      OrderAndLimits(ASelects.last());
    } else if (!ASelects.isEmpty() && (Cur().IsWord("LIMIT") || Cur().IsWord("OFFSET") || Cur().IsWord("FETCH"))) {
      OrderAndLimits(ASelects.last());
    }
  }

  void QueryTerm(QList<TSqlSelect>& ASelects) {
    if (AcceptOp("(")) {
      QueryExpression(ASelects);
      ExpectOp(")");
    } else {
      ASelects.append(Select());
    }
  }

  // Skips opening parentheses, so it works with the cursor on the "(" (as in TablePrimary) or just
  // behind it (as in Primary). WITH counts as a start so that Subquery can report it as
  // unsupported.
  bool StartsSubquery() const {
    int k = 0;
    while (Peek(k).IsOp("(")) ++k;
    return Peek(k).IsWord("SELECT") || Peek(k).IsWord("WITH");
  }

  // Checks the syntax of a nested query and discards its result. Column references are sent to a
  // throwaway list meanwhile, because the inner query's columns must not be counted among the
  // References of the select item around it.
  void Subquery() {
    QList<TSqlColumnRef>* saved = FRefs;
    QList<TSqlColumnRef> ignored;
    FRefs = &ignored;
    QList<TSqlSelect> selects;
    if (Cur().IsWord("WITH")) Fail(QStringLiteral("WITH queries are not supported"), false);
    QueryExpression(selects);
    FRefs = saved;
  }

  // Reads the clauses in their fixed order and stores the text of each without its leading
  // keyword. A clause that is absent keeps its default entry in Clauses.
  TSqlSelect Select() {
    TSqlSelect s;
    ExpectWord("SELECT");
    const int selectStart = FPos;
    if (AcceptWord("DISTINCT")) {
      s.Distinct = true;
      // The expressions of DISTINCT ON do not become select items; they survive just as part of
      // the select clause text.
      if (FDialect == TSqlDialect::PostgreSql && AcceptWord("ON")) {
        ExpectOp("(");
        ExpressionList();
        ExpectOp(")");
      }
    } else if ((FDialect == TSqlDialect::MySql || FDialect == TSqlDialect::Access) && AcceptWord("DISTINCTROW")) {
      s.Distinct = true;
    } else {
      AcceptWord("ALL");
    }
    if ((FDialect == TSqlDialect::SqlServer || FDialect == TSqlDialect::Access) && AcceptWord("TOP")) {
      if (AcceptOp("(")) {
        Expression();
        ExpectOp(")");
      } else if (Cur().Kind == TSqlToken::tkNumber) {
        Advance();
      } else {
        Fail(QStringLiteral("expected the number of rows after TOP"));
      }
      if (Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("PERCENT")) Advance();
      // Both words are tested before either is taken, because WITH alone does not belong to TOP.
      if (Cur().IsWord("WITH") && Peek().Kind == TSqlToken::tkWord && Peek().Value == QLatin1String("TIES")) {
        Advance();
        Advance();
      }
    }
    do {
      s.Items.append(SelectItem());
    } while (AcceptOp(","));
    // The range starts right after SELECT, so modifiers are included: "SELECT DISTINCT a, b FROM
    // t" stores "DISTINCT a, b".
    s.Clauses[scSelect] = Slice(selectStart, FPos);
    if (Cur().IsWord("INTO")) Fail(QStringLiteral("SELECT ... INTO is not supported"), false);
    if (AcceptWord("FROM")) {
      s.HasFrom = true;
      const int start = FPos;
      TSourceNames names;
      // A subquery inside FROM or an ON condition runs Select again and fills its own lists.
      // Exchanging the pointers and putting them back keeps its tables out of this query's
      // Sources. They point into locals of this call, so they must be restored before it returns.
      QList<TSqlDataSource>* outerSources = std::exchange(FSources, &s.Sources);
      TSourceNames* outerNames = std::exchange(FSourceNames, &names);
      QList<TSqlJoinLink>* outerLinks = std::exchange(FLinks, &s.Links);
      FromList();
      FSources = outerSources;
      FSourceNames = outerNames;
      FLinks = outerLinks;
      s.Clauses[scFrom] = Slice(start, FPos);
    }
    if (AcceptWord("WHERE")) {
      const int start = FPos;
      Expression();
      s.Clauses[scWhere] = Slice(start, FPos);
    }
    if (AcceptWord("GROUP")) {
      ExpectWord("BY");
      const int start = FPos;
      ExpressionList();
      // WITH ROLLUP is read before the slice is cut, so it stays part of the GROUP BY text.
      if (FDialect == TSqlDialect::MySql && Cur().IsWord("WITH") && Peek().Kind == TSqlToken::tkWord &&
          Peek().Value == QLatin1String("ROLLUP")) {
        Advance();
        Advance();
      }
      s.Clauses[scGroupBy] = Slice(start, FPos);
    }
    if (AcceptWord("HAVING")) {
      const int start = FPos;
      Expression();
      s.Clauses[scHaving] = Slice(start, FPos);
    }
    if (Cur().IsWord("ORDER") || Cur().IsWord("LIMIT") || Cur().IsWord("OFFSET") || Cur().IsWord("FETCH"))
      OrderAndLimits(s);
    if (AcceptWord("FOR")) {
      // FOR UPDATE [OF ...] [NOWAIT | SKIP LOCKED]: a locking hint, no clause of its own.
      if (!(Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("UPDATE") || Cur().Value == QLatin1String("SHARE"))))
        Fail(QStringLiteral("expected UPDATE after FOR"));
      Advance();
      // Reads the rest of the hint loosely: a name, then each dot or comma with the token behind
      // it. "OF a.b, c NOWAIT" takes two rounds after OF.
      while (Cur().Kind == TSqlToken::tkWord && !IsReserved(Cur())) {
        Advance();
        while (AcceptOp(".") || AcceptOp(",")) Advance();
      }
    }
    return s;
  }

  // Keeps the ORDER BY text; LIMIT, OFFSET and FETCH are checked and passed over without being
  // stored.
  void OrderAndLimits(TSqlSelect& s) {
    if (AcceptWord("ORDER")) {
      ExpectWord("BY");
      const int start = FPos;
      do {
        Expression();
        if (Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("ASC") || Cur().Value == QLatin1String("DESC")))
          Advance();
        if (Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("NULLS")) {
          Advance();
          if (!(Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("FIRST") || Cur().Value == QLatin1String("LAST"))))
            Fail(QStringLiteral("expected FIRST or LAST after NULLS"));
          Advance();
        }
      } while (AcceptOp(","));
      s.Clauses[scOrderBy] = Slice(start, FPos);
    }
    const bool hasLimit = FDialect == TSqlDialect::MySql || FDialect == TSqlDialect::PostgreSql || FDialect == TSqlDialect::Sqlite;
    // In the other dialects LIMIT is left unread, so Statement reports it as unexpected text.
    if (hasLimit && AcceptWord("LIMIT")) {
      if (!AcceptWord("ALL")) Expression();
      // MySQL also writes "LIMIT 20, 10", offset first and then the row count.
      if (AcceptOp(",") && FDialect == TSqlDialect::MySql) Expression();
    }
    if (AcceptWord("OFFSET")) {
      Expression();
      if (Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("ROW") || Cur().Value == QLatin1String("ROWS")))
        Advance();
    }
    if (AcceptWord("FETCH")) {
      if (!(Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("FIRST") || Cur().Value == QLatin1String("NEXT"))))
        Fail(QStringLiteral("expected FIRST or NEXT after FETCH"));
      Advance();
      // The count may be left out, as in "FETCH FIRST ROW ONLY".
      if (Cur().Kind == TSqlToken::tkNumber || Cur().Kind == TSqlToken::tkParam) Advance();
      if (!(Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("ROW") || Cur().Value == QLatin1String("ROWS"))))
        Fail(QStringLiteral("expected ROWS"));
      Advance();
      if (!(Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("ONLY"))) Fail(QStringLiteral("expected ONLY"));
      Advance();
    }
  }

  // Parses the item as a general expression first and then classifies it by looking at the same
  // token range again. An item may be a star, a plain column, an aggregate call or, with no flag
  // set, some other expression.
  TSqlSelectItem SelectItem() {
    TSqlSelectItem item;
    QList<TSqlColumnRef> refs;
    // References made while the expression is read go to this item's own list. The previous target
    // has to be back in place before the method returns, since refs is a local.
    QList<TSqlColumnRef>* outerRefs = std::exchange(FRefs, &refs);
    const int start = FPos;
    if (AcceptOp("*")) {
      item.IsStar = true;
    } else {
      Expression();
    }
    const int end = FPos;
    FRefs = outerRefs;
    item.Expression = Slice(start, end);
    item.References = refs;
    if (!item.IsStar) {
      TSqlColumnRef ref;
      // An item such as "t.*" sets both IsColumn and IsStar, with "*" as its column name; a bare
      // "*" sets IsStar alone.
      if (ColumnChainAt(start, end, &ref)) {
        item.IsColumn = true;
        item.Column = ref;
        item.IsStar = ref.Column == QLatin1String("*");
      } else if (T[start].Kind == TSqlToken::tkWord && AggregateNames().contains(T[start].Value) &&
                 T[start + 1].IsOp("(") && MatchingClose(start + 1) == end - 1) {
        item.IsAggregate = true;
        item.Aggregate = T[start].Text;
        // For COUNT(DISTINCT o.id) the tokens from start are COUNT, (, DISTINCT, o, ., id and ).
        // argStart moves from start + 2 to start + 3, and the slice up to the closing parenthesis
        // gives "o.id".
        int argStart = start + 2;
        if (T[argStart].IsWord("DISTINCT")) {
          item.AggregateDistinct = true;
          ++argStart;
        } else if (T[argStart].IsWord("ALL")) {
          ++argStart;
        }
        item.AggregateArgument = Slice(argStart, end - 1);
        // When the argument is a plain column, IsColumn is set together with IsAggregate and
        // Column names the argument. A caller that wants bare columns must therefore check both
        // flags.
        if (ColumnChainAt(argStart, end - 1, &ref) && ref.Column != QLatin1String("*")) {
          item.IsColumn = true;
          item.Column = ref;
        }
      }
    }
    if (AcceptWord("AS")) {
      if (!IsPlainName(Cur()) && Cur().Kind != TSqlToken::tkString) Fail(QStringLiteral("expected an alias"));
      item.Alias = Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value;
      item.HasAlias = true;
      // Without AS, a string literal is taken as an alias just in the dialects not listed here;
      // after AS it is accepted in all of them.
      Advance();
    } else if (IsPlainName(Cur()) || (Cur().Kind == TSqlToken::tkString && FDialect != TSqlDialect::PostgreSql &&
                                      FDialect != TSqlDialect::Oracle && FDialect != TSqlDialect::Sql2003)) {
      item.Alias = Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value;
      item.HasAlias = true;
      Advance();
    }
    if (item.HasAlias && item.IsStar) Fail(QStringLiteral("a star cannot have an alias"), false);
    return item;
  }

  // The index of the ")" that closes the "(" at AOpen; -1 when none.
  int MatchingClose(int AOpen) const {
    // Returns the first ")" at which as many parentheses have closed as opened, so inner pairs are
    // skipped. AOpen must be the index of a "(".
    int depth = 0;
    for (int i = AOpen; i < T.size(); ++i) {
      if (T[i].IsOp("(")) ++depth;
      else if (T[i].IsOp(")") && --depth == 0) return i;
    }
    return -1;
  }

  // Whether the tokens [AFrom, ATo) are exactly a name chain (a, a.b, a.b.c, a.*).
  bool ColumnChainAt(int AFrom, int ATo, TSqlColumnRef* ARef) const {
    // The whole range has to be used up: "a b", "a." and "a.b + 1" all fail. For a.b.c the column
    // is "c" and the qualifier holds a and b. ARef is written on success only.
    if (AFrom >= ATo || !T[AFrom].IsName() || IsReserved(T[AFrom])) return false;
    QStringList parts;
    int i = AFrom;
    for (;;) {
      if (T[i].IsName()) parts.append(T[i].Kind == TSqlToken::tkWord ? T[i].Text : T[i].Value);
      else if (T[i].IsOp("*") && parts.size() > 0) parts.append(QStringLiteral("*"));
      else return false;
      ++i;
      if (i == ATo) break;
      // A star ends a chain, so nothing may follow it, and neighbouring parts need a dot between
      // them.
      if (!T[i].IsOp(".") || parts.last() == QLatin1String("*")) return false;
      ++i;
      if (i == ATo) return false;
    }
    ARef->Column = parts.takeLast();
    ARef->Qualifier = parts;
    return true;
  }

  // ---- FROM
  void FromList() {
    // Tables separated by commas are added as sources without a link; conditions that relate them
    // in WHERE are not turned into links.
    do {
      TableReference();
    } while (AcceptOp(","));
    // TableReference stops at CROSS or OUTER when no JOIN follows, which leaves APPLY to be
    // reported here.
    if (Cur().IsWord("CROSS") && Peek().IsWord("APPLY")) Fail(QStringLiteral("APPLY is not supported"), false);
    if (Cur().IsWord("OUTER") && Peek().IsWord("APPLY")) Fail(QStringLiteral("APPLY is not supported"), false);
  }

  // Reads a table and then any number of joins from left to right. Sources are appended in the
  // order they are written, which is what makes the indexes in links meaningful.
  void TableReference() {
    TDepth d(*this);
    TablePrimary();
    for (;;) {
      bool leftOuter = false, rightOuter = false, needsCondition = true;
      const bool natural = AcceptWord("NATURAL");
      if (AcceptWord("INNER")) {
      } else if (AcceptWord("LEFT")) {
        AcceptWord("OUTER");
        leftOuter = true;
      } else if (AcceptWord("RIGHT")) {
        AcceptWord("OUTER");
        rightOuter = true;
      } else if (AcceptWord("FULL")) {
        AcceptWord("OUTER");
        leftOuter = rightOuter = true;
      } else if (Cur().IsWord("CROSS") && Peek().IsWord("JOIN")) {
        Advance();
        needsCondition = false;
      } else if (FDialect == TSqlDialect::MySql && AcceptWord("STRAIGHT_JOIN")) {
        const int first = int(FSources->size());
        TablePrimary();
        if (AcceptWord("ON")) JoinCondition(first, false, false);
        continue;
      } else if (!Cur().IsWord("JOIN")) {
        if (natural) Fail(QStringLiteral("expected JOIN after NATURAL"));
        break;
      }
      ExpectWord("JOIN");
      // The index the joined table is about to get; for a parenthesised join it is the index of
      // the first table inside.
      const int first = int(FSources->size());
      TablePrimary();
      // A natural join gives no link, because the columns it compares depend on table definitions
      // that are not available here.
      if (natural || !needsCondition) continue;
      if (AcceptWord("ON")) {
        JoinCondition(first, leftOuter, rightOuter);
      } else if (AcceptWord("USING")) {
        ExpectOp("(");
        do {
          if (!IsPlainName(Cur())) Fail(QStringLiteral("expected a column name"));
          const QString column = Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value;
          Advance();
          // USING names one column for both sides, and the left side is taken to be the source
          // listed just before. In "a JOIN b USING (id) JOIN c USING (id)" the links are 0 to 1
          // and 1 to 2.
          if (first > 0) AddLink(first - 1, first, column, column, leftOuter, rightOuter);
        } while (AcceptOp(","));
        ExpectOp(")");
      } else if (FDialect != TSqlDialect::MySql || leftOuter || rightOuter) {
        Fail(QStringLiteral("expected ON or USING"));
      }
    }
  }

  // Both indexes must already be in FSources. The columns are qualified by alias, or by table name
  // without one, the same names a reference in the query would use.
  void AddLink(int ALeft, int ARight, const QString& ALeftColumn, const QString& ARightColumn, bool ALeftOuter,
               bool ARightOuter) {
    TSqlJoinLink link;
    link.Left = ALeft;
    link.Right = ARight;
    link.LeftColumn.Qualifier = QStringList{RefName((*FSources)[ALeft])};
    link.LeftColumn.Column = ALeftColumn;
    link.RightColumn.Qualifier = QStringList{RefName((*FSources)[ARight])};
    link.RightColumn.Column = ARightColumn;
    link.LeftOuter = ALeftOuter;
    link.RightOuter = ARightOuter;
    FLinks->append(link);
  }
  static QString RefName(const TSqlDataSource& s) { return s.Alias.isEmpty() ? s.Table : s.Alias; }

  // The condition is parsed once for syntax, which also finds its end, and the same tokens are
  // then scanned for links. The joined table must already be in FSources, or its columns would not
  // resolve.
  void JoinCondition(int AFirstNew, bool ALeftOuter, bool ARightOuter) {
    const int start = FPos;
    Expression();
    LinksFrom(start, FPos, ALeftOuter, ARightOuter);
    Q_UNUSED(AFirstNew);
  }

  // Every conjunct "column = column" of the condition [AFrom, ATo) between two data sources
  // becomes a link; a condition with OR at its top gives none.
  void LinksFrom(int AFrom, int ATo, bool ALeftOuter, bool ARightOuter) {
    // Removes parentheses that enclose the whole range. The check on the closing one matters: "(a
    // = b) AND (c = d)" also begins and ends with parentheses, but they are not a pair.
    while (ATo - AFrom >= 2 && T[AFrom].IsOp("(") && MatchingClose(AFrom) == ATo - 1) {
      ++AFrom;
      --ATo;
    }
    QList<std::pair<int, int>> parts;
    int depth = 0, partStart = AFrom;
    // The first AND after BETWEEN separates its bounds and must not split the condition. "a.id =
    // b.id AND b.n BETWEEN 1 AND 5" gives two parts, not three.
    bool between = false;
    for (int i = AFrom; i < ATo; ++i) {
      if (T[i].IsOp("(")) ++depth;
      else if (T[i].IsOp(")")) --depth;
      else if (depth == 0 && (T[i].IsWord("OR") || T[i].IsWord("XOR"))) return;
      else if (depth == 0 && T[i].IsWord("BETWEEN")) between = true;
      else if (depth == 0 && T[i].IsWord("AND")) {
        if (between) {
          between = false;
        } else {
          parts.append({partStart, i});
          partStart = i + 1;
        }
      }
    }
    parts.append({partStart, ATo});
    if (parts.size() > 1) {
      // Each part is examined anew because it may be parenthesised or hold further ANDs. An OR
      // inside one part drops that part alone: "(p OR q) AND a.id = b.id" still gives a link.
      for (const auto& p : parts) LinksFrom(p.first, p.second, ALeftOuter, ARightOuter);
      return;
    }
    // The bounds leave at least one token on either side of "=". The first "=" decides, so "a.id =
    // 5" or an expression on one side yields no link.
    for (int eq = AFrom + 1; eq < ATo - 1; ++eq) {
      if (!T[eq].IsOp("=")) continue;
      TSqlColumnRef a, b;
      if (!ColumnChainAt(AFrom, eq, &a) || !ColumnChainAt(eq + 1, ATo, &b)) return;
      int sa = SourceIndex(*FSources, a, FSourceNames), sb = SourceIndex(*FSources, b, FSourceNames);
      // Skips columns whose source is unknown or ambiguous, and comparisons within a single
      // source.
      if (sa < 0 || sb < 0 || sa == sb) return;
      // Links run from the earlier source to the later one, whichever way the condition is
      // written. In "a LEFT JOIN b ON b.aid = a.id" the columns change places, so a.id becomes the
      // left one. The outer flags describe the sides of the join, not of the comparison, so they
      // are not swapped.
      if (sa > sb) {
        std::swap(sa, sb);
        std::swap(a, b);
      }
      TSqlJoinLink link;
      link.Left = sa;
      link.Right = sb;
      link.LeftColumn = a;
      link.RightColumn = b;
      link.LeftOuter = ALeftOuter;
      link.RightOuter = ARightOuter;
      FLinks->append(link);
      return;
    }
  }

  // Reads one item of FROM: a table, a subquery or a parenthesised join, followed by its alias and
  // the dialect's hints.
  void TablePrimary() {
    TDepth d(*this);
    TSqlDataSource source;
    if (Cur().IsOp("(")) {
      if (StartsSubquery()) {
        Advance();
        Subquery();
        ExpectOp(")");
        source.IsSubquery = true;
      } else {
        // The tables in a parenthesised join go straight into the current source list, so the
        // group adds no source of its own and returns before the alias handling.
        Advance();
        TableReference();
        while (AcceptOp(",")) TableReference();
        ExpectOp(")");
        return;
      }
    } else {
      if (AcceptWord("LATERAL")) Fail(QStringLiteral("LATERAL is not supported"), false);
      if (!IsPlainName(Cur())) Fail(QStringLiteral("expected a table name"));
      QStringList parts;
      for (;;) {
        if (!IsPlainName(Cur())) Fail(QStringLiteral("expected a name"));
        parts.append(Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value);
        Advance();
        if (!AcceptOp(".")) break;
        // SQL Server's "db..table" leaves the owner out.
        while (FDialect == TSqlDialect::SqlServer && AcceptOp(".")) parts.append(QString());
      }
      if (Cur().IsOp("(")) Fail(QStringLiteral("table functions are not supported"), false);
      source.Table = parts.takeLast();
      // An omitted owner was kept as an empty part while reading; it is dropped here, so "db..t"
      // has the qualifier "db" alone.
      parts.removeAll(QString());
      source.Qualifier = parts;
    }
    if (AcceptWord("AS")) {
      if (!IsPlainName(Cur())) Fail(QStringLiteral("expected an alias"));
      source.Alias = Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value;
      Advance();
    } else if (IsPlainName(Cur())) {
      source.Alias = Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value;
      Advance();
    }
    // The column names are checked and passed over; they are not stored with the source.
    if (!source.Alias.isEmpty() && Cur().IsOp("(") && FDialect == TSqlDialect::PostgreSql) {
      // Column aliases of a derived table: x(a, b).
      Advance();
      do {
        if (!IsPlainName(Cur())) Fail(QStringLiteral("expected a column name"));
        Advance();
      } while (AcceptOp(","));
      ExpectOp(")");
    }
    if (FDialect == TSqlDialect::SqlServer && Cur().IsWord("WITH") && Peek().IsOp("(")) {
      Advance();
      SkipParenthesised();  // table hints such as NOLOCK
    }
    while (FDialect == TSqlDialect::MySql && (Cur().IsWord("USE") || Cur().IsWord("FORCE") || Cur().IsWord("IGNORE"))) {
      Advance();
      if (!(Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("INDEX") || Cur().Value == QLatin1String("KEY"))))
        Fail(QStringLiteral("expected INDEX"));
      Advance();
      // In "USE INDEX FOR ORDER BY (i)" the word after FOR is skipped whatever it is, and BY is
      // optional because FOR JOIN has none.
      if (AcceptWord("FOR")) {
        Advance();
        AcceptWord("BY");
      }
      SkipParenthesised();
    }
    // The name is registered under the size before the append, which is the index the source then
    // gets. Both must happen before the ON condition is read, because LinksFrom looks sources up
    // by these names.
    NameSource(*FSourceNames, source, int(FSources->size()));
    FSources->append(source);
  }

  // Jumps over a balanced group without checking its content; column references inside it are not
  // collected.
  void SkipParenthesised() {
    if (!Cur().IsOp("(")) Fail(QStringLiteral("expected '('"));
    const int close = MatchingClose(FPos);
    if (close < 0) {
      // Moves to the end mark so that the message points at the place where the ")" is lacking.
      FPos = int(T.size()) - 1;
      Fail(QStringLiteral("expected ')'"));
    }
    FPos = close + 1;
  }

  // ---- expressions
  void ExpressionList() {
    do {
      Expression();
    } while (AcceptOp(","));
  }

  // Top of the precedence chain: OR, AND, NOT, predicates, additive, multiplicative, unary,
  // primary. Nothing is returned; the effects are the moved cursor and the references added to
  // FRefs.
  void Expression() {
    TDepth d(*this);
    AndCondition();
    while (AcceptWord("OR") || (FDialect == TSqlDialect::MySql && AcceptWord("XOR"))) AndCondition();
  }

  void AndCondition() {
    NotCondition();
    while (AcceptWord("AND")) NotCondition();
  }

  void NotCondition() {
    TDepth d(*this);
    if (AcceptWord("NOT")) {
      NotCondition();
      return;
    }
    Predicate();
  }

  bool IsLikeWord(const TSqlToken& t) const {
    return t.IsWord("LIKE") || t.IsWord("ILIKE") || t.IsWord("REGEXP") || t.IsWord("RLIKE") || t.IsWord("SIMILAR");
  }

  // Comparisons are read in a loop, so a predicate may follow another one, as in "a = b IS NULL".
  // Operands are read by Additive, which leaves AND, OR and NOT to the callers.
  void Predicate() {
    Additive();
    for (;;) {
      const TSqlToken& c = Cur();
      if (c.IsOp("=") || c.IsOp("<>") || c.IsOp("!=") || c.IsOp("<") || c.IsOp(">") || c.IsOp("<=") ||
          c.IsOp(">=") || c.IsOp("!<") || c.IsOp("!>") || c.IsOp("<=>")) {
        Advance();
        // ANY, ALL and SOME followed by a parenthesis take a subquery here, not a list of values.
        if ((Cur().IsWord("ANY") || Cur().IsWord("ALL") || Cur().IsWord("SOME")) && Peek().IsOp("(")) {
          Advance();
          Advance();
          Subquery();
          ExpectOp(")");
        } else {
          Additive();
        }
        continue;
      }
      // NOT is consumed only when the next word shows that it belongs to this predicate.
      const bool negated = c.IsWord("NOT") && (Peek().IsWord("IN") || Peek().IsWord("BETWEEN") || IsLikeWord(Peek()));
      if (negated) Advance();
      if (AcceptWord("IN")) {
        ExpectOp("(");
        if (StartsSubquery()) Subquery();
        else ExpressionList();
        ExpectOp(")");
      } else if (AcceptWord("BETWEEN")) {
        // The bounds are read by Additive rather than Expression, which would swallow the AND
        // between them.
        Additive();
        ExpectWord("AND");
        Additive();
      } else if (IsLikeWord(Cur())) {
        // SIMILAR consists of two words: it is consumed here, and the Advance below then passes
        // over TO. For the other words that same Advance passes over the word itself.
        if (AcceptWord("SIMILAR")) {
          if (!(Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("TO"))) Fail(QStringLiteral("expected TO"));
        }
        Advance();
        Additive();
        if (AcceptWord("ESCAPE")) Additive();
      } else if (!negated && AcceptWord("IS")) {
        AcceptWord("NOT");
        if (AcceptWord("NULL") || AcceptWord("TRUE") || AcceptWord("FALSE")) {
        } else if (Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("UNKNOWN")) {
          Advance();
        } else if (AcceptWord("DISTINCT")) {
          ExpectWord("FROM");
          Additive();
        } else {
          Fail(QStringLiteral("expected NULL after IS"));
        }
      } else {
        if (negated) Fail(QStringLiteral("expected IN, BETWEEN or LIKE after NOT"));
        break;
      }
    }
  }

  // These operators share one level although their real precedence differs; as no tree is built,
  // that does not affect what is recorded.
  bool IsAdditiveOp(const TSqlToken& t) const {
    return t.IsOp("+") || t.IsOp("-") || t.IsOp("||") || t.IsOp("&") || t.IsOp("|") || t.IsOp("^") || t.IsOp("<<") ||
           t.IsOp(">>") || t.IsOp("->") || t.IsOp("->>");
  }

  void Additive() {
    Multiplicative();
    while (IsAdditiveOp(Cur())) {
      Advance();
      Multiplicative();
    }
  }

  void Multiplicative() {
    Unary();
    while (Cur().IsOp("*") || Cur().IsOp("/") || Cur().IsOp("%") ||
           (FDialect == TSqlDialect::MySql && (Cur().IsWord("DIV") || Cur().IsWord("MOD"))) ||
           (FDialect == TSqlDialect::Access && Cur().IsWord("MOD")) || (FDialect == TSqlDialect::Access && Cur().IsOp("\\"))) {
      Advance();
      Unary();
    }
  }

  // Prefix signs recurse, so "- -a" is accepted. Casts and collations follow the operand and may
  // repeat, as in "a::text::varchar".
  void Unary() {
    TDepth d(*this);
    if (Cur().IsOp("-") || Cur().IsOp("+") || Cur().IsOp("~") || (FDialect == TSqlDialect::MySql && Cur().IsOp("!"))) {
      Advance();
      Unary();
      return;
    }
    Primary();
    for (;;) {
      if (FDialect == TSqlDialect::PostgreSql && AcceptOp("::")) {
        TypeName();
      } else if (AcceptWord("COLLATE")) {
        if (!IsPlainName(Cur()) && Cur().Kind != TSqlToken::tkString) Fail(QStringLiteral("expected a collation"));
        Advance();
      } else {
        break;
      }
    }
  }

  void TypeName() {
    if (!IsPlainName(Cur())) Fail(QStringLiteral("expected a type name"));
    Advance();
    while (Cur().Kind == TSqlToken::tkWord && !IsReserved(Cur())) Advance();  // DOUBLE PRECISION, ...
    // The length or scale, as in DECIMAL(10, 2), is skipped without being checked.
    if (Cur().IsOp("(")) SkipParenthesised();
  }

  void Primary() {
    TDepth d(*this);
    // A reference into the constant token list, so it still means the first token of the operand
    // after the cursor has moved on.
    const TSqlToken& c = Cur();
    switch (c.Kind) {
      case TSqlToken::tkNumber:
      case TSqlToken::tkString:
      case TSqlToken::tkParam:
        Advance();
        return;
      case TSqlToken::tkOperator:
        if (c.IsOp("(")) {
          Advance();
          if (StartsSubquery()) {
            Subquery();
          } else {
            // A list rather than a single expression, so that row values such as "(a, b)" are
            // accepted.
            ExpressionList();
          }
          ExpectOp(")");
          return;
        }
        Fail(QStringLiteral("expected an expression"));
      case TSqlToken::tkEnd:
        Fail(QStringLiteral("expected an expression"));
      default:
        break;
    }
    if (c.Kind == TSqlToken::tkWord) {
      if (AcceptWord("NULL") || AcceptWord("TRUE") || AcceptWord("FALSE")) return;
      if (AcceptWord("CASE")) {
        CaseExpression();
        return;
      }
      if (AcceptWord("EXISTS")) {
        ExpectOp("(");
        Subquery();
        ExpectOp(")");
        return;
      }
      const QString& v = c.Value;
      // The opening parenthesis is required because CAST is not reserved and may otherwise be an
      // ordinary name.
      if ((v == QLatin1String("CAST") || v == QLatin1String("TRY_CAST")) && Peek().IsOp("(")) {
        Advance();
        Advance();
        Expression();
        ExpectWord("AS");
        TypeName();
        ExpectOp(")");
        return;
      }
      // A typed literal needs a string right after the word; without one, DATE or TIME is read as
      // a name below.
      if ((v == QLatin1String("DATE") || v == QLatin1String("TIME") || v == QLatin1String("TIMESTAMP")) &&
          Peek().Kind == TSqlToken::tkString) {
        Advance();
        Advance();
        return;
      }
      if (v == QLatin1String("INTERVAL") && FDialect != TSqlDialect::SqlServer && FDialect != TSqlDialect::Access) {
        Advance();
        Unary();
        while (Cur().Kind == TSqlToken::tkWord && !IsReserved(Cur())) Advance();  // DAY, HOUR TO SECOND, ...
        return;
      }
      if ((v == QLatin1String("EXTRACT") || v == QLatin1String("SUBSTRING") || v == QLatin1String("TRIM") ||
           v == QLatin1String("POSITION") || v == QLatin1String("OVERLAY")) && Peek().IsOp("(")) {
        Advance();
        Advance();
        LooseArguments();
        return;
      }
      // LEFT and RIGHT are join keywords but also string functions, so they pass when a
      // parenthesis follows.
      if (IsReserved(c) && !((c.IsWord("LEFT") || c.IsWord("RIGHT")) && Peek().IsOp("(")))
        Fail(QStringLiteral("unexpected keyword '%1'").arg(c.Text), false);
    }
    // A name chain: a column reference or a function call.
    QStringList parts;
    for (;;) {
      if (Cur().IsOp("*") && !parts.isEmpty()) {
        parts.append(QStringLiteral("*"));
        Advance();
        break;
      }
      if (!Cur().IsName() || (!parts.isEmpty() && Cur().Kind == TSqlToken::tkWord && IsReserved(Cur()) &&
                              !Cur().IsWord("LEFT") && !Cur().IsWord("RIGHT")))
        Fail(QStringLiteral("expected a name"));
      parts.append(Cur().Kind == TSqlToken::tkWord ? Cur().Text : Cur().Value);
      Advance();
      if (!AcceptOp(".")) break;
    }
    // Must be known before the test for a function call, since "b.aid(+)" also has a parenthesis
    // right after a name.
    const bool oracleOuterMark =
        FDialect == TSqlDialect::Oracle && Cur().IsOp("(") && Peek().IsOp("+") && Peek(2).IsOp(")");
    if (Cur().IsOp("(") && parts.last() != QLatin1String("*") && !oracleOuterMark) {
      Advance();
      FunctionArguments();
      ExpectOp(")");
      for (;;) {
        // The contents of WITHIN GROUP, FILTER and OVER are skipped, so columns used there do not
        // appear in an item's References.
        if (Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("WITHIN") && Peek().IsWord("GROUP")) {
          Advance();
          Advance();
          SkipParenthesised();
        } else if (Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("FILTER") && Peek().IsOp("(")) {
          Advance();
          SkipParenthesised();
        } else if (AcceptWord("OVER")) {
          if (Cur().IsOp("(")) SkipParenthesised();
          else if (IsPlainName(Cur())) Advance();
          else Fail(QStringLiteral("expected a window after OVER"));
        } else {
          break;
        }
      }
      return;
    }
    TSqlColumnRef ref;
    ref.Column = parts.takeLast();
    ref.Qualifier = parts;
    // FRefs is set while a select item or a subquery is read. Columns in the outer query's WHERE,
    // GROUP BY or ON pass here without being recorded.
    if (FRefs) FRefs->append(ref);
    // Oracle's outer-join mark after a column: a.id = b.aid(+).
    if (oracleOuterMark) {
      Advance();
      Advance();
      Advance();
    }
  }

  // Leaves the ")" to the caller, unlike LooseArguments, which consumes it. An empty list and a
  // lone star are accepted.
  void FunctionArguments() {
    if (Cur().IsOp(")")) return;
    if (Cur().IsOp("*")) {
      Advance();
      return;
    }
    if (!AcceptWord("DISTINCT")) AcceptWord("ALL");
    ExpressionList();
    if (AcceptWord("ORDER")) {  // GROUP_CONCAT(x ORDER BY y), STRING_AGG(x, ',' ORDER BY y)
      ExpectWord("BY");
      do {
        Expression();
        if (Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("ASC") || Cur().Value == QLatin1String("DESC")))
          Advance();
      } while (AcceptOp(","));
    }
    if (FDialect == TSqlDialect::MySql && Cur().Kind == TSqlToken::tkWord && Cur().Value == QLatin1String("SEPARATOR")) {
      Advance();
      if (Cur().Kind != TSqlToken::tkString) Fail(QStringLiteral("expected a text after SEPARATOR"));
      Advance();
    }
  }

  // Arguments separated by commas or by the keywords of EXTRACT, SUBSTRING, TRIM, POSITION.
  void LooseArguments() {
    // Separators may appear in any order, as the exact form of each function is not checked.
    // Operands are read by Additive, so in "POSITION('a' IN b)" the IN is seen here as a separator
    // and not as the start of an IN predicate.
    while (!Cur().IsOp(")")) {
      if (Cur().Kind == TSqlToken::tkEnd) Fail(QStringLiteral("expected ')'"));
      if (AcceptOp(",") || AcceptWord("FROM") || AcceptWord("FOR") || AcceptWord("IN") || AcceptWord("AS") ||
          AcceptWord("USING") || AcceptWord("PLACING"))
        continue;
      if (Cur().Kind == TSqlToken::tkWord && (Cur().Value == QLatin1String("BOTH") || Cur().Value == QLatin1String("LEADING") ||
                                              Cur().Value == QLatin1String("TRAILING"))) {
        Advance();
        continue;
      }
      Additive();
    }
    Advance();
  }

  void CaseExpression() {
    // Anything before the first WHEN is the value compared in a simple CASE; a searched CASE
    // starts with WHEN directly.
    if (!Cur().IsWord("WHEN")) Expression();
    if (!Cur().IsWord("WHEN")) Fail(QStringLiteral("expected WHEN"));
    while (AcceptWord("WHEN")) {
      Expression();
      ExpectWord("THEN");
      Expression();
    }
    if (AcceptWord("ELSE")) Expression();
    ExpectWord("END");
  }

  // Kept for Fail, which converts a token's start offset into line and column.
  const QString FText;
  const TSqlDialect FDialect;
  const QList<TSqlToken> T;
  int FPos = 0;
  int FDepth = 0;
  // Where Primary records column references; null means they are not wanted.
  QList<TSqlColumnRef>* FRefs = nullptr;
  // Set together with FSourceNames and FLinks by Select while it reads a FROM clause. The FROM
  // methods use them without a null check, so they must not be called outside it.
  QList<TSqlDataSource>* FSources = nullptr;
  TSourceNames* FSourceNames = nullptr;  // of FSources
  QList<TSqlJoinLink>* FLinks = nullptr;
};

}  // namespace

// The name index existed just while FROM was parsed, so this compares the reference with the
// sources one by one.
int TSqlSelect::SourceOf(const TSqlColumnRef& ARef) const { return SourceIndex(Sources, ARef); }

// Throws ESqlParseError when the text cannot be parsed, so a returned statement is always
// complete.
TSqlStatement ParseSqlSelect(const QString& AText, TSqlDialect ADialect) {
  TParser parser(AText, ADialect);
  return parser.Statement();
}

// Replaces each whitespace character by one blank after trimming, so line breaks and tabs do not
// hide a keyword from GuessSqlUpdatable. Runs are not shortened, and whitespace inside string
// literals is changed as well.
QString PrepareSqlText(const QString& AText) {
  QString s = AText.trimmed();
  for (QChar& c : s) {
    if (c.isSpace()) c = u' ';
  }
  return s;
}

// A plain text search that does not parse. It expects the result of PrepareSqlText, because each
// pattern relies on blanks around the keyword; in "SELECT DISTINCT a" the blank after SELECT
// completes " DISTINCT ". Other text than a SELECT gives false.
bool GuessSqlUpdatable(const QString& APreparedText) {
  if (!APreparedText.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)) return false;
  for (const char* part : {" GROUP BY ", " UNION ", " DISTINCT ", " DISTINCTROW ", " HAVING "}) {
    if (APreparedText.contains(QLatin1String(part), Qt::CaseInsensitive)) return false;
  }
  return true;
}
