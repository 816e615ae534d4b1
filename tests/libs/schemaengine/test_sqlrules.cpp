// The shared reading rules and the catalog statements as tables of cases.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <random>

#include "libs/schemaengine/adotypes.h"
#include "libs/schemaengine/pgstatements.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/tserverkind.h"

// Tests the text rules and catalog statements as plain functions, with no server involved.
// NormalizeSql removes line comments, folds blanks and drops closing semicolons, leaving literals
// untouched, and its result can go on to IsSingleStatement. Most of the rest turns catalog texts
// such as names, defaults and versions into the engine's own form. The dialect comes in through
// flags, server names or version numbers, so the same input may rightly give different results.
TEST(SqlRules, NormaliseKeepsLiteralsAndCommentedLines) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  select * from t;; ", "select * from t"},
      {"select\ta,\r\n  b\nfrom t", "select a, b from t"},
      // The text after a "--" comment stays: only the comment goes.
      {"select a -- the key\nfrom t", "select a from t"},
      {"select a -- the key\rfrom t -- end", "select a from t"},
      {"select 'a  -- b\n\tc' from t", "select 'a  -- b\n\tc' from t"},
      {"select \"x  y\" from t ; -- end", "select \"x  y\" from t"},
      {"select 'it''s  ok'", "select 'it''s  ok'"},
      {"select /* a -- b; */ x\n  from t", "select /* a -- b; */ x from t"},
  };
  // The input is printed with a failure, since all cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(NormalizeSql(c.in), c.out) << c.in;
  // MySQL strings may escape a quote with a backslash.
  EXPECT_EQ(NormalizeSql("select 'a\\'  b'", true), "select 'a\\'  b'");
  EXPECT_EQ(NormalizeSql("select a # note\nfrom t", true), "select a from t");
  // In MySQL "--" needs a blank after it to start a comment: 5--2 is a subtraction.
  EXPECT_EQ(NormalizeSql("select 5--2 as x\nfrom t", true), "select 5--2 as x from t");
  // The blank after the dashes makes the difference to the case before: here the 2 is part of a
  // comment and disappears.
  EXPECT_EQ(NormalizeSql("select 5 -- 2\nfrom t", true), "select 5 from t");
  // PostgreSQL's escaped and dollar-quoted strings are literals: no comment inside them.
  EXPECT_EQ(NormalizeSql("select E'it\\'s -- x\n  y' from t"), "select E'it\\'s -- x\n  y' from t");
  EXPECT_EQ(NormalizeSql("select $$a -- b\n  c$$, $q$ ; $q$ from t"),
            "select $$a -- b\n  c$$, $q$ ; $q$ from t");
  // The only semicolon left is inside a dollar-quoted literal and separates nothing.
  EXPECT_TRUE(IsSingleStatement(NormalizeSql("select $q$ ; $q$")));
  // q'[ ends only at ]', so the apostrophe in it's is plain text. Read as an ordinary string, the
  // literal would end there and "-- x" would be cut out as a comment.
  EXPECT_EQ(NormalizeSql("select q'[it's -- x]', Q'!a  b!' from t"),
            "select q'[it's -- x]', Q'!a  b!' from t");
  // The q here is the last letter of a longer word, so no Oracle quote begins and 'x' is an
  // ordinary literal.
  EXPECT_EQ(NormalizeSql("select freq'x' -- c\nfrom t"), "select freq'x' from t");
  // A parameter or a name with "$" is no dollar quote.
  EXPECT_EQ(NormalizeSql("select $1 -- p\n, v$x$y  from t"), "select $1 , v$x$y from t");
  EXPECT_TRUE(IsSingleStatement("select /* ; */ 1"));
  EXPECT_TRUE(IsSingleStatement("select ';' from t"));
  EXPECT_FALSE(IsSingleStatement("select 1; drop table t"));
  // PostgreSQL ends the nested comment at its second "*/": the ";" after it counts, though
  // a flat reading sees it inside a string.
  EXPECT_FALSE(IsSingleStatement("select 1 /* /* */ ' */ ; drop table t; select ''"));
  EXPECT_FALSE(IsSingleStatement("select 1 /* /* */ ; drop table t -- */"));
  EXPECT_TRUE(IsSingleStatement("select 1 /* a /* ; */ b */"));
}

