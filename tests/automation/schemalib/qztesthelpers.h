#pragma once
// Shared by the schema library's tests: the library registered for the test process's user,
// objects made by ProgID, a table read back as text, and the tunnel script as a process.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "libs/schemaengine/scratchdb.h"
#include "libs/platform/com/com.h"
#include "automation/schemalib/qzsqlx2.h"

// Registers the library with corvregsvr once per process.
void RegisterQzLibrary();

template <class Itf>
TComPtr<Itf> Create(const QString& ProgId) {
  RegisterQzLibrary();
  TComPtr<Itf> p;
  const HRESULT hr = ComCreateObject(ProgId, TComIid<Itf>::Value(), p.OutVoid());
  EXPECT_EQ(hr, S_OK) << ComErrorText(hr).toStdString() << " " << ComTakeErrorDescription().toStdString();
  return p;
}

struct TLoad {
  QString ServerType, Host, Database, User, Password;
  int Port = 0;
  QString Method = "DIRECT", Url, Encoding, Quote;
};
// A connection object with the server type set and LoadDb called.
TComPtr<IqzSQL> Connect(const TLoad& L);
void Load(IqzSQL* S, const TLoad& L);
QString Error(IqzSQL* S);
QString Text(const std::function<HRESULT(BSTR*)>& Get);
// The listed entries as "name:TYPE" lines (TableType of each entry).
QStringList Listed(IqzSQL* S);

TComPtr<IDispatch> Item(IDispatch* Collection, int Index);
int Count(IDispatch* Collection);
QString TableName(IDispatch* Table);
// A table with its fields, every property, as one line per field.
QString Dump(IDispatch* Table, const QStringList& Properties = {});
// The names of the tables of a collection.
QStringList Names(IDispatch* Tables);

// The tunnel script, started on 127.0.0.1 with the given options and stopped at the end.
class TTunnelScript {
 public:
  // Canned: every tunnel request gets the reply of SetReply.
  explicit TTunnelScript(bool Canned = false, const QStringList& Options = {});
  ~TTunnelScript();
  QString Url() const { return FUrl; }
  // The requests logged so far, one per line.
  QStringList Requests() const;
  // A canned reply for every tunnel request (--canned mode).
  void SetReply(const QByteArray& Reply) const;
  QString ReplyPath() const { return FDir.filePath("reply.xml"); }

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
  QString FUrl;
};

// A server kind of the test servers with the statements of its fixture (";\n" between them).
struct TServerCase {
  const char* Kind;
  const char* Driver;
  testsupport::ServerFacts (*Facts)();
  const char* Script;
};
// Runs the case's statements in the scratch database; the first failure's text, else empty.
QString FillScratch(TScratchDb& Db, const TServerCase& Case);
std::string ServerCaseName(const ::testing::TestParamInfo<TServerCase>& Info);
