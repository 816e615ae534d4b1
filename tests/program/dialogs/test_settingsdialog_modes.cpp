// The other ways of filling the dialog, the package search of add mode and the input checks
// of OK.
#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "libs/descriptors/txmlnode.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "settingsdialogtest.h"

namespace {

// Keeps the grid's row order, so comparing the result with a list checks the order as well as the
// captions.
QStringList Captions(const TPropertyGrid* grid) {
  QStringList captions;
  for (const TPropertyRow* row : grid->Rows()) captions << row->Caption();
  return captions;
}

// Passes one text as both of AddRow's leading arguments, name and caption. The returned pointer
// lets a test change the value between two checks without building the dialog again.
TPropertyRow* AddText(TfrmSetting& dlg, const char* name, const QString& value) {
  TPropertyRow* row = dlg.vgSetting()->AddRow(QString::fromLatin1(name), QString::fromLatin1(name), ekText);
  row->SetValue(value);
  return row;
}

// The empty body leaves the set-up of TDemoProjectTest as it is; the class only gives these tests
// a suite name of their own.
class SettingsDialogModes : public TDemoProjectTest {};

}  // namespace

// The window title decides which checks CheckInput runs, so the tests set it before they call
// CheckInput.
TEST_F(SettingsDialogModes, LanguagesAreCheckRowsAndOneMustBeChosen) {
  TScriptedDialogService service;
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Languages"));
  dlg.SetBaseFolder(testsupport::SourceDir() + QStringLiteral("/basefolder"));
  EXPECT_FALSE(dlg.CheckInput());  // no rows at all
  // A row is named after the position in this list, not in the grid. The missing file gives no row
  // but still uses up number 1, so german.xml becomes _2 although it is the second row. The first
  // flag tells whether there is a value at all: english.xml shows False, german.xml stays null.
  dlg.LoadFromFiles({{QStringLiteral("english.xml"), true, false},
                     {QStringLiteral("missing.xml"), true, true},
                     {QStringLiteral("german.xml"), false, false}});
  EXPECT_EQ(dlg.Help, QStringLiteral("tools.htm#lang"));
  const QList<TPropertyRow*> rows = dlg.vgSetting()->Rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->Name(), QStringLiteral("_0"));
  EXPECT_EQ(rows[0]->Caption(), QStringLiteral("English"));
  EXPECT_EQ(rows[0]->Text(), QStringLiteral("False"));
  EXPECT_EQ(rows[1]->Name(), QStringLiteral("_2"));
  EXPECT_TRUE(rows[1]->IsNull());
  EXPECT_EQ(rows[1]->Kind(), ekCheck);
  EXPECT_EQ(rows[1]->ImageIndex(), TfrmSetting::imgLanguage);
  // Neither an explicit False nor a null counts as a choice, so this fails with the same message
  // as the call without rows. That is why the text is expected twice at the end.
  EXPECT_FALSE(dlg.CheckInput());
  rows[1]->SetValue(QStringLiteral("True"));
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(),
            (QStringList{"No languages are selected.", "No languages are selected."}));
}

