// The Advanced Security dialog's levels and permissions without its widgets.
#include <gtest/gtest.h>

#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/tadvancedsecurity.h"

namespace {

// Sales before Default, as a user may have dragged them; orders lacks an entry of Sales.
const char* const kDefaults = R"(0,"Sales",109;1,"Default",8)";

// Each entry is an id, a quoted level name and a permission number, with semicolons between
// entries; the number after an object's text is its anonymous permission. The three objects cover
// a full text, one without Sales and an empty one.
TAdvancedSecurity Filled() {
  TAdvancedSecurity S;
  S.Fill(kDefaults, {{"customers", R"(0,"Sales",111;1,"Default",40)", 104}, {"orders", R"(0,"Default",8)", 0}, {"users", "", 0}});
  return S;
}

}  // namespace

TEST(AdvancedSecurity, DefaultComesFirstAndAnOkWithoutEditsStoresEveryTextAsItWas) {
  // Sales stored before Default: Default is put first, so the ids change and every text is
  // stored in the new order, each level keeping its permissions.
  const TAdvancedSecurity S = Filled();
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Sales"}));
  EXPECT_EQ(S.DefaultText(), R"(0,"Default",8;1,"Sales",109)");
  EXPECT_EQ(S.Text("customers"), R"(0,"Default",40;1,"Sales",111)");
  // Writing the text in the new order gives every level an entry, so the missing Sales appears
  // with 0.
  EXPECT_EQ(S.Text("orders"), R"(0,"Default",8;1,"Sales",0)");
  EXPECT_EQ(S.Anonymous("customers"), 104);
  // Administrator and Anonymous are answered by name without being in Levels(): the first has
  // every right, the second the object's anonymous number. Letter case does not matter.
  EXPECT_EQ(S.Permit("customers", "Administrator"), urAll);
  EXPECT_EQ(S.Permit("customers", "anonymous"), 104);
  EXPECT_EQ(S.Permit("orders", "Sales"), 0);

  // Default already first (and an object without a text): every text as it was stored.
  TAdvancedSecurity T;
  // With Default already first no id changes, so nothing is rewritten: orders still has no entry
  // for Sales and users keeps its empty text, unlike above.
  T.Fill(R"(0,"Default",8;1,"Sales",109)", {{"orders", R"(0,"Default",8)", 0}, {"users", "", 0}});
  EXPECT_EQ(T.DefaultText(), R"(0,"Default",8;1,"Sales",109)");
  EXPECT_EQ(T.Text("orders"), R"(0,"Default",8)");
  EXPECT_EQ(T.Text("users"), "");
  // No Default stored: it is added first with no permissions.
  T.Fill(R"(0,"Sales",1;1,"administrator",495)", {});
  EXPECT_EQ(T.Levels(), (QStringList{"Default", "Sales"}));
  EXPECT_EQ(T.DefaultText(), R"(0,"Default",0;1,"Sales",1)");
}

TEST(AdvancedSecurity, ADamagedTextRefusesTheFillNamingItsObjectAndKeepsWhatWasFilled) {
  TAdvancedSecurity S = Filled();
  try {
    // The customers text is sound and comes before the damaged one, so the check on customers
    // below shows that Fill replaces nothing until every text has been read. The entry for Sales
    // lacks its permission number.
    S.Fill(kDefaults, {{"customers", R"(0,"Default",8)", 0}, {"orders", R"(0,"Default",8;1,"Sales")", 0}});
    FAIL() << "no error";
  } catch (const ECorvaneError& E) {
    EXPECT_TRUE(E.Message().startsWith("orders: The user level entry \"1,\"Sales\"\" is damaged")) << E.Message().toStdString();
  }
  EXPECT_EQ(S.Text("customers"), R"(0,"Default",40;1,"Sales",111)");
  EXPECT_THROW(S.Fill(R"(0,"Default",x)", {}), ECorvaneError);
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Sales"}));
}

TEST(AdvancedSecurity, EditingALevelGivesEveryObjectItsNewPermissionsRenamingAndMovingKeepThem) {
  TAdvancedSecurity S = Filled();
  // An empty answer means success; otherwise the edit functions return the problem as text. The
  // name is trimmed, and 40 replaces what each object had for the level, so customers loses its
  // 111.
  EXPECT_EQ(S.EditLevel("Sales", " Field ", 40), "");
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Field"}));
  EXPECT_EQ(S.DefaultText(), R"(0,"Default",8;1,"Field",40)");
  EXPECT_EQ(S.Text("customers"), R"(0,"Default",40;1,"Field",40)");
  EXPECT_EQ(S.Text("orders"), R"(0,"Default",8;1,"Field",40)") << "an object that had no entry of it gets one";
  // Gives customers a value other than the default 40, so that the rename and the move below can
  // be seen to keep each object's own permission.
  S.SetPermit("customers", "Field", 111);
  EXPECT_EQ(S.RenameLevel("Field", "FIELD"), "") << "its own name in other letters";
  // Dragged in front of Default: the ids follow the new order, the permissions stay with the level.
  EXPECT_TRUE(S.MoveLevel("FIELD", "Default"));
  EXPECT_EQ(S.Text("customers"), R"(0,"FIELD",111;1,"Default",40)");
  EXPECT_EQ(S.Text("orders"), R"(0,"FIELD",40;1,"Default",8)");
  // The built-in levels have the fixed ids -2 and -1; the others are numbered by their present
  // position, so FIELD is now 0. Every line, the last one too, ends with CR LF.
  EXPECT_EQ(S.UserValues(), "\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"FIELD\"\r\n\"1\",\"Default\"\r\n");
  EXPECT_FALSE(S.MoveLevel("Administrator", "Default"));
}

