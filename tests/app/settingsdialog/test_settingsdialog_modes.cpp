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

#include "descriptors/txmlnode.h"
#include "platform/registry/tsettingsstore.h"
#include "settingsdialogtest.h"

namespace {

// Reads the captions in row order, so one list comparison checks the order and the number of rows
// together.
QStringList Captions(const TPropertyGrid* grid) {
  QStringList captions;
  for (const TPropertyRow* row : grid->Rows()) captions << row->Caption();
  return captions;
}

// The name also serves as the caption, so a row made here can be found by either. The returned
// pointer lets a test change the value between checks.
TPropertyRow* AddText(TfrmSetting& dlg, const char* name, const QString& value) {
  TPropertyRow* row = dlg.vgSetting()->AddRow(QString::fromLatin1(name), QString::fromLatin1(name), ekText);
  row->SetValue(value);
  return row;
}

}  // namespace

TEST(SettingsDialogModes, LanguagesAreCheckRowsAndOneMustBeChosen) {
  TScriptedDialogService service;
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Languages"));
  dlg.SetBaseFolder(testsupport::SourceDir() + QStringLiteral("/basefolder"));
  EXPECT_FALSE(dlg.CheckInput());  // no rows at all
  // The row names show the position in this list: the file that cannot be found gives no row but
  // still uses up its number, so the two rows are _0 and _2, not _0 and _1. The flags decide the
  // start value: english.xml with true, false shows False, and german.xml with false, false starts
  // null.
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
  // Neither False nor null counts as chosen, so two rows without a tick are refused just like the
  // empty grid above.
  EXPECT_FALSE(dlg.CheckInput());
  rows[1]->SetValue(QStringLiteral("True"));
  EXPECT_TRUE(dlg.CheckInput());
  // One message comes from the check on the empty grid and one from the check with nothing ticked.
  // The accepted check in between adds none.
  EXPECT_EQ(service.MessageTexts(),
            (QStringList{"No languages are selected.", "No languages are selected."}));
}

TEST(SettingsDialogModes, FieldNameRowsFromNodes) {
  const TXMLDocumentRef sql = LoadXmlDocument(BaseFolder() + QStringLiteral("src/sql.xml"));
  QList<QDomElement> nodes;
  // Walks the statements for the one whose id is AuditTrail and collects its field elements, the
  // form in which LoadFromNodes takes its rows.
  for (QDomElement s = sql->documentElement().firstChildElement(QStringLiteral("statements")).firstChildElement();
       !s.isNull(); s = s.nextSiblingElement())
    if (s.attribute(QStringLiteral("id")) == QStringLiteral("AuditTrail"))
      for (QDomElement f = s.firstChildElement(QStringLiteral("field")); !f.isNull();
           f = f.nextSiblingElement(QStringLiteral("field")))
        nodes << f;
  ASSERT_GT(nodes.size(), 2);

  TFakeSettingModel model;
  model.AuditTable = QStringLiteral("audit");
  // The list starts with an empty name, the blank choice that field lists carry in front of the
  // real fields.
  model.Fields[QStringLiteral("audit")] = {QString(), QStringLiteral("id"), QStringLiteral("when")};
  model.Settings[QStringLiteral("AuditTrailId")] = QStringLiteral("id");
  // This field is not in the audit table. The row must come up null and the stored setting must be
  // blanked too, or the project would keep pointing at a field that does not exist.
  model.Settings[QStringLiteral("AuditTrailDateTime")] = QStringLiteral("gone");
  TfrmSetting dlg;
  dlg.SetModel(&model);
  dlg.LoadFromNodes(nodes);
  EXPECT_EQ(dlg.Help, QStringLiteral("aspsetup.htm#audit"));
  TPropertyRow* id = dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Caption(), QStringLiteral("ID"));
  EXPECT_EQ(id->Kind(), ekList);
  EXPECT_EQ(id->DropDownRows(), 12);
  EXPECT_EQ(id->ImageIndex(), TfrmSetting::imgField);
  EXPECT_EQ(id->Text(), QStringLiteral("id"));
  EXPECT_TRUE(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailDateTime"))->IsNull());
  EXPECT_EQ(model.Settings.value(QStringLiteral("AuditTrailDateTime")).toString(), QString());

  // Without an audit table there are no fields to choose from, so the same row becomes a plain
  // text row and shows the stored value "id" unchecked. The rows are looked up again after this
  // second load instead of through the earlier pointer.
  model.AuditTable.clear();
  dlg.LoadFromNodes(nodes);
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"))->Kind(), ekText);
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("AuditTrailId"))->Text(), QStringLiteral("id"));
}

