#include "program/panels/tags/ttagcode.h"

#include <QRegularExpression>

#include "program/core/tappstate.h"
#include "projectmodel/api/tzkscriptkey.h"

namespace {

TZKScriptKey EventsKey(const TZKTable& ATable, const TZKField& AField) {
  return {"Client", "Field", "Events", "JavaScript", "", ATable.TableName(), AField.FieldName()};
}

QString WithoutBlanks(QString AText) { return AText.remove(QRegularExpression("\\s")); }

}  // namespace

QString ClientEventsDefault(const QString& AEditTag) {
  const QString Tag = AEditTag.toUpper();
  const QString Type = Tag == "RADIO" || Tag == "CHECKBOX" ? "click" : "change";
  return "{ // keys = event types, values = handler functions\r\n\t\"" + Type + "\": function(e) {\r\n\t\t// Your code\r\n\t}\r\n}";
}

QString GetFieldClientEvents(TAppState& AState) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  const TZKScriptKey Key = EventsKey(Table, Field);
  return AState.Project.HasCustomScript(Key) ? AState.Project.CustomScriptItem(Key).Code() : QString();
}

QString StoreClientEvents(TAppState& AState, const QString& AEdited) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  QString Text = AEdited.trimmed();
  if (WithoutBlanks(Text) == WithoutBlanks(ClientEventsDefault(Field.EditTag()))) Text.clear();
  const TZKScriptKey Key = EventsKey(Table, Field);
  const bool Existed = AState.Project.HasCustomScript(Key);
  if (Text.isEmpty()) {
    if (Existed) AState.Project.DeleteCustomScript(Key);
  } else if (Existed || AState.Project.AddCustomScript(Key)) {
    AState.Project.CustomScriptItem(Key).SetCode(Text);
  }
  return Text;
}

QString StoreCustomTag(TAppState& AState, const QString& AName, const QString& ACode) {
  const TZKTable Table = AState.Current.GetCurrentTable();
  const TZKField Field = AState.Current.GetCurrentField();
  if (!Table || !Field) return QString();
  const QString Setting = ACode.trimmed().isEmpty() ? QString() : QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}");
  Field.SetProperty(AName == "ViewTemplate" ? "ViewTemplateEdit" : "EditTemplate", Setting);
  AState.Model().SetCodeTemplate({"Template", "Field", AName, AState.Project.ServerCodeLanguage(), "", Table.TableName(), Field.FieldName()},
                                 Setting.isEmpty() ? QString() : ACode);
  return Setting;
}