TEST(AdvancedSecurity, AddsAndDeletesOwnLevelsOnly) {
  TAdvancedSecurity S = Filled();
  EXPECT_EQ(S.AddLevel("Guests", urList | urView), "");
  // urList | urView is 40. A new level gets its permissions in every object as well as in the
  // default text.
  EXPECT_EQ(S.Permit("orders", "Guests"), 40);
  EXPECT_EQ(S.Permit("customers", "Guests"), 40);
  EXPECT_EQ(S.DefaultPermit("Guests"), 40);
  EXPECT_EQ(S.DeleteLevel("Default"), "Only the project's own user levels can be deleted.");
  EXPECT_EQ(S.DeleteLevel("Sales"), "");
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Guests"}));
  // With Sales gone the ids close up: Guests moves from 2 to 1.
  EXPECT_EQ(S.Text("customers"), R"(0,"Default",40;1,"Guests",40)");
  EXPECT_EQ(S.RenameLevel("Default", "Base"), "Only the project's own user levels can be renamed.");
}

TEST(AdvancedSecurity, RefusesNamesNoLevelCanHave) {
  TAdvancedSecurity S = Filled();
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"", "Name is blank."},
               {"   ", "Name is blank."},
               {"a,b", "Please use alphanumeric characters only."},
               {"a;b", "Please use alphanumeric characters only."},
               {"tab\tname", "Please use alphanumeric characters only."},
               {"Anonymous", "User level \"Anonymous\" already exists."},
               {"administrator", "User level \"administrator\" already exists."},
               {"DEFAULT", "User level \"DEFAULT\" already exists."},
               {" sales ", "User level \"sales\" already exists."}};
  // Names are trimmed before they are checked and compared without regard to case, so " sales "
  // meets Sales and the message shows the trimmed name. Comma and semicolon, which separate the
  // fields and entries of the stored text, are refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(S.AddLevel(c.name, 8), c.problem);
  }
  EXPECT_EQ(S.RenameLevel("Sales", "anonymous"), "User level \"anonymous\" already exists.");
  // Renamed in place a name takes no double quote; the level editor's names may hold one.
  EXPECT_EQ(S.RenameLevel("Sales", "say \"hi\"", true), "Please use alphanumeric characters only.");
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Sales"}));
  EXPECT_EQ(S.DefaultText(), R"(0,"Default",8;1,"Sales",109)") << "a refusal changes nothing";
  EXPECT_EQ(S.AddLevel("say \"hi\"", 8), "");
  EXPECT_EQ(S.Levels(), (QStringList{"Default", "Sales", "say \"hi\""}));
}

TEST(AdvancedSecurity, GrantingOnTheUserTableWarnsForACellAndForSelectAll) {
  // The last argument names the user table, and it is compared without regard to case.
  EXPECT_TRUE(TAdvancedSecurity::GrantNeedsWarning("Users", "Sales", "users"));
  EXPECT_FALSE(TAdvancedSecurity::GrantNeedsWarning("orders", "Sales", "users"));
  // One user table among the objects is enough for the warning, wherever it stands in the list.
  // Administrator needs none, since it has every right already.
  EXPECT_TRUE(TAdvancedSecurity::GrantAllNeedsWarning("Default", {"orders", "users"}, "users"));
  EXPECT_TRUE(TAdvancedSecurity::GrantAllNeedsWarning("Anonymous", {"users"}, "users"));
  EXPECT_FALSE(TAdvancedSecurity::GrantAllNeedsWarning("Administrator", {"users"}, "users"));
  EXPECT_FALSE(TAdvancedSecurity::GrantAllNeedsWarning("Default", {"orders"}, "users"));

  TAdvancedSecurity S = Filled();
  // True adds the right to what each object has and false takes it away, leaving the other bits
  // alone. The users object had no entry for Default, so it ends with urLookup only.
  S.SetAll("Default", urLookup, true);
  EXPECT_EQ(S.Permit("customers", "Default"), 40 | urLookup);
  EXPECT_EQ(S.Permit("users", "Default"), urLookup);
  S.SetAll("Anonymous", urList, false);
  // 104 is 64 + 32 + 8; without urList, which is 8, 96 is left.
  EXPECT_EQ(S.Anonymous("customers"), 96);
}

TEST(AdvancedSecurity, NumberRowsTakeOnly32BitIntegers) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"2147483647", true, 2147483647}, {" -2147483648 ", true, -2147483647 - 1}, {"2147483648", false, 7},
               {"-2147483649", false, 7},        {"99999999999", false, 7},             {"12x", false, 7},
               {"", false, 7}};
  for (const auto& c : cases) {
    // The 7 shows whether a refused text leaves the variable untouched. Blanks around a number are
    // accepted, but letters after it and values one past either limit are not.
    int v = 7;
    EXPECT_EQ(Int32FromText(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// Two types match when both are text or both are numbers, so 3 and 20 match although they differ.
// Being equal is not enough: 7 with 7 does not match. A mixed pair fails in either order.
TEST(AdvancedSecurity, TheParentUserIdMatchesTheUserIdAsTextOrAsNumber) {
  const struct {
    int id, parent;
    bool match;
  } cases[] = {{3, 20, true}, {202, 129, true}, {3, 202, false}, {202, 3, false}, {7, 7, false}, {3, 11, false}};
  for (const auto& c : cases) EXPECT_EQ(UserIdTypesMatch(c.id, c.parent), c.match) << c.id << " " << c.parent;
}
