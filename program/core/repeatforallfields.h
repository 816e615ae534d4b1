#pragma once
// The code editor's "Repeat for All Fields": a piece of code written once for one field,
// repeated for every field the page of the selected code point shows.
#include <QString>

class TZKTable;

// ASelection once per field of ATable in field order that page APage (the code point's set id:
// "add", "edit", "search", "view", or "list", "master", "summary"; letter case ignored) shows,
// each copy with "{{{field}}}" made "{{{<field name>}}}" and "{{{word field}}}" made
// "{{{word <field name>}}}"; the copies are joined without a separator. Empty when no field
// takes part.
QString RepeatForAllFields(const QString& ASelection, const QString& APage, const TZKTable& ATable);
