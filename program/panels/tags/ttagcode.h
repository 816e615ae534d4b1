#pragma once
// The code the project keeps for the current field beside its properties: the handler object
// of its client events, and the code of its hand-written custom edit and view tags.
#include <QString>

class TAppState;
class TZKField;
class TZKTable;

// The handler object the client events editor opens with when the field has none: "click"
// for a radio or check box field, else "change".
QString ClientEventsDefault(const QString& AEditTag);
// The field's client events script, or "" (also without a current table and field).
QString GetFieldClientEvents(TAppState& AState);
// The same for the current field the caller holds (the current table's).
QString GetFieldClientEvents(TAppState& AState, const TZKField& AField);
// The same for the current table and field the caller holds.
QString GetFieldClientEvents(TAppState& AState, const TZKTable& ATable, const TZKField& AField);
// Stores what the editor gave back: an empty text, or the default untouched (white space
// aside), leaves the field without a script. Answers the text the row shows.
QString StoreClientEvents(TAppState& AState, const QString& AEdited);
// Stores hand-written HTML as the custom edit ("EditTemplate") or view ("ViewTemplate") tag:
// the field's setting marks it custom and the code is its template; an empty code clears both.
// Answers the setting the row shows.
QString StoreCustomTag(TAppState& AState, const QString& AName, const QString& ACode);
// Stores a custom tag chosen in the extensions dialog: its settings, and with them the chosen
// tag's code as the template (empty settings clear both). Answers the setting the row shows.
QString StoreExtensionTag(TAppState& AState, const QString& AName, const QString& ASettings, const QString& ACode);
// The code of the field's custom edit ("EditTemplate") or view ("ViewTemplate") tag, or "".
QString GetCustomTagCode(TAppState& AState, const QString& AName);
