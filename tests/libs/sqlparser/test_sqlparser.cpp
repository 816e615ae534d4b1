// The SELECT parser on tables of statements per dialect: data sources, join links, select
// items, clause texts, literals and quoted names, and clear failures.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "libs/sqlparser/tsqlparser.h"

namespace {

// Runs the SELECT parser over tables of statements, most rows naming their dialect, and compares
// what comes out with text or counts written beside each statement. Joins and quoting are checked
// through Summary, which flattens the first SELECT into one string; other tests look at items,
// clause texts, counts of items and sources, or the lookup of a column's source. Failures are
// expected as ESqlParseError with an exact position and wording. The last test edits a few seed
// statements at random and checks that each result is a parse error or a statement whose join
// links are in order. The constants below shorten the dialect names in the tables.
const TSqlDialect kAccess = TSqlDialect::Access;
const TSqlDialect kMsSql = TSqlDialect::SqlServer;
const TSqlDialect kMySql = TSqlDialect::MySql;
const TSqlDialect kOracle = TSqlDialect::Oracle;
const TSqlDialect kPg = TSqlDialect::PostgreSql;
const TSqlDialect kAnsi = TSqlDialect::Sql2003;

// "name,name|left.col=right.col TYPE;..." of the first SELECT.
std::string Summary(const TSqlStatement& s) {
  // The statement must hold at least one SELECT. Later branches of a UNION are not shown. The
  // reference stays good when a caller passes a temporary, which lives until the whole call
  // expression ends.
  const TSqlSelect& sel = s.Selects.first();
  QStringList names, links;
  for (const TSqlDataSource& d : sel.Sources) names << d.Name();
  // Left and Right are positions in Sources, so a link is readable only beside the list it belongs
  // to.
  for (const TSqlJoinLink& l : sel.Links) {
    // The five arguments are filled in one pass, so a percent sign inside a name is not taken for
    // a placeholder. A link reads like "a:a.id=b:b.aid INNER", with the source before each colon
    // and the column as the condition gave it after.
    links << QStringLiteral("%1:%2=%3:%4 %5")
                 .arg(sel.Sources[l.Left].Name(), l.LeftColumn.Text(), sel.Sources[l.Right].Name(), l.RightColumn.Text(),
                      l.JoinType());
  }
  // The bar is there even without links, so "a,b|" states that two sources were found and no link,
  // which differs from a row that leaves links out of the check.
  return (names.join(u',') + u'|' + links.join(u';')).toStdString();
}

// Expected is written in the form Summary returns, sources before the bar and links after it.
struct TFromCase {
  TSqlDialect Dialect;
  const char* Sql;
  const char* Expected;
};

// A link needs an equality between two columns whose sources can both be told. Each such equality
// joined by AND gives its own link of the same join type, so the orders and customers row expects
// two. USING (pid) counts as oi.pid = p.pid, while NATURAL, CROSS, a comma join with its equality
// in WHERE, and the <=> operator give none.
TEST(SqlParser, DataSourcesAndJoinLinksPerDialect) {
  // In the expected names an alias stands first with its table in parentheses, as in "o (orders)";
  // a table without an alias shows its schema there instead, as in "Orders (dbo)". With both, the
  // schema is not shown: hr.emp e gives "e (emp)".
  const TFromCase cases[] = {
      {kMySql, "SELECT a.x, b.y FROM a INNER JOIN b ON a.id = b.aid", "a,b|a:a.id=b:b.aid INNER"},
      // The side a column names decides left and right, not where it stands in the condition.
      {kMySql, "SELECT * FROM a LEFT JOIN b ON b.aid = a.id", "a,b|a:a.id=b:b.aid LEFT"},
      {kPg, "select * from a right outer join b on a.id=b.aid", "a,b|a:a.id=b:b.aid RIGHT"},
      {kPg, "SELECT * FROM a FULL OUTER JOIN b ON (a.id = b.aid)", "a,b|a:a.id=b:b.aid OUTER"},
      {kAnsi, "SELECT * FROM orders o JOIN customers AS c ON o.cust = c.id AND o.region = c.region",
       "o (orders),c (customers)|o (orders):o.cust=c (customers):c.id INNER;o (orders):o.region=c (customers):c.region INNER"},
      // OR at the top of a condition gives no link; a non-equality conjunct is passed over.
      {kAnsi, "SELECT * FROM a JOIN b ON a.id = b.aid OR a.id = b.bid", "a,b|"},
      {kAnsi, "SELECT * FROM a JOIN b ON a.id = b.aid AND a.n > 3 AND b.k BETWEEN 1 AND 2",
       "a,b|a:a.id=b:b.aid INNER"},
      {kMsSql, "SELECT * FROM dbo.Orders JOIN [Sales Data].dbo.[Order Lines] l ON Orders.Id = l.[Order Id]",
       "Orders (dbo),l (Order Lines)|Orders (dbo):Orders.Id=l (Order Lines):l.Order Id INNER"},
      {kMsSql, "SELECT * FROM [My Table] WITH (NOLOCK) LEFT JOIN t2 ON [My Table].[k] = t2.k",
       "My Table,t2|My Table:My Table.k=t2:t2.k LEFT"},
      {kAccess, "SELECT * FROM (a INNER JOIN b ON a.id = b.aid) LEFT JOIN c ON (b.id = c.bid)",
       "a,b,c|a:a.id=b:b.aid INNER;b:b.id=c:c.bid LEFT"},
      {kMySql, "SELECT * FROM `order items` oi JOIN shop.products p USING (pid)",
       "oi (order items),p (products)|oi (order items):oi.pid=p (products):p.pid INNER"},
      {kOracle, "SELECT * FROM hr.emp e, hr.dept d WHERE e.dno = d.dno", "e (emp),d (dept)|"},
      {kOracle, "SELECT * FROM hr.emp", "emp (hr)|"},
      {kOracle, "SELECT * FROM emp e, dept d WHERE e.dno = d.dno(+)", "e (emp),d (dept)|"},
      {kMySql, "SELECT * FROM a JOIN b ON a.id <=> b.aid", "a,b|"},
      {kPg, "SELECT * FROM \"Order\" CROSS JOIN x NATURAL JOIN y", "Order,x,y|"},
      {kPg, "SELECT * FROM (SELECT id FROM a JOIN z ON a.i = z.i) AS sub JOIN b ON sub.id = b.aid",
       "sub,b|sub:sub.id=b:b.aid INNER"},
      // A link between two earlier tables, in a chain of joins.
      {kAnsi, "SELECT * FROM a JOIN b ON a.i = b.i JOIN c ON a.j = c.j", "a,b,c|a:a.i=b:b.i INNER;a:a.j=c:c.j INNER"},
      // Unqualified columns cannot be placed: no link.
      {kAnsi, "SELECT * FROM a JOIN b ON id = aid", "a,b|"},
      // Names find their source in any letter case; a name two sources bear places nothing; an
      // alias hides its table's name; schema parts tell tables of one name apart.
      {kPg, "SELECT * FROM Äpfel JOIN b ON äPFEL.id = B.aid", "Äpfel,b|Äpfel:äPFEL.id=b:B.aid INNER"},
      {kAnsi, "SELECT * FROM a JOIN a ON a.id = a.pid", "a,a|"},
      {kAnsi, "SELECT * FROM a x JOIN b ON a.id = b.aid", "x (a),b|"},
      {kAnsi, "SELECT * FROM s1.t JOIN s2.t ON S1.t.id = s2.T.tid", "t (s1),t (s2)|t (s1):S1.t.id=t (s2):s2.T.tid INNER"},
  };
  // The trace adds the statement to a failure's message, since all rows share the one check. The
  // text is read as UTF-8 because one row has a table name with a letter outside ASCII, matched in
  // another case.
  for (const TFromCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(Summary(ParseSqlSelect(QString::fromUtf8(c.Sql), c.Dialect)), c.Expected);
  }
}

// A quote ended too early or too late shows up as a wrong source or a parse error. In the MySQL
// row the backslash keeps the literal open past FROM b; were it an ordinary character, the literal
// would end there and b would be taken for the table.
TEST(SqlParser, QuotingCommentsAndLiteralsPerDialect) {
  // Each statement hides "FROM", quotes and comment starts inside literals, quoted names or
  // comments; only the real table must come out.
  const TFromCase cases[] = {
      {kAnsi, "SELECT 'it''s FROM x', \"we\"\"ird\" FROM t -- FROM y\n", "t|"},
      {kAnsi, "SELECT /* FROM y */ a FROM /* ' */ t", "t|"},
      {kMySql, "SELECT 'a\\' FROM b', \"dq FROM c\" # FROM d\nFROM t", "t|"},
      {kMySql, "SELECT 5--3 FROM t", "t|"},  // "--" without a blank is two minus signs
      {kMySql, "SELECT `we``ird` FROM `t`", "t|"},
      {kMsSql, "SELECT [a]]b], N'x'' FROM y' FROM [t] /* a /* nested */ FROM z */", "t|"},
      {kPg, "SELECT $$ FROM x ' $$, $q$it's$q$, E'\\' FROM y' FROM t /* a /* b */ c */", "t|"},
      {kOracle, "SELECT q'[it's FROM x]' FROM t", "t|"},
      {kAccess, "SELECT \"a FROM b\", #2020-01-01# FROM [t]", "t|"},
  };
  for (const TFromCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(Summary(ParseSqlSelect(QString::fromUtf8(c.Sql), c.Dialect)), c.Expected);
  }
  // A string literal's content comes back with its quotes undone.
  const QList<TSqlToken> tokens = TSqlTokenizer("'it''s' \"a\"\"b\"", kAnsi).Tokens();
  // The list is one longer than the two tokens written. The size is asserted, not just expected,
  // because the lines below index into it.
  ASSERT_EQ(tokens.size(), 3);
  EXPECT_EQ(tokens[0].Value, "it's");
  // In this dialect double quotes make a name, not a string, and the doubled quote inside stands
  // for one.
  EXPECT_EQ(tokens[1].Kind, TSqlToken::tkQuotedName);
  EXPECT_EQ(tokens[1].Value, "a\"b");
}

// One row checks the item at Index, counted from 0, of the first SELECT.
struct TItemCase {
  TSqlDialect Dialect;
  const char* Sql;
  int Index;
  const char* Expression;
  const char* Alias;  // nullptr: none
  const char* Column;  // the column reference, nullptr when the expression is none
  const char* Aggregate;  // nullptr: no aggregate
};

// Expression keeps the text as written, including blanks inside parentheses and brackets around
// names, while the column's text has the quoting undone: [o].[Order Date] gives "o.Order Date". An
// aggregate over a single column reports both, so SUM( o.amount ) has column o.amount and
// aggregate SUM. COUNT(*) has no column, and SUM(a) + 1 counts as neither, because the call is
// only part of the expression.
TEST(SqlParser, SelectItems) {
  const TItemCase cases[] = {
      {kAnsi, "SELECT t.id FROM t", 0, "t.id", nullptr, "t.id", nullptr},
      {kAnsi, "SELECT t.id AS \"My Id\" FROM t", 0, "t.id", "My Id", "t.id", nullptr},
      {kMySql, "SELECT a, SUM( o.amount ) total FROM o", 1, "SUM( o.amount )", "total", "o.amount", "SUM"},
      {kMySql, "SELECT count(DISTINCT o.cust) n FROM o", 0, "count(DISTINCT o.cust)", "n", "o.cust", "count"},
      {kMsSql, "SELECT TOP 10 [o].[Order Date] AS 'When' FROM o", 0, "[o].[Order Date]", "When", "o.Order Date", nullptr},
      {kPg, "SELECT price * qty AS amount, x::text FROM t", 0, "price * qty", "amount", nullptr, nullptr},
      {kPg, "SELECT price * qty AS amount, x::text FROM t", 1, "x::text", nullptr, nullptr, nullptr},
      {kAnsi, "SELECT CASE WHEN a = 1 THEN 'x' ELSE 'y' END kind FROM t", 0, "CASE WHEN a = 1 THEN 'x' ELSE 'y' END",
       "kind", nullptr, nullptr},
      {kAnsi, "SELECT COUNT(*) FROM t", 0, "COUNT(*)", nullptr, nullptr, "COUNT"},
      {kAnsi, "SELECT t.* FROM t", 0, "t.*", nullptr, "t.*", nullptr},
      {kOracle, "SELECT SUM(a) + 1 s FROM t", 0, "SUM(a) + 1", "s", nullptr, nullptr},
  };
  for (const TItemCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const TSqlStatement s = ParseSqlSelect(QString::fromUtf8(c.Sql), c.Dialect);
    // Without this stop a parser that returned too few items would have the next line read past
    // the end of the list.
    ASSERT_GT(s.Selects[0].Items.size(), c.Index);
    const TSqlSelectItem& item = s.Selects[0].Items[c.Index];
    EXPECT_EQ(item.Expression.toStdString(), c.Expression);
    EXPECT_EQ(item.HasAlias, c.Alias != nullptr);
    // The text is compared only when one is expected, since a null pointer cannot be compared with
    // a std::string. The column and aggregate checks below are guarded for the same reason.
    if (c.Alias) {
      EXPECT_EQ(item.Alias.toStdString(), c.Alias);
    }
    EXPECT_EQ(item.IsColumn, c.Column != nullptr);
    if (c.Column) {
      EXPECT_EQ(item.Column.Text().toStdString(), c.Column);
    }
    EXPECT_EQ(item.IsAggregate, c.Aggregate != nullptr);
    if (c.Aggregate) {
      EXPECT_EQ(item.Aggregate.toStdString(), c.Aggregate);
    }
  }
}

// Clause texts come back without their keyword, with comments dropped and each run of blanks, tabs
// or line breaks outside a literal made one blank. So "a,\n  b -- note\n" becomes "a, b".
TEST(SqlParser, ClauseTextsAndCompounds) {
  const TSqlStatement s = ParseSqlSelect(QStringLiteral("SELECT  DISTINCT a,\n  b -- note\nFROM t\tWHERE x = 'a  b'\n"
                                                        "GROUP\n BY a, b HAVING COUNT(*) > 1 ORDER BY a DESC LIMIT 5;"),
                                         kMySql);
  ASSERT_TRUE(s.IsSingleSelect());
  const TSqlSelect& sel = s.Selects[0];
  EXPECT_TRUE(sel.Distinct);
  // DISTINCT stays in the clause's text although it also sets the flag checked above.
  EXPECT_EQ(sel.Clauses[scSelect], "DISTINCT a, b");
  EXPECT_EQ(sel.Clauses[scFrom], "t");
  EXPECT_EQ(sel.Clauses[scWhere], "x = 'a  b'");  // the literal keeps its blanks
  EXPECT_EQ(sel.Clauses[scGroupBy], "a, b");
  EXPECT_EQ(sel.Clauses[scHaving], "COUNT(*) > 1");
  // The text ends before LIMIT, which is not part of the ordering.
  EXPECT_EQ(sel.Clauses[scOrderBy], "a DESC");

  const TSqlStatement u = ParseSqlSelect(
      QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u WHERE b IN (SELECT c FROM v) UNION (SELECT d FROM w)"), kAnsi);
  // The branches of a compound lie in one flat list in written order: t, u and the parenthesised
  // w. The SELECT inside IN belongs to the second branch's condition and is not counted.
  EXPECT_EQ(u.Selects.size(), 3);
  EXPECT_EQ(u.Selects[1].Sources.size(), 1);  // the subquery's table is not one of the FROM clause's
  // Oracle's MINUS separates branches just as UNION does.
  EXPECT_EQ(ParseSqlSelect("SELECT a FROM t MINUS SELECT a FROM u", kOracle).Selects.size(), 2);
}

// Items and Sources are the counts expected in the first SELECT, so for a compound statement they
// describe its first branch.
struct TShapeCase {
  TSqlDialect Dialect;
  const char* Sql;
  int Items;
  int Sources;
};

// Expressions of each kind parse, and the statement's shape comes out whole.
TEST(SqlParser, ExpressionsOfEveryKind) {
  // The item counts show that commas inside an expression do not split it: the first row has
  // DECIMAL(10, 2) and still gives four items. Words before the list are not items either, so
  // DISTINCT ON (a) a, b gives two and TOP (5) PERCENT WITH TIES leaves three. Tables of
  // subqueries do not add to the sources.
  const TShapeCase cases[] = {
      {kAnsi, "SELECT CAST(a AS DECIMAL(10, 2)), EXTRACT(YEAR FROM d), SUBSTRING(s FROM 2 FOR 3), TRIM(BOTH ' ' FROM s) FROM t", 4, 1},
      {kAnsi, "SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.k) AND b NOT IN (1, 2) AND c IS NOT NULL", 1, 1},
      {kAnsi, "SELECT a FROM t WHERE x NOT BETWEEN 1 AND 5 OR y NOT LIKE 'a%' ESCAPE '!' OR z > ALL (SELECT z FROM u)", 1, 1},
      {kAnsi, "SELECT ROW_NUMBER() OVER (PARTITION BY a ORDER BY b DESC), COUNT(*) FILTER (WHERE c > 0) FROM t", 2, 1},
      {kAnsi, "SELECT a FROM t ORDER BY a NULLS LAST OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", 1, 1},
      {kAnsi, "SELECT DATE '2020-01-01', TIMESTAMP '2020-01-01 10:00', -a, +b, (a + b) * c / d % e FROM t", 5, 1},
      {kPg, "SELECT a::numeric(10,2), b->>'k', c || d, POSITION('x' IN s), INTERVAL '1 day' FROM t LIMIT ALL OFFSET 3", 5, 1},
      {kPg, "SELECT DISTINCT ON (a) a, b FROM t x(a, b) FOR UPDATE", 2, 1},
      {kMySql, "SELECT a DIV 2, b MOD 3, GROUP_CONCAT(DISTINCT c ORDER BY c SEPARATOR ';'), INTERVAL 1 DAY FROM t USE INDEX (i) "
               "GROUP BY a WITH ROLLUP LIMIT 5, 10", 4, 1},
      {kMySql, "SELECT * FROM a STRAIGHT_JOIN b ON a.i = b.i JOIN c", 1, 3},
      {kMsSql, "SELECT TOP (5) PERCENT WITH TIES a, @@ROWCOUNT, @p FROM db..t ORDER BY a", 3, 1},
      {kMsSql, "SELECT LEFT(name, 3), RIGHT(name, 2) FROM [t] AS [x]", 2, 1},
      {kAccess, "SELECT DISTINCTROW TOP 3 a, b MOD 2 FROM [t] WHERE d > #1/1/2020#", 2, 1},
      {kOracle, "SELECT a FROM t WHERE ROWNUM < 10 INTERSECT SELECT a FROM u", 1, 1},
      {kAnsi, "((SELECT a FROM t) UNION (SELECT b FROM u)) ORDER BY 1", 1, 1},
      {kAnsi, "SELECT CASE a WHEN 1 THEN 'one' WHEN 2 THEN 'two' END, COALESCE(b, c, 0) FROM t;", 2, 1},
  };
  for (const TShapeCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    // Catching the error here lets the rows after a failing one still run.
    try {
      // The SELECT is copied out, because the statement it belongs to is a temporary that is gone
      // after this line.
      const TSqlSelect sel = ParseSqlSelect(QString::fromUtf8(c.Sql), c.Dialect).Selects.first();
      EXPECT_EQ(sel.Items.size(), c.Items);
      EXPECT_EQ(sel.Sources.size(), c.Sources);
    } catch (const ESqlParseError& e) {
      ADD_FAILURE() << e.Message().toStdString();
    }
  }
}

TEST(SqlParser, ColumnsFindTheirDataSource) {
  // Sources are numbered in FROM order, so c is 0 and o is 1, whatever the order of the items.
  const TSqlSelect sel = ParseSqlSelect("SELECT o.id, dbo.c.name, x FROM dbo.c JOIN orders o ON o.c = c.id", kMsSql).Selects[0];
  EXPECT_EQ(sel.SourceOf(sel.Items[0].Column), 1);
  EXPECT_EQ(sel.SourceOf(sel.Items[1].Column), 0);
  EXPECT_EQ(sel.SourceOf(sel.Items[2].Column), -1);  // unqualified with two sources
  const TSqlSelect one = ParseSqlSelect("SELECT x FROM t", kAnsi).Selects[0];
  // With a single source an unqualified column can belong nowhere else, so it is placed there.
  EXPECT_EQ(one.SourceOf(one.Items[0].Column), 0);
}

// Message is the whole text expected, position included, so rewording an error in the parser means
// changing its row here.
struct TFailCase {
  TSqlDialect Dialect;
  const char* Sql;
  const char* Message;
};

// Lines and columns count from 1. Where the text runs out, the position is one past its last
// character: "SELECT a FROM t WHERE" has 21, so column 22. An unterminated literal or comment is
// reported where it opens instead. Several rows are valid in another dialect, such as [a], TOP or
// LIMIT; in PostgreSQL the (+) of Oracle is read as a plus sign lacking its operand, hence the
// complaint about ')'.
TEST(SqlParser, FailsClearlyOnWhatItCannotParse) {
  const TFailCase cases[] = {
      {kAnsi, "", "line 1, column 1: the statement is empty"},
      {kAnsi, "UPDATE t SET a = 1", "line 1, column 1: only a SELECT statement can be parsed; found 'UPDATE'"},
      {kAnsi, "SELECT a FROM t WHERE", "line 1, column 22: expected an expression, found the end of the statement"},
      {kAnsi, "SELECT a FROM t WHERE x = 'open", "line 1, column 27: unterminated string literal"},
      {kAnsi, "SELECT a\nFROM t /* open", "line 2, column 8: unterminated comment"},
      {kAnsi, "SELECT [a] FROM t", "line 1, column 8: unexpected character '['"},
      {kMySql, "SELECT TOP 5 a FROM t", "line 1, column 8: unexpected keyword 'TOP'"},
      {kMsSql, "SELECT a FROM t LIMIT 5", "line 1, column 17: unexpected 'LIMIT' after the end of the statement"},
      {kAnsi, "SELECT a FROM t JOIN u", "line 1, column 23: expected ON or USING, found the end of the statement"},
      {kAnsi, "SELECT a FROM t JOIN u ON", "line 1, column 26: expected an expression, found the end of the statement"},
      {kAnsi, "SELECT a, FROM t", "line 1, column 11: unexpected keyword 'FROM'"},
      {kAnsi, "SELECT (a FROM t", "line 1, column 11: expected ')', found 'FROM'"},
      {kAnsi, "WITH x AS (SELECT 1) SELECT * FROM x", "line 1, column 1: WITH queries are not supported"},
      {kAnsi, "SELECT a INTO b FROM t", "line 1, column 10: SELECT ... INTO is not supported"},
      {kPg, "SELECT \"\" FROM t", "line 1, column 8: empty quoted name"},
      {kAnsi, "SELECT a FROM t; SELECT b FROM u", "line 1, column 18: unexpected 'SELECT' after the end of the statement"},
      {kAnsi, "SELECT 12abc FROM t", "line 1, column 8: malformed number"},
      {kPg, "SELECT * FROM a WHERE a.x = b.y(+)", "line 1, column 34: expected an expression, found ')'"},
  };
  for (const TFailCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    try {
      ParseSqlSelect(QString::fromUtf8(c.Sql), c.Dialect);
      // Reached only when the parse did not throw, so a statement wrongly accepted fails the test.
      ADD_FAILURE() << "parsed";
    } catch (const ESqlParseError& e) {
      EXPECT_EQ(e.Message().toStdString(), c.Message);
    }
  }
  // Deep nesting is refused, not a stack overflow.
  const QString deep = "SELECT " + QString(5000, u'(') + "1" + QString(5000, u')') + " FROM t";
  // The parentheses balance and the rest is an ordinary SELECT, so depth is the one reason left to
  // refuse it.
  EXPECT_THROW(ParseSqlSelect(deep, kAnsi), ESqlParseError);
  EXPECT_THROW(ParseSqlSelect("SELECT " + QString(5000, u'-') + "1", kAnsi), ESqlParseError);
}

// The guess is made on prepared text, not on a parsed statement. DISTINCT, GROUP BY in any letter
// case, UNION and a leading parenthesis each make it false; tabs and line breaks between words
// must not hide them.
TEST(SqlParser, UpdatableGuess) {
  EXPECT_TRUE(GuessSqlUpdatable(PrepareSqlText("  SELECT a FROM t ")));
  EXPECT_TRUE(GuessSqlUpdatable(PrepareSqlText("select\ta\nfrom t")));
  EXPECT_FALSE(GuessSqlUpdatable(PrepareSqlText("SELECT\nDISTINCT a FROM t")));
  EXPECT_FALSE(GuessSqlUpdatable(PrepareSqlText("SELECT a FROM t group by a")));
  EXPECT_FALSE(GuessSqlUpdatable(PrepareSqlText("SELECT a FROM t UNION SELECT b FROM u")));
  EXPECT_FALSE(GuessSqlUpdatable(PrepareSqlText("SELECT a FROM t GROUP BY a HAVING\tCOUNT(*) > 1")));
  EXPECT_FALSE(GuessSqlUpdatable(PrepareSqlText("(SELECT a FROM t)")));
  // Each inner tab becomes one blank and runs are not shortened, so two tabs give two blanks;
  // blanks and line ends at the edges are removed.
  EXPECT_EQ(PrepareSqlText(" a\t\tb\r\n"), "a  b");
}

// Mutated statements either parse or fail with a parse error; nothing else escapes.
TEST(SqlParser, FuzzedStatementsNeverCrash) {
  const char* seeds[] = {
      "SELECT a.x, SUM(b.y) s FROM a LEFT JOIN b ON a.id = b.aid WHERE a.k IN (1, 2) GROUP BY a.x HAVING SUM(b.y) > 3",
      "SELECT [x y], 'it''s' FROM [t] t1 INNER JOIN t2 ON t1.a = t2.b ORDER BY 1",
      "SELECT `a`, \"s\" FROM `t` # c\n WHERE a LIKE 'x%' LIMIT 3, 4",
      "SELECT CASE WHEN a BETWEEN 1 AND 2 THEN $$x$$ END::text FROM (SELECT 1 a) q /* c */",
  };
  const QString pieces[] = {"(", ")", "'", "\"", "[", "]", "`", "--", "/*", "*/", ",", ".", " JOIN ", " ON ",
                            " SELECT ", " FROM ", "$$", "#", "\n", " AND ", "=", "*"};
  // The fixed seed makes every run produce the same statements, so a failure can be repeated.
  QRandomGenerator rng(20261216);
  const TSqlDialect dialects[] = {kAnsi, kAccess, kMsSql, kMySql, kOracle, kPg};
  int parsed = 0, failed = 0;
  for (int round = 0; round < 3000; ++round) {
    // The round number picks the seed statement and the dialect, and the generator decides only
    // the edits.
    QString sql = QString::fromUtf8(seeds[round % 4]);
    const int edits = 1 + rng.bounded(4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length, so that a piece can also be added at the end. It also
      // keeps the bound at 1 or more when earlier edits have emptied the text.
      const int at = rng.bounded(int(sql.size()) + 1);
      switch (rng.bounded(3)) {
        case 0: sql.insert(at, pieces[rng.bounded(int(std::size(pieces)))]); break;
        case 1: sql.remove(at, 1 + rng.bounded(6)); break;
        default: sql.truncate(at); break;
      }
    }
    try {
      // Only a parse error is caught below; an exception of another type leaves the test and fails
      // it.
      const TSqlStatement s = ParseSqlSelect(sql, dialects[round % 6]);
      for (const TSqlSelect& sel : s.Selects) {
        for (const TSqlJoinLink& l : sel.Links) {
          // The left source stands before the right one in the FROM clause and both are within the
          // list. Code that indexes Sources by a link, as Summary does, relies on this.
          ASSERT_TRUE(l.Left >= 0 && l.Left < l.Right && l.Right < sel.Sources.size()) << sql.toStdString();
        }
      }
      ++parsed;
    } catch (const ESqlParseError& e) {
      ASSERT_FALSE(e.Message().isEmpty());
      ++failed;
    }
  }
  // Both outcomes must occur, or the loop would have tested just one side: edits too harsh would
  // leave nothing that parses, and edits too mild nothing that fails.
  EXPECT_GT(parsed, 0);
  EXPECT_GT(failed, 0);
}

}  // namespace
