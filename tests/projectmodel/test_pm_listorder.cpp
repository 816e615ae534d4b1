// An object added to a list goes after the highest place in display order, also after another
// object has moved past the last one.
#include <gtest/gtest.h>

#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelproject.h"

TEST(PmListOrder, AnAddedTableGoesAfterTheHighestPlace) {
  TModel M;
  M.NewProject(QStringLiteral("order"));
  const std::shared_ptr<TModelDatabase> D = M.Project()->EnsureDatabase();
  const auto A = D->AddTable(QStringLiteral("A"), QStringLiteral("TABLE"));
  D->AddTable(QStringLiteral("B"), QStringLiteral("TABLE"));
  const auto C = D->AddTable(QStringLiteral("C"), QStringLiteral("TABLE"));
  const int OI = A->Props().OrderIndex();
  ASSERT_GE(OI, 0);
  EXPECT_EQ(C->Int(OI), 3);
  ASSERT_TRUE(A->Put(OI, 10));
  const auto E = D->AddTable(QStringLiteral("E"), QStringLiteral("TABLE"));
  EXPECT_EQ(E->Int(OI), 11);
  QStringList names;
  for (const auto& t : D->Tables().Items()) names << t->ListKey();
  EXPECT_EQ(names, (QStringList{"B", "C", "A", "E"}));
}
