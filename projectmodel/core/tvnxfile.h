#pragma once
// The .vnx project file: XML of our own, UTF-8, one element per object, the properties of
// the object's table as attributes (only values that differ from the default; never a
// password). Described in docs/vnx-format.md.
#include <QByteArray>
#include <QString>
#include <memory>

#include "projectmodel/core/tmodelproject.h"

class TVnxFile {
 public:
  static const QString RootElement;
  static const int FormatVersion = 1;

  // The whole document; written atomically by the caller.
  static QByteArray Write(const TModelProject& AProject);
  // A new project from the file's bytes; null with AError ("line N: reason") when the
  // document is malformed, truncated or not a project file of ours.
  static std::shared_ptr<TModelProject> Read(const QByteArray& AData, const TModelStatePtr& AState, QString& AError);
};
