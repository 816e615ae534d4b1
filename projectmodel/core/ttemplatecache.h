#pragma once
// The template cache: the template zip unpacked into a folder of the user's data
// ("<data>/Corvane/<template name without extension>"), where the generator reads it.
//
// The folder is unpacked anew when it is missing, when the zip's version (its archive comment)
// is above the one unpacked, or when the zip file is newer than the last unpacking; otherwise
// it stays as it is, with any change the user made to its files. The zip reader unpacks into a
// temporary folder beside the cache, which replaces the cache only when every entry was
// written: a damaged zip, or one whose entries its rule refuses (an absolute path, "..", a
// symbolic link, a device file, a name given twice, too much data), leaves the old cache as it
// was.
#include <QString>

class TTemplateCache {
 public:
  // The cache folder of a template file (TemplateCacheFolderOf); empty for an empty name.
  static QString FolderOf(const QString& ATemplateFile);
  // The archive comment of a zip; false with AError when the zip cannot be read.
  static bool ReadComment(const QString& AZip, QString& AComment, QString& AError);
  // Makes the cache of the zip current. AUnpacked tells whether it was unpacked now. False
  // with AError (the cache as it was) when the zip cannot be unpacked.
  static bool Ensure(const QString& AZip, QString& AFolder, bool& AUnpacked, QString& AError);
  // The file in the cache that records the version unpacked; its time is that of the unpacking.
  static QString StampName() { return QStringLiteral(".corvane-template"); }
};
