#pragma once
// The query object: runs the client's statement on the library's current connection and reads
// the result row by row. It borrows the data module's query component; image BLOBs come back
// as PNG files in a private folder of the object's, removed when the object is freed.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "libs/platform/com/com.h"
#include "automation/schemalib/qzsqlx2.h"

struct TQzDataModule;
struct TQzQueryComponent;
class QSqlQuery;

class TqzSQLQuery : public TComObject<IqzSQLQuery> {
 public:
  TqzSQLQuery();
  ~TqzSQLQuery();

  HRESULT STDMETHODCALLTYPE Next() override;
  HRESULT STDMETHODCALLTYPE get_Eof(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_SQL(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_SQL(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Open() override;
  HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE GetName(LONG Index, BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE GetValue(LONG Index, VARIANT* Value) override;
  HRESULT STDMETHODCALLTYPE IsBlob(LONG Index, VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE First() override;
  HRESULT STDMETHODCALLTYPE Close() override;

 private:
  // The bound component; raises when there is none or its data module was freed. The
  // module is kept alive through Keep for the member's call.
  TQzQueryComponent& Component(std::shared_ptr<TQzDataModule>* Keep);
  // The open result; raises when the component has none.
  QSqlQuery& Result(std::shared_ptr<TQzDataModule>* Keep);
  int CheckIndex(QSqlQuery& Q, LONG Index);
  QString SavePng(const QByteArray& Bytes);

  QString FSQL;
  std::weak_ptr<TQzDataModule> FDataModule;
  bool FBound = false;
  bool FAdo = false;  // bound to "ADOQuery3", else "UniQuery3"
  std::unique_ptr<QTemporaryDir> FImageDir;
  int FImageCount = 0;
};
