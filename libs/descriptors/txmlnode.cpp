/*
 * Turns XML bytes into a shared document and gives typed access to its elements. File and text
 * input both end in ParseXmlBytes, which scans the bytes for size, DTD and depth before a tree is
 * built. Accessors then read and write the DOM directly, raising conversion errors for numbers
 * that do not parse. Collections cache their item elements and compare the document's change
 * counter to know when to list them again, so code here that adds or removes child nodes must call
 * Changed() afterwards.
 */
#include "libs/descriptors/txmlnode.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

// Far above any descriptor the program reads (a few levels deep, a few KiB), and small enough
// that the document tree, whose own walks recurse, stays shallow.
constexpr int MaxXmlDepth = 256;
constexpr qint64 MaxXmlMiB = 32;
// 32 MiB is 33,554,432 bytes; a text of exactly that size still passes.
constexpr qint64 MaxXmlBytes = MaxXmlMiB * 1024 * 1024;

// Reads the text once before any tree is built: refuses more than MaxXmlBytes, a document
// type declaration (DTDs and entity declarations live only there) and nesting deeper than
// MaxXmlDepth, at the line where it goes deeper. A text that is not well-formed is left to
// the parser, which words the error.
void CheckXmlText(const QByteArray& bytes, const QString& sourceName) {
  if (bytes.size() > MaxXmlBytes)
    throw EDOMParseError(
        QStringLiteral("%1: the document is larger than %2 MiB").arg(sourceName).arg(MaxXmlMiB),
        sourceName);
  QXmlStreamReader reader(bytes);
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        throw EDOMParseError(
            QStringLiteral("%1: a document type declaration (DTD) is not allowed").arg(sourceName),
            sourceName);
      case QXmlStreamReader::StartElement:
        // The root counts as level 1, so 256 nested elements pass and the 257th raises.
        if (++depth > MaxXmlDepth) {
          const int line = int(reader.lineNumber());
          throw EDOMParseError(QStringLiteral("%1: the elements are nested more than %2 levels deep (line %3)")
                                   .arg(sourceName)
                                   .arg(MaxXmlDepth)
                                   .arg(line),
                               sourceName, line, int(reader.columnNumber()));
        }
        break;
      case QXmlStreamReader::EndElement:
        // Leaving an element gives its level back, so siblings do not add up.
        --depth;
        break;
      case QXmlStreamReader::Invalid:
        return;
      default:
        break;
    }
  }
}

// Accepts surrounding blanks and base 10 only: " 42 " gives 42 and "010" gives 10, while "",
// "0x10" and "3000000000" (beyond 32 bits) fail and leave value at 0.
bool ReadInteger(const QString& text, qint32& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok, 10);
  return ok;
}

}  // namespace

TXMLDocumentRef ParseXmlBytes(const QByteArray& bytes, const QString& sourceName) {
  CheckXmlText(bytes, sourceName);
  auto document = std::make_shared<TXMLDocument>();
  QString message;
  int line = 0;
  int column = 0;
  // The false turns namespace processing off, so a prefixed tag stays one plain name.
  if (!document->setContent(bytes, false, &message, &line, &column))
    throw EDOMParseError(QStringLiteral("%1: %2 (line %3, column %4)")
                             .arg(sourceName, message)
                             .arg(line)
                             .arg(column),
                         sourceName, line, column);
  return document;
}

TXMLDocumentRef LoadXmlDocument(const QString& fileName) {
  QFile file(fileName);
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
    throw EDOMParseError(QStringLiteral("%1: the file cannot be opened (%2)")
                             .arg(fileName, QFileInfo::exists(fileName) ? file.errorString()
                                                                        : QStringLiteral("not found")),
                         fileName);
  // One byte past the limit is enough to refuse the file.
  return ParseXmlBytes(file.read(MaxXmlBytes + 1), fileName);
}

TXMLDocumentRef ParseXmlText(const QString& text) {
  // The text is already decoded: its declaration is replaced by one that names UTF-8, the
  // encoding it is parsed in.
  QString body = text;
  // A leading byte order mark would keep the anchored pattern below from matching the declaration.
  if (body.startsWith(u"\uFEFF")) body.remove(0, 1);
  // The blank required after "xml" keeps "<?xml-stylesheet ...?>" from being taken for a
  // declaration.
  static const QRegularExpression declaration(QStringLiteral("^<\\?xml\\s[^>]*\\?>"));
  body.replace(declaration, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  return ParseXmlBytes(body.toUtf8(), QStringLiteral("(XML text)"));
}

// Parses the whole file, so an error far below the root also yields "".
QString DocumentElementName(const QString& fileName) {
  try {
    return LoadXmlDocument(fileName)->documentElement().tagName();
  } catch (const EXMLBindingError&) {
    return QString();
  }
}

// ---------------------------------------------------------------------------------------

TXMLNode::TXMLNode(TXMLDocumentRef document, const QDomElement& element)
    : FDocument(std::move(document)), FElement(element) {}

TXMLNode::~TXMLNode() = default;

QString TXMLNode::NodeName() const { return FElement.tagName(); }

bool TXMLNode::HasAttribute(const QString& name) const { return FElement.hasAttribute(name); }

QString TXMLNode::GetAttribute(const QString& name) const { return FElement.attribute(name); }

// No Changed() here: item lists depend on child elements, not on attributes.
void TXMLNode::SetAttribute(const QString& name, const QString& value) {
  FElement.setAttribute(name, value);
}

QDomNodeList TXMLNode::ChildNodes() const { return FElement.childNodes(); }

QString TXMLNode::Text() const {
  QString text;
  for (QDomNode node = FElement.firstChild(); !node.isNull(); node = node.nextSibling()) {
    if (node.isElement())
      throw EXMLDocError(
          QStringLiteral("Element \"%1\" does not contain a single text node").arg(FElement.tagName()));
    // Pieces are joined and comments skipped: a, a comment, then a CDATA section with b read as
    // "ab".
    if (node.isText() || node.isCDATASection()) text += node.nodeValue();
  }
  return text;
}

// Drops every child, elements included, and leaves one text node; the change is counted because
// items may have gone with them.
void TXMLNode::SetText(const QString& value) {
  while (!FElement.firstChild().isNull()) FElement.removeChild(FElement.firstChild());
  FElement.appendChild(FDocument->createTextNode(value));
  FDocument->Changed();
}

QString TXMLNode::XML() const {
  QString text;
  QTextStream stream(&text);
  // Indent -1 adds no white space, so the text keeps the element's own layout.
  FElement.save(stream, -1);
  return text;
}

// An absent attribute reads as "" and therefore raises; there is no default value.
qint32 TXMLNode::AttrInteger(const QString& name) const {
  const QString text = FElement.attribute(name);
  qint32 value = 0;
  if (!ReadInteger(text, value)) throw EVariantTypeCastError(text, QStringLiteral("Integer"));
  return value;
}

double TXMLNode::AttrReal(const QString& name) const {
  const QString text = FElement.attribute(name);
  bool ok = false;
  // The C locale keeps "." as the decimal point whatever the user's system settings.
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok) throw EVariantTypeCastError(text, QStringLiteral("Double"));
  return value;
}

