// The Code tab's store on the real component: what is stored or deleted, the one key of a
// family's global code, the re-indent, and the debounced store that keeps its leaf's key.
#include <QCoreApplication>
#include <QTest>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/tcodestore.h"
#include "support/appfixture.h"
#include "support/testsupport.h"

namespace {

class CodeStoreTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ShopProject());
  }
  TZKProject& P() { return State->Project; }
  static TCustomScript Leaf(const char* type, const char* group, const char* id, const char* name) {
    return {type, group, id, name, {}, {}, {}};
  }
  QString Stored(const TZKScriptKey& key) { return P().HasCustomScript(key) ? P().CustomScriptItem(key).Code() : "<none>"; }
};

TEST_F(CodeStoreTest, StoresOnlyCodeThatDiffersFromTheDefaultApartFromWhiteSpace) {
  const TZKScriptKey key = CodeLeafKey(Leaf("Server", "Table", "table", "Row_Inserting"), "C#", "orders");
  EXPECT_EQ(key.Language, "C#");
  EXPECT_EQ(key.TableName, "orders");
  const QString dflt = "public bool Row_Inserting() {\n    return true;\n}";
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"public bool Row_Inserting() {\n        x = 1;\n    return true;\n}",
       "public bool Row_Inserting() {\n\t\tx = 1;\n\treturn true;\n}"},
      {"public bool Row_Inserting(){return true;}", "<none>"},  // the default in other lines
      {"anything", "anything"},
      {"  \n\t ", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StoreCodePoint(State->ProjectModel, P(), key, c.text, dflt);
    EXPECT_EQ(Stored(key), c.stored);
  }
  // Without a default (a custom template) any text is stored, blank text deletes.
  const TZKScriptKey tpl = CodeLeafKey(Leaf("Template", "Table", "list", "Header"), "C#", "orders");
  EXPECT_EQ(tpl.Language, "Template");
  StoreCodePoint(State->ProjectModel, P(), tpl, "<b>x</b>", "");
  EXPECT_EQ(Stored(tpl), "<b>x</b>");
  // Global groups are not kept per table.
  EXPECT_EQ(CodeLeafKey(Leaf("client", "Global", "global", "Global Code"), "C#", "orders").TableName, "");
  EXPECT_EQ(CodeLeafKey(Leaf("client", "Global", "global", "Global Code"), "C#", "orders").Language, "JavaScript");
}

TEST_F(CodeStoreTest, TabifyStopsAtTheFirstLevelWithoutAMatch) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"        a\n        b", "        a\n\t\tb"},    // the first line keeps its spaces
      {"x\n\t    y", "x\n\t    y"},                   // no line begins with four spaces
      {"x\n    y\n\t    z", "x\n\ty\n\t\tz"},
      {"x\n   y", "x\n   y"},                         // not a whole tab width
  };
  for (const Case& c : cases) EXPECT_EQ(TabifyIndent(c.text), c.result) << c.text;
}

TEST_F(CodeStoreTest, GlobalCodeIsAppendedOnceUnderTheKeyOfTheFamilysGlobalCodeLeaf) {
  const IXMLPellumcodebaseType base = LoadPellumcodebase(testsupport::SourceDir() + "/basefolder/src/aspnetcodebase.xml");
  const TZKScriptKey key = GlobalCodeKey(base, "Client", "C#");
  // The key the Global Code leaf of client scripts shows its code by.
  EXPECT_EQ(key.ScriptId, "global");
  EXPECT_EQ(key.Language, "JavaScript");
  AppendGlobalCode(State->ProjectModel, P(), key, "  ");
  EXPECT_EQ(Stored(key), "") << "created, no code";
  AppendGlobalCode(State->ProjectModel, P(), key, "function a() {}\n");
  AppendGlobalCode(State->ProjectModel, P(), key, "function b() {}");
  AppendGlobalCode(State->ProjectModel, P(), key, "function a() {}");
  EXPECT_EQ(Stored(key), "function a() {}\r\n\r\nfunction b() {}");
  EXPECT_EQ(Stored(GlobalCodeKey(base, "Server", "C#")), "<none>") << "another family's code is its own";
}

