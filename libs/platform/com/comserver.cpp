#include "libs/platform/com/comserver.h"

#include <QFileInfo>
#include <dlfcn.h>

QString ComModulePath(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return QString();
  // The name it was loaded by, made absolute (a symbolic link stays one).
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}