TEST_F(SettingsDialogModes, FieldNameRowsFromNodes) {
  const TXMLDocumentRef sql = LoadXmlDocument(BaseFolder() + QStringLiteral("src/sql.xml"));
  QList<QDomElement> nodes;
  // Finds the statement whose id is AuditTrail and takes only its direct field children, in
  // document order.
  for (QDomElement s = sql->documentElement().firstChildElement(QStringLiteral("statements")).firstChildElement();
       !s.isNull(); s = s.nextSiblingElement())
    if (s.attribute(QStringLiteral("id")) == QStringLiteral("AuditTrail"))
      for (QDomElement f = s.firstChildElement(QStringLiteral("field")); !f.isNull();
           f = f.nextSiblingElement(QStringLiteral("field")))
        nodes << f;
  // Stops here if the statement was not found, since rows built from an empty list would make the
  // lookups below fail for the wrong reason.
  ASSERT_GT(nodes.size(), 2);

  TZK& project = Demo();
  project.Project().SetAuditTrailTable(QStringLiteral("orders"));
  project.SetSetting(QStringLiteral("AuditTrailId"), QStringLiteral("order_id"));
  // No field of orders has this name. Loading clears it in the row and also in the stored setting,
  // before anything is applied, as the two checks on AuditTrailDateTime show.
  project.SetSetting(QStringLiteral("AuditTrailDateTime"), QStringLiteral("gone"));
  TfrmSetting dlg;
  dlg.SetModel(&Model());
  dlg.LoadFromNodes(nodes);
  EXPECT_EQ(dlg.Help, QStringLiteral("aspsetup.htm#audit"));
  TPropertyRow* id = dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Caption(), QStringLiteral("ID"));
  EXPECT_EQ(id->Kind(), ekList);
  EXPECT_EQ(id->DropDownRows(), 12);
  EXPECT_EQ(id->ImageIndex(), TfrmSetting::imgField);
  // The empty entry in front of the field names lets the user choose no field.
  EXPECT_EQ(id->Items(), (QStringList{"", "order_id", "customer_id", "order_date", "shipped", "notes"}));
  EXPECT_EQ(id->Text(), QStringLiteral("order_id"));
  EXPECT_TRUE(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailDateTime"))->IsNull());
  EXPECT_EQ(project.GetSetting(QStringLiteral("AuditTrailDateTime")).toString(), QString());

  // The rows go back to the settings when they are applied.
  dlg.vgSetting()->PostValue(id, QStringLiteral("customer_id"));
  // PostValue reaches the row only. The project still holds order_id here and changes to
  // customer_id with ApplyBindings.
  EXPECT_EQ(project.GetSetting(QStringLiteral("AuditTrailId")).toString(), QStringLiteral("order_id"));
  ASSERT_TRUE(dlg.vgSetting()->ApplyBindings());
  EXPECT_EQ(project.GetSetting(QStringLiteral("AuditTrailId")).toString(), QStringLiteral("customer_id"));

  // With no audit trail table there are no field names to offer, so the row turns into plain text.
  // The stored customer_id is kept here, not cleared as an unknown field name was above.
  project.Project().SetAuditTrailTable(QString());
  dlg.LoadFromNodes(nodes);
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"))->Kind(), ekText);
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"))->Text(), QStringLiteral("customer_id"));
}

TEST_F(SettingsDialogModes, JsonMembersKeepTheirOrder) {
  TfrmSetting dlg;
  // Puts a row in the grid first, to show that LoadFromJson appends: Kept stays in front and the
  // four members follow.
  dlg.LoadFromFile(SettingText({R"(<section name="S"><setting name="Kept" id="Kept"/></section>)"}), false);
  // Zeta comes before Alpha because QJsonObject would hand the keys back sorted; the expected
  // order is that of the text. The number 3 shows as "3", and the null member still gets a row,
  // with a null value.
  dlg.LoadFromJson(QStringLiteral(R"( {"Zeta": "1.0.0", "Alpha": "2.0", "Mid": 3, "None": null} )"));
  EXPECT_EQ(Captions(dlg.vgSetting()), (QStringList{"Kept", "Zeta", "Alpha", "Mid", "None"}));
  const QList<TPropertyRow*> rows = dlg.vgSetting()->Rows();
  EXPECT_EQ(rows[1]->Text(), QStringLiteral("1.0.0"));
  EXPECT_EQ(rows[3]->Text(), QStringLiteral("3"));
  EXPECT_TRUE(rows[4]->IsNull());
  // None of these is a JSON object: nothing, blanks, an array, text that does not parse and a bare
  // string. Each leaves the five rows as they are.
  for (const char* ignored : {"", "  ", "[1,2]", "not json", "\"text\""}) {
    dlg.LoadFromJson(QString::fromLatin1(ignored));
    EXPECT_EQ(dlg.vgSetting()->RowCount(), 5) << ignored;
  }
}

namespace {

// A package service on the loopback interface: answers every GET with the body.
class TPackageStub : public QObject {
 public:
  // No port is given to listen, so the system picks a free one and parallel runs do not collide.
  explicit TPackageStub(QByteArray body) : FBody(std::move(body)) {
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = FServer.nextPendingConnection();
      // The socket is also the context object, so the connection ends with the socket and the
      // lambda cannot run on a deleted one.
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // The blank line ends the request header. Data without it is not counted and gets no
        // answer.
        if (!socket->readAll().contains("\r\n\r\n")) return;
        ++Requests;
        // Content-Length comes from the size of the body in bytes, so the client can tell where
        // the reply ends.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        // Closes only after the written bytes have gone out, where abort() would drop what is
        // still waiting.
        socket->disconnectFromHost();
      });
    });
  }
  // The port is known only once the constructor has called listen, so the address cannot be fixed
  // beforehand.
  QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
  // Counts the answered requests, so a test can tell one search from several.
  int Requests = 0;

 private:
  QTcpServer FServer;
  QByteArray FBody;
};

}  // namespace