TEST(SettingsDialogModes, JsonMembersKeepTheirOrder) {
  TfrmSetting dlg;
  // The row loaded from the definition stays first, because LoadFromJson appends to the rows
  // already there.
  dlg.LoadFromFile(SettingText({R"(<section name="S"><setting name="Kept" id="Kept"/></section>)"}), false);
  // The names are deliberately not in alphabetical order. A QJsonObject sorts its keys and would
  // give Alpha, Mid, None, Zeta, so the order in the text has to be kept some other way. The
  // number 3 arrives as the text "3", and null as a null row rather than an empty text.
  dlg.LoadFromJson(QStringLiteral(R"( {"Zeta": "1.0.0", "Alpha": "2.0", "Mid": 3, "None": null} )"));
  EXPECT_EQ(Captions(dlg.vgSetting()), (QStringList{"Kept", "Zeta", "Alpha", "Mid", "None"}));
  const QList<TPropertyRow*> rows = dlg.vgSetting()->Rows();
  EXPECT_EQ(rows[1]->Text(), QStringLiteral("1.0.0"));
  EXPECT_EQ(rows[3]->Text(), QStringLiteral("3"));
  EXPECT_TRUE(rows[4]->IsNull());
  // Input that is empty, is not JSON, or is JSON but not an object must leave the five rows as
  // they are, with no row added and none removed.
  for (const char* ignored : {"", "  ", "[1,2]", "not json", "\"text\""}) {
    dlg.LoadFromJson(QString::fromLatin1(ignored));
    EXPECT_EQ(dlg.vgSetting()->RowCount(), 5) << ignored;
  }
}

namespace {

// A package service on the loopback interface: answers every GET with the body.
class TPackageStub : public QObject {
 public:
  explicit TPackageStub(QByteArray body) : FBody(std::move(body)) {
    // No port is given, so the system picks a free one and parallel runs do not collide. Address()
    // reads the port back and is therefore useful only after this call.
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = FServer.nextPendingConnection();
      // The socket is also the context object, so the handler goes away together with the
      // connection it serves.
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (!socket->readAll().contains("\r\n\r\n")) return;
        ++Requests;
        // Content-Length is computed from the body, so the client knows where the reply ends
        // whatever body the test passes in.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        // disconnectFromHost() waits until the pending bytes are written before it closes, so the
        // reply is not cut off.
        socket->disconnectFromHost();
      });
    });
  }
  QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
  // Counts the answered requests, which lets a test prove that something was not asked.
  int Requests = 0;

 private:
  QTcpServer FServer;
  QByteArray FBody;
};

}  // namespace

TEST(SettingsDialogModes, AddModeSearchesPackagesAndChecksWhatIsAdded) {
  // The second package has no version on purpose: adding it later must give a row with a null
  // value. The stub sends this same body whatever is searched for, so the test covers the handling
  // of the reply, not the filtering.
  TPackageStub stub(R"({"totalHits": 2, "data": [{"id": "Npgsql", "version": "8.0.1"}, {"id": "Npgsql.Json"}]})");
  // The address is stored before the dialog is created, so the search finds the stub whether it
  // reads the setting early or late.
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
  // The handler is called directly, so the test does not depend on the real search delay.
  dlg.Timer1Timer();
  EXPECT_FALSE(dlg.PackageSearch()->Busy());
  dlg.IsInternetConnected = [] { return true; };
  // The spy has to exist before the request starts, or a quick reply could be missed.
  QSignalSpy replied(dlg.PackageSearch(), &TNuGetPackageSearch::Replied);
  dlg.Timer1Timer();
  EXPECT_TRUE(dlg.PackageSearch()->Busy());
  // The button is disabled while a search is running and comes back with the reply, so nothing can
  // be added from a list that is about to change.
  EXPECT_FALSE(dlg.Button()->isEnabled());
  ASSERT_TRUE(replied.wait(5000));
  // One request in total also confirms that the offline attempt sent nothing.
  EXPECT_EQ(stub.Requests, 1);
  EXPECT_TRUE(dlg.Button()->isEnabled());
  ASSERT_EQ(dlg.edSearch()->count(), 2);
  EXPECT_EQ(dlg.edSearch()->itemText(1), QStringLiteral("Npgsql.Json"));

  dlg.edSearch()->setCurrentIndex(0);
  dlg.ButtonClick();
  // The package id becomes the caption and the version becomes the value. The new row also takes
  // the focus, ready for the version to be edited.
  TPropertyRow* added = dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql"));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Text(), QStringLiteral("8.0.1"));
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), added);
  dlg.edSearch()->setCurrentIndex(1);
  dlg.ButtonClick();
  EXPECT_TRUE(dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql.Json"))->IsNull());

  // The text of an existing row focuses it and adds nothing.
  dlg.edSearch()->setCurrentIndex(-1);
  // With the index at -1 no list entry is selected, so the button has only the typed text to go
  // by.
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
  // The check just before passed although Npgsql.Json has no version, so a null value is allowed.
  // This text starts like a version but goes on with a quote and markup, so the whole value has to
  // match, not just its beginning. The refused row gets the focus.
  added->SetValue(QStringLiteral("8.0.1\" /><Evil"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), added);
  added->SetValue(QStringLiteral("8.0.2"));
  EXPECT_TRUE(dlg.CheckInput());

  // Delete asks, and removes the focused row on Yes only.
  EXPECT_TRUE(dlg.DeleteAction()->isEnabled());
  // Answers are queued before the call that asks, because the question is answered while
  // DeleteCurrentRow is still running. The focus is still on the Npgsql row from the refused
  // check, so that is the row a Yes removes.
  service.AnswerMessage(mrNo);
  dlg.DeleteCurrentRow();
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 3);
  service.AnswerMessage(mrYes);
  dlg.DeleteCurrentRow();
  EXPECT_EQ(dlg.vgSetting()->RowCount(), 2);
  // The row is searched for by its caption, since the pointer kept from adding it must not be
  // relied on after the delete.
  EXPECT_FALSE(dlg.vgSetting()->RowByCaption(QStringLiteral("Npgsql")));
  EXPECT_EQ(service.MessageTexts().last(), QStringLiteral("Are you sure you want to delete current row?"));
  EXPECT_EQ(service.Unanswered(), 0);
}

