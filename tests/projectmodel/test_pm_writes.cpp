// The project's count of writes, on which the sync merge decides whether its compare still
// holds: every way of writing an object or a list counts, reading never does.
#include <gtest/gtest.h>

#include <functional>

#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "projectmodel/core/tmodelproject.h"

namespace {

// A project with the tables A (with a field) and B.
struct Project {
  Project() {
    EXPECT_TRUE(M.NewProject(QStringLiteral("writes")));
    D = M.Project()->EnsureDatabase();
    A = D->AddTable(QStringLiteral("A"), QStringLiteral("TABLE"));
    D->AddTable(QStringLiteral("B"), QStringLiteral("TABLE"));
    A->AddField(QStringLiteral("id"));
  }
  quint64 Writes() const { return M.State()->Writes(); }
  TModel M;
  std::shared_ptr<TModelDatabase> D;
  std::shared_ptr<TModelTable> A;
};

TEST(PmWrites, EachWayOfWritingAnObjectOrAListCounts) {
  struct Case {
    const char* path;
    std::function<void(Project&)> write;
    bool objectWritten;  // A itself was given a value
  } cases[] = {
      {"Store", [](Project& t) { t.A->Store(TblP_Caption, QStringLiteral("Stored")); }, true},
      {"Store of the value it holds", [](Project& t) { t.A->Store(TblP_Caption, t.A->Value(TblP_Caption)); }, true},
      {"Put", [](Project& t) { ASSERT_TRUE(t.A->Put(TblP_Filter, QStringLiteral("x > 1"))); }, true},
      {"SetProperty", [](Project& t) { ASSERT_TRUE(t.A->SetProperty(QStringLiteral("TblCaption"), QStringLiteral("By key"))); }, true},
      {"Load", [](Project& t) { t.A->Load(TblP_Generate, false); }, true},
      {"LoadText", [](Project& t) { t.A->LoadText(TblP_Caption, u"Loaded"); }, true},
      {"Append", [](Project& t) { t.D->AddTable(QStringLiteral("C"), QStringLiteral("TABLE")); }, false},
      {"Remove", [](Project& t) { ASSERT_TRUE(t.D->Tables().Remove(QStringLiteral("B"))); }, false},
      {"Rekey", [](Project& t) { ASSERT_TRUE(t.D->Tables().Rekey(QStringLiteral("B"), QStringLiteral("b"))); }, false},
      {"Clear", [](Project& t) { t.A->Fields().Clear(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Project p;
    const quint64 before = p.Writes(), objectBefore = p.A->LastWrite();
    c.write(p);
    EXPECT_GT(p.Writes(), before);
    if (c.objectWritten) {
      EXPECT_EQ(p.A->LastWrite(), p.Writes()) << "the object knows when it was written last";
    } else {
      EXPECT_EQ(p.A->LastWrite(), objectBefore);
    }
  }
}

TEST(PmWrites, ReadingARefusedPutAndAFailedRekeyCountNothing) {
  Project p;
  const auto& A = p.A;
  const auto& D = p.D;
  const int order = A->Props().OrderIndex();
  ASSERT_GE(order, 0);
  // A new place in the display order: the next listing sorts, which writes nothing.
  ASSERT_TRUE(A->Put(order, 10));
  const quint64 before = p.Writes();
  QStringList names;
  for (const auto& t : D->Tables().Items()) names << t->ListKey();
  EXPECT_EQ(names, (QStringList{"B", "A"}));
  EXPECT_EQ(D->Tables().At(1), A);
  EXPECT_EQ(D->Tables().IndexOf(QStringLiteral("a")), 1);
  EXPECT_TRUE(D->Tables().Find(QStringLiteral("b")));
  EXPECT_EQ(A->Text(TblP_TableName), "A");
  EXPECT_FALSE(A->Put(TblP_TableName, QStringLiteral("renamed"))) << "read-only";
  EXPECT_FALSE(D->Tables().Rekey(QStringLiteral("A"), QStringLiteral("B"))) << "taken";
  EXPECT_FALSE(D->Tables().Remove(QStringLiteral("missing")));
  EXPECT_EQ(p.Writes(), before);
}

}  // namespace