TEST_F(SettingsDialogModes, AddModeSearchesPackagesAndChecksWhatIsAdded) {
  // The second hit has no version, which leads to the null row further down.
  TPackageStub stub(R"({"totalHits": 2, "data": [{"id": "Npgsql", "version": "8.0.1"}, {"id": "Npgsql.Json"}]})");
  AppSettings().WriteString(QStringLiteral("Settings\\General"), QStringLiteral("PackageSearchService"), stub.Address());
  TScriptedDialogService service;
  QWidget owner;
  TfrmSetting dlg(&owner);
  dlg.setWindowTitle(QStringLiteral("NuGet Packages"));
  dlg.SetAllowAdd(true);
  EXPECT_EQ(dlg.Button()->text(), QStringLiteral("Add"));
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 0);
  dlg.LoadFromJson(QStringLiteral(R"({"Existing": "1.0.0"})"));

  dlg.edSearch()->setEditText(QStringLiteral(" npgsql "));
  // Offline nothing is asked.
  dlg.IsInternetConnected = [] { return false; };
  // Calls the timer's handler directly, so the test neither waits for the interval nor depends on
  // it.
  dlg.Timer1Timer();
  EXPECT_FALSE(dlg.PackageSearch()->Busy());
  dlg.IsInternetConnected = [] { return true; };
  // The spy is connected before the search starts, so the reply cannot slip by unseen.
  QSignalSpy replied(dlg.PackageSearch(), &TNuGetPackageSearch::Replied);
  dlg.Timer1Timer();
  EXPECT_TRUE(dlg.PackageSearch()->Busy());
  EXPECT_FALSE(dlg.Button()->isEnabled());
  // wait runs the event loop, which the stub needs as well: it lives in this thread and could not
  // answer if the test simply blocked.
  ASSERT_TRUE(replied.wait(5000));
  EXPECT_EQ(stub.Requests, 1);
  EXPECT_TRUE(dlg.Button()->isEnabled());
  ASSERT_EQ(dlg.edSearch()->count(), 2);
  EXPECT_EQ(dlg.edSearch()->itemText(1), QStringLiteral("Npgsql.Json"));

  // Choosing a hit and adding it takes the id as the caption and the version as the text, here
  // Npgsql and 8.0.1. The new row gets the focus.
  dlg.edSearch()->setCurrentIndex(0);
  dlg.ButtonClick();
  TPropertyRow* added = dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql"));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Text(), QStringLiteral("8.0.1"));
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), added);
  dlg.edSearch()->setCurrentIndex(1);
  dlg.ButtonClick();
  EXPECT_TRUE(dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql.Json"))->IsNull());

  // The text of an existing row focuses it and adds nothing.
  dlg.edSearch()->setCurrentIndex(-1);
  // With no list entry chosen, the typed text decides what the button does.
  dlg.edSearch()->setEditText(QStringLiteral("Existing"));
  dlg.ButtonClick();
  // The three rows are Existing, Npgsql and Npgsql.Json.
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 3);
  EXPECT_EQ(dlg.vgSetting()->FocusedRow()->Caption(), QStringLiteral("Existing"));

  // A name that is no package id is not taken.
  dlg.edSearch()->setEditText(QStringLiteral("bad name; x"));
  dlg.ButtonClick();
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 3);
  EXPECT_EQ(service.MessageTexts().last(), QStringLiteral("\"bad name; x\" is not a valid package name."));

  // A version typed into a row must be a version before OK.
  EXPECT_TRUE(dlg.CheckInput());
  // The check just above passed although Npgsql.Json has no version, so a null is accepted and
  // only a text that is there must look like a version. This one fails on its quote and brackets,
  // and the check moves the focus to its row.
  added->SetValue(QStringLiteral("8.0.1\" /><Evil"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), added);
  added->SetValue(QStringLiteral("8.0.2"));
  EXPECT_TRUE(dlg.CheckInput());

  // Delete asks, and removes the focused row on Yes only.
  EXPECT_TRUE(dlg.DeleteAction()->isEnabled());
  service.AnswerMessage(mrNo);
  dlg.DeleteCurrentRow();
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 3);
  service.AnswerMessage(mrYes);
  dlg.DeleteCurrentRow();
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 2);
  EXPECT_FALSE(dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql")));
  EXPECT_EQ(service.MessageTexts().last(), QStringLiteral("Are you sure you want to delete current row?"));
  // An answer left over would mean that an expected question never came up.
  EXPECT_EQ(service.Unanswered(), 0);
}

