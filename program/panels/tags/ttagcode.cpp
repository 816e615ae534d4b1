/*
 * Keeps two kinds of code for a field: its client events script, held among the project's custom
 * scripts, and the code of its custom edit or view tag, held in the model as a code template.
 * Readers and writers build their keys with the same helpers from the table and field names, so
 * both reach the same entry. The storing functions work on the current table and field and answer
 * the text for the caller to show; without a table or field they store nothing and answer an empty
 * string.
 */
#include "program/panels/tags/ttagcode.h"

#include <QRegularExpression>

#include "program/core/tappstate.h"
#include "projectmodel/api/tzkscriptkey.h"

namespace {

TZKScriptKey EventsKey(const TZKTable& ATable, const TZKField& AField) {
  static const QString Client = QStringLiteral("Client"), Field = QStringLiteral("Field"), Events = QStringLiteral("Events"),
                       JavaScript = QStringLiteral("JavaScript");
  return {Client, Field, Events, JavaScript, QString(), ATable.TableName(), AField.FieldName()};
}

// The key includes the project's server code language, so which template is found depends on the
// language set at the time of the call.
TZKScriptKey TemplateKey(TAppState& AState, const TZKTable& ATable, const TZKField& AField, const QString& AName) {
  return {"Template", "Field", AName, AState.Project.ServerCodeLanguage(), "", ATable.TableName(), AField.FieldName()};
}

QString WithoutBlanks(QString AText) { return AText.remove(QRegularExpression("\\s")); }

}  // namespace

QString ClientEventsDefault(const QString& AEditTag) {
  const QString Tag = AEditTag.toUpper();
  const QString Type = Tag == "RADIO" || Tag == "CHECKBOX" ? "click" : "change";
  return "{ // keys = event types, values = handler functions\r\n\t\"" + Type + "\": function(e) {\r\n\t\t// Your code\r\n\t}\r\n}";
}

QString GetFieldClientEvents(TAppState& AState) { return GetFieldClientEvents(AState, AState.Current.GetCurrentField()); }

QString GetFieldClientEvents(TAppState& AState, const TZKField& Field) {
  return GetFieldClientEvents(AState, AState.Current.GetCurrentTable(), Field);
}

QString GetFieldClientEvents(TAppState& AState, const TZKTable& Table, const TZKField& Field) {
  if (!Table || !Field) return QString();
  const TZKScriptKey Key = EventsKey(Table, Field);
  return AState.Project.HasCustomScript(Key) ? AState.Project.CustomScriptItem(Key).Code() : QString();
}

QString StoreClientEvents(TAppState& AState, const QString& AEdited) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  QString Text = AEdited.trimmed();
  // The default is built from the field's present edit tag. On a CHECKBOX field the untouched
  // "click" text counts as no script, even with other indents or line ends, while the same text
  // with "change" is kept as the user's own.
  if (WithoutBlanks(Text) == WithoutBlanks(ClientEventsDefault(Field.EditTag()))) Text.clear();
  const TZKScriptKey Key = EventsKey(Table, Field);
  const bool Existed = AState.Project.HasCustomScript(Key);
  // A script is added only when none exists yet, and its code is set only once there is an entry
  // to hold it.
  if (Text.isEmpty()) {
    if (Existed) AState.Project.DeleteCustomScript(Key);
  } else if (Existed || AState.Project.AddCustomScript(Key)) {
    AState.Project.CustomScriptItem(Key).SetCode(Text);
  }
  return Text;
}

QString StoreCustomTag(TAppState& AState, const QString& AName, const QString& ACode) {
  // Code of white space alone gives an empty setting, which makes StoreExtensionTag clear the
  // template too.
  const QString Setting = ACode.trimmed().isEmpty() ? QString() : QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}");
  return StoreExtensionTag(AState, AName, Setting, ACode);
}

QString StoreExtensionTag(TAppState& AState, const QString& AName, const QString& ASettings, const QString& ACode) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  // The view tag's names differ: its setting is the property ViewTemplateEdit, while its template
  // is keyed by ViewTemplate. Any other name writes the EditTemplate property.
  Field.SetProperty(AName == "ViewTemplate" ? "ViewTemplateEdit" : "EditTemplate", ASettings);
  AState.Model().SetCodeTemplate(TemplateKey(AState, Table, Field, AName), ASettings.isEmpty() ? QString() : ACode);
  return ASettings;
}

QString GetCustomTagCode(TAppState& AState, const QString& AName) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  return AState.Model().GetCodeTemplate(TemplateKey(AState, Table, Field, AName));
}
