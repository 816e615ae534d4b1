// The component as the program reaches it: registered with corvregsvr, created by its class
// id, driven through the wrappers (and by name through IDispatch).
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <dlfcn.h>
#include <zip.h>
#include <gtest/gtest.h>

#include "libs/platform/com/com.h"
#include "libs/platform/com/comserver.h"
#include "projectmodel/api/tzkclient.h"
#include "support/testsupport.h"

namespace {

// Tests the TZK component from the outside: the suite registers the library once, and each test
// then creates its own root object by class id and a temporary folder for its files. Calls go
// through the typed wrappers or by name through IDispatch, and several tests change a value one
// way and read it back the other. Project files are written as XML text, so the tests control the
// stored order and attributes exactly. Failures are read as a false result or null wrapper with
// LastError, as a failed HRESULT, or as EZKError. A last test needs no object: it compares the
// library's type description with a stored one.
class TzkCom : public ::testing::Test {
 protected:
  // Runs once, before the first test. Creation by class id depends on the registration, so a
  // failure here is fatal.
  static void SetUpTestSuite() {
    // Set before the process starts, so that the registration tool inherits it as well.
    qputenv("CORVANE_SECRET_STORE", "file");
    QProcess P;
    P.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
    // Also false when the tool could not be started, not only after the 60 seconds.
    ASSERT_TRUE(P.waitForFinished(60000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  }
  void SetUp() override {
    ASSERT_NO_THROW(Model = CoTZK::Create());
    ASSERT_TRUE(Model);
  }
  // A project file made through the file format itself, ABody inside the project element.
  QString WriteProject(const QString& AName, const QByteArray& ABody) {
    const QString File = Dir.filePath(AName + ".vnx");
    // AName is used for the file and for the ProjectName attribute. Neither it nor ABody is
    // escaped, so both must already be valid inside XML.
    QFile F(File);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"" +
            AName.toUtf8() + "\" ProjectId=\"{00000000-0000-0000-0000-000000000001}\">\n" + ABody +
            "</corvane-project>\n");
    // The QFile closes and flushes as it leaves scope, so the caller can open the path at once.
    return File;
  }
  // New for each test, so no project or setting carries over from one to the next.
  TZK Model;
  // Removed from disk with everything in it when the test's fixture is destroyed.
  QTemporaryDir Dir;
};

TEST_F(TzkCom, CreatedByClassIdWithTheGivenInterface) {
  CLSID Clsid{};
  // Finds the class id through the registered name, so it also proves that the registration took
  // effect.
  ASSERT_EQ(ComClassIdFromText(QStringLiteral("corvn17.TZK"), &Clsid), S_OK);
  EXPECT_EQ(Clsid, CLSID_CoTZK);
  EXPECT_EQ(GuidToString(IID__TZK), QStringLiteral("{9B165EB3-EDA4-3DE0-9D37-ACFA45CBD62F}"));
  TComPtr<IDispatch> D;
  ASSERT_EQ(Model.Interface()->QueryInterface(IID_IDispatch, D.OutVoid()), S_OK);
  EXPECT_FALSE(Model.IsProjectOpen());
  EXPECT_EQ(Model.DatabaseCount(), 0);
}

TEST_F(TzkCom, ProjectLifeAndPropertiesThroughTheWrappers) {
  ASSERT_TRUE(Model.NewProject("shop"));
  TZKProject P = Model.Project();
  EXPECT_EQ(P.ProjectName(), "shop");
  EXPECT_TRUE(P.ProjectId().startsWith('{'));
  P.SetHtmlTitle("The shop");
  P.SetRecPerPage(50);
  // More than 32 bits can hold (4294967295 at most unsigned), so a port value cut down anywhere on
  // the way would show.
  P.SetSMTPServerPort(Q_INT64_C(5870000000));
  P.SetMultiLanguage(true);
  EXPECT_EQ(P.HtmlTitle(), "The shop");
  EXPECT_EQ(P.RecPerPage(), 50);
  EXPECT_EQ(P.SMTPServerPort(), Q_INT64_C(5870000000));
  EXPECT_TRUE(P.MultiLanguage());
  EXPECT_TRUE(Model.Modified());
  EXPECT_TRUE(Model.SetSetting("GenAll", true));
  // Setting names ignore case, and the value comes back as a boolean, not as text.
  EXPECT_EQ(Model.GetSetting("genall"), QVariant(true));
  EXPECT_TRUE(Model.SetSetting("Nothing", QVariant::fromValue(nullptr)));
  EXPECT_TRUE(Model.GetSetting("Nothing").isNull());
  // An invalid QVariant is null as well. The type check proves that the null itself was stored and
  // returned.
  EXPECT_EQ(Model.GetSetting("Nothing").typeId(), QMetaType::Nullptr);

  const QString File = Dir.filePath("shop.vnx");
  ASSERT_TRUE(Model.Save(File)) << P.LastError().toStdString();
  EXPECT_FALSE(Model.Modified());
  Model.ClearProject();
  EXPECT_FALSE(Model.IsProjectOpen());
  ASSERT_TRUE(Model.Open(File, true));
  // The wrapper from before refers to the project that ClearProject closed.
  P = Model.Project();  // fetched again after Open
  EXPECT_EQ(P.HtmlTitle(), "The shop");
  EXPECT_EQ(P.LastError(), "");

  // A failed Open leaves the loaded project in place: only LastError changes, and HtmlTitle can
  // still be read.
  EXPECT_FALSE(Model.Open(Dir.filePath("missing.vnx"), true));
  EXPECT_TRUE(Model.Project().LastError().contains("missing.vnx"));
  EXPECT_EQ(Model.Project().HtmlTitle(), "The shop");
}

TEST_F(TzkCom, FailuresBecomeExceptionsWithTheDescription) {
  ASSERT_TRUE(Model.NewProject("p"));
  ASSERT_TRUE(Model.AddChart("C", "T") == false);  // no database: false with LastError
  EXPECT_FALSE(Model.LastError().isEmpty());

  // Through IDispatch a value of the wrong type fails with a description.
  TComPtr<IDispatch> Project;
  ASSERT_EQ(Model.Project().Interface()->QueryInterface(IID_IDispatch, Project.OutVoid()), S_OK);
  QString Error;
  EXPECT_TRUE(FAILED(DispatchPut(Project.Get(), "RecPerPage", TOleVariant("many"), &Error)));
  EXPECT_FALSE(Error.isEmpty());
  // The rejected put left the value alone.
  EXPECT_EQ(Model.Project().RecPerPage(), 20);

  // A null object raises instead of crashing.
  TZKDatabase None = Model.Project().Database();
  // Without a database the wrapper is empty and tests false; a call on it throws EZKError.
  EXPECT_FALSE(None);
  EXPECT_THROW(None.TableCount(), EZKError);
}

TEST_F(TzkCom, TablesFieldsAndTheCurrentObjectRulesAcrossTheInterface) {
  // Orders comes first in the file but second by DisplayOrder, so that reading by file order would
  // give other results below.
  const QString File = WriteProject(
      "db",
      " <database Name=\"shop\">\n"
      "  <table TableName=\"Orders\" DisplayOrder=\"2\"><field FieldName=\"Id\" FieldType=\"3\" DisplayOrder=\"1\"/>"
      "<field FieldName=\"Total\" FieldType=\"6\" DisplayOrder=\"2\"/></table>\n"
      "  <table TableName=\"Customers\" DisplayOrder=\"1\"><field FieldName=\"Name\" FieldType=\"202\"/></table>\n"
      " </database>\n");
  ASSERT_TRUE(Model.Open(File, false)) << Model.Project().LastError().toStdString();
  EXPECT_EQ(Model.DatabaseCount(), 1);
  TZKDatabase D = Model.Project().Database();
  ASSERT_TRUE(D);
  EXPECT_EQ(D.TableCount(), 2);
  EXPECT_EQ(D.TableByIndex(1).TableName(), "Customers");  // display order
  // Reading by index does not choose a current table, neither through the database nor through its
  // Tables collection.
  EXPECT_EQ(D.Tables().CurrentTableName(), "");
  EXPECT_EQ(D.Tables().ItemByIndex(2).TableName(), "Orders");
  EXPECT_EQ(D.Tables().CurrentTableName(), "");
  TZKTable T = D.Table("orders");
  ASSERT_TRUE(T);
  // Table() does choose one. It finds "orders" whatever the case and reports the stored spelling.
  EXPECT_EQ(D.Tables().CurrentTableName(), "Orders");
  // A number is a position in display order, counted from 1, and it moves the current table just
  // like a name.
  EXPECT_EQ(D.Table(1).TableName(), "Customers");
  EXPECT_EQ(D.Tables().CurrentTableName(), "Customers");
  EXPECT_FALSE(D.Table("Nope"));

  EXPECT_EQ(T.Fields().Count(), 2);
  EXPECT_EQ(T.Fields().Item(2).FieldName(), "Total");
  EXPECT_EQ(T.Fields().Item("TOTAL").FieldType(), 6);
  T.Fields().SetCurrent("total");
  EXPECT_EQ(T.Fields().CurrentFieldName(), "Total");

  T.SetCaption("Orders!");
  // T and a newly fetched wrapper reach the same table, so the change is visible through both.
  EXPECT_EQ(D.Table("Orders").Caption(), "Orders!");
  // The text is converted to the property's type: "False" comes back as the boolean false, and
  // Generate() reads the same value.
  EXPECT_TRUE(T.SetProperty("TblGen", "False"));
  EXPECT_FALSE(T.Generate());
  EXPECT_EQ(T.GetProperty("TblGen"), QVariant(false));
  EXPECT_THROW(T.SetProperty("TblNoSuch", 1), EZKError);
  // The name cannot be set as a property; renaming goes through Tables().Rename, as at the end of
  // this test.
  EXPECT_THROW(T.SetProperty("TableName", "X"), EZKError);
  // Caught by hand because the message matters: it names the member SearchFieldsPerRow, not the
  // property name that was passed in.
  try {
    T.SetProperty("TblExtSearchFldPerRow", "three");
    FAIL() << "no exception";
  } catch (const EZKError& E) {
    EXPECT_TRUE(E.Message().contains("SearchFieldsPerRow")) << E.Message().toStdString();
    EXPECT_TRUE(Model.Project().LastError().contains("SearchFieldsPerRow"));
  }
  // Null tells an unset property from one that holds false.
  EXPECT_TRUE(T.GetProperty("TblRowSum").isNull());

  ASSERT_TRUE(Model.AddChart("ByMonth", "Orders"));
  ASSERT_TRUE(Model.CopyChart("ByMonth", "ByYear", "Orders"));
  EXPECT_EQ(T.Charts().Count(), 2);
  // Adding and copying charts leaves no chart current; only fetching one through Item does.
  EXPECT_EQ(T.Charts().CurrentChartName(), "");
  EXPECT_TRUE(T.Charts().Item("byyear"));
  EXPECT_EQ(T.Charts().CurrentChartName(), "ByYear");
  // The chart editors name the chart's table too; the current chart follows a rename.
  EXPECT_TRUE(T.Charts().Rename("orders", "BYYEAR", "PerYear"));
  EXPECT_EQ(T.Charts().CurrentChartName(), "PerYear");
  EXPECT_TRUE(T.Charts().Remove("Orders", "peryear"));
  EXPECT_EQ(T.Charts().Count(), 1);
  // With one argument the name is a chart of T itself. ByYear was renamed to PerYear and then
  // removed, so nothing matches.
  EXPECT_FALSE(T.Charts().Remove("ByYear"));
  EXPECT_FALSE(Model.Project().LastError().isEmpty());
  ASSERT_TRUE(Model.AddChart("Top", "Customers"));
  // The table argument decides, not the collection it is called on: T is Orders, but the chart
  // leaves Customers.
  EXPECT_TRUE(T.Charts().Remove("CUSTOMERS", "top"));
  EXPECT_EQ(D.Table("Customers").Charts().Count(), 0);
  EXPECT_FALSE(T.Charts().Remove("Nope", "ByMonth"));
  EXPECT_TRUE(Model.Project().LastError().contains("Nope"));
  EXPECT_EQ(T.Charts().Count(), 1);
  // A change of case alone is allowed and does not clash with the table's own old name.
  EXPECT_TRUE(D.Tables().Rename("Orders", "ORDERS"));
  EXPECT_EQ(D.Table("orders").TableName(), "ORDERS");
}

// Every collection enumerates in display order, through the wrappers and through IDispatch
// as script clients walk it, and enumerating moves no current object.
TEST_F(TzkCom, CollectionsEnumerateInDisplayOrder) {
  // The file order differs from DisplayOrder for tables and fields alike: Orders, Customers, Items
  // must come out as Customers, Items, Orders.
  const QString File =
      WriteProject("enum",
                   " <database Name=\"shop\">\n"
                   "  <table TableName=\"Orders\" DisplayOrder=\"3\"><field FieldName=\"Total\" DisplayOrder=\"2\"/>"
                   "<field FieldName=\"Id\" DisplayOrder=\"1\"/></table>\n"
                   "  <table TableName=\"Customers\" DisplayOrder=\"1\"/>\n"
                   "  <table TableName=\"Items\" DisplayOrder=\"2\"/>\n"
                   " </database>\n"
                   " <extension Name=\"Maps\"/>\n"
                   " <extension Name=\"Chartjs\"/>\n");
  ASSERT_TRUE(Model.Open(File, false)) << Model.LastError().toStdString();
  const TZKDatabase D = Model.Project().Database();
  QStringList Tables;
  for (const TZKTable& T : D.Tables()) Tables << T.TableName();
  EXPECT_EQ(Tables, QStringList({"Customers", "Items", "Orders"}));
  // Read before the Tables().Item call below, so only the loop could have set a current table.
  EXPECT_EQ(D.Tables().CurrentTableName(), "");
  QStringList Fields;
  for (const TZKField& Fld : D.Tables().Item("Orders").Fields()) Fields << Fld.FieldName();
  EXPECT_EQ(Fields, QStringList({"Id", "Total"}));
  QStringList Extensions;
  for (const TZKExtension& E : Model.Project().Extensions()) Extensions << E.Name();
  EXPECT_EQ(Extensions, QStringList({"Maps", "Chartjs"}));  // they have no display order: as read
  int Charts = 0;
  // Orders has no charts, so the loop must not run at all. An empty wrapper would add 100 and show
  // up as such in the sum.
  for (const TZKChart& C : D.Tables().Item("Orders").Charts()) Charts += C ? 1 : 100;
  EXPECT_EQ(Charts, 0);

  TComPtr<IDispatch> Collection;
  ASSERT_EQ(D.Tables().Interface()->QueryInterface(IID_IDispatch, Collection.OutVoid()), S_OK);
  QStringList Late;
  QString Error;
  // Called once for each item; returning true continues the walk.
  const auto Visit = [&](const TOleVariant& Item) {
    TOleVariant Name;
    EXPECT_EQ(DispatchGet(Item.Dispatch(), "TableName", &Name), S_OK);
    Late << Name.ToString();
    return true;
  };
  ASSERT_EQ(DispatchForEach(Collection.Get(), Visit, &Error), S_OK) << Error.toStdString();
  // The early-bound and the late-bound walk must give the same names in the same order.
  EXPECT_EQ(Late, Tables);
}

TEST_F(TzkCom, PrepareGenerationClearsAbortedAndCountsTheObjectsToGenerate) {
  // Set beforehand, so that the check below shows the flag being cleared even though there is no
  // project to generate.
  Model.SetAborted(true);
  EXPECT_EQ(Model.PrepareGeneration(), 0);
  EXPECT_EQ(Model.LastError(), "No project is open to generate");
  EXPECT_FALSE(Model.Aborted());

  const QString File = WriteProject("gen",
                                    " <database Name=\"shop\"><table TableName=\"A\"/>"
                                    "<table TableName=\"B\" Generate=\"False\"/><table TableName=\"C\"/></database>\n");
  ASSERT_TRUE(Model.Open(File, false)) << Model.LastError().toStdString();
  Model.SetAborted(true);
  // A and C count; B is switched off by Generate="False".
  EXPECT_EQ(Model.PrepareGeneration(), 2);
  EXPECT_FALSE(Model.Aborted());
  EXPECT_EQ(Model.Project().LastError(), "");
  Model.Project().Database().Table("A").SetGenerate(false);
  TComPtr<IDispatch> Root;
  ASSERT_EQ(Model.Interface()->QueryInterface(IID_IDispatch, Root.OutVoid()), S_OK);
  TOleVariant Count;
  ASSERT_EQ(DispatchInvoke(Root.Get(), "preparegeneration", DISPATCH_METHOD, {}, &Count), S_OK);
  // With A switched off too, only C remains. The call also shows that member names are found in
  // lower case.
  EXPECT_EQ(Count.ToQVariant().toInt(), 1);
}

TEST_F(TzkCom, GenerationScriptAndTemplateCacheThroughTheWrappers) {
  // Points the data and cache folders into the temporary directory. This has to precede
  // PrepareGeneration, which unpacks the template there.
  for (const char* V : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) qputenv(V, Dir.filePath(V).toUtf8());
  const QString Zip = Dir.filePath("t.zip");
  int Error = 0;
  zip_t* Z = zip_open(QFile::encodeName(Zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  ASSERT_TRUE(Z);
  // libzip does not copy this buffer and reads it only in zip_close, so it must live until then.
  // The length passed leaves out the terminating zero.
  static const char Page[] = "<p>list</p>";
  ASSERT_GE(zip_file_add(Z, "list.eta", zip_source_buffer(Z, Page, sizeof Page - 1, 0), 0), 0);
  zip_set_archive_comment(Z, "2020.0.9.0", 10);
  // The archive is written to disk here; until then the additions are only pending.
  ASSERT_EQ(zip_close(Z), 0);
  const QString File = WriteProject("gen2", " <database Name=\"shop\"><table TableName=\"Orders\"/></database>\n");
  ASSERT_TRUE(Model.Open(File, false)) << Model.LastError().toStdString();
  Model.Project().SetTemplateFile(Zip);
  Model.Project().SetProjectFolder(Dir.path() + "/");
  Model.SetBaseFolder("/usr/share/corvane");
  EXPECT_EQ(Model.BaseFolder(), "/usr/share/corvane");
  // The cache folder takes the archive's base name, so t.zip gives "t".
  EXPECT_EQ(Model.Project().TemplateCacheFolder(), Dir.filePath("XDG_DATA_HOME") + "/Corvane/t");
  EXPECT_EQ(Model.PrepareGeneration(), 1);
  EXPECT_EQ(Model.Project().LastError(), "");
  // Only PrepareGeneration was called, so it was this call that unpacked the archive into the
  // cache.
  EXPECT_EQ(testsupport::ReadAll(Dir.filePath("XDG_DATA_HOME") + "/Corvane/t/list.eta"), "<p>list</p>");
  // The table's file list comes from the template: list.eta appears as the file id "list".
  EXPECT_EQ(Model.Project().Database().Table("Orders").FileList().Item(1).FileId(), "list");
  // Returns the path of the written script, or an empty text on failure. The script holds the
  // project's data as JSON text.
  const QString Path = Model.GenerationScript();
  ASSERT_FALSE(Path.isEmpty()) << Model.Project().LastError().toStdString();
  EXPECT_TRUE(testsupport::ReadAll(Path).contains("\"TableName\":\"Orders\""));
  EXPECT_TRUE(testsupport::ReadAll(Path).contains("\"BaseFolder\":\"/usr/share/corvane\""));
  // Without a project folder no script is made: the answer is empty and LastError gives the
  // reason.
  Model.Project().SetProjectFolder("");
  TComPtr<IDispatch> Root;
  ASSERT_EQ(Model.Interface()->QueryInterface(IID_IDispatch, Root.OutVoid()), S_OK);
  TOleVariant Answer;
  ASSERT_EQ(DispatchInvoke(Root.Get(), "generationscript", DISPATCH_METHOD, {}, &Answer), S_OK);
  EXPECT_EQ(Answer.ToString(), "");
  EXPECT_EQ(Model.Project().LastError(), "Please specify project folder.");
}

// The fifteen connection values cross as parameters in the record's order: each comes back
// in its own property; a SQLite database is connected and its objects read.
TEST_F(TzkCom, ConnectCarriesTheConnectionValuesInOrderAndReadsTheDatabase) {
  const QString File = Dir.filePath("shop.db");
  {
    // The inner block destroys Db before removeDatabase runs; Qt warns about a connection still in
    // use otherwise.
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tzkconnect"));
    Db.setDatabaseName(File);
    ASSERT_TRUE(Db.open());
    ASSERT_TRUE(QSqlQuery(Db).exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT NOT NULL)"));
    ASSERT_TRUE(QSqlQuery(Db).exec("CREATE VIEW v AS SELECT customer FROM orders"));
    Db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("tzkconnect"));
  ASSERT_TRUE(Model.NewProject("p"));
  TZKConnectionValues V;
  // The values differ from one another, if only by case or path, so two parameters swapped on the
  // way would show in the comparison below.
  V.DbName = "SHOP.DB";
  V.DbType = "SQLITE";
  V.DbPath = "data/shop.db";
  // The only value that holds the real file's full path, so the objects read below were found
  // through it.
  V.DbPhyPath = File;
  V.DbConnStr = "Data Source=shop";
  V.DbSchema = "main";
  V.DbHost = "host";
  V.DbPort = "7";
  V.DbUID = "uid";
  V.DbPWD = "pwd";
  V.DbSID = "sid";
  V.DbConnectMethod = "DIRECT";
  V.Url = "http://127.0.0.1/";
  V.Encoding = "utf8";
  ASSERT_TRUE(Model.Connect(V)) << Model.LastError().toStdString();
  EXPECT_EQ(Model.DatabaseCount(), 1);
  TZKDatabase D = Model.Project().Database();
  EXPECT_EQ(QStringList({D.DbName(), D.DbType(), D.DbPath(), D.DbPhyPath(), D.DbConnStr(), D.DbSchema(), D.DbHost(),
                         D.DbPort(), D.DbUID(), D.DbPWD(), D.DbConnectMethod()}),
            QStringList({"SHOP.DB", "SQLITE", "data/shop.db", File, "Data Source=shop", "main", "host", "7", "uid", "pwd",
                         "DIRECT"}));
  // The table and the view both count as tables; TableType tells them apart.
  EXPECT_EQ(D.TableCount(), 2);
  EXPECT_EQ(D.Table("v").TableType(), "VIEW");
  EXPECT_EQ(D.Table("orders").Fields().Item("customer").NotNull(), true);

  // Nothing is expected to listen on port 1, so the connection fails: the list is empty and
  // LastError names the host.
  EXPECT_EQ(Model.GetDatabaseNames("MySQL", "127.0.0.1", "1", "u", "pw", "", "", "", ""), "");
  EXPECT_TRUE(Model.LastError().startsWith("Cannot connect to 127.0.0.1: ")) << Model.LastError().toStdString();
  // Drops the project's database, so the count returns to 0.
  Model.ResetConnection();
  EXPECT_EQ(Model.DatabaseCount(), 0);
}

TEST_F(TzkCom, LateBindingByNameReachesTheGeneratedProperties) {
  ASSERT_TRUE(Model.NewProject("late"));
  TComPtr<IDispatch> Root;
  ASSERT_EQ(Model.Interface()->QueryInterface(IID_IDispatch, Root.OutVoid()), S_OK);
  TOleVariant Project;
  ASSERT_EQ(DispatchGet(Root.Get(), "project", &Project), S_OK);
  ASSERT_TRUE(Project.Dispatch());
  ASSERT_EQ(DispatchPut(Project.Dispatch(), "htmltitle", TOleVariant("By name")), S_OK);
  TOleVariant Title;
  ASSERT_EQ(DispatchGet(Project.Dispatch(), "HtmlTitle", &Title), S_OK);
  EXPECT_EQ(Title.ToString(), "By name");
  TOleVariant Result;
  QString Error;
  // The arguments are given in the order of the call, name first and value second; the wrapper
  // then reads the setting back under "a".
  EXPECT_EQ(DispatchInvoke(Root.Get(), "SetSetting", DISPATCH_METHOD, {TOleVariant("A"), TOleVariant(3)}, &Result, &Error), S_OK)
      << Error.toStdString();
  EXPECT_EQ(Model.GetSetting("a").toInt(), 3);
}

// Every property of every object kind answers by name through IDispatch, and every
// writable one takes its value back; properties without a member of their own have none.
TEST_F(TzkCom, EveryTablePropertyIsAMemberOfItsInterface) {
  ASSERT_TRUE(Model.Open(testsupport::Fixture("projectmodel/allkinds.vnx"), false)) << Model.LastError().toStdString();
  const TZKProject P = Model.Project();
  const TZKTable T = P.Database().Table("Orders");
  ASSERT_TRUE(T);
  const TZKChart C = T.Charts().Item("Sales");
  ASSERT_TRUE(C);
  // The references are held here: the wrappers the calls give are temporaries.
  const QList<QPair<TModelKind, TComPtr<IUnknown>>> Objects = {
      {PmkProject, TComPtr<IUnknown>(P.Interface())},
      {PmkDatabase, TComPtr<IUnknown>(P.Database().Interface())},
      {PmkTable, TComPtr<IUnknown>(T.Interface())},
      {PmkField, TComPtr<IUnknown>(T.Fields().Item("Id").Interface())},
      {PmkChart, TComPtr<IUnknown>(C.Interface())},
      {PmkFileItem, TComPtr<IUnknown>(C.FileList().Item(1).Interface())},
      {PmkDashboardItem, TComPtr<IUnknown>(T.DashboardItem(1).Interface())},
      {PmkLinkDatabase, TComPtr<IUnknown>(P.LinkDatabases().Item(1).Interface())},
      {PmkRelationship, TComPtr<IUnknown>(P.Relationship(1).Interface())},
      {PmkMenuItem, TComPtr<IUnknown>(Model.Menus().Item(1).Interface())},
      {PmkExtension, TComPtr<IUnknown>(P.Extensions().Item("chartjs").Interface())},
      {PmkScript, TComPtr<IUnknown>(P.CustomScriptItem({"Server", "Table", "Load", "C#", "list", "Orders", ""}).Interface())},
  };
  // The property table drives the test, so a property added to it is checked here without any
  // change to this loop.
  for (const auto& [Kind, Object] : Objects) {
    const TModelPropTable& Props = TModelPropTable::Of(Kind);
    ASSERT_TRUE(Object) << Props.ElementName().toStdString();
    TComPtr<IDispatch> D;
    ASSERT_EQ(Object.Get()->QueryInterface(IID_IDispatch, D.OutVoid()), S_OK);
    for (int I = 0; I < Props.Count(); ++I) {
      const QString Name = Props.Name(I);
      const unsigned Flags = Props.At(I).Flags;
      TOleVariant V;
      QString Error;
      const HRESULT Got = DispatchGet(D.Get(), Name, &V, {}, &Error);
      // Such a property has no member of its own, so reading it by name must fail; there is then
      // nothing to write back.
      if (Flags & PmKeyOnly) {
        EXPECT_TRUE(FAILED(Got)) << Props.ElementName().toStdString() << "." << Name.toStdString();
        continue;
      }
      ASSERT_EQ(Got, S_OK) << Props.ElementName().toStdString() << "." << Name.toStdString() << ": " << Error.toStdString();
      EXPECT_FALSE(V.IsEmpty()) << Name.toStdString();
      // The value just read is written back unchanged, so the stored values can still be compared
      // after the loop. A read-only property must refuse the same write.
      if (!(Flags & PmRO))
        EXPECT_EQ(DispatchPut(D.Get(), Name, V, &Error), S_OK) << Props.ElementName().toStdString() << "." << Name.toStdString();
      else
        EXPECT_TRUE(FAILED(DispatchPut(D.Get(), Name, V))) << Name.toStdString();
    }
  }
  // Values crossed as they are stored.
  EXPECT_EQ(T.Caption(), "cap2");
  // Beyond the 32-bit range, like the value in the wrapper test.
  EXPECT_EQ(P.SMTPServerPort(), Q_INT64_C(5000000025));
  EXPECT_EQ(P.Relationship(1).MasterField(1), "Id");
  EXPECT_EQ(P.Language().GetTableCaption("fr", "orders", "TblCaption"), "Commandes");
  EXPECT_EQ(Model.GetExtensionChartProperty("Chartjs", "Orders", "Sales", "Alpha"), QVariant(0.5));
  // Beta reads as null, where Alpha holds a number.
  EXPECT_TRUE(Model.GetExtensionChartProperty("Chartjs", "Orders", "Sales", "Beta").isNull());
}

TEST_F(TzkCom, ReadsKeepLastErrorTheNextOperationClearsIt) {
  ASSERT_TRUE(Model.NewProject("e"));
  EXPECT_FALSE(Model.Open(Dir.filePath("none.vnx"), true));
  // Fetching the project again and reading values is no operation: the error stays.
  TZKProject P = Model.Project();
  EXPECT_EQ(P.ProjectName(), "e");
  EXPECT_EQ(Model.DatabaseCount(), 0);
  EXPECT_TRUE(P.LastError().contains("none.vnx"));
  // The root and the project report the same error.
  EXPECT_EQ(Model.LastError(), P.LastError());
  // Any operation starts clean.
  P.SetTheme("dark");
  // Setting a property counts as an operation, unlike the reads above.
  EXPECT_EQ(P.LastError(), "");
}

TEST_F(TzkCom, HistoryThroughTheInterface) {
  ASSERT_TRUE(Model.NewProject("hist"));
  const QString File = Dir.filePath("hist.vnx");
  Model.Project().SetHtmlTitle("first");
  ASSERT_TRUE(Model.Save(File));
  // Keeps the two saves at least 2 ms apart.
  QThread::msleep(2);
  Model.Project().SetHtmlTitle("second");
  ASSERT_TRUE(Model.Save(File));
  // The first save had no earlier file to keep, so two saves leave one backup, the one titled
  // "first".
  ASSERT_EQ(Model.ListBackups(File, 50), 1);
  const TZKBackup B = Model.Project().Backup(1);
  ASSERT_TRUE(B);
  EXPECT_EQ(B.Name(), "hist");
  EXPECT_FALSE(B.Date().isEmpty());
  // Backups count from 1; a position past the end gives an empty wrapper.
  EXPECT_FALSE(Model.Project().Backup(2));
  EXPECT_FALSE(Model.RevertToBackup(File, "nope.vnx"));
  EXPECT_FALSE(Model.LastError().trimmed().isEmpty());
  ASSERT_TRUE(Model.RevertToBackup(File, B.Id()));
  // The revert is checked by opening the file again, since it is the file that was put back.
  ASSERT_TRUE(Model.Open(File, true));
  EXPECT_EQ(Model.Project().HtmlTitle(), "first");

  // A sibling's project cannot be imported yet, and a project of our own holds no related
  // menu: false, and the root's LastError says so.
  EXPECT_FALSE(Model.ImportProject(File));
  EXPECT_TRUE(Model.Project().LastError().contains("cannot be imported yet"));
  EXPECT_FALSE(Model.ImportRelatedMenu(File));
  EXPECT_TRUE(Model.LastError().contains("is not a Sorbel project file"));
}

// The library's description as IDL, split into each interface's members (an attribute line
// and a signature line each, in vtable order) and everything else.
struct TIdlParts {
  // Keyed by the interface name as cut from its header line; each entry joins a member's two lines
  // into one, in file order.
  QMap<QString, QStringList> Members;
  // Everything else, including interface headers and closing braces, trimmed of outer blanks.
  QStringList Rest;
};
TIdlParts SplitIdl(const QString& AIdl) {
  TIdlParts P;
  QString Interface;
  const QStringList Lines = AIdl.split(u'\n');
  for (int I = 0; I < Lines.size(); ++I) {
    const QString L = Lines[I].trimmed();
    // Cuts off the 10 characters of "interface " and keeps the text up to the colon. A blank
    // before the colon stays in the key, which does no harm, as both descriptions are split the
    // same way.
    if (L.startsWith("interface ")) Interface = L.mid(10).section(u':', 0, 0);
    if (L == "};") Interface.clear();
    // The interface must be known first, because "uuid(" in an attribute line outside an interface
    // contains "id(" too. The last condition keeps the read of the following line within the list.
    if (!Interface.isEmpty() && L.startsWith('[') && L.contains("id(") && I + 1 < Lines.size()) {
      P.Members[Interface] << L + ' ' + Lines[++I].trimmed();
      continue;
    }
    P.Rest << L;
  }
  return P;
}

// Callers are built against the dispatch ids and the vtable: every member of the pinned
// description (the library as it was first published) keeps its position, id, parameters and
// result, new members only follow the last one of their interface, and the described order is
// the vtable order. After a deliberate change, write the fixture again with
// "corvregsvr --idl libcorvn17.so".
TEST(TzkTypeDescription, PinnedMembersKeepTheirPlaceIdAndSignature) {
  // Never closed in this test, because Library below refers to data inside the loaded library.
  void* Handle = dlopen(CORVN17_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(Handle) << dlerror();
  const auto Describe = reinterpret_cast<TCorvComTypeLibrary>(dlsym(Handle, "CorvComTypeLibrary"));
  ASSERT_TRUE(Describe);
  const TComTypeLibrary& Library = *Describe();
  QFile F(testsupport::Fixture("projectmodel/corvn17.idl"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const TIdlParts Pinned = SplitIdl(QString::fromUtf8(F.readAll()));
  const TIdlParts Now = SplitIdl(Library.Idl());
  // Guards against a fixture that splits into nothing, for which the loop below would pass without
  // comparing anything.
  ASSERT_EQ(Pinned.Members.size(), 22);
  EXPECT_EQ(Now.Rest, Pinned.Rest);  // ids of the library, interfaces and classes
  for (auto It = Pinned.Members.begin(); It != Pinned.Members.end(); ++It) {
    const QStringList& Current = Now.Members.value(It.key());
    // Allows members added at the end but none removed. It is fatal, because the loop below
    // indexes Current by the pinned positions.
    ASSERT_GE(Current.size(), It.value().size()) << It.key().toStdString();
    for (int I = 0; I < It.value().size(); ++I)
      EXPECT_EQ(Current[I].toStdString(), It.value()[I].toStdString()) << It.key().toStdString() << " member " << I;
  }
  for (const auto& Itf : Library.Interfaces()) {
    QMap<DISPID, QString> NameOf;
    // IUnknown has three methods and IDispatch four, which take slots 0 to 6.
    int Slot = 7;  // after IUnknown's and IDispatch's own
    for (const TComMemberInfo& M : Itf->Members()) {
      EXPECT_EQ(M.VtableSlot, Slot++) << Itf->Name().toStdString() << "." << M.Name.toStdString();
      // One id may occur several times under the same name, as for reading and writing one
      // property. An id seen for the first time passes, since the default is the member's own
      // name; a second name on it fails.
      EXPECT_EQ(NameOf.value(M.DispId, M.Name), M.Name) << Itf->Name().toStdString() << " id " << M.DispId;
      NameOf[M.DispId] = M.Name;
    }
  }
}

}  // namespace
