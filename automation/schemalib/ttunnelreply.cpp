/*
 * Parses the XML text of a tunnel reply into a tree of nodes and turns its table elements into
 * schema tables. Load checks the whole text and keeps the tree in the document object; Tables then
 * hands out pointers into that tree, so the document must outlive them. TableFromTunnelXml takes
 * one such node and reads each field element through TXMLFieldType, whose conversions raise
 * ETunnelReply. The version and error-text helpers work on plain strings and need no parsed
 * document.
 */
#include "automation/schemalib/ttunnelreply.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "libs/schemaengine/adotypes.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

// The first of several children with the same name wins, and case counts. The pointer leads into
// Children, so it is valid only while this node lives and its list does not grow.
const TXmlNode* TXmlNode::Child(const QString& ChildName) const {
  for (const TXmlNode& c : Children) {
    if (c.Name == ChildName) return &c;
  }
  return nullptr;
}

std::vector<const TXmlNode*> TXmlNode::ChildrenNamed(const QString& ChildName) const {
  std::vector<const TXmlNode*> out;
  for (const TXmlNode& c : Children) {
    if (c.Name == ChildName) out.push_back(&c);
  }
  return out;
}

QString TXmlNode::ChildText(const QString& ChildName) const {
  const TXmlNode* c = Child(ChildName);
  return c ? c->Text : QString();
}

// An empty attribute fails like any other text that is no number. The message quotes the value
// untrimmed, as the reply held it.
qint64 TXMLFieldType::Int64(const QString& A) const {
  if (!Has(A)) throw ETunnelReply(QStringLiteral("The field \"%1\" has no attribute \"%2\"").arg(Name(), A));
  const QString v = FNode.Attributes.value(A);
  bool ok = false;
  const qint64 n = v.trimmed().toLongLong(&ok);
  if (!ok) throw ETunnelReply(QStringLiteral("'%1' is not a valid integer value").arg(v));
  return n;
}

