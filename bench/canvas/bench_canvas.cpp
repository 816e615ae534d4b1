// The canvas with its scene: 200 boxes of 30 lines and 500 links built, then every box moved
// once (its links following), beside a plain QGraphicsScene of as many items (a rectangle with
// 30 text items per box, 500 lines that are moved with their boxes by hand), in one run.
// Prints both times and their ratio (the goal: at most 2x). Then 1,000 statements parsed into
// the custom view editor's model and generated again, beside parsing them alone (at most 3x).
//   bench_canvas [--boxes N] [--links N]
#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "libs/canvas/tcanvasscene.h"
#include "program/core/tquerybuildermodel.h"

namespace {

constexpr int kLines = 30;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A link by box index and line index, independent of either side's own objects, so that both build
// the same links.
struct TLinkPlan {
  int From, FromLine, To, ToLine;
};

// Draws the links from a fixed seed, so every run and both sides get the same plan. Needs at least
// two boxes, which main sees to: with one, no second end could differ from the first.
std::vector<TLinkPlan> Plan(int ABoxes, int ALinks) {
  std::vector<TLinkPlan> P;
  unsigned Seed = 12345;
  const auto Next = [&](int AMax) {
    Seed = Seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so the lowest eight are dropped. The first
    // draw for 200 boxes has seed 3554416254, shifted 13884438, and gives box 38.
    return int((Seed >> 8) % unsigned(AMax));
  };
  for (int I = 0; I < ALinks; ++I) {
    const int A = Next(ABoxes);
    int B = Next(ABoxes);
    // A link from a box to itself is moved on to the next one, wrapping at the end: 199 of 200
    // becomes 0.
    if (B == A) B = (A + 1) % ABoxes;
    P.push_back({A, Next(kLines), B, Next(kLines)});
  }
  return P;
}

QStringList Lines() {
  QStringList L;
  for (int I = 0; I < kLines; ++I) L << QStringLiteral("field_%1").arg(I);
  return L;
}

// Times the building and moving only: the clock is read before the locals are destroyed, and no
// event loop runs to paint anything. Plain measures in the same way.
double Canvas(int ABoxes, const std::vector<TLinkPlan>& APlan) {
  const auto T0 = std::chrono::steady_clock::now();
  TCanvasModel M;
  // The scene holds a pointer to the model, so the model is declared first and destroyed last.
  TCanvasScene S(&M);
  const QStringList L = Lines();
  std::vector<int> Boxes;
  for (int I = 0; I < ABoxes; ++I) Boxes.push_back(M.AddBox(QStringLiteral("table_%1").arg(I), 0, L));
  // The plan counts boxes from 0, while the model is addressed by what AddBox returned; Boxes
  // translates between them.
  for (const TLinkPlan& P : APlan) M.AddLink(Boxes[size_t(P.From)], P.FromLine, Boxes[size_t(P.To)], P.ToLine);
  for (int B : Boxes) M.PlaceBox(B, M.Box(B)->Position + QPointF(7, 5));
  return Seconds(std::chrono::steady_clock::now() - T0);
}

double Plain(int ABoxes, const std::vector<TLinkPlan>& APlan) {
  const auto T0 = std::chrono::steady_clock::now();
  QGraphicsScene S;
  const QStringList L = Lines();
  std::vector<QGraphicsRectItem*> Boxes;
  const double H = TCanvasModel::HeaderHeight + TCanvasModel::MaxVisibleLines * TCanvasModel::LineHeight;
  for (int I = 0; I < ABoxes; ++I) {
    auto* R = S.addRect(0, 0, TCanvasModel::BoxWidth, H);
    // Four boxes to a row: box 5 stands in column 1 of row 1, at x 220 and y H + 40.
    R->setPos((I % 4) * 220.0, (I / 4) * (H + 40));
    // As a child of the rectangle, the text moves with it and is deleted with it, so only the
    // links need moving by hand.
    new QGraphicsSimpleTextItem(QStringLiteral("table_%1").arg(I), R);
    for (int J = 0; J < kLines; ++J) {
      auto* T = new QGraphicsSimpleTextItem(L[J], R);
      T->setPos(6, TCanvasModel::HeaderHeight + J * TCanvasModel::LineHeight);
    }
    Boxes.push_back(R);
  }
  std::vector<QGraphicsLineItem*> Links;
  // Reads the boxes' present positions, so the result is right only when taken after a move. A
  // link runs from the right edge of one box to the left edge of the other.
  const auto Ends = [&](const TLinkPlan& P) {
    return QLineF(Boxes[size_t(P.From)]->pos() + QPointF(TCanvasModel::BoxWidth, P.FromLine * TCanvasModel::LineHeight),
                  Boxes[size_t(P.To)]->pos() + QPointF(0, P.ToLine * TCanvasModel::LineHeight));
  };
  for (const TLinkPlan& P : APlan) Links.push_back(S.addLine(Ends(P)));
  for (size_t B = 0; B < Boxes.size(); ++B) {
    Boxes[B]->setPos(Boxes[B]->pos() + QPointF(7, 5));
    // Every link is examined for every box, 200 x 500 = 100,000 checks at the default sizes. A
    // link is set twice in all, once for each of its boxes, as each of them moves.
    for (size_t K = 0; K < APlan.size(); ++K)
      if (size_t(APlan[K].From) == B || size_t(APlan[K].To) == B) Links[K]->setLine(Ends(APlan[K]));
  }
  return Seconds(std::chrono::steady_clock::now() - T0);
}

// The loops below pick with I % 4, so a statement added here is not used until that number is
// changed too.
const char* const kStatements[] = {
    "SELECT o.id, c.name AS customer, COUNT(*) AS n FROM orders o LEFT JOIN customers c ON o.customer = c.id "
    "WHERE o.total > 10 GROUP BY o.id, c.name HAVING COUNT(*) > 1 ORDER BY n DESC",
    "SELECT DISTINCT c.name FROM customers c INNER JOIN orders o ON c.id = o.customer WHERE o.total BETWEEN 1 AND 9",
    "SELECT l.qty * 2 AS twice, o.id FROM orders o JOIN lines l ON o.id = l.order_id JOIN customers c ON o.customer = c.id",
    "SELECT * FROM customers WHERE name LIKE 'A%' ORDER BY name",
};

// Holds the tables and columns that the statements above name; a new statement may need additions
// here.
QList<TQbObject> Objects() {
  return {{"", "orders", {{"id", "int", 4, true}, {"customer", "int", 4, false}, {"total", "decimal", 8, false}}},
          {"", "customers", {{"id", "int", 4, true}, {"name", "varchar", 40, false}}},
          {"", "lines", {{"order_id", "int", 4, false}, {"qty", "int", 4, false}}}};
}

// One model is loaded again and again, so its construction is timed once per call and not once per
// statement.
double Builder(int ACount) {
  const auto T0 = std::chrono::steady_clock::now();
  TQueryBuilderModel M(TSqlDialect::PostgreSql, Objects());
  size_t Length = 0;
  for (int I = 0; I < ACount; ++I) {
    M.Load(QString::fromLatin1(kStatements[I % 4]));
    // Adding up the lengths makes use of each generated text, so the work cannot be dropped as
    // unused, and a total of 0 shows that nothing came out.
    Length += size_t(M.Sql().size());
  }
  if (Length == 0) std::printf("nothing generated\n");
  return Seconds(std::chrono::steady_clock::now() - T0);
}

// The baseline for Builder: the same statements in the same order and dialect, parsed without a
// model. The sum of sources serves the same purpose as the length there.
double ParserAlone(int ACount) {
  const auto T0 = std::chrono::steady_clock::now();
  int Sources = 0;
  for (int I = 0; I < ACount; ++I)
    Sources += int(ParseSqlSelect(QString::fromLatin1(kStatements[I % 4]), TSqlDialect::PostgreSql).Selects[0].Sources.size());
  if (Sources == 0) std::printf("nothing parsed\n");
  return Seconds(std::chrono::steady_clock::now() - T0);
}

}  // namespace

