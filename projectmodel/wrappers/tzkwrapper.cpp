/*
 * Turns a failed COM status into an EZKError, preferring the call's own description over the
 * generic text for the status code.
 */
#include "projectmodel/api/tzkwrapper.h"

#include "libs/platform/com/comapi.h"

void ZKCheck(HRESULT AResult) {
  if (SUCCEEDED(AResult)) return;
  QString Text = ComTakeErrorDescription();
  if (Text.isEmpty()) Text = ComErrorText(AResult);
  throw EZKError(Text, AResult);
}