// Tricky statements of every kind, normalised exactly; each normalises to itself again.
TEST(SqlRules, NormaliseKeepsMeaningAndIsIdempotent) {
  struct Case {
    bool mySql;
    const char* in;
    const char* out;
  } cases[] = {
      // PostgreSQL dollar quotes and E'' strings.
      {false, "select $$a -- b\n  c$$ -- x\n, 1", "select $$a -- b\n  c$$ , 1"},
      {false, "select $fn$ it's ; $fn$;\r\n", "select $fn$ it's ; $fn$"},
      {false, "select $a$ $b$ x $a$ -- $b$\nfrom t", "select $a$ $b$ x $a$ from t"},
      {false, "select E'a\\' -- no comment\n' , 'b'", "select E'a\\' -- no comment\n' , 'b'"},
      {false, "select e'\\\\' -- c\n, x", "select e'\\\\' , x"},
      {false, "select $1 -- p\r\n, v$x$y", "select $1 , v$x$y"},
      // MySQL: "--" is a comment only before a blank; a "--" that is none never comes to
      // stand before one.
      {true, "SELECT 7 --#x\n1 AS n", "SELECT 7 --/**/1 AS n"},
      {true, "SELECT 7 ---- x\n1 AS n", "SELECT 7 --/**/1 AS n"},
      {true, "SELECT 7 --;", "SELECT 7 --/**/"},
      {true, "select 5--2 as x -- c\nfrom t # end", "select 5--2 as x from t"},
      {true, "select 'a\\' -- b', \"c # d\" # e\r\nfrom t", "select 'a\\' -- b', \"c # d\" from t"},
      {true, "select 1 --\tx\nfrom t", "select 1 from t"},
      {true, "select a-- -1\n from t", "select a from t"},
      // Oracle q-quotes.
      {false, "select q'[it's -- x]' , Q'<a ; b>' from dual;", "select q'[it's -- x]' , Q'<a ; b>' from dual"},
      {false, "select q'!a'!' -- c\n from t", "select q'!a'!' from t"},
      {false, "select freq'x' -- c\nfrom t", "select freq'x' from t"},
      // Nested block comments: read alike by every server, or kept as written from there.
      {false, "select 1 /* a -- b */ , 2", "select 1 /* a -- b */ , 2"},
      {false, "select 1 /* a /* b */ c */ -- d\n, 2", "select 1 /* a /* b */ c */ -- d\n, 2"},
      {false, "select 1 /* /* */ */ ;  \n", "select 1 /* /* */ */"},
      {true, "select 1 /* a /* b */ , 2 -- c", "select 1 /* a /* b */ , 2"},
      // Line ends.
      {false, "select a,\r\n\tb -- c\r\nfrom t\r", "select a, b from t"},
      {false, "select a -- c\rfrom t", "select a from t"},
      {true, "select a # c\n\rfrom t", "select a from t"},
      // A comment at the end of the text, or before the statement.
      {false, "select a from t -- last", "select a from t"},
      {true, "select a from t #", "select a from t"},
      {true, "select a --", "select a"},
      {false, "select a /* open", "select a /* open"},
      {false, " \r\n -- head\n select 1", "select 1"},
      // "--" inside literals and quoted names; the text of a literal never changes.
      {false, "select '--', \"a -- b\", [c -- d] -- e\nfrom t", "select '--', \"a -- b\", [c -- d] from t"},
      {true, "select '--' , `--`--x", "select '--' , `--`--x"},
      {false, "select 'it''s -- ; x' ; ", "select 'it''s -- ; x'"},
      {false, "select 'a; ", "select 'a; "},
  };
  for (const Case& c : cases) {
    const QString once = NormalizeSql(c.in, c.mySql);
    EXPECT_EQ(once.toStdString(), c.out) << c.in;
    // Cutting and folding can bring characters together that were apart before. If they formed a
    // new comment or quote, a second pass would change the text, and with it the meaning.
    EXPECT_EQ(NormalizeSql(once, c.mySql).toStdString(), once.toStdString()) << c.in;
  }
}

