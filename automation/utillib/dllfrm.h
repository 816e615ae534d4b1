#pragma once
// The progress windows behind the Progress class: three kinds of non-modal timed message form
// (libs/ui/tdllform.h, which also shows the class's modal messages), updated and closed by a
// 32-bit reference. Call them on the thread that owns the windows, with a QApplication
// (EnsureWidgetApplication).
#include <QString>
#include <cstdint>

class TDLLForm;

namespace qzutils {

// Plain progress: the label and the bar.
std::int32_t ShowProgressForm(const QString& ACaption);
// Text only, 400 wide.
std::int32_t ShowProgressForm2(const QString& ACaption);
// A log with a Cancel button.
std::int32_t ShowCancelProgress(const QString& ACaption);
// References that are 0, negative or name no open progress window are passed over.
void CloseProgressForm(std::int32_t AFormRef);
void SetProgressPercent(std::int32_t AFormRef, int APercent);
void SetProgressInfo(std::int32_t AFormRef, const QString& AInfo);
bool IsProgressCancelled(std::int32_t AFormRef);
void BringProgressToFront(std::int32_t AFormRef);
// The open progress window of a reference; null when there is none.
TDLLForm* ProgressForm(std::int32_t AFormRef);

}  // namespace qzutils
