#include <gtest/gtest.h>

#include "platform/text/versionroutines.h"

TEST(VersionToNumber, ReadsUpToFourPartsAtTheStart) {
  const struct {
    const char* text;
    qint32 number;
  } cases[] = {
      {"10", 10000000},
      {"10.12.0-beta", 10120000},
      {"1.2.3.4", 1020304},
      {"1.2.3.4.5", 1020304},
      {"2020.0.9", 2020000900},
      {"2.1.1", 2010100},
      {"3.1.", 3010000},
      {"v10.1", 0},
      {"", 0},
      {" 1.2", 0},
      {"99999999999.1", 0},  // a part beyond 32 bits does not read
  };
  for (const auto& c : cases) EXPECT_EQ(VersionToNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(VersionToNumber, ComparesAsPackedNumbers) {
  EXPECT_EQ(VersionToNumber("2.1.1"), PackVersion(2, 1, 1, 0));
  EXPECT_LT(VersionToNumber("2.1.0"), VersionToNumber("2.1.1"));
  EXPECT_LT(VersionToNumber("9.99"), VersionToNumber("10.0"));
  EXPECT_EQ(PackVersion(2020, 0, 9, 0), 2020000900);
}

// 3000000000 is above 2147483647, so it wraps to -1294967296; such a version compares below every
// ordinary one.
TEST(VersionToNumber, SumsIn32BitArithmetic) {
  // 3000 * 1000000 does not fit; the sum wraps as it always has.
  EXPECT_EQ(VersionToNumber("3000"), static_cast<qint32>(3000000000u));
  EXPECT_EQ(PackVersion(3000, 0, 0, 0), static_cast<qint32>(3000000000u));
}
