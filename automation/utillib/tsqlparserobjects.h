#pragma once
// SQLParser and SQLParser2: SELECT statements taken apart by our parser, in the dialect of a
// database-kind code.
#include <optional>

#include "libs/platform/com/tcomobject.h"
#include "libs/sqlparser/tsqlparser.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TSQLParser : public TComObject<ISQLParser> {
 public:
  TSQLParser();
  HRESULT STDMETHODCALLTYPE get_RelCount(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE FirstRel() override;
  HRESULT STDMETHODCALLTYPE NextRel() override;
  HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_LeftTbl(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_LeftCol(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_RightTbl(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_RightCol(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_Updatable(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_Tables(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE get_JoinType(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE ParseSQL(BSTR ASQL) override;
  HRESULT STDMETHODCALLTYPE get_DbType(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_DbType(LONG Value) override;

 private:
  // The link under the cursor: null when there is none to read (an empty answer); raises
  // past the last link.
  const TSqlJoinLink* CurrentLink() const;
  // The number of links: 0 unless the FROM clause has more than one data source.
  LONG RelCount() const;
  QString LinkText(QString (*APart)(const TSqlSelect&, const TSqlJoinLink&)) const;

  LONG FDbType = 0;
  std::optional<TSqlSelect> FFromClause;  // the first SELECT of the last statement that parsed
  LONG FIndex = -1;
  bool FUpdatable = false;
};

class TSQLParser2 : public TComObject<ISQLParser2> {
 public:
  TSQLParser2();
  HRESULT STDMETHODCALLTYPE ParseSQL(BSTR ASQL, LONG AType, VARIANT_BOOL* Result) override;
  HRESULT STDMETHODCALLTYPE GetScript(BSTR AnAlias, BSTR* Expression, BSTR* Table, BSTR* Field,
                                      VARIANT_BOOL* IsAlias) override;
  HRESULT STDMETHODCALLTYPE GetClause(BSTR* sSelect, BSTR* sWhere, BSTR* sGroupBy, BSTR* sHaving, BSTR* sOrderBy,
                                      BSTR* sFrom) override;

 private:
  LONG FDbType = 0;
  std::optional<TSqlStatement> FStatement;  // the last statement, when it parsed
};
