#include "projectmodel/wrappers/tzkwrapper.h"

#include "platform/com/comapi.h"

void ZKCheck(HRESULT AResult) {
  if (SUCCEEDED(AResult)) return;
  QString Text = ComTakeErrorDescription();
  if (Text.isEmpty()) Text = ComErrorText(AResult);
  throw EZKError(Text, AResult);
}
