#pragma once
// The common ground of the descriptor bindings: a parsed document shared by every accessor
// that wraps one of its elements (the document lives as long as any accessor of it), the
// accessor of a plain element, and the collection accessor of an element whose content is a
// run of one repeated child. Names compare exactly, letter case included.
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <memory>

#include "libs/descriptors/xmlerrors.h"

#include <vector>

// A descriptor document. It counts the changes of its element structure made through the
// bindings, so that a collection can keep the positions of its items between two changes
// instead of walking its children on every index. The bindings are the only writers of a
// bound document's structure; a change made on its DOM elements directly is not counted.
class TXMLDocument : public QDomDocument {
 public:
  using QDomDocument::QDomDocument;
  quint64 Changes() const { return FChanges; }
  void Changed() { ++FChanges; }

 private:
  quint64 FChanges = 0;
};

using TXMLDocumentRef = std::shared_ptr<TXMLDocument>;

// Parses a descriptor file. Raises EDOMParseError naming the file when it cannot be read, is
// not well-formed, carries a document type declaration (DTDs and entity declarations are
// refused before the document is parsed, so nothing outside the file is ever fetched), is
// larger than 32 MiB or nests elements more than 256 levels deep (both refused while reading,
// before the document is built).
TXMLDocumentRef LoadXmlDocument(const QString& fileName);
// The same for XML text held in memory; the message names the text as "(XML text)".
TXMLDocumentRef ParseXmlText(const QString& text);
TXMLDocumentRef ParseXmlBytes(const QByteArray& bytes, const QString& sourceName);

// The document element's name of a file, or "" when the file cannot be parsed safely; for
// the folder scans that look at the root before binding.
QString DocumentElementName(const QString& fileName);

class TXMLNode {
 public:
  TXMLNode(TXMLDocumentRef document, const QDomElement& element);
  virtual ~TXMLNode();

  QString NodeName() const;
  bool HasAttribute(const QString& name) const;
  // The attribute's text; "" when absent.
  QString GetAttribute(const QString& name) const;
  void SetAttribute(const QString& name, const QString& value);
  // Child nodes of every kind, in document order.
  QDomNodeList ChildNodes() const;
  // The element's own text (raises when it holds elements); its XML text.
  QString Text() const;
  void SetText(const QString& value);
  QString XML() const;

  QDomElement DOMElement() const { return FElement; }
  TXMLDocumentRef OwnerDocument() const { return FDocument; }

 protected:
  qint32 AttrInteger(const QString& name) const;
  double AttrReal(const QString& name) const;
  void SetAttrInteger(const QString& name, qint32 value);
  void SetAttrReal(const QString& name, double value);
  // The text of the first child element of that name; "" when there is none.
  QString ChildText(const QString& name) const;
  void SetChildText(const QString& name, const QString& value);
  // The first child element of that name, created empty (as the last child) when absent.
  QDomElement ChildElement(const QString& name);

  template <class T>
  std::shared_ptr<T> Child(const QString& name) {
    return std::make_shared<T>(FDocument, ChildElement(name));
  }

  TXMLDocumentRef FDocument;
  QDomElement FElement;
};

// An element whose items are its children named ItemTag; other children are not items.
class TXMLNodeCollection : public TXMLNode {
 public:
  TXMLNodeCollection(TXMLDocumentRef document, const QDomElement& element, const QString& itemTag);

  QString ItemTag() const { return FItemTag; }
  // Both take constant time while the document's structure stays unchanged: the items are
  // listed once after each change.
  int Count() const;
  void Clear();
  void Delete(int index);
  void Remove(const TXMLNode& item);

 protected:
  QDomElement ItemElement(int index) const;
  // Appends a new item as the element's last child.
  QDomElement AddItemElement();
  // Inserts a new item before the child node at that position (among all child nodes);
  // at or past the end it is appended.
  QDomElement InsertItemElement(int index);

  template <class T>
  std::shared_ptr<T> Item(int index) const {
    return std::make_shared<T>(FDocument, ItemElement(index));
  }
  template <class T>
  std::shared_ptr<T> AddItem() {
    return std::make_shared<T>(FDocument, AddItemElement());
  }
  template <class T>
  std::shared_ptr<T> InsertItem(int index) {
    return std::make_shared<T>(FDocument, InsertItemElement(index));
  }

 private:
  // Lists the items again when the document changed since they were listed.
  const std::vector<QDomElement>& Items() const;

  QString FItemTag;
  mutable std::vector<QDomElement> FItems;
  mutable quint64 FListedAt = 0;
  mutable bool FListed = false;
};

// Binds the document element as the root accessor T: a document without one gets a new
// root of that tag; a root of another name fails with "Interface not supported".
template <class T>
std::shared_ptr<T> BindXmlRoot(TXMLDocumentRef document, const QString& tag) {
  QDomElement root = document->documentElement();
  if (root.isNull()) {
    root = document->createElement(tag);
    document->appendChild(root);
    document->Changed();
  }
  if (root.tagName() != tag) throw EIntfCastError();
  return std::make_shared<T>(document, root);
}

// Opens a file and binds its root as T (the root functions of the bindings): raises what
// LoadXmlDocument raises, or EIntfCastError naming the file.
template <class T>
std::shared_ptr<T> LoadXmlRoot(const QString& fileName, const QString& tag) {
  TXMLDocumentRef document = LoadXmlDocument(fileName);
  try {
    return BindXmlRoot<T>(std::move(document), tag);
  } catch (const EIntfCastError&) {
    throw EIntfCastError(fileName);
  }
}
