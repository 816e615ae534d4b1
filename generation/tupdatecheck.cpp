#include "generation/tupdatecheck.h"

void TUpdateCheck::Start(int ATag) {
  // The request to the update service comes with the update check's own issue; until then
  // the check keeps what it was started with.
  FTag = ATag;
  FStarted = true;
}