TEST_F(CodeStoreTest, AnEditIsStoredUnderTheTableItWasTypedForWhenTheTableChanges) {
  TCodeStore store(State->ProjectModel, P());
  const TCustomScript leaf = Leaf("Server", "Table", "table", "Row_Updating");
  store.Edited(CodeLeafKey(leaf, "C#", "orders"), "for orders", "");
  // The table changes while the editor keeps the focus: the tab flushes before it loads the
  // next table's code.
  State->Project.Database().Tables().SetCurrent("customers");
  store.Flush();
  EXPECT_EQ(Stored(CodeLeafKey(leaf, "C#", "orders")), "for orders");
  EXPECT_EQ(Stored(CodeLeafKey(leaf, "C#", "customers")), "<none>");
  EXPECT_FALSE(store.Pending());
  // A cleared leaf's pending edit is never stored.
  store.Edited(CodeLeafKey(leaf, "C#", "customers"), "dropped", "");
  store.Drop();
  QTest::qWait(300);
  EXPECT_EQ(Stored(CodeLeafKey(leaf, "C#", "customers")), "<none>");
}

// A clock moved by hand: Advance runs the countdown out once its time has come.
class TManualClock : public TDelayClock {
 public:
  void Start(int AMs, std::function<void()> AExpired) override {
    FDue = FNow + AMs;
    FExpired = std::move(AExpired);
  }
  void Stop() override { FExpired = nullptr; }
  void Advance(int AMs) {
    FNow += AMs;
    if (FExpired && FNow >= FDue) std::exchange(FExpired, nullptr)();
  }

 private:
  qint64 FNow = 0, FDue = 0;
  std::function<void()> FExpired;
};

TEST_F(CodeStoreTest, KeystrokesTenMillisecondsApartMakeOneStoreAfterTheLast) {
  TManualClock clock;
  TCodeStore store(State->ProjectModel, P(), 250, &clock);
  const TZKScriptKey key = CodeLeafKey(Leaf("Client", "Table", "list", "Startup Script"), "C#", "orders");
  QString text;
  for (int i = 0; i < 1000; ++i) {
    text += QChar('a' + i % 26);
    store.Edited(key, text, "");
    clock.Advance(10);
    // Nothing is stored while typing goes on.
    ASSERT_FALSE(P().HasCustomScript(key)) << "stored after keystroke " << i + 1;
  }
  // The delay counts from the last keystroke: 10 ms of it have passed.
  clock.Advance(239);
  ASSERT_TRUE(store.Pending());
  EXPECT_FALSE(P().HasCustomScript(key));
  clock.Advance(1);
  EXPECT_FALSE(store.Pending());
  EXPECT_EQ(Stored(key), text);
}

// While a store or a Clear runs, a store asked for (the delay running out, the focus leaving)
// keeps the edit and tries again after the delay; a failure on the way clears the flag.
TEST_F(CodeStoreTest, WhileBusyAStoreWaitsForTheDelayAgainAndAFailureClearsTheFlag) {
  TManualClock clock;
  TCodeStore store(State->ProjectModel, P(), 250, &clock);
  const TZKScriptKey key = CodeLeafKey(Leaf("Client", "Table", "list", "Startup Script"), "C#", "orders");
  store.Edited(key, "typed", "");
  EXPECT_FALSE(store.Busy());
  store.RunBusy([&] {
    EXPECT_TRUE(store.Busy());
    clock.Advance(250);
    store.Flush();
    EXPECT_FALSE(P().HasCustomScript(key));
    EXPECT_TRUE(store.Pending());
  });
  EXPECT_FALSE(store.Busy());
  clock.Advance(249);
  EXPECT_FALSE(P().HasCustomScript(key));
  clock.Advance(1);
  EXPECT_EQ(Stored(key), "typed");
  EXPECT_FALSE(store.Pending());
  EXPECT_THROW(store.RunBusy([] { throw ECorvaneError("the project is gone"); }), ECorvaneError);
  EXPECT_FALSE(store.Busy());
}

TEST_F(CodeStoreTest, TheStoresOwnClockStoresWhenTheDelayRunsOut) {
  TCodeStore store(State->ProjectModel, P(), 20);
  const TZKScriptKey key = CodeLeafKey(Leaf("Client", "Table", "list", "Startup Script"), "C#", "orders");
  store.Edited(key, "typed", "");
  EXPECT_TRUE(store.Pending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !store.Pending(); }, 5000));
  EXPECT_EQ(Stored(key), "typed");
}

}  // namespace
