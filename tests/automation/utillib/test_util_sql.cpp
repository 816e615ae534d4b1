// qzUtils.SQLParser and qzUtils.SQLParser2 as a client calls them.
#include "libs/platform/com/comclient.h"
#include "utiltesthelpers.h"

namespace {

// Drives two SQL parser automation objects through their COM interfaces and compares what a
// statement yields with fixed texts. The first parser holds the last statement as state:
// put_DbType picks the dialect, ParseSQL replaces the result, and FirstRel and NextRel move a
// cursor over the join links that the link getters read. The second takes the dialect with
// ParseSQL, returns a success flag, and then answers GetScript for one select item and GetClause
// for the clauses. The small helpers turn out parameters into Qt values and record a failure when
// a call does not return S_OK.
QString Text(HRESULT (STDMETHODCALLTYPE ISQLParser::*AGetter)(BSTR*), ISQLParser* AParser) {
  TBStr value;
  EXPECT_EQ((AParser->*AGetter)(value.Out()), S_OK);
  return value.ToString();
}
bool Eof(ISQLParser* AParser) {
  VARIANT_BOOL eof = 0;
  EXPECT_EQ(AParser->get_EOF(&eof), S_OK);
  return eof == VARIANT_TRUE;
}
LONG RelCount(ISQLParser* AParser) {
  // Starts at -1 so that a call that writes nothing cannot pass for a statement with no links.
  LONG n = -1;
  EXPECT_EQ(AParser->get_RelCount(&n), S_OK);
  return n;
}
bool Updatable(ISQLParser* AParser) {
  VARIANT_BOOL u = 0;
  EXPECT_EQ(AParser->get_Updatable(&u), S_OK);
  return u == VARIANT_TRUE;
}
// The ASSERT leaves this helper only: after a failed call the test goes on with its next line.
void Parse(ISQLParser* AParser, const QString& ASql) { ASSERT_EQ(AParser->ParseSQL(TBStr(ASql).Get()), S_OK); }

TEST(UtilSqlParser, RelationsOfAJoin) {
  TComPtr<ISQLParser> p = utiltest::Create<ISQLParser>("qzUtils.SQLParser");
  ASSERT_TRUE(p);
  // Before any statement: no tables, at the end, empty link texts.
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "");
  EXPECT_TRUE(Eof(p.Get()));
  EXPECT_EQ(Text(&ISQLParser::get_LeftTbl, p.Get()), "");