bool TXMLFieldType::Bool(const QString& A) const {
  if (!Has(A)) throw ETunnelReply(QStringLiteral("The field \"%1\" has no attribute \"%2\"").arg(Name(), A));
  const QString v = FNode.Attributes.value(A).trimmed();
  if (v.compare("true", Qt::CaseInsensitive) == 0) return true;
  if (v.compare("false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  // Numbers count too, fractions included: "0" is false, while "1", "-1" and "0.5" are true. An
  // empty text raises.
  const double n = v.toDouble(&ok);
  if (!ok) throw ETunnelReply(QStringLiteral("'%1' is not a valid Boolean value").arg(FNode.Attributes.value(A)));
  return n != 0;
}

namespace {

// Far above the five levels of a reply, and low enough that the tree, which its destructor
// walks recursively, stays shallow.
constexpr int MaxReplyDepth = 256;

void StartNode(const QXmlStreamReader& r, TXmlNode& node) {
  // Elements are stored under their local name, without a namespace prefix, while attributes keep
  // their qualified name.
  node.Name = r.name().toString();
  for (const QXmlStreamAttribute& a : r.attributes()) {
    node.Attributes.insert(a.qualifiedName().toString(), a.value().toString());
  }
}

// Reads the element the reader stands on with a stack of its own instead of recursion, so no
// nesting of the reply can exhaust the thread's stack; past MaxReplyDepth levels it raises the
// reader's error at the element that goes deeper.
void ReadElement(QXmlStreamReader& r, TXmlNode& root) {
  StartNode(r, root);
  // Each open element lies in its parent's children, which grow only after it is closed.
  std::vector<TXmlNode*> open{&root};
  // The stack runs empty at the root's own end tag, so the reader is left there and the caller can
  // read on behind it.
  while (!open.empty() && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      // The root counts as the first level: 256 elements may be open at once, and a start tag
      // inside the 256th raises the error.
      if (open.size() >= size_t(MaxReplyDepth)) {
        r.raiseError(QStringLiteral("The reply's elements are nested more than %1 levels deep").arg(MaxReplyDepth));
        return;
      }
      TXmlNode& child = open.back()->Children.emplace_back();
      StartNode(r, child);
      open.push_back(&child);
    } else if (r.isCharacters()) {
      // Text arrives in pieces, so they are joined; text before and after a child element ends up
      // in one string.
      open.back()->Text += r.text();
    } else if (r.isEndElement()) {
      open.pop_back();
    } else if (r.isDTD() || r.isEntityReference()) {
      // Predefined references such as &amp; arrive as characters and do not come here. Raising the
      // error also ends the loop, because atEnd then becomes true.
      r.raiseError(QStringLiteral("The reply holds an entity declaration or reference, which is refused"));
    }
  }
}

}  // namespace

TXMLDravikType TXMLDravikType::Load(const QString& Reply) {
  QXmlStreamReader r(Reply);
  TXMLDravikType doc;
  bool haveRoot = false;
  // Reading goes on after the root is closed, so malformed text behind it still sets the reader's
  // error.
  while (!r.atEnd()) {
    r.readNext();
    if (r.isDTD()) {
      throw ETunnelReply(QStringLiteral("The reply holds a document type declaration, which is refused"));
    }
    if (r.isStartElement()) {
      if (haveRoot) break;
      ReadElement(r, doc.FRoot);
      haveRoot = true;
    }
  }
  // Tested before haveRoot, because a reply broken ahead of its first element fails both tests and
  // the parser's message with its position says more.
  if (r.hasError()) {
    throw ETunnelReply(QStringLiteral("%1 (line %2, column %3)")
                           .arg(r.errorString())
                           .arg(r.lineNumber())
                           .arg(r.columnNumber()));
  }
  if (!haveRoot) throw ETunnelReply(QStringLiteral("The reply holds no document element"));
  if (doc.FRoot.Name != "dravik") {
    throw ETunnelReply(
        QStringLiteral("The reply's document element is \"%1\", not \"dravik\"").arg(doc.FRoot.Name));
  }
  return doc;
}

QStringList TXMLDravikType::Databases() const {
  QStringList out;
  if (const TXmlNode* d = FRoot.Child("databases")) {
    for (const TXmlNode* n : d->ChildrenNamed("database")) out << n->Text;
  }
  return out;
}

// The nodes still belong to FRoot. A reply without a tables element gives an empty list, not an
// error.
std::vector<const TXmlNode*> TXMLDravikType::Tables() const {
  if (const TXmlNode* t = FRoot.Child("tables")) return t->ChildrenNamed("table");
  return {};
}

// Fields keep the order of the reply. One field that fails to convert raises for the whole table,
// so no partly read table is returned. For a server that is neither MySQL nor PostgreSQL the three
// type members keep the defaults of TSchemaField.
TSchemaTable TableFromTunnelXml(const TXmlNode& Table, const TTunnelKind& Kind) {
  TSchemaTable t;
  t.Name = Table.Attributes.value("name");
  // Only a missing attribute means TABLE; one that is present but empty stays empty.
  t.TableType = Table.HasAttribute("tabletype") ? Table.Attributes.value("tabletype")
                                                : QStringLiteral("TABLE");
  t.Schema = Table.Attributes.value("schema");
  const bool customView = t.TableType == "CUSTOMVIEW";
  std::vector<const TXmlNode*> fields;
  if (const TXmlNode* f = Table.Child("fields")) fields = f->ChildrenNamed("field");

  QStringList keys;
  for (const TXmlNode* node : fields) {
    const TXMLFieldType x(*node);
    TSchemaField f;
    f.Name = x.Name();
    // Required for every kind of server: a field without a size raises.
    f.Size = x.Size();
    if (Kind.IsMySql) {
      const QString type = x.Type();
      // Unsigned is read only for the other types and Binary only for blob, so the absence of
      // either raises only where it is needed.
      if (type != "blob") {
        f.DataTypeName = type;
        f.NativeDataType = MySqlTypeNameToCode(type);
        f.ADODataType = MySqlTypeNameToAdoType(type, x.Unsigned(), f.Size);
      } else {
        const bool binary = x.Binary();
        // The reply names all these columns blob, so the size and the binary flag pick the real
        // type. Size 255 without the flag gives tinytext, 256 gives text and 65536 longtext; zero
        // and negative sizes also land in the long types.
        const qint64 s = f.Size;
        if (s >= 1 && s <= 255) {
          f.NativeDataType = mtTinyBlob;
          f.DataTypeName = binary ? "tinyblob" : "tinytext";
          f.ADODataType = binary ? adLongVarBinary : adVarChar;
        } else if (s >= 256 && s <= 65535) {
          f.NativeDataType = mtBlob;
          f.DataTypeName = binary ? "blob" : "text";
          f.ADODataType = binary ? adLongVarBinary : adLongVarChar;
        } else {
          f.NativeDataType = mtLongBlob;
          f.DataTypeName = binary ? "longblob" : "longtext";
          f.ADODataType = binary ? adLongVarBinary : adLongVarChar;
        }
      }
    } else if (Kind.IsPostgreSql) {
      const QString type = x.Type();
      // The column is shown as text, but the ADO type below is still looked up under the name the
      // server sent.
      f.DataTypeName = type == "citext" ? QStringLiteral("text") : type;
      f.NativeDataType = -1;
      f.ADODataType = PgTypeNameToAdoType(type);
    }
    const bool null = x.Null();
    // Together with the 4 added further down, a nullable writable field gets 100, a nullable
    // read-only one 96, and a read-only one that is not nullable 0.
    f.ADOAttributes = null ? 96 : 0;
    f.AutoIncrement = x.AutoIncrement();
    const bool pk = x.PrimaryKey();
    f.IsPrimaryKey = pk && !customView;
    f.Unique = x.UniqueKey();
    // A table attribute that is present but empty makes the field read-only; a missing one does
    // not. The Has test before ReadOnly is needed because that accessor raises for a missing
    // attribute.
    bool readOnly = f.AutoIncrement;
    if (x.Has("table") && x.Table().isEmpty()) readOnly = true;
    if (x.Has("readonly") && x.ReadOnly()) readOnly = true;
    f.ReadOnly = readOnly;
    if (!readOnly) f.ADOAttributes += 4;
    f.Required = !null && !f.AutoIncrement && !readOnly;
    // Must follow the type mapping above, since the default is normalized by the ADO type.
    f.DefaultValue = NormalizeDefault(x.Default(), f.ADODataType, Kind.ServerType, Kind.IsSqlServer);
    // Without a value list the column comes without values.
    if ((f.NativeDataType == mtEnum || f.NativeDataType == mtSet) && x.Has("valuelist")) {
      f.FieldTagValues = EnumTagValues(x.ValueList());
    }
    if (pk) keys << f.Name;
    t.Fields.push_back(std::move(f));
  }
  // Only a key of a single column is named here. With two key columns PKField stays empty while
  // both fields keep IsPrimaryKey; a custom view gets neither.
  t.PKField = (keys.size() == 1 && !customView) ? keys.first() : QString();
  return t;
}

// "5.7.9-log" splits into 5, 7 and "9-log" and gives 50709; "8.0" is filled up to 8, 0, 00 and
// gives 80000; "16" has a single part and raises.
int TunnelServerVersion(const QString& Text) {
  QStringList parts = Text.split(QRegularExpression("[. ]"), Qt::KeepEmptyParts);
  if (parts.size() > 2) {
    // Only the third part may carry a suffix: up to two leading digits are kept, and a part that
    // starts with no digit counts as 00. The first two parts must be whole numbers.
    const QString p = parts[2];
    if (p.size() >= 2 && p[0].isDigit() && p[1].isDigit()) {
      parts[2] = p.left(2);
    } else if (!p.isEmpty() && p[0].isDigit()) {
      parts[2] = p.left(1);
    } else {
      parts[2] = "00";
    }
  } else if (parts.size() == 2) {
    parts << "00";
  }
  if (parts.size() < 3) throw ETunnelReply(QStringLiteral("List index out of bounds (%1)").arg(parts.size()));
  int n[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    n[i] = parts[i].toInt(&ok);
    if (!ok) throw ETunnelReply(QStringLiteral("'%1' is not a valid integer value").arg(parts[i]));
  }
  // Padding the second and third part to two digits keeps the numbers in version order: 10.4.12
  // becomes 100412, above 50709.
  const QString joined = QString::asprintf("%d%.2d%.2d", n[0], n[1], n[2]);
  return joined.toInt();
}

QString UnreadableReplyError(const QString& Reply, const QString& ParseMessage) {
  if (Reply.startsWith("<?xml")) return ParseMessage + "\r\n" + Reply;
  // The title is tried first, and a blank one falls through to the body. The tags match only in
  // lower case and without attributes; otherwise the whole reply is returned.
  for (const char* pattern : {"<title>([\\s\\S]+)</title>", "<body>([\\s\\S]+)</body>"}) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(Reply);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) return m.captured(1);
  }
  return Reply;
}
