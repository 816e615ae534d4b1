#pragma once
// A custom script or code template under its seven-part key: script type, section type,
// script name, language, script id, table name, field name.
#include <QStringList>

#include "projectmodel/core/tmodelobject.h"

class TModelScript : public TModelObject {
 public:
  TModelScript(TModelStatePtr AState, const QStringList& AKey) : TModelObject(PmkScript, std::move(AState)), FKey(AKey) {}
  const QStringList& ScriptKey() const { return FKey; }
  QString Code() const { return Text(ScrP_Code); }
  // The one text a key is found by: the parts joined; table and field names ignore case.
  static QString JoinKey(const QStringList& AKey);

 private:
  QStringList FKey;
};
