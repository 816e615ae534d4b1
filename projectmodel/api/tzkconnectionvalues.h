#pragma once
// The connection values the component keeps for a database (the project's own or a linked
// one), in the order of the component's connection arguments.
#include <QString>
#include <QStringList>

class TModelObject;

struct TZKConnectionValues {
  QString DbName, DbType, DbPath, DbPhyPath;
  bool UseServerMappath = false;
  QString DbConnStr, DbSchema, DbHost, DbPort, DbUID, DbPWD, DbSID, DbConnectMethod, Url, Encoding;

  // The values of a database or linked database object; those its kind has no property for
  // stay empty.
  static TZKConnectionValues Of(const TModelObject& AObject);
  // Stores every value the object's kind has a property for.
  void StoreInto(TModelObject& AObject) const;
  // The values that say where a connection goes and as whom, in a fixed order: what the
  // database's passwords are bound to in the secret store. The schema, the site's own path
  // and the encoding change nothing of that.
  QStringList Target() const;
};
