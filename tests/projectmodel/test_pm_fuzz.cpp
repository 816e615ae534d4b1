// Damaged project files, drawn from a fixed seed: the reader never crashes, a refusal always
// says why, and whatever it accepts saves and reads back as the same file.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "projectmodel/core/tmodelstate.h"
#include "projectmodel/core/tvnxfile.h"
#include "support/testsupport.h"

TEST(PmFuzz, DamagedProjectFilesAreReadOrRefusedWithAReason) {
  const QByteArray Good = testsupport::ReadAll(testsupport::Fixture("projectmodel/allkinds.vnx"));
  ASSERT_FALSE(Good.isEmpty());
  std::mt19937 Random(20261216);
  QElapsedTimer Clock;
  Clock.start();
  int Accepted = 0, Refused = 0;
  for (int I = 0; I < 4000 && Clock.elapsed() < 15000; ++I) {
    const QByteArray Input = testsupport::Mutate(Good, Random);
    QString Error;
    const auto Project = TVnxFile::Read(Input, std::make_shared<TModelState>(), Error);
    if (!Project) {
      ASSERT_FALSE(Error.isEmpty()) << "input " << I;
      ++Refused;
      continue;
    }
    ++Accepted;
    QByteArray Written;
    ASSERT_TRUE(TVnxFile::Write(*Project, Written, Error)) << "input " << I << ": " << Error.toStdString();
    const auto Again = TVnxFile::Read(Written, std::make_shared<TModelState>(), Error);
    ASSERT_TRUE(Again) << "input " << I << ": " << Error.toStdString();
    QByteArray Rewritten;
    ASSERT_TRUE(TVnxFile::Write(*Again, Rewritten, Error));
    ASSERT_EQ(Rewritten, Written) << "input " << I;
  }
  // The damage must reach both ways out, or the test proves little.
  EXPECT_GT(Accepted, 50);
  EXPECT_GT(Refused, 500);
}
