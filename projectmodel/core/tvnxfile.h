#pragma once
// The .vnx project file: XML of our own, UTF-8, one element per object, the properties of
// the object's table as attributes (only values that differ from the default; never a
// password). Described in docs/vnx-format.md.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "projectmodel/core/tmodelproject.h"

class TVnxFile {
 public:
  static const QString RootElement;
  // The version written; every version from the oldest on is read.
  static const int FormatVersion = 2;
  static const int OldestFormatVersion = 1;

  // The whole document, written atomically by the caller. False with AError when the
  // writer failed: nothing of a failed document may be taken for the project.
  static bool Write(const TModelProject& AProject, QByteArray& AData, QString& AError);
  static bool Write(const TModelProject& AProject, QIODevice& ADevice, QString& AError);
  // A new project from the file's bytes; null with AError ("line N: reason") when the
  // document is malformed, truncated or not a project file of ours.
  static std::shared_ptr<TModelProject> Read(const QByteArray& AData, const TModelStatePtr& AState, QString& AError);
};