// Statements put together at random from the pieces that matter to the reader.
TEST(SqlRules, NormalisingTwiceChangesNothing) {
  // Many pieces are only half of something: openers without their end, lone dashes, stars and
  // slashes. Joined at random they form marks across the seams, which a hand-written table easily
  // misses. The last piece is a no-break space, which QChar::isSpace() accepts although it is no
  // plain blank.
  static const char* const fragments[] = {
      "select", "a", "1", " ", "  ", "\n", "\r", "\r\n", "\t", ";", "-", "--", "-- c", "--x",
      "#", "# c", "/*", "*/", "/* c */", "/**/", "*", "/", "'", "'a''b'", "'x\\'", "\\", "\"",
      "`", "[", "]", "$", "$$", "$a$", "$1", "E", "E'", "e'\\''", "q", "q'[", "]'", "q'!",
      "!'", "\xc2\xa0"};
  // The fixed seed repeats the same statements on each run, so a failure can be reproduced.
  // Another standard library may still build other statements, since the distributions are not
  // specified exactly.
  std::mt19937 random(20240611);
  // Both bounds are included, hence the minus one.
  std::uniform_int_distribution<int> pick(0, int(std::size(fragments)) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int i = 0; i < 3000; ++i) {
    QString sql;
    // The length is drawn once, when the loop starts, and counted down; each round then draws one
    // fragment from the same generator.
    for (int k = length(random); k > 0; --k) sql += QString::fromUtf8(fragments[pick(random)]);
    for (bool mySql : {false, true}) {
      const QString once = NormalizeSql(sql, mySql);
      // Stops at the first statement that fails and prints it, with its dialect, ready to be added
      // to the table of cases above.
      ASSERT_EQ(NormalizeSql(once, mySql).toStdString(), once.toStdString())
          << (mySql ? "MySQL: " : "") << sql.toStdString();
    }
  }
}

// An opener that never closes is plain text; each must not send the reader through the
// rest of the statement again.
TEST(SqlRules, UnclosedQuotesNormaliseInLinearTime) {
  QString dollars = QStringLiteral("select ");
  QString qquotes = QStringLiteral("select ");
  for (int i = 0; i < 40000; ++i) {
    // Each tag has its own number, so none of these openers finds a matching end. Searching the
    // rest of the text for each would cost about 40000 times 175000 characters on average, some
    // seven billion steps.
    dollars += QStringLiteral("$t%1$ ").arg(i);
    // q'! would end only at !', which never occurs, because the letter a follows each exclamation
    // mark.
    qquotes += QStringLiteral("q'!a%1' ").arg(i % 10);
  }
  for (const QString& sql : {dollars, qquotes}) {
    QElapsedTimer timer;
    timer.start();
    const QString out = NormalizeSql(sql);
    // The bound is wide for a single pass over some 350000 characters but far too short for a
    // search that starts again at each opener.
    EXPECT_LT(timer.elapsed(), 1000) << sql.size() << " characters";
    EXPECT_EQ(out, sql.trimmed());  // nothing to fold: the text stays as it is
  }
}

TEST(SqlRules, RowLimit) {
  // LIMIT 0 makes the server describe the columns without sending a row.
  EXPECT_EQ(AddRowLimit("select * from t"), "select * from t LIMIT 0");
  EXPECT_EQ(AddRowLimit("SELECT a FROM t LIMIT 5"), "SELECT a FROM t LIMIT 5");
  // A UNION comes back unchanged, as does a statement starting with WITH, so a caller cannot rely
  // on the result being limited.
  EXPECT_EQ(AddRowLimit("SELECT a FROM t UNION SELECT b FROM u"),
            "SELECT a FROM t UNION SELECT b FROM u");
  EXPECT_EQ(AddRowLimit("WITH x AS (SELECT 1) SELECT * FROM x"),
            "WITH x AS (SELECT 1) SELECT * FROM x");
}

