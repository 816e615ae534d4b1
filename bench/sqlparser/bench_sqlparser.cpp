// Parsing 10,000 statements of a mixed table beside a plain tokenising pass over the same
// texts, in one run; prints both times and their ratio. Then one statement of 10,000 and one
// of 50,000 joins: the time per join must not grow with the number of joins.
//   bench_sqlparser [--statements N]
#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <malloc.h>

#include "libs/sqlparser/tsqlparser.h"

namespace {

struct TStatement {
  TSqlDialect Dialect;
  const char* Sql;
};

const TStatement kMix[] = {
    {TSqlDialect::MySql, "SELECT a.id, a.name, b.total FROM customers a INNER JOIN orders b ON a.id = b.customer_id WHERE b.total > 100 ORDER BY a.name"},
    {TSqlDialect::PostgreSql, "select o.id, sum(l.qty * l.price) as amount, count(distinct l.sku) skus from orders o left join lines l on l.order_id = o.id group by o.id having sum(l.qty) > 2 order by amount desc limit 50"},
    {TSqlDialect::SqlServer, "SELECT TOP 10 [c].[Customer Name], [o].[Order Date] FROM [dbo].[Customers] AS [c] JOIN [dbo].[Orders] [o] WITH (NOLOCK) ON [c].[Id] = [o].[CustomerId] -- recent\nWHERE [o].[Order Date] >= '2020-01-01'"},
    {TSqlDialect::Access, "SELECT e.*, d.DeptName FROM (Employees AS e INNER JOIN Departments AS d ON e.DeptID = d.ID) LEFT JOIN Managers m ON (d.MgrID = m.ID) WHERE e.Hired < #2019-05-01#"},
    {TSqlDialect::Oracle, "SELECT e.ename, d.dname, CASE WHEN e.sal > 3000 THEN 'high' ELSE 'normal' END AS band FROM scott.emp e, scott.dept d WHERE e.deptno = d.deptno AND e.ename NOT LIKE 'X%' MINUS SELECT ename, 'none', 'none' FROM scott.retired"},
    {TSqlDialect::Sql2003, "SELECT p.id, (SELECT MAX(v.created) FROM versions v WHERE v.page_id = p.id) AS latest FROM pages p WHERE p.id IN (SELECT page_id FROM tags WHERE tag = 'it''s') /* pages with tags */"},
    {TSqlDialect::MySql, "SELECT `t`.`id`, COALESCE(`t`.`note`, \"none\") note FROM `db`.`things` `t` WHERE `t`.`flag` = 1 # active only\n UNION ALL SELECT id, note FROM archive"},
    {TSqlDialect::PostgreSql, "SELECT x.id, x.data::text, $$raw ' text$$ FROM \"Schema One\".\"Table X\" x CROSS JOIN y NATURAL JOIN z WHERE x.id BETWEEN 1 AND 10"},
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A SELECT over a chain of joined tables, each join linked to a source before it: in turn by
// a schema-qualified name and an alias two joins back, by an alias and a schema-qualified
// name, and by a USING list.
QString JoinChain(int joins) {
  QString sql = QStringLiteral("SELECT j0.id FROM t0 AS j0");
  for (int i = 1; i <= joins; ++i) {
    switch (i % 3) {
      case 0: sql += QStringLiteral(" LEFT JOIN s.t%1 ON j%2.id = s.t%1.ref").arg(i).arg(i - 2); break;
      case 1: {
        const QString prev = i == 1 ? QStringLiteral("j0") : QStringLiteral("s.t%1").arg(i - 1);
        sql += QStringLiteral(" INNER JOIN t%1 j%1 ON j%1.ref = %2.id AND j%1.n > 0").arg(i).arg(prev);
        break;
      }
      default: sql += QStringLiteral(" JOIN s.t%1 USING (id)").arg(i); break;
    }
  }
  return sql;
}

// Seconds per parse of the chain, the best of a few runs.
double ParseJoins(int joins, long* links) {
  const QString sql = JoinChain(joins);
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    const TSqlStatement s = ParseSqlSelect(sql, TSqlDialect::PostgreSql);
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
    *links = long(s.Selects.first().Links.size());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--statements") == 0) count = std::atoi(argv[i + 1]);
  }
  QList<std::pair<TSqlDialect, QString>> statements;
  const int kinds = int(sizeof kMix / sizeof kMix[0]);
  for (int i = 0; i < count; ++i) {
    // Vary a literal so no two texts are the same.
    statements.append({kMix[i % kinds].Dialect, QString::fromUtf8(kMix[i % kinds].Sql) + QStringLiteral(" -- %1").arg(i)});
  }

  using TClock = std::chrono::steady_clock;
  // Warm both paths once.
  for (const auto& s : statements.mid(0, kinds)) {
    (void)TSqlTokenizer(s.second, s.first).Tokens();
    (void)ParseSqlSelect(s.second, s.first);
  }
  long tokens = 0;
  const auto t0 = TClock::now();
  for (const auto& s : statements) tokens += long(TSqlTokenizer(s.second, s.first).Tokens().size());
  const auto t1 = TClock::now();
  long sources = 0;
  for (const auto& s : statements) sources += long(ParseSqlSelect(s.second, s.first).Selects.first().Sources.size());
  const auto t2 = TClock::now();

  const double tokenise = Seconds(t1 - t0), parse = Seconds(t2 - t1);
  std::printf("statements: %d (%ld tokens, %ld data sources)\n", count, tokens, sources);
  std::printf("tokenise:   %.3f s (%.1f us per statement)\n", tokenise, tokenise * 1e6 / count);
  std::printf("parse:      %.3f s (%.1f us per statement)\n", parse, parse * 1e6 / count);
  std::printf("ratio:      %.2fx the tokeniser (goal: at most 5x)\n", parse / tokenise);

  // Past 32 MiB glibc hands a freed block back to the kernel, and a heap top past twice its
  // largest block: the larger chain's memory would be faulted in afresh on every run while the
  // smaller one's stays, and the ratio would show that rather than the parser. Both keep theirs.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  long links10 = 0, links50 = 0;
  const double joins10 = ParseJoins(10000, &links10), joins50 = ParseJoins(50000, &links50);
  std::printf("joins:      10,000 in %.3f s (%.1f us per join, %ld links)\n", joins10, joins10 * 1e6 / 10000, links10);
  std::printf("            50,000 in %.3f s (%.1f us per join, %ld links)\n", joins50, joins50 * 1e6 / 50000, links50);
  std::printf("ratio:      %.2fx the time per join at 10,000 (goal: at most 2x)\n", (joins50 / 50000) / (joins10 / 10000));
  return 0;
}