// A focused row alone is not enough: without SetAllowAdd(true) the action stays disabled, although
// there is a row it could delete.
TEST(SettingsDialogModes, DeleteIsOnlyOfferedInAddMode) {
  TfrmSetting dlg;
  dlg.LoadFromJson(QStringLiteral(R"({"A": "1"})"));
  dlg.vgSetting()->SetFocusedRow(dlg.vgSetting()->Rows()[0]);
  EXPECT_FALSE(dlg.DeleteAction()->isEnabled());
}

TEST(SettingsDialogModes, CustomFileChecks) {
  TScriptedDialogService service;
  TFakeSettingModel model;
  // Only the table names matter here, so empty field lists are enough to make both names count as
  // taken.
  model.Fields[QStringLiteral("Orders")] = {};
  model.Fields[QStringLiteral("Report1")] = {};
  model.CurrentTable = QStringLiteral("Report1");
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Custom File"));
  dlg.SetModel(&model);
  TPropertyRow* name = AddText(dlg, "FileName", QString());
  struct Case {
    const char* name;
    int tag;
    const char* message;  // "" when accepted
  };
  // Names are trimmed and then compared without regard to case: " . " fails as ".", and ORDERS
  // clashes with Orders. Tag decides about the current table's own name: report1 is taken with Tag
  // 0 but accepted with Tag 1, where the file may keep its name. Dashes and inner dots are
  // allowed, so " my-page.v2 " passes.
  for (const Case& c : {Case{"sub/page", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"  ", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"..", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{" . ", 0, "Invalid file name. Please use alphanumeric characters only."},
                        Case{"ORDERS", 0, "File name already exists."},
                        Case{"report1", 0, "File name already exists."},
                        Case{"report1", 1, ""},
                        Case{" my-page.v2 ", 0, ""}}) {
    // Cleared for each case, so that the first message belongs to the case being checked.
    service.Clear();
    name->SetValue(QString::fromLatin1(c.name));
    dlg.Tag = c.tag;
    EXPECT_EQ(dlg.CheckInput(), *c.message == 0) << c.name;
    // value(0) gives an empty string when no message was shown, which matches the "" of the
    // accepted cases without a separate branch.
    EXPECT_EQ(service.MessageTexts().value(0), QString::fromLatin1(c.message)) << c.name;
    EXPECT_EQ(model.Bookmarks, 0) << c.name;  // restored on every way out
  }
}

TEST(SettingsDialogModes, CustomFieldChecks) {
  TScriptedDialogService service;
  TFakeSettingModel model;
  model.CurrentTable = QStringLiteral("Orders");
  model.Fields[QStringLiteral("Orders")] = {QStringLiteral("OrderID"), QStringLiteral("Total")};
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Add Custom Field"));
  dlg.SetModel(&model);
  TPropertyRow* name = AddText(dlg, "FldName", QString());
  TPropertyRow* sql = AddText(dlg, "FldSQL", QString());
  struct Case {
    const char* name;
    const char* message;
  };
  // The checks go from an empty name through its characters to duplicates, and the duplicate check
  // ignores case: "total" is refused because of Total, and the message quotes the name as typed.
  for (const Case& c : {Case{" ", "Please enter field name."},
                        Case{"Bad Name", "Invalid field name. Please use alphanumeric characters only."},
                        Case{"total", "Field 'total' already exists."}}) {
    service.Clear();
    name->SetValue(QString::fromLatin1(c.name));
    EXPECT_FALSE(dlg.CheckInput()) << c.name;
    EXPECT_EQ(service.MessageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // None of the refused names got as far as the model.
  EXPECT_TRUE(model.Calls.isEmpty());
  name->SetValue(QStringLiteral("Net"));
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_EQ(model.Calls.last(), QStringLiteral("Add|Orders|Net|''"));  // an empty expression is ''
  // A refusal by the model keeps the dialog open and shows the model's error under a fixed first
  // line, with the blanks around it trimmed.
  model.Succeed = false;
  model.Error = QStringLiteral("  duplicate  ");
  sql->SetValue(QStringLiteral(" Total * 2 "));
  service.Clear();
  EXPECT_FALSE(dlg.CheckInput());
  // The expression is trimmed too, so " Total * 2 " reaches the model as "Total * 2".
  EXPECT_EQ(model.Calls.last(), QStringLiteral("Add|Orders|Net|Total * 2"));
  EXPECT_EQ(service.MessageTexts(), QStringList{"Failed to add Custom Field.\r\nduplicate"});

  // Editing: an unchanged expression closes without asking the model.
  dlg.setWindowTitle(QStringLiteral("Edit Custom Field"));
  model.Calls.clear();
  // The FldSQL row still holds " Total * 2 " with its blanks. It counts as unchanged against the
  // model's "Total * 2", so the comparison is made on the trimmed text. The new title alone has
  // switched the same dialog from adding to editing.
  model.CurrentField = QStringLiteral("Net");
  model.Expression = QStringLiteral("Total * 2");
  EXPECT_TRUE(dlg.CheckInput());
  EXPECT_TRUE(model.Calls.isEmpty());
  // The model is still set to fail, so this shows both that a changed expression is sent and that
  // its error is reported with the wording for editing.
  sql->SetValue(QStringLiteral("Total * 3"));
  service.Clear();
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(model.Calls, QStringList{"Edit|Orders|Net|Total * 3"});
  EXPECT_EQ(service.MessageTexts(), QStringList{"Failed to edit Custom Field.\r\nduplicate"});
  model.Succeed = true;
  EXPECT_TRUE(dlg.CheckInput());
}

TEST(SettingsDialogModes, CopyFieldSettingsMapsFieldsAndChecksTables) {
  TScriptedDialogService service;
  TFakeSettingModel model;
  // Both lists begin with the blank entry, and the two id fields differ only in case, which the
  // automatic mapping has to cope with.
  model.Fields[QStringLiteral("Orders")] = {QString(), QStringLiteral("OrderID"), QStringLiteral("Total")};
  model.Fields[QStringLiteral("Archive")] = {QString(), QStringLiteral("orderid"), QStringLiteral("Sum")};
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Copy Field Settings"));
  dlg.SetModel(&model);
  TPropertyRow* source = dlg.rSourceTable();
  TPropertyRow* target = dlg.rTargetTable();
  ASSERT_TRUE(source && target);
  EXPECT_EQ(source->Caption(), QStringLiteral("Source table"));
  EXPECT_EQ(target->ImageIndex(), TfrmSetting::imgTable);
  const QStringList tables{QString(), QStringLiteral("Orders"), QStringLiteral("Archive")};
  source->SetItems(tables);
  target->SetItems(tables);

  // The checks stop at the first problem: the missing source, then the missing target, then the
  // same table chosen twice. Each step below repairs one of them, so the three messages appear in
  // that order.
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), source);
  dlg.vgSetting()->PostValue(source, QStringLiteral("Orders"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(dlg.vgSetting()->FocusedRow(), target);
  dlg.vgSetting()->PostValue(target, QStringLiteral("Orders"));
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(),
            (QStringList{"Missing source table.", "Missing target table.",
                         "Source table and target table should not be the same table."}));

  // Choosing a valid target creates one child row per target field. Archive has three entries, of
  // which the blank one is dropped, leaving orderid and Sum.
  dlg.vgSetting()->PostValue(target, QStringLiteral("Archive"));
  const QList<TPropertyRow*> mapping = target->Children();
  ASSERT_EQ(mapping.size(), 2);  // the first, empty name is dropped
  EXPECT_EQ(mapping[0]->Caption(), QStringLiteral("orderid"));
  EXPECT_EQ(mapping[0]->Text(), QStringLiteral("OrderID"));  // same name, any letter case
  // Sum has no namesake in Orders, so it starts unmapped. Its list offers all the source fields,
  // including the blank entry.
  EXPECT_TRUE(mapping[1]->IsNull());
  EXPECT_EQ(mapping[1]->Items(), model.Fields[QStringLiteral("Orders")]);
  EXPECT_EQ(mapping[1]->DropDownRows(), 12);
  // An unmapped field does not block OK; only the choice of tables is required.
  EXPECT_TRUE(dlg.CheckInput());
}