  ASSERT_EQ(p->put_DbType(3), S_OK);
  // The line break inside the statement is deliberate: the join on the second line must still
  // count.
  Parse(p.Get(), "SELECT a.name, b.total FROM a\r\n INNER JOIN b ON a.id = b.aid");
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "a,b");
  EXPECT_EQ(RelCount(p.Get()), 1);
  EXPECT_TRUE(Updatable(p.Get()));
  // The cursor stands before the first link until FirstRel.
  EXPECT_EQ(Text(&ISQLParser::get_JoinType, p.Get()), "");
  ASSERT_EQ(p->FirstRel(), S_OK);
  EXPECT_FALSE(Eof(p.Get()));
  EXPECT_EQ(Text(&ISQLParser::get_LeftTbl, p.Get()), "a");
  EXPECT_EQ(Text(&ISQLParser::get_LeftCol, p.Get()), "a.id");
  EXPECT_EQ(Text(&ISQLParser::get_RightTbl, p.Get()), "b");
  EXPECT_EQ(Text(&ISQLParser::get_RightCol, p.Get()), "b.aid");
  EXPECT_EQ(Text(&ISQLParser::get_JoinType, p.Get()), "INNER");
  // With one link, position 0 was the only valid one. This step moves to position 1, which is the
  // end, and the error text below names that position counted from zero.
  ASSERT_EQ(p->NextRel(), S_OK);
  EXPECT_TRUE(Eof(p.Get()));
  // Past the last link a reading member fails with the error contract.
  TBStr value;
  EXPECT_EQ(p->get_LeftTbl(value.Out()), E_UNEXPECTED);
  // Read straight after the failed call, because the error information belongs to the thread and
  // not to the parser.
  EXPECT_EQ(utiltest::TakeError(), "qzUtils.SQLParser: No relation at position 1: there are 1");

  struct TCase {
    LONG DbType;
    const char* Sql;
    const char* JoinType;
  };
  // One parser object takes all four rows, so the dialect set before a ParseSQL must apply to that
  // statement. FULL OUTER is reported as OUTER, and the parentheses around the last join do not
  // hide its link.
  const TCase kinds[] = {{3, "SELECT * FROM a LEFT JOIN b ON a.id = b.aid", "LEFT"},
                         {5, "SELECT * FROM a FULL OUTER JOIN b ON a.id = b.aid", "OUTER"},
                         {2, "SELECT * FROM [a] RIGHT JOIN [b] ON [a].[id] = [b].[aid]", "RIGHT"},
                         {1, "SELECT * FROM (a INNER JOIN b ON (a.id = b.aid))", "INNER"}};
  for (const TCase& c : kinds) {
    ASSERT_EQ(p->put_DbType(c.DbType), S_OK);
    Parse(p.Get(), c.Sql);
    ASSERT_EQ(p->FirstRel(), S_OK);
    EXPECT_EQ(Text(&ISQLParser::get_JoinType, p.Get()), c.JoinType) << c.Sql;
  }
  LONG kind = 0;
  ASSERT_EQ(p->get_DbType(&kind), S_OK);
  // The last row of the table set the dialect to 1, and parsing has not changed it.
  EXPECT_EQ(kind, 1);
}

TEST(UtilSqlParser, OneTableUpdatableAndUnparsable) {
  TComPtr<ISQLParser> p = utiltest::Create<ISQLParser>("qzUtils.SQLParser");
  ASSERT_TRUE(p);
  Parse(p.Get(), "SELECT id FROM dbo.orders");
  // A schema-qualified table is listed as its name with the schema in parentheses, so dbo.orders
  // becomes "orders (dbo)".
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "orders (dbo)");
  EXPECT_EQ(RelCount(p.Get()), 0);
  ASSERT_EQ(p->FirstRel(), S_OK);
  EXPECT_TRUE(Eof(p.Get()));
  EXPECT_EQ(Text(&ISQLParser::get_LeftCol, p.Get()), "");  // no link: empty, no failure
  EXPECT_TRUE(Updatable(p.Get()));
  // DISTINCT, grouping and UNION each make the result not updatable, while a plain join, as in the
  // test above, stays updatable.
  for (const char* sql : {"SELECT DISTINCT a FROM t", "SELECT a, COUNT(*) FROM t GROUP BY a",
                          "SELECT a FROM t UNION SELECT a FROM u"}) {
    Parse(p.Get(), sql);
    EXPECT_FALSE(Updatable(p.Get())) << sql;
  }
  // A line comment ends at its line: the FROM clause after it counts.
  Parse(p.Get(), "SELECT a.x -- the name\nFROM a JOIN b ON a.id = b.aid");
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "a,b");
  EXPECT_EQ(RelCount(p.Get()), 1);
  EXPECT_TRUE(Updatable(p.Get()));
  // A statement that does not parse is silent and leaves nothing of the one before.
  Parse(p.Get(), "SELECT * FROM a JOIN b ON a.i = b.i");
  // Shows that the parser holds tables at this point, so the empty list after the next statement
  // comes from the failed parse.
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "a,b");
  // Parse still expects S_OK here: this interface reports a statement it cannot parse through its
  // empty results, not through the HRESULT.
  Parse(p.Get(), "SELECT FROM WHERE (");
  EXPECT_EQ(Text(&ISQLParser::get_Tables, p.Get()), "");
  EXPECT_EQ(RelCount(p.Get()), 0);
  EXPECT_TRUE(Eof(p.Get()));
}

