// The stored text of user levels and their permissions.
#include <gtest/gtest.h>

#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/ttablesecurity.h"

// Text already returns the default entry in written form, so an empty text never comes back as
// empty.
TEST(TableSecurity, AnEmptyTextIsDefaultWithoutPermissions) {
  TTableSecurity S;
  S.SetText("");
  EXPECT_EQ(S.Text(), "0,\"Default\",0");
  EXPECT_EQ(S.StringList(), (TUserPermits{{"Default", 0}}));
}

// The leading number is the position in the list. Names are always quoted, with inner quotes
// doubled, so the semicolon and comma in "a;b,c" don't split the entry. Permissions keep bits
// without a meaning here, and -1 survives as well.
TEST(TableSecurity, RoundTripsNamesWithQuotesSeparatorsAndUnusedBits) {
  const TUserPermits levels{{"Default", 8}, {"Sales \"East\"", 109}, {"a;b,c", 127}, {"x", -1}};
  TTableSecurity S;
  S.SetStringList(levels);
  EXPECT_EQ(S.Text(), R"(0,"Default",8;1,"Sales ""East""",109;2,"a;b,c",127;3,"x",-1)");
  EXPECT_EQ(S.StringList(), levels);
}

// The stored positions 5 and 2 neither sort the entries nor survive: writing the list again
// numbers it from 0.
TEST(TableSecurity, ReadsEntriesInTheirOrderWhateverPositionsAndBlanksTheyHold) {
  TTableSecurity S;
  S.SetText(R"(5, "Second",  40;  2,"First",1)");
  EXPECT_EQ(S.StringList(), (TUserPermits{{"Second", 40}, {"First", 1}}));
  EXPECT_EQ(TTableSecurity::Serialize(S.StringList()), R"(0,"Second",40;1,"First",1)");
}

TEST(TableSecurity, RefusesADamagedEntryNamingIt) {
  for (const char* text : {R"(0,"Default")", R"(0,"Default",8;1,"Sales",x9)", R"(0,"Default",99999999999)", R"(0,"A",8;;)"}) {
    SCOPED_TRACE(text);
    TTableSecurity S;
    // Setting a damaged text raises nothing, as it is only taken apart in StringList. The cases
    // are a missing permission, one that is no number, one too large for a 32-bit integer, and an
    // empty entry between semicolons.
    S.SetText(text);
    try {
      S.StringList();
      ADD_FAILURE() << "no error";
    } catch (const ECorvaneError& e) {
      EXPECT_TRUE(e.Message().startsWith("The user level entry \"")) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains("is damaged")) << e.Message().toStdString();
    }
  }
}

// The result follows the order and spelling of the given levels: "sales" becomes "Sales" with its
// 109, "New" starts at 0, and stored names without a level are dropped. IndexOf matches whole
// names only.
TEST(TableSecurity, AlignsAListToTheLevelsKeepingPermissionsByNameIgnoringCase) {
  const TUserPermits stored{{"Administrator", 495}, {"default", 8}, {"Anonymous", 8}, {"Gone", 4}, {"sales", 109}};
  EXPECT_EQ(TTableSecurity::Aligned(stored, {"Sales", "Default", "New"}),
            (TUserPermits{{"Sales", 109}, {"Default", 8}, {"New", 0}}));
  EXPECT_EQ(TTableSecurity::IndexOf(stored, "SALES"), 4);
  EXPECT_EQ(TTableSecurity::IndexOf(stored, "Sale"), -1);
}

// "DEFAULT" keeps its 40 but is respelled and moved to the front, and is added with 0 when
// missing. The administrator entry is dropped whatever its case.
TEST(TableSecurity, PreparesTheDefaultListWithDefaultFirstAndNoAdministrator) {
  EXPECT_EQ(TTableSecurity::PreparedDefaults({{"Sales", 1}, {"administrator", 495}, {"DEFAULT", 40}}),
            (TUserPermits{{"Default", 40}, {"Sales", 1}}));
  EXPECT_EQ(TTableSecurity::PreparedDefaults({{"Sales", 1}}), (TUserPermits{{"Default", 0}, {"Sales", 1}}));
}
