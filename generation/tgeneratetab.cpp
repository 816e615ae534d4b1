#include "generation/tgeneratetab.h"

#include "app/core/tappstate.h"
#include "platform/text/textroutines.h"
#include "ui/thandlerguard.h"

TGenerateTab::TGenerateTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tabGenerate");
}

void TGenerateTab::BtnGenerateClick() {
  // The generation run comes with its own issue.
}

void TGenerateTab::GenerateAll() {
  const TZK& model = FState.Model();
  const QVariant before = model.GetSetting("GenAll");
  model.SetSetting("GenAll", true);
  RunSilently("Generate All Scripts", [this] { BtnGenerateClick(); });
  // The flag is off again afterwards; putting back the value it had (none, for a project
  // that never held it) keeps a project that was unchanged unchanged.
  model.SetSetting("GenAll", TextToBool(before.toString()) ? QVariant(false) : before);
}

void TGenerateTab::GenerateLast() {
  RunSilently("Generate Last Selected Files", [this] { BtnGenerateClick(); });
}
