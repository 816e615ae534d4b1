#pragma once
// The caption exchange file: the customised texts of the caption store in an XML file of
// ours, root "corvane-captions", one <caption> per text.
#include <QString>

#include "projectmodel/core/tmodellanguage.h"

class TCaptionFile {
 public:
  static bool Export(const TModelLanguage& ALanguage, const QString& AFileName, QString& AError);
  // Every caption of the file is set in ALanguage; nothing is set when the file is bad.
  static bool Import(TModelLanguage& ALanguage, const QString& AFileName, QString& AError);
};