// A name counts as already quoted only if each closing quote inside it is doubled. "[a]]b]" passes
// and stays. "[a]b]" does not, so it is taken as a bare name: its two closing brackets are doubled
// and a new pair goes round it, giving "[[a]]b]]]". A null quote character leaves the name alone.
TEST(SqlRules, QuoteName) {
  struct Case {
    const char* name;
    QChar q;
    const char* out;
  } cases[] = {
      {"a]b", '[', "[a]]b]"},     {"[x]", '[', "[x]"},        {"[a]b]", '[', "[[a]]b]]]"},
      {"[a]]b]", '[', "[a]]b]"},  {"`t`", '`', "`t`"},        {"t`x", '`', "`t``x`"},
      {"\"a\"\"b\"", '"', "\"a\"\"b\""}, {"\"a\"b\"", '"', "\"\"\"a\"\"b\"\"\""},
      {"plain", QChar(), "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteName(c.name, c.q), c.out) << c.name;
}

// String literals lose their SQL quotes and come out in double quotes, while expressions stay
// bare. Brackets go only where a pair encloses the whole text: "((0))" becomes "0", but
// "((1)+(2))" loses one pair, as the first bracket left then closes after the 1. Current-time
// functions give an empty default on a date/time column, yet "(now())::text" on a text column
// stays "now()".
TEST(SqlRules, DefaultValues) {
  struct Case {
    const char* d;
    int t;
    const char* server;
    bool sqlServer;
    const char* out;
  } cases[] = {
      {"'abc'::character varying", adVarChar, "POSTGRESQL", false, "\"abc\""},
      {"now()", adDBTimeStamp, "POSTGRESQL", false, ""},
      {"CURRENT_TIMESTAMP", adDBTimeStamp, "POSTGRESQL", false, ""},
      {"nextval('s'::regclass)", adInteger, "POSTGRESQL", false, "nextval('s'::regclass)"},
      {"NULL::character varying", adVarChar, "POSTGRESQL", false, ""},
      {"(0)::numeric", adNumeric, "POSTGRESQL", false, "0"},
      {"'it''s'::text", adLongVarChar, "POSTGRESQL", false, "\"it's\""},
      // The cast is the first "::" outside the literal.
      {"'::1'::inet", adVarChar, "POSTGRESQL", false, "\"::1\""},
      {"'a::b'::character varying", adVarChar, "POSTGRESQL", false, "\"a::b\""},
      {"false", adBoolean, "POSTGRESQL", false, "false"},
      // Expressions stay expressions, whatever the column's type.
      {"gen_random_uuid()", adGUID, "POSTGRESQL", false, "gen_random_uuid()"},
      {"(now())::text", adLongVarChar, "POSTGRESQL", false, "now()"},
      {"CURRENT_USER", adVarChar, "POSTGRESQL", false, "CURRENT_USER"},
      {"'2024-01-02'::date", adDBDate, "POSTGRESQL", false, "\"2024-01-02\""},
      {"'now()'::text", adLongVarChar, "POSTGRESQL", false, "\"now()\""},
      {"CURRENT_TIMESTAMP", adDBTimeStamp, "MYSQL", false, ""},
      {"current_timestamp()", adDBTimeStamp, "MYSQL", false, ""},
      {"b'101'", adInteger, "MYSQL", false, "\"101\""},
      {"0", adInteger, "MYSQL", false, "0"},
      {"abc", adVarChar, "MYSQL", false, "\"abc\""},
      {"say \"hi\"", adVarChar, "MYSQL", false, "\"say \\\"hi\\\"\""},
      {"((0))", adInteger, "MICROSOFT SQL SERVER", true, "0"},
      {"(N'O''Brien')", adVarWChar, "MICROSOFT SQL SERVER", true, "\"O'Brien\""},
      {"(getdate())", adDBTimeStamp, "MICROSOFT SQL SERVER", true, ""},
      {"(sysutcdatetime())", adDBTimeStamp, "MICROSOFT SQL SERVER", true, ""},
      {"(newid())", adGUID, "MICROSOFT SQL SERVER", true, "newid()"},
      {"(upper(suser_sname()))", adVarWChar, "MICROSOFT SQL SERVER", true, "upper(suser_sname())"},
      {"((1)+(2))", adInteger, "MICROSOFT SQL SERVER", true, "(1)+(2)"},
      {"('(x)')", adVarChar, "MICROSOFT SQL SERVER", true, "\"(x)\""},
      {"('2024-01-02')", adDBTimeStamp, "MICROSOFT SQL SERVER", true, "\"2024-01-02\""},
      {"'x'", adVarChar, "SQLITE", false, "'x'"},
      {"'x'", adVarChar, "MYSQL 8", false, "'x'"},  // only the exact text is MySQL
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeDefault(c.d, c.t, c.server, c.sqlServer), c.out) << c.d << " " << c.server;
  }
  // MySQL's catalog tells expressions apart; its date/time ones are still dropped.
  EXPECT_EQ(NormalizeDefault("uuid()", adVarChar, "MYSQL", false, true), "uuid()");
  // Without the catalog's flag the same text is taken for a string value and quoted.
  EXPECT_EQ(NormalizeDefault("uuid()", adVarChar, "MYSQL", false, false), "\"uuid()\"");
  EXPECT_EQ(NormalizeDefault("current_timestamp()", adDBTimeStamp, "MYSQL", false, true), "");
  // An empty default stays empty and does not become a pair of quotes, which would mean an empty
  // string.
  EXPECT_EQ(QuoteDefault("", adVarChar), "");
  EXPECT_EQ(QuoteDefault("5", adInteger), "5");
  EXPECT_EQ(QuoteDefault("2020-01-01", adDBDate), "\"2020-01-01\"");
}

// Only a text that is one complete literal is unquoted. "'a' 'b'" starts and ends with a quote but
// holds two literals, and a lone quote has no end, so both stay as they are. Inside a literal a
// doubled quote and a backslash escape each become one character.
TEST(SqlRules, MySqlLiterals) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"'x'", "x"},           {"'it\\'s'", "it's"},   {"'a''b'", "a'b"},
               {"'a\\\\b'", "a\\b"}, {"'l1\\nl2'", "l1\nl2"}, {"(1 + 2)", "(1 + 2)"},
               {"'a' 'b'", "'a' 'b'"}, {"'", "'"},              {"plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(UnquoteMySqlLiteral(c.in), c.out) << c.in;
}