struct TScript {
  QString Expression, Table, Field;
  bool IsAlias = false;
};
TScript GetScript(ISQLParser2* AParser, const QString& AAlias) {
  // The outputs start as "old" and true, so one that GetScript leaves untouched shows up as a
  // wrong value. Detach hands the strings over as raw BSTRs. The call may replace them, so
  // whatever the three pointers hold afterwards is copied and then freed here.
  TBStr e(QStringLiteral("old")), t(QStringLiteral("old")), f(QStringLiteral("old"));
  VARIANT_BOOL isAlias = VARIANT_TRUE;
  BSTR eb = e.Detach(), tb = t.Detach(), fb = f.Detach();
  EXPECT_EQ(AParser->GetScript(TBStr(AAlias).Get(), &eb, &tb, &fb, &isAlias), S_OK);
  TScript s{BstrToQString(eb), BstrToQString(tb), BstrToQString(fb), isAlias == VARIANT_TRUE};
  SysFreeString(eb);
  SysFreeString(tb);
  SysFreeString(fb);
  return s;
}
// Two results are kept apart: the call itself must succeed even for a statement that does not
// parse, and the returned flag tells whether it parsed.
bool Parse2(ISQLParser2* AParser, const QString& ASql, LONG AType) {
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(AParser->ParseSQL(TBStr(ASql).Get(), AType, &ok), S_OK);
  return ok == VARIANT_TRUE;
}

TEST(UtilSqlParser2, GetScriptFindsAliasesAndColumns) {
  TComPtr<ISQLParser2> p = utiltest::Create<ISQLParser2>("qzUtils.SQLParser2");
  ASSERT_TRUE(p);
  ASSERT_TRUE(Parse2(p.Get(),
                     "SELECT o.id, SUM(l.amount) AS total, COUNT(DISTINCT l.sku) skus, name, o.\"Ship Date\" AS shipped, "
                     "l.qty * l.price AS value FROM orders o JOIN lines l ON l.oid = o.id GROUP BY o.id, name",
                     5));
  struct TCase {
    const char* Alias;
    TScript Expected;
  };
  // The table is given as the alias with the real name in parentheses, so l becomes "l (lines)".
  // The field is the column inside the call: SUM(l.amount) gives amount. The product l.qty *
  // l.price has no single column, so its field is empty while its table is still l.
  const TCase cases[] = {
      {"total", {"SUM(l.amount)", "l (lines)", "amount", true}},
      {"skus", {"COUNT(DISTINCT l.sku)", "l (lines)", "sku", true}},
      {"shipped", {"o.\"Ship Date\"", "o (orders)", "Ship Date", true}},
      {"value", {"l.qty * l.price", "l (lines)", "", true}},
      {"id", {"o.id", "o (orders)", "id", false}},  // an unaliased qualified column by its name
      {"name", {"", "", "", false}},                 // but not an unqualified one
      {"", {"o.id", "o (orders)", "id", false}},     // the first item without an alias
      {"TOTAL", {"", "", "", false}},                // letter case counts
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alias);
    const TScript s = GetScript(p.Get(), QString::fromLatin1(c.Alias));
    EXPECT_EQ(s.Expression, c.Expected.Expression);
    EXPECT_EQ(s.Table, c.Expected.Table);
    EXPECT_EQ(s.Field, c.Expected.Field);
    EXPECT_EQ(s.IsAlias, c.Expected.IsAlias);
  }
  // MySQL's COUNT DISTINCT and a quoted column with a doubled quote inside.
  ASSERT_TRUE(Parse2(p.Get(), "SELECT count(distinct t.`a``b`) AS n FROM t", 3));
  // The doubled backtick inside the quoted name stands for one, so a``b comes out as the field
  // a`b, while the expression keeps the quoted form. DISTINCT comes back in capitals although it
  // was written small, and count keeps its case. The table has no alias, so it is a plain t.
  const TScript s = GetScript(p.Get(), "n");
  EXPECT_EQ(s.Expression, "count(DISTINCT t.`a``b`)");
  EXPECT_EQ(s.Field, "a`b");
  EXPECT_EQ(s.Table, "t");
  // A compound statement empties all four outputs.
  ASSERT_TRUE(Parse2(p.Get(), "SELECT a AS x FROM t UNION SELECT b FROM u", 0));
  const TScript u = GetScript(p.Get(), "x");
  EXPECT_EQ(u.Expression + u.Table + u.Field, "");
  EXPECT_FALSE(u.IsAlias);
  EXPECT_FALSE(Parse2(p.Get(), "SELECT [a] FROM t", 5));  // brackets are no PostgreSQL quotes
  EXPECT_TRUE(Parse2(p.Get(), "SELECT [a] FROM t", 2));
}