void TXMLNode::SetAttrInteger(const QString& name, qint32 value) {
  FElement.setAttribute(name, QString::number(value));
}

void TXMLNode::SetAttrReal(const QString& name, double value) {
  // 17 significant digits let a double read back unchanged; 0.1 is written as 0.10000000000000001.
  FElement.setAttribute(name, QString::number(value, 'g', 17));
}

QString TXMLNode::ChildText(const QString& name) const {
  for (QDomElement child = FElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    // The first match decides, and Text() raises if that child holds elements.
    if (child.tagName() == name) return TXMLNode(FDocument, child).Text();
  }
  return QString();
}

void TXMLNode::SetChildText(const QString& name, const QString& value) {
  TXMLNode(FDocument, ChildElement(name)).SetText(value);
}

QDomElement TXMLNode::ChildElement(const QString& name) {
  for (QDomElement child = FElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (child.tagName() == name) return child;
  }
  QDomElement created = FDocument->createElement(name);
  if (created.isNull())
    throw EXMLDocError(QStringLiteral("Node \"%1\" not found").arg(name));
  FElement.appendChild(created);
  FDocument->Changed();
  return created;
}

// ---------------------------------------------------------------------------------------

TXMLNodeCollection::TXMLNodeCollection(TXMLDocumentRef document, const QDomElement& element,
                                       const QString& itemTag)
    : TXMLNode(std::move(document), element), FItemTag(itemTag) {}

const std::vector<QDomElement>& TXMLNodeCollection::Items() const {
  // FListed is needed beside the counter: on a fresh document both counts are 0, and an unfilled
  // list would pass for current.
  if (FListed && FListedAt == FDocument->Changes()) return FItems;
  FItems.clear();
  for (QDomElement child = FElement.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (child.tagName() == FItemTag) FItems.push_back(child);
  }
  FListedAt = FDocument->Changes();
  FListed = true;
  return FItems;
}

int TXMLNodeCollection::Count() const { return int(Items().size()); }

QDomElement TXMLNodeCollection::ItemElement(int index) const {
  const std::vector<QDomElement>& items = Items();
  if (index < 0 || index >= int(items.size())) throw EListError(index);
  return items[std::size_t(index)];
}

void TXMLNodeCollection::Clear() {
  for (const QDomElement& item : std::vector<QDomElement>(Items())) FElement.removeChild(item);
  FDocument->Changed();
}

// The index is checked before anything is removed, so a bad one raises and leaves the document as
// it was.
void TXMLNodeCollection::Delete(int index) {
  FElement.removeChild(ItemElement(index));
  FDocument->Changed();
}

void TXMLNodeCollection::Remove(const TXMLNode& item) {
  QDomElement element = item.DOMElement();
  // Nodes compare by identity, so an equal-looking element from elsewhere, or one already removed,
  // is ignored without an error.
  if (element.parentNode() == FElement && element.tagName() == FItemTag) {
    FElement.removeChild(element);
    FDocument->Changed();
  }
}

QDomElement TXMLNodeCollection::AddItemElement() {
  // Appending keeps a current list current: the new item is its last.
  const bool current = FListed && FListedAt == FDocument->Changes();
  QDomElement item = FDocument->createElement(FItemTag);
  FElement.appendChild(item);
  FDocument->Changed();
  // With 3 items listed at change 7, the append makes it change 8 and the list 4 items at 8, so
  // repeated adding never walks the children again. A stale list is left for Items() to rebuild.
  if (current) {
    FItems.push_back(item);
    FListedAt = FDocument->Changes();
  }
  return item;
}

QDomElement TXMLNodeCollection::InsertItemElement(int index) {
  if (index < 0) throw EListError(index);
  QDomElement item = FDocument->createElement(FItemTag);
  // Positions count all nodes: with a comment before two items, index 1 lands before the first
  // item. The cached list is not patched, since that position is not an item index; Changed()
  // makes it stale.
  const QDomNodeList children = FElement.childNodes();
  if (index >= children.count())
    FElement.appendChild(item);
  else
    FElement.insertBefore(item, children.at(index));
  FDocument->Changed();
  return item;
}
