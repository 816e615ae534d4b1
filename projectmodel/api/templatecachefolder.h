#pragma once
// The template cache folder: where the component unpacks a project's template, and what the
// program's Delete Template Cache removes. One rule for both, so they never part.
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

// "<the user's data folder>/Corvane/<the template file's name without folder and extension>",
// no trailing "/"; empty when the name has no base (the folder would be the whole data folder).
// A name read from an older project may hold "\".
inline QString TemplateCacheFolderOf(const QString& ATemplateFile) {
  QString name = ATemplateFile;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString base = QFileInfo(name).completeBaseName();
  if (base.isEmpty()) return QString();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Corvane/") + base;
}
