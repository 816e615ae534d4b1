#pragma once
// The project option pages as bound property-grid rows: each row reads its value from the
// open project and writes the user's change back at once, with the page's own rules
// (inverted boxes, coded lists, folder paths, numbers that must convert).
#include <functional>
#include <memory>
#include <vector>

#include "libs/ui/tpropertybinding.h"

class TAppState;
class TPropertyGrid;
class TPropertyRow;

// A masked text: the cell shows bullets, the editor hides what is typed.
inline constexpr TPropEditorKind ekPassword = static_cast<TPropEditorKind>(ekFirstCustom + 30);
void RegisterPasswordEditor();

// The pages' rows, filled into the grids from the project.
void FillGeneralOptions(TAppState& AState, TPropertyGrid& AGrid);
void FillPageOptions(TAppState& AState, TPropertyGrid& AGrid);
void FillEmailSettings(TAppState& AState, TPropertyGrid& AGrid);
// The "Default language" row: its items refilled (before it opens), or refilled with the
// project's default language selected (which the row then stores).
void DefaultLanguageDropDown(TPropertyGrid& AGrid);
void SelectDefaultLanguage(TPropertyGrid& AGrid);
// "Use database table": the log folder or the table, whichever the box leaves in use.
void ApplyAuditTrailRule(TPropertyGrid& AGrid);
