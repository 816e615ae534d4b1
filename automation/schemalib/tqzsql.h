#pragma once
// The connection object qzSQL: connects directly through the library's current data module
// (the schema engine reads) or through the HTTP tunnel script, and hands out table objects.
// Database and tunnel failures go into Error; the members succeed.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "libs/platform/com/com.h"
#include "libs/schemaengine/tschemaengine.h"
#include "automation/schemalib/qzsqlx2.h"

struct TQzDataModule;
struct TTunnelRequest;
struct TTunnelKind;
class TXMLDravikType;

class TqzSQL : public TComObject<IqzSQL> {
 public:
  TqzSQL();
  ~TqzSQL();

  HRESULT STDMETHODCALLTYPE LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password,
                                   LONG Port, BSTR ConnectionMethod, BSTR URL, BSTR Encoding,
                                   BSTR QuoteChr) override;
  HRESULT STDMETHODCALLTYPE UnLoadDb() override;
  HRESULT STDMETHODCALLTYPE GetTable(BSTR ATableName, IDispatch** Value) override;
  HRESULT STDMETHODCALLTYPE TableExists(BSTR Name, VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_Error(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_DatabaseNames(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_AppHandle(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_ServerType(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_ServerType(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_RegPath(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_RegPath(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_DbQuote(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE GetView(BSTR AName, BSTR ASQL, IDispatch** Value) override;
  HRESULT STDMETHODCALLTYPE get_ServerVersion(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_Schema(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Schema(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_TableCount(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE TableName(LONG Index, BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE TableType(LONG Index, BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_SsLCaCert(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SsLCaCert(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_SslCert(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SslCert(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_SslCipherList(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SslCipherList(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_SslKey(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SslKey(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_SslMode(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SslMode(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_ClientLibrary(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_ClientLibrary(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_EncryptionAlgorithm(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_EncryptionAlgorithm(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_EncryptionKey(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_EncryptionKey(BSTR Value) override;

 private:
  // The current data module with the engine pointed at it; null (and Error set) when the
  // connection object that made it was freed.
  std::shared_ptr<TQzDataModule> Bind();
  void CopyFromEngine();
  const TSchemaTableInfo& Entry(LONG Index) const;

  // The tunnel's requests.
  QString TunnelUrl(int Command) const;
  TTunnelKind TunnelKind() const;
  bool ProbeHttpTunnel();
  void LoadTunnelTables();
  void OpenThroughDriverTunnel();
  // Reads a reply into Doc; false with Error set when it is empty or no reply document.
  bool ParseTunnelReply(const QString& Reply, std::unique_ptr<TXMLDravikType>* Doc);
  // Sends one request and reads its reply into Doc; false with Error set on any failure. A
  // registry value of the wrong type raises (a COM error) where RegistryFaultsRaise.
  bool TunnelRequest(int Command, const QString* Body, bool RegistryFaultsRaise,
                     std::unique_ptr<TXMLDravikType>* Doc);
  IDispatch* TunnelGetTable(const QString& ATableName);
  IDispatch* TunnelGetView(const QString& AName, const QString& ASQL);

  std::shared_ptr<TQzDataModule> FOwnDm;  // made by this object; current until a newer one
  std::unique_ptr<TSchemaEngine> FEngine;  // server type, schema, options; the direct readers
  LONG FAppHandle = 0;
  std::vector<TSchemaTableInfo> FTblList;
  QStringList FDbList;
  QString FError;
  QString FXML;
  QString FHost, FDatabaseName, FUser, FPassword;
  LONG FPort = 0;
  int FServerVersion = 0;
  QString FConnectionMethod;
  QString FURL;
  QString FEncoding;
  QChar FQuoteChr;
  QString FRegPath;
};
