/*
 * Copies connection settings between a model object and a plain TZKConnectionValues, driven by one
 * table that gives every text member its property number per object kind. Of and StoreInto walk
 * the same table, so a row added there is read and written alike. UseServerMappath is a flag, not
 * text, so both handle it separately.
 */
#include "projectmodel/api/tzkconnectionvalues.h"

#include "projectmodel/core/tmodelobject.h"

namespace {

using V = TZKConnectionValues;

// Each text value with its property in the database's and the linked database's table (-1:
// the kind has none) and whether it names the connection's target.
struct TField {
  QString V::*Member;
  int Database;
  int Link;
  bool Target;
};

const TField Fields[] = {
    {&V::DbName, DbP_DbName, LdbP_DbName, true},
    {&V::DbType, DbP_DbType, LdbP_DbType, true},
    {&V::DbPath, DbP_DbPath, LdbP_DbPath, false},
    {&V::DbPhyPath, DbP_DbPhyPath, LdbP_DbPhyPath, true},
    {&V::DbConnStr, DbP_DbConnStr, LdbP_DbConnStr, false},
    {&V::DbSchema, DbP_DbSchema, LdbP_DbSchema, false},
    {&V::DbHost, DbP_DbHost, LdbP_DbHost, true},
    {&V::DbPort, DbP_DbPort, LdbP_DbPort, true},
    {&V::DbUID, DbP_DbUID, LdbP_DbUID, true},
    {&V::DbPWD, DbP_DbPWD, LdbP_DbPWD, false},
    {&V::DbSID, -1, LdbP_DbSID, true},
    {&V::DbConnectMethod, DbP_DbConnectMethod, LdbP_DbConnectMethod, true},
    {&V::Url, -1, LdbP_Url, true},
    {&V::Encoding, -1, LdbP_Encoding, false},
};

// Other kinds give -1 for every row, so Of leaves the text members at their defaults and StoreInto
// writes nothing.
int PropOf(const TField& F, const TModelObject& O) {
  switch (O.Kind()) {
    case PmkDatabase: return F.Database;
    case PmkLinkDatabase: return F.Link;
    default: return -1;
  }
}

}  // namespace

TZKConnectionValues TZKConnectionValues::Of(const TModelObject& AObject) {
  TZKConnectionValues R;
  for (const TField& F : Fields)
    if (const int P = PropOf(F, AObject); P >= 0) R.*F.Member = AObject.Text(P);
  if (AObject.Kind() == PmkLinkDatabase) R.UseServerMappath = AObject.Bool(LdbP_UseServerMappath);
  return R;
}

void TZKConnectionValues::StoreInto(TModelObject& AObject) const {
  for (const TField& F : Fields)
    if (const int P = PropOf(F, AObject); P >= 0) AObject.Store(P, this->*F.Member);
  if (AObject.Kind() == PmkLinkDatabase) AObject.Store(LdbP_UseServerMappath, UseServerMappath);
}

// Nine values in the order of Fields, empty ones included, so each keeps its position: DbName is
// at 0, DbPhyPath at 2. The password is not among them.
QStringList TZKConnectionValues::Target() const {
  QStringList R;
  for (const TField& F : Fields)
    if (F.Target) R.append(this->*F.Member);
  return R;
}