TEST(UtilSqlParser2, GetClauseByPosition) {
  TComPtr<ISQLParser2> p = utiltest::Create<ISQLParser2>("qzUtils.SQLParser2");
  ASSERT_TRUE(p);
  // Calls GetClause with six numbered strings, v0 to v5 for "v". A clause that is written replaces
  // its own string and one left alone keeps its number, so swapped or skipped outputs can be told
  // apart. The order is select list, FROM, WHERE, GROUP BY, HAVING, ORDER BY.
  auto clauses = [&](const QString& AInitial) {
    QList<TBStr> values;
    for (int i = 0; i < 6; ++i) values << TBStr(AInitial + QString::number(i));
    BSTR b[6];
    // Detach passes ownership to the raw array, so the list no longer frees the strings; the loop
    // after the call does.
    for (int i = 0; i < 6; ++i) b[i] = values[i].Detach();
    EXPECT_EQ(p->GetClause(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]), S_OK);
    QStringList out;
    for (BSTR x : b) {
      out << BstrToQString(x);
      SysFreeString(x);
    }
    return out;
  };
  ASSERT_TRUE(Parse2(p.Get(), "SELECT id,\r\n  name  FROM  customers -- the list\r\nWHERE city = 'New  York' ORDER BY name", 0));
  // Line breaks, repeated blanks and the comment are dropped between words, but the two blanks
  // inside 'New  York' stay. The clauses that the statement lacks come back empty rather than as
  // v3 and v4.
  EXPECT_EQ(clauses("v"), QStringList({"id, name", "customers", "city = 'New  York'", "", "", "name"}));
  ASSERT_TRUE(Parse2(p.Get(), "SELECT k, COUNT(*) FROM t GROUP BY k HAVING COUNT(*) > 2", 0));
  EXPECT_EQ(clauses("v"), QStringList({"k, COUNT(*)", "t", "", "k", "COUNT(*) > 2", ""}));
  // After a compound, or a statement that did not parse, the parameters keep their values.
  ASSERT_TRUE(Parse2(p.Get(), "SELECT a FROM t UNION SELECT b FROM u", 0));
  EXPECT_EQ(clauses("keep"), QStringList({"keep0", "keep1", "keep2", "keep3", "keep4", "keep5"}));
  EXPECT_FALSE(Parse2(p.Get(), "SELECT a FROM", 0));
  EXPECT_EQ(clauses("keep"), QStringList({"keep0", "keep1", "keep2", "keep3", "keep4", "keep5"}));
  // AType may be left out by a late-binding client.
  TComPtr<IDispatch> disp;
  ASSERT_EQ(disp.QueryFrom(p.Get()), S_OK);
  TOleVariant ok;
  // Only the statement is passed, and the success flag arrives as the return value of the call
  // instead of through an out parameter.
  ASSERT_EQ(DispatchInvoke(disp.Get(), "ParseSQL", DISPATCH_METHOD, {"SELECT a FROM t"}, &ok), S_OK);
  EXPECT_TRUE(ok.ToBool());
}

}  // namespace
