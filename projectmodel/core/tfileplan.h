#pragma once
// The files a generation writes, as the Generate dialog lists them: per object its pages, per
// chart its chart page, and the project's "Other files". Each list keeps the user's choices
// (Generate, NoHeaderFooter) of the files it had; a file new to the list takes them from its
// owner's output flags text ("id=flags,...", 1 output, 2 no header/footer) when that names it.
#include <QString>
#include <QStringList>
#include <QVector>

#include "projectmodel/core/tmodelproject.h"

struct TPlannedFile {
  QString Id;
  QString Name;
  QString Remark;
  bool AllowNoHeaderFooter = false;
  QString OutputFile;  // only where a later step of the run needs the path
};

namespace fileplan {

// The object's key fields in the key's own order.
QStringList KeyFields(const TModelTable& ATable);
// Whether pages that change data are made for the object: a table (or linked table) with a key.
bool Updatable(const TModelTable& ATable);
// Whether the object gets pages at all: a custom view or report whose statement or source
// failed (a status text) gets none.
bool HasPages(const TModelTable& ATable);

// The pages of an object: the one page plan that the generation script hands the generator.
// A page's name is its file in the object's folder of the site, its route without ".cshtml".
QVector<TPlannedFile> ObjectFiles(const TModelTable& ATable);
QVector<TPlannedFile> ChartFiles(const TModelChart& AChart);
// AOutputFolder: the project folder, "/" separated, without a trailing "/".
QVector<TPlannedFile> ProjectFiles(const TModelProject& AProject, const QString& AOutputFolder);

// Makes the list hold the planned files in their order.
void Merge(TModelFileList& AList, const QVector<TPlannedFile>& APlanned, const QString& AOutputFlags,
           const TModelStatePtr& AState);
// Every file list of the project: the project's, each object's and each chart's.
void PlanAll(TModelProject& AProject, const QString& AOutputFolder);

// 1 when the file is written (always with AGenAll), plus 2 when without header and footer.
int Flags(const TModelFileItem& AItem, bool AGenAll);

}  // namespace fileplan