// A focused row is not enough: without SetAllowAdd(true) the delete action stays off.
TEST_F(SettingsDialogModes, DeleteIsOnlyOfferedInAddMode) {
  TfrmSetting dlg;
  dlg.LoadFromJson(QStringLiteral(R"({"A": "1"})"));
  dlg.vgSetting()->SetFocusedRow(dlg.vgSetting()->Rows()[0]);
  EXPECT_FALSE(dlg.DeleteAction()->isEnabled());
}

TEST_F(SettingsDialogModes, CustomFileChecks) {
  TScriptedDialogService service;
  const TZKTables tables = Demo().Project().Database().Tables();
  // Puts the current table and field on known places. The name check has to look at other tables,
  // and the loop shows whether it leaves the current ones where they were.
  tables.SetCurrent(QStringLiteral("products"));
  DemoTable(QStringLiteral("products")).Fields().SetCurrent(QStringLiteral("unit_price"));
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Custom File"));
  dlg.SetModel(&Model());
  TPropertyRow* name = AddText(dlg, "FileName", QString());
  struct Case {
    const char* name;
    // With 1 the current table's own name is accepted, with 0 it counts as taken: PRODUCTS with 0
    // is refused, products with 1 passes. Another object's name is refused with 1 too, as
    // Order_Totals shows.
    int tag;
    const char* message;  // "" when accepted
  };
  // Dots alone are no name, with or without blanks around them, but dots and hyphens inside one
  // are fine: " my-page.v2 " passes, outer blanks included. Existing names are compared without
  // regard to letter case, so ORDERS clashes with orders.
  for (const Case& c : {Case{"sub/page", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"  ", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"..", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{" . ", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"ORDERS", 0, "File name already exists."},
                        Case{"Order_Totals", 1, "File name already exists."},  // a view counts
                        Case{"PRODUCTS", 0, "File name already exists."},
                        Case{"products", 1, ""},
                        Case{" my-page.v2 ", 0, ""}}) {
    service.Clear();
    name->SetValue(QString::fromLatin1(c.name));
    dlg.Tag = c.tag;
    EXPECT_EQ(dlg.CheckInput(), *c.message == 0) << c.name;
    // value(0) gives an empty string when no message came, which matches the "" of an accepted
    // name, so one comparison serves both outcomes.
    EXPECT_EQ(service.MessageTexts().value(0), QString::fromLatin1(c.message)) << c.name;
    // The current table and field are the same on every way out.
    EXPECT_EQ(tables.CurrentTableName(), QStringLiteral("products")) << c.name;
    EXPECT_EQ(DemoTable(QStringLiteral("products")).Fields().CurrentFieldName(), QStringLiteral("unit_price")) << c.name;
  }
}

TEST_F(SettingsDialogModes, CustomFieldChecks) {
  TScriptedDialogService service;
  TZK& project = Demo();
  project.Project().Database().Tables().SetCurrent(QStringLiteral("orders"));
  const TZKFields fields = DemoTable(QStringLiteral("orders")).Fields();
  // Taken before the refused names, to show that none of them adds a field.
  const int count = fields.Count();
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Add Custom Field"));
  dlg.SetModel(&Model());
  TPropertyRow* name = AddText(dlg, "FldName", QString());
  TPropertyRow* sql = AddText(dlg, "FldSQL", QString());
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{" ", "Please enter field name."},
                        Case{"Bad Name", "Invalid field name. Please use alphanumeric characters only."},
                        Case{"NOTES", "Field 'NOTES' already exists."}}) {
    service.Clear();
    name->SetValue(QString::fromLatin1(c.name));
    EXPECT_FALSE(dlg.CheckInput()) << c.name;
    EXPECT_EQ(service.MessageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  EXPECT_EQ(fields.Count(), count);
  name->SetValue(QStringLiteral("Net"));
  // In this mode a passing CheckInput also adds the field to the project. The next case therefore
  // needs a new name, Net2.
  EXPECT_TRUE(dlg.CheckInput());
  ASSERT_TRUE(fields.Exists(QStringLiteral("Net")));
  EXPECT_TRUE(fields.Item(QStringLiteral("Net")).IsExpression());
  EXPECT_EQ(fields.Item(QStringLiteral("Net")).Expression(), QStringLiteral("''"));  // an empty expression is ''
  name->SetValue(QStringLiteral("Net2"));
  sql->SetValue(QStringLiteral(" Total * 2 "));
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_EQ(fields.Item(QStringLiteral("Net2")).Expression(), QStringLiteral("Total * 2"));

  // Editing: an unchanged expression closes without asking the component, which would
  // refuse it here (notes is no custom field).
  dlg.setWindowTitle(QStringLiteral("Edit Custom Field"));
  fields.SetCurrent(QStringLiteral("notes"));
  // Gives notes the text that the sql row holds once its outer blanks are cut, so the dialog sees
  // no change.
  ASSERT_TRUE(fields.Item(QStringLiteral("notes")).SetProperty(QStringLiteral("Expression"), QStringLiteral("Total * 2")));
  service.Clear();
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_TRUE(service.MessageTexts().isEmpty());
  sql->SetValue(QStringLiteral("Total * 3"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(), QStringList{"Failed to edit Custom Field.\r\nnotes is not a custom field"});
  // Net2 is a custom field, so the text refused for notes is stored here.
  fields.SetCurrent(QStringLiteral("Net2"));
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_EQ(fields.Item(QStringLiteral("Net2")).Expression(), QStringLiteral("Total * 3"));

  // A project without a database refuses the new field.
  ASSERT_TRUE(project.NewProject(QStringLiteral("empty")));
  dlg.setWindowTitle(QStringLiteral("Add Custom Field"));
  service.Clear();
  // The name row still holds Net2, which is valid and unknown to the new project. The name checks
  // pass, and the refusal comes from the component.
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(), QStringList{"Failed to add Custom Field.\r\nThe project has no database"});
}

TEST_F(SettingsDialogModes, CopyFieldSettingsMapsFieldsAndChecksTables) {
  TScriptedDialogService service;
  // A field whose name differs from the source's only in letter case.
  ASSERT_TRUE(Demo().AddCustomField(QStringLiteral("order_details"), QStringLiteral("Customer_ID"), QStringLiteral("1")));
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Copy Field Settings"));
  dlg.SetModel(&Model());
  TPropertyRow* source = dlg.rSourceTable();
  TPropertyRow* target = dlg.rTargetTable();
  ASSERT_TRUE(source && target);
  EXPECT_EQ(source->Caption(), QStringLiteral("Source table"));
  EXPECT_EQ(target->ImageIndex(), TfrmSetting::imgTable);
  const QStringList tables{QString(), QStringLiteral("orders"), QStringLiteral("order_details")};
  source->SetItems(tables);
  target->SetItems(tables);

  // The checks run in a fixed order, source, target, then both the same, and stop at the first
  // failure. A missing table gets the focus on its row.
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), source);
  dlg.vgSetting()->PostValue(source, QStringLiteral("orders"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), target);
  dlg.vgSetting()->PostValue(target, QStringLiteral("orders"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(),
            (QStringList{"Missing source table.", "Missing target table.",
                         "Source table and target table should not be the same table."}));

  // With both tables known, posting the target fills its child rows: one per field of
  // order_details, each offering the fields of orders after an empty entry.
  dlg.vgSetting()->PostValue(target, QStringLiteral("order_details"));
  const QList<TPropertyRow*> mapping = target->Children();
  QStringList captions;
  for (const TPropertyRow* row : mapping) captions << row->Caption();
  // The first, empty name is dropped.
  ASSERT_EQ(captions, (QStringList{"order_id", "product_id", "quantity", "unit_price", "Customer_ID"}));
  EXPECT_EQ(mapping[0]->Text(), QStringLiteral("order_id"));
  EXPECT_EQ(mapping[4]->Text(), QStringLiteral("customer_id"));  // same name, any letter case
  // orders has no product_id, so nothing is preselected. Such an open mapping does not stop the
  // check below.
  EXPECT_TRUE(mapping[1]->IsNull());
  EXPECT_EQ(mapping[1]->Items(), (QStringList{"", "order_id", "customer_id", "order_date", "shipped", "notes"}));
  EXPECT_EQ(mapping[1]->DropDownRows(), 12);
  EXPECT_TRUE(dlg.CheckInput());
}
