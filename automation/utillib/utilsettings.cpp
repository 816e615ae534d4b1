/*
 * Converts two settings to the units their callers need and brings values outside the usable range
 * into it.
 */
#include "automation/utillib/utilsettings.h"

#include "libs/platform/files/tzipreader.h"
#include "libs/platform/registry/tsettingsstore.h"

namespace {
const QString kSection = QStringLiteral("Settings\\Utilities");
}

int UtilCommandTimeoutMs() {
  const int seconds = TSettingsStore().ReadInteger(kSection, QStringLiteral("CommandTimeout"), 3600);
  // Multiplied in 64 bits: 3,000,000 seconds in milliseconds would overflow an int, and is capped
  // at INT_MAX, about 24.8 days.
  return seconds <= 0 ? -1 : int(qMin<qint64>(qint64(seconds) * 1000, INT_MAX));
}

qint64 UtilUnzipLimitBytes() {
  const int mb = TSettingsStore().ReadInteger(kSection, QStringLiteral("UnzipLimitMB"),
                                              int(TZipLimits::kDefaultBytes / (1024 * 1024)));
  // Zero or less counts as 1 MB.
  return qint64(qMax(mb, 1)) * 1024 * 1024;
}
