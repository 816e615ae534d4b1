#pragma once
// The reply document of the schema tunnel script, read through typed accessors that apply the
// document's presence, default and conversion rules. The document is parsed with document
// type declarations refused, so no entity of the reply reaches outside it.
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "libs/platform/text/ecorvaneerror.h"
#include "libs/schemaengine/tschematable.h"

// A conversion or structure failure while reading the reply; its text goes into Error.
class ETunnelReply : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

struct TXmlNode {
  QString Name;
  QMap<QString, QString> Attributes;
  QString Text;
  std::vector<TXmlNode> Children;

  const TXmlNode* Child(const QString& ChildName) const;
  std::vector<const TXmlNode*> ChildrenNamed(const QString& ChildName) const;
  QString ChildText(const QString& ChildName) const;  // empty when absent
  bool HasAttribute(const QString& AttrName) const { return Attributes.contains(AttrName); }
};

// The accessor of a `field` element: texts read as empty when absent; integers and Booleans
// must be present and convert, or raise with the conversion message.
class TXMLFieldType {
 public:
  explicit TXMLFieldType(const TXmlNode& Node) : FNode(Node) {}
  QString Name() const { return Text("name"); }
  QString Table() const { return Text("table"); }
  QString Type() const { return Text("type"); }
  QString ValueList() const { return Text("valuelist"); }
  QString Default() const { return Text("default"); }
  qint64 Size() const { return Int64("size"); }
  bool Unsigned() const { return Bool("unsigned"); }
  bool Binary() const { return Bool("binary"); }
  bool Null() const { return Bool("null"); }
  bool PrimaryKey() const { return Bool("primarykey"); }
  bool AutoIncrement() const { return Bool("autoincrement"); }
  bool UniqueKey() const { return Bool("uniquekey"); }
  bool ReadOnly() const { return Bool("readonly"); }
  bool Has(const QString& AttrName) const { return FNode.HasAttribute(AttrName); }

 private:
  QString Text(const QString& A) const { return FNode.Attributes.value(A); }
  qint64 Int64(const QString& A) const;
  bool Bool(const QString& A) const;
  const TXmlNode& FNode;
};

// The document element `dravik` of a parsed reply.
class TXMLDravikType {
 public:
  QString Error() const { return FRoot.ChildText("error"); }
  QString ServerVersion() const { return FRoot.ChildText("serverversion"); }
  QStringList Databases() const;
  std::vector<const TXmlNode*> Tables() const;

  // Parses the reply; raises ETunnelReply for a reply that is not well-formed XML, holds a
  // document type declaration, nests elements more than 256 levels deep, or whose document
  // element is not `dravik`.
  static TXMLDravikType Load(const QString& Reply);

 private:
  TXmlNode FRoot;
};

// How the connection reads a `table` element.
struct TTunnelKind {
  bool IsMySql = false;
  bool IsPostgreSql = false;    // the server type text is PostgreSQL
  QString ServerType;           // upper case, for the default values
  bool IsSqlServer = false;
};
// One `table` element as a table with its fields; raises ETunnelReply on a conversion failure.
TSchemaTable TableFromTunnelXml(const TXmlNode& Table, const TTunnelKind& Kind);

// The server version number of a test reply's version text ("10.4.12-MariaDB" 100412);
// raises ETunnelReply when it has fewer than two parts or a part is no number.
int TunnelServerVersion(const QString& Text);

// The error text of a reply that could not be read: an HTML page's title or body, the whole
// reply, or for an XML reply the parser's message and the reply.
QString UnreadableReplyError(const QString& Reply, const QString& ParseMessage);