TEST(SqlRules, EnumValues) {
  // Each value gives a line with the value twice, ended by CR and LF. The comma inside 'b,c' does
  // not split it, and a double quote inside a value is doubled.
  EXPECT_EQ(EnumTagValues("'a','b,c','it''s'"),
            "\"a\",\"a\"\r\n\"b,c\",\"b,c\"\r\n\"it's\",\"it's\"\r\n");
  EXPECT_EQ(EnumTagValues("'x','say \"y\"'"), "\"x\",\"x\"\r\n\"say \"\"y\"\"\",\"say \"\"y\"\"\"\r\n");
  // A list whose last quote is never closed gives nothing.
  EXPECT_EQ(EnumTagValues("'open"), "");
}

// The parts are put side by side, the second and third at least two digits wide: 5.0.2 becomes 5,
// 00, 02 and so 50002, and 12.3 becomes 120300. A longer third part widens the number, as
// 15.00.2000 gives 15002000, so results compare sensibly only within one server's numbering. A
// first part that is no number counts as 0.
TEST(SqlRules, VersionNumbers) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {{"5.0.2", 50002},       {"15.00.2000", 15002000},
               {"12.3", 120300},       {"12.3 (Debian 12.3-1)", 120300},
               {"12", 120000},         {"10.11.6-MariaDB-0+deb12u1", 101106},
               {"3.40.1", 34001},      {"x.1.2", 102}};
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
  bool ok = false;
  EXPECT_EQ(VersionFirstPart("03.01.0000", &ok), 3);
  EXPECT_TRUE(ok);
  // ok is still true from the call before, so this also checks that a failure resets it.
  VersionFirstPart("abc.1", &ok);
  EXPECT_FALSE(ok);
}

