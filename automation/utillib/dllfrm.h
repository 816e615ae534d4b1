#pragma once
// The routines behind the Progress class: three kinds of non-modal progress window, updated
// and closed by a 32-bit reference, a modal message with two or three buttons and a modal
// message that closes itself. Call them on the thread that owns the windows, with a
// QApplication (EnsureWidgetApplication).
#include <QString>
#include <cstdint>

namespace qzutils {

class TDLLForm;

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

// The message with the buttons of a comma list (two or three captions); answers the modal
// result: 6, 7 or 2 for the first, second and third button.
int ShowMessageForm(const QString& ACaption, const QString& AMessage, const QString& AButtons);
// The message with Cancel only; with APeriod above 0 it closes itself after that many
// seconds with the result 1. Answers the modal result.
int ShowTimedMessage(const QString& ACaption, const QString& AMessage, int APeriod);

}  // namespace qzutils
