/*
 * Drives the schema library through its COM objects and turns the answers into strings and lists
 * that tests can compare. Connect makes the connection object through Create, which registers the
 * library first, and then Load sets the server type and opens the database. Item, Count and Prop
 * reach collections and their objects by property name, and Dump and Names build their text from
 * these. A failed property or method call is noted with EXPECT, so the helper still returns and
 * the test goes on. TTunnelScript runs the tunnel as a child process and has no URL until that
 * process has printed its port.
 */
#include "qztesthelpers.h"

#include <QFile>
#include <mutex>

#include "support/testsupport.h"

void RegisterQzLibrary() {
  static std::once_flag once;
  // A failed ASSERT leaves only the lambda, so the flag counts as done even then and later calls
  // do not register again.
  std::call_once(once, [] {
    CoInitialize(nullptr);  // the test thread is the client's apartment
    QProcess p;
    p.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(QZSQLX2_LIBRARY)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  });
}

QString Text(const std::function<HRESULT(BSTR*)>& Get) {
  TBStr b;
  const HRESULT hr = Get(b.Out());
  EXPECT_EQ(hr, S_OK) << ComTakeErrorDescription().toStdString();
  return b.ToString();
}

void Load(IqzSQL* S, const TLoad& L) {
  // A null type skips the setter, so a reloaded object keeps the server kind it had; an empty but
  // non-null string is still passed on.
  if (!L.ServerType.isNull()) {
    EXPECT_EQ(S->put_ServerType(TBStr(L.ServerType).Get()), S_OK);
  }
  const HRESULT hr = S->LoadDb(TBStr(L.Host).Get(), TBStr(L.Database).Get(), TBStr(L.User).Get(),
                               TBStr(L.Password).Get(), L.Port, TBStr(L.Method).Get(), TBStr(L.Url).Get(),
                               TBStr(L.Encoding).Get(), TBStr(L.Quote).Get());
  // S_OK is expected even when the server refuses the login; that failure is read from the object
  // through Error.
  EXPECT_EQ(hr, S_OK) << ComTakeErrorDescription().toStdString();
}

TComPtr<IqzSQL> Connect(const TLoad& L) {
  TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
  if (s) Load(s.Get(), L);
  return s;
}

QString Error(IqzSQL* S) {
  return Text([&](BSTR* b) { return S->get_Error(b); });
}

QStringList Listed(IqzSQL* S) {
  LONG n = 0;
  EXPECT_EQ(S->get_TableCount(&n), S_OK);
  QStringList out;
  for (LONG i = 0; i < n; ++i) {
    out << Text([&](BSTR* b) { return S->TableName(i, b); }) + ":" +
               Text([&](BSTR* b) { return S->TableType(i, b); });
  }
  return out;
}

TComPtr<IDispatch> Item(IDispatch* Collection, int Index) {
  TOleVariant r;
  QString err;
  EXPECT_EQ(DispatchGet(Collection, "Item", &r, {Index}, &err), S_OK) << err.toStdString();
  return TComPtr<IDispatch>(r.Dispatch());
}

int Count(IDispatch* Collection) {
  // -1 tells a missing collection from an empty one, and loops that run up to Count then do
  // nothing.
  if (!Collection) return -1;
  TOleVariant r;
  EXPECT_EQ(DispatchGet(Collection, "Count", &r), S_OK);
  return r.ToInt();
}

namespace {
QString Prop(IDispatch* O, const char* Name) {
  TOleVariant r;
  QString err;
  EXPECT_EQ(DispatchGet(O, Name, &r, {}, &err), S_OK) << Name << ": " << err.toStdString();
  // Empty and null variants get marks of their own, so a dump tells them from an empty string.
  if (r.IsEmpty()) return "<empty>";
  if (r.IsNull()) return "<null>";
  return r.ToString();
}
}  // namespace

QString TableName(IDispatch* Table) { return Table ? Prop(Table, "Name") : QString("<none>"); }

QString Dump(IDispatch* Table, const QStringList& Properties) {
  if (!Table) return "<none>";
  QString s = Prop(Table, "Name") + " " + Prop(Table, "TableType") + " pk=" + Prop(Table, "PKField") +
              " schema=" + Prop(Table, "Schema") + "\n";
  TOleVariant fields;
  EXPECT_EQ(DispatchGet(Table, "Fields", &fields), S_OK);
  // f is borrowed from the variant, so fields has to live until the loop ends.
  IDispatch* f = fields.Dispatch();
  for (int i = 0; i < Count(f); ++i) {
    TComPtr<IDispatch> x = Item(f, i);
    QStringList parts;
    // The order matters: tests look for runs of neighbours such as "ADOAttributes=4
    // Required=False".
    static const QStringList all{"Name", "ADODataType", "NativeDataType", "ADOAttributes", "Required",
                                 "ReadOnly", "Size", "DefaultValue", "FieldTagValues", "IsEnum", "IsSet",
                                 "AutoIncrement", "Unique", "DataTypeName", "IsPrimaryKey"};
    for (const QString& p : Properties.isEmpty() ? all : Properties) {
      parts << p + "=" + Prop(x.Get(), p.toUtf8().constData());
    }
    s += "  " + parts.join(" ") + "\n";
  }
  return s;
}

QStringList Names(IDispatch* Tables) {
  QStringList out;
  for (int i = 0; i < Count(Tables); ++i) out << TableName(Item(Tables, i).Get());
  return out;
}

TTunnelScript::TTunnelScript(bool Canned, const QStringList& Options) {
  QStringList args{"--log", FDir.filePath("requests.log")};
  if (Canned) args << "--canned" << ReplyPath();
  // Only the error channel is forwarded; standard output stays readable here for the PORT line.
  FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcess.start(QStringLiteral(SCHEMA_TUNNEL), args + Options);
  if (!FProcess.waitForStarted(10000)) {
    ADD_FAILURE() << "the tunnel script did not start";
    return;
  }
  // Output may arrive in pieces, so this waits for a whole line and gives up after ten seconds of
  // silence or when the process ends.
  while (!FProcess.canReadLine() && FProcess.waitForReadyRead(10000)) {
  }
  const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
  if (!line.startsWith("PORT ")) {
    ADD_FAILURE() << "the tunnel script said: " << line.toStdString();
    return;
  }
  // Dropping the five characters of "PORT " turns "PORT 8123" into 8123. After either early return
  // above the URL stays empty.
  FUrl = QStringLiteral("http://127.0.0.1:%1/tunnel.php").arg(line.mid(5));
}

TTunnelScript::~TTunnelScript() {
  // The process is ended before the members go, as the temporary folder holds its log.
  FProcess.kill();
  FProcess.waitForFinished(5000);
}

QStringList TTunnelScript::Requests() const {
  return QString::fromUtf8(testsupport::ReadAll(FDir.filePath("requests.log"))).split('\n', Qt::SkipEmptyParts);
}

void TTunnelScript::SetReply(const QByteArray& Reply) const { testsupport::WriteAll(ReplyPath(), Reply); }

QString FillScratch(TScratchDb& Db, const TServerCase& Case) {
  if (!Db.Error().isEmpty()) return Db.Error();
  // Splitting at a semicolon with a line break leaves a semicolon inside a line alone.
  for (const QString& sql : QString(Case.Script).split(";\n", Qt::SkipEmptyParts)) {
    const QString e = Db.Exec(sql);
    if (!e.isEmpty()) return sql + ": " + e;
  }
  return {};
}

std::string ServerCaseName(const ::testing::TestParamInfo<TServerCase>& Info) { return Info.param.Driver; }