TEST(SqlRules, CommaTextAndKinds) {
  // Only names with a blank, a comma or a quote are quoted.
  EXPECT_EQ(CommaText({"id", "line no", "a,b", "q\"x"}), "id,\"line no\",\"a,b\",\"q\"\"x\"");
  EXPECT_TRUE(TServerKind::FromServerType("MySQL").IsMySql);
  EXPECT_TRUE(TServerKind::FromServerType("MICROSOFT SQL SERVER").IsSqlServer);
  const TServerKind pg12 = TServerKind::FromServerType("PostgreSQL 12");
  // A product name with a version after it is not recognised as PostgreSQL and falls back to the
  // general ODBC kind.
  EXPECT_FALSE(pg12.IsPostgreSql);
  EXPECT_TRUE(pg12.IsOdbc);
  EXPECT_TRUE(TServerKind::FromServerType("Microsoft Access").IsAccess);
  EXPECT_EQ(DefaultQuoteChr(true, false, false, false, false, false), QChar('`'));
  EXPECT_EQ(DefaultQuoteChr(false, false, false, false, false, true), QChar('['));
  // The null character for an unknown server is the value with which QuoteName adds no quotes.
  EXPECT_EQ(DefaultQuoteChr(false, false, false, false, false, false), QChar());
}

TEST(PgStatements, ListFilterIsBoundAndMaterializedViewsFrom94) {
  const TPgStatement v93 = PgTableListStatement(90300, " public, sales ,");
  // Blanks and empty parts are removed first, because string_to_array would keep them and " sales"
  // matches no schema.
  EXPECT_EQ(v93.Params, QStringList{"public,sales"});
  EXPECT_EQ(v93.Sql.count("string_to_array($1, ',')"), 2);
  EXPECT_FALSE(v93.Sql.contains("pg_matviews"));
  const TPgStatement v15 = PgTableListStatement(150000, "public");
  EXPECT_EQ(v15.Sql.count("string_to_array($1, ',')"), 3);
  EXPECT_TRUE(v15.Sql.contains("pg_matviews"));
  // With no schema left the filter is dropped altogether, and no parameter may be bound that the
  // text does not mention.
  const TPgStatement none = PgTableListStatement(150000, ",,");
  EXPECT_TRUE(none.Params.isEmpty());
  EXPECT_FALSE(none.Sql.contains("$1"));
  // The name and schema are parameters, never part of the text.
  const TPgStatement find = PgTableOidStatement(150000, "o'rders", "sales");
  EXPECT_FALSE(find.Sql.contains("o'rders"));
  EXPECT_EQ(find.Params, (QStringList{"o'rders", "sales"}));
  // PostgreSQL 12 removed the adsrc column, so the statement has to change exactly between these
  // two versions.
  EXPECT_TRUE(PgDefaultsStatement(110000, "1").Sql.contains("adsrc"));
  EXPECT_TRUE(PgDefaultsStatement(120000, "1").Sql.contains("pg_get_expr"));
  // Old servers get one comparison for each key position; indkey counts from 0, so 15 is the
  // sixteenth.
  EXPECT_TRUE(PgKeysStatement(70400, "1").Sql.contains("i.indkey[15] = a.attnum"));
  EXPECT_TRUE(PgKeysStatement(80000, "1").Sql.contains("generate_series"));
  EXPECT_TRUE(PgKeysStatement(150000, "1").Sql.contains("WITH ORDINALITY"));
  // For numeric the modifier holds the precision in its upper 16 bits and the scale below, plus 4:
  // 10 digits with scale 2 give 655366. Taking 4 off and shifting right by 16 gives back 10.
  EXPECT_EQ(PgColumnSize("numeric", -1, (10 << 16 | 2) + 4), 10);
  // varchar stores its length plus 4, so 44 means 40, while bit below stores its length as it is.
  EXPECT_EQ(PgColumnSize("varchar", -1, 44), 40);
  EXPECT_EQ(PgColumnSize("bit", -1, 8), 8);
  EXPECT_EQ(PgColumnSize("text", -1, -1), 0);
  EXPECT_EQ(PgColumnSize("int4", 4, -1), 4);
  // geometry(Point, 4326): the type and spatial reference, not a length.
  EXPECT_EQ(PgColumnSize("geometry", -1, 4326 << 8 | 1 << 2), 0);
}
