/*
 * Gives typed access to a single code snippet, read from a file by LoadQzcode and then queried or
 * changed through one object without nested accessors.
 */
#pragma once
// Binding of code snippet files: the plain element "qz-code".
#include "descriptors/txmlnode.h"

class TXMLQzcodeType;
using IXMLQzcodeType = std::shared_ptr<TXMLQzcodeType>;

class TXMLQzcodeType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Name() const;
  QString Version() const;
  QString Type() const;
  // SnippetFitsKind matches this against Server, Client or Template, ignoring case.
  QString For() const;
  QString Author() const;
  QString Description() const;
  QString Code() const;
  QString Globalcode() const;
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetType(const QString& value);
  void SetFor(const QString& value);
  void SetAuthor(const QString& value);
  void SetDescription(const QString& value);
  void SetCode(const QString& value);
  void SetGlobalcode(const QString& value);
};

IXMLQzcodeType LoadQzcode(const QString& fileName);
