#include "libs/descriptors/qztheme.h"

#include <QDir>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// The document model keeps no attribute order, so the format's order is written explicitly:
// the known attributes first, any others after them by name.
void WriteStartElement(QXmlStreamWriter& writer, const QDomElement& element) {
  static const QStringList order{QStringLiteral("name"), QStringLiteral("id"),
                                 QStringLiteral("version"), QStringLiteral("author"),
                                 QStringLiteral("value")};
  writer.writeStartElement(element.tagName());
  const QDomNamedNodeMap attributes = element.attributes();
  QStringList names;
  for (int i = 0; i < attributes.count(); ++i) names << attributes.item(i).nodeName();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const qsizetype ia = order.indexOf(a) < 0 ? order.size() : order.indexOf(a);
    const qsizetype ib = order.indexOf(b) < 0 ? order.size() : order.indexOf(b);
    return ia != ib ? ia < ib : a < b;
  });
  for (const QString& name : names) writer.writeAttribute(name, element.attribute(name));
}

// Elements and their text in document order, walked along the tree's own links rather than
// by recursion, so a deep tree needs no deep stack.
void WriteElement(QXmlStreamWriter& writer, const QDomElement& top) {
  WriteStartElement(writer, top);
  QDomNode parent = top;
  QDomNode node = top.firstChild();
  for (;;) {
    if (node.isNull()) {
      writer.writeEndElement();
      if (parent == top) break;
      node = parent.nextSibling();
      parent = parent.parentNode();
    } else if (node.isElement()) {
      WriteStartElement(writer, node.toElement());
      parent = node;
      node = node.firstChild();
    } else {
      if (node.isText() || node.isCDATASection()) writer.writeCharacters(node.nodeValue());
      node = node.nextSibling();
    }
  }
}

}  // namespace

QString TXMLThemeType::IndentedXML() const {
  // The writer starts a new line before the first element itself.
  QString text = QStringLiteral("<?xml version=\"1.0\"?>");
  QXmlStreamWriter writer(&text);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  WriteElement(writer, FElement);
  writer.writeEndDocument();
  return text;
}

IXMLQzthemeType LoadQztheme(const QString& fileName) {
  return LoadXmlRoot<TXMLQzthemeType>(fileName, QStringLiteral("qz-theme"));
}

IXMLThemeType LoadTheme(const QString& fileName) {
  return LoadXmlRoot<TXMLThemeType>(fileName, QStringLiteral("theme"));
}

IXMLThemeType CreateThemeDocument() {
  auto document = std::make_shared<TXMLDocument>();
  return BindXmlRoot<TXMLThemeType>(document, QStringLiteral("theme"));
}

QList<TThemeFileInfo> ScanThemeFiles(const QString& themesFolder) {
  QList<TThemeFileInfo> themes;
  const QDir folder(themesFolder);
  // "*.xml" in any letter case, as the folder listing of the original file system matched.
  const QStringList names =
      folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names) {
    const QString path = folder.filePath(name);
    try {
      TXMLDocumentRef document = LoadXmlDocument(path);
      if (document->documentElement().tagName() != QStringLiteral("theme")) continue;
      const IXMLThemeType theme = BindXmlRoot<TXMLThemeType>(document, QStringLiteral("theme"));
      const QString themeName = theme->Name();
      const QString key = themeName.trimmed();
      if (key.compare(QStringLiteral("Bootstrap"), Qt::CaseInsensitive) == 0 ||
          key.compare(QStringLiteral("AdminLTE"), Qt::CaseInsensitive) == 0)
        continue;
      themes.append({themeName, path});
    } catch (const EXMLBindingError&) {
      // a broken theme file is simply not offered
    }
  }
  return themes;
}