int main(int argc, char** argv) {
  int Boxes = 200, LinkCount = 500;
  // An option counts only with a value after it, so a trailing one is ignored. Text that is no
  // number reads as 0 and is raised to the minimum, 2 boxes or 0 links.
  for (int I = 1; I + 1 < argc; ++I) {
    if (!std::strcmp(argv[I], "--boxes")) Boxes = std::max(2, std::atoi(argv[++I]));
    else if (!std::strcmp(argv[I], "--links")) LinkCount = std::max(0, std::atoi(argv[++I]));
  }
  // Set before the QApplication is made, since that is when Qt picks its platform; a value from
  // the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const std::vector<TLinkPlan> P = Plan(Boxes, LinkCount);
  double C = 1e9, G = 1e9;
  // The best of five runs is kept for each side, as disturbances only make a run slower. Both
  // sides run in each round, so a slow phase of the machine touches both.
  for (int Run = 0; Run < 5; ++Run) {
    C = std::min(C, Canvas(Boxes, P));
    G = std::min(G, Plain(Boxes, P));
  }
  std::printf("canvas: %d boxes x %d lines, %d links, built and every box moved: %.1f ms\n", Boxes, kLines, LinkCount, C * 1000);
  std::printf("plain QGraphicsScene, as many items:                            %.1f ms\n", G * 1000);
  std::printf("ratio: %.2fx (goal: at most 2x)\n", C / G);
  double B = 1e9, A = 1e9;
  for (int Run = 0; Run < 5; ++Run) {
    B = std::min(B, Builder(1000));
    A = std::min(A, ParserAlone(1000));
  }
  std::printf("builder model: 1000 statements parsed into it and generated: %.1f ms\n", B * 1000);
  std::printf("parser alone, the same statements:                         %.1f ms\n", A * 1000);
  // The goals are only printed: the program returns 0 even when a ratio is above its goal.
  std::printf("ratio: %.2fx (goal: at most 3x)\n", B / A);
  return 0;
}
