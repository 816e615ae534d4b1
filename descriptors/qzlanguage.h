/*
 * Exposes a language file as one collection object: the root carries the facts about the language,
 * and its items are the phrases. A caller loads the root with LoadQzlanguage and then reaches
 * phrases by index.
 */
#pragma once
// Binding of language files: "qz-language" over "phrase".
#include "descriptors/txmlnode.h"

class TXMLQzlanguageType;
class TXMLPhraseType;
using IXMLQzlanguageType = std::shared_ptr<TXMLQzlanguageType>;
using IXMLPhraseType = std::shared_ptr<TXMLPhraseType>;

class TXMLQzlanguageType : public TXMLNodeCollection {
 public:
  TXMLQzlanguageType(TXMLDocumentRef document, const QDomElement& element);
  QString Date() const;
  QString Version() const;
  QString Id() const;
  QString Name() const;
  QString Desc() const;
  QString Author() const;
  IXMLPhraseType Phrase(int index) const;
  void SetDate(const QString& value);
  void SetVersion(const QString& value);
  void SetId(const QString& value);
  void SetName(const QString& value);
  void SetDesc(const QString& value);
  void SetAuthor(const QString& value);
  IXMLPhraseType Add();
  IXMLPhraseType Insert(int index);
};

// A leaf of the tree, with Id, Value and Client as plain text. Phrase(int) is positional, so
// finding a phrase by Id takes a search by the caller.
class TXMLPhraseType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Id() const;
  QString Value() const;
  QString Client() const;
  void SetId(const QString& value);
  void SetValue(const QString& value);
  void SetClient(const QString& value);
};

IXMLQzlanguageType LoadQzlanguage(const QString& fileName);
