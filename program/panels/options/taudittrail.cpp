/*
 * Serves the audit-trail table box: it offers the candidate tables, edits the field names and
 * creates the table. The field names and the SQL both come from the template definitions under one
 * statement id. Creating goes from the dialog's names to the statement run, the re-read of the
 * database and last the project settings, so a cancel or a failure on the way records nothing
 * here. A rejected statement leaves as an exception, the other failures as a message box with an
 * empty result.
 */
#include "program/panels/options/taudittrail.h"

#include <QRegularExpression>
#include <memory>

#include "program/core/loadedobjects.h"
#include "program/core/tappstate.h"
#include "program/core/tprojectconnection.h"
#include "program/dialogs/tfrmsetting.h"
#include "program/dialogs/tzksettingdialogmodel.h"
#include "libs/descriptors/txmlnode.h"
#include "program/dialogs/tfrmcreatetable.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tpropertygrid.h"

namespace {

const QString kStatementId = QStringLiteral("AuditTrail");

}  // namespace

TAuditTrail::TAuditTrail(TAppState& AState) : FState(AState) {
  Synchronize = [this] { return FState.Model().SynchronizeDatabase(false); };
}

QStringList TAuditTrail::TableItems() const {
  QStringList items{QString()};
  const TObjectNames& names = FState.ObjectNames;
  for (int i = 0; i < names.Count(); ++i) {
    const int kind = names.Kind(i);
    if ((kind == 1 || kind == 2 || kind == 3 || kind == 6) && IsLoaded(FState, names.Name(i))) items << names.Name(i);
  }
  return items;
}

bool TAuditTrail::EditFieldNames(const QString& ABoxText, QWidget* AParent) {
  // The box text is only tested for being blank; the fields edited are the same whichever table it
  // names.
  if (ABoxText.trimmed().isEmpty()) {
    ErrorBox(QStringLiteral("Please select the Audit Trail Table first."));
    return false;
  }
  const TXMLDocumentRef document = TfrmCreateTable::LoadDefinitions(FState.BaseFolder);
  // Without definitions there is nothing to edit, yet the answer is true, because false tells the
  // caller to put the focus on the empty box.
  if (!document) return true;
  QList<QDomElement> fields;
  const QDomElement statements = document->documentElement().firstChildElement(QStringLiteral("statements"));
  for (QDomElement s = statements.firstChildElement(QStringLiteral("statement")); !s.isNull();
       s = s.nextSiblingElement(QStringLiteral("statement"))) {
    if (s.attribute(QStringLiteral("id")) != kStatementId) continue;
    for (QDomElement f = s.firstChildElement(QStringLiteral("field")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("field")))
      fields << f;
  }

  // Declared before the dialog so that it is destroyed after it; the dialog holds a pointer to it.
  TZKSettingDialogModel model(FState.Model());
  TfrmSetting dlg(AParent);
  dlg.setWindowTitle(QStringLiteral("Field Names (Audit Trail Table)"));
  dlg.SetBaseFolder(FState.BaseFolder);
  dlg.SetModel(&model);
  dlg.LoadFromNodes(fields);
  if (!dlg.Execute()) return true;
  for (TPropertyRow* row : dlg.vgSetting()->Rows()) {
    if (row->IsCategory()) continue;
    FState.Model().SetSetting(row->Name(), row->Text());
  }
  return true;
}

QString TAuditTrail::PrepareStatement(const QString& AServerType, const QString& AStatement) {
  if (AServerType.compare(QStringLiteral("ACCESS"), Qt::CaseInsensitive) != 0) return AStatement;
  const qsizetype constraint = AStatement.indexOf(QStringLiteral("CONSTRAINT"));
  if (constraint < 0 || AStatement.indexOf(QStringLiteral("PRIMARY KEY"), constraint) < 0) return AStatement;
  // The lookahead leaves PRIMARY KEY in place: "CONSTRAINT [PK_a] PRIMARY KEY (id)" becomes
  // "CONSTRAINT PrimaryKey PRIMARY KEY (id)". The dot also matches line breaks, so the name and
  // the key may stand on separate lines.
  static const QRegularExpression named(QStringLiteral("CONSTRAINT.*?(?=PRIMARY KEY)"),
                                        QRegularExpression::DotMatchesEverythingOption);
  QString result = AStatement;
  return result.replace(named, QStringLiteral("CONSTRAINT PrimaryKey "));
}

QString TAuditTrail::CreateTable(QWidget* AParent) {
  // 1. The kinds the statement has data types for.
  const TdbType type = FState.DbKind.GetDbType();
  if (type == dbMSSQLCE || type == dbODBC || type == dbOther) {
    InformationBox(QStringLiteral("Database type not supported."));
    return QString();
  }

  // 2.-3. The names the user gave. Every name is checked against the kind before anything
  // runs (GetSQL raises for one it cannot hold).
  QString sql, table;
  // Pairs of setting id and the name as typed; they are folded only when recorded in step 8.
  QList<std::pair<QString, QString>> fields;
  {
    TfrmCreateTable dlg(FState, AParent);
    const int index = dlg.AddStatement(kStatementId);
    if (!dlg.Execute()) return QString();
    sql = dlg.GetSQL(index);
    table = dlg.GetName(index);
    for (const QString& id : dlg.FieldIds(index)) fields.append({id, dlg.GetName(index, id)});
  }
  if (sql.trimmed().isEmpty())
    throw ECorvaneError("The template's table definitions hold no statement \"" + kStatementId + "\".");

  // 4. No schema read on demand while the table is made and the project re-reads the database.
  const TZKProject project = FState.Project;
  // Held to the end of the function, so it spans both the statement and the synchronisation, and
  // it is also released when the statement throws.
  const TSchemaChange change(project);

  // 5.-6.
  const QString serverType = FState.LoadedDatabase().ServerType();
  QStringList statements;
  for (const QString& entry : QStringList{sql})
    if (!entry.trimmed().isEmpty()) statements << PrepareStatement(serverType, entry);
  RunStatements(statements);

  // 7.
  if (!Synchronize()) {
    // The table already exists in the database by now, but no name has been recorded, and the
    // empty result says so.
    ErrorBox(project.LastError());
    return QString();
  }

  // 8. The names as the kind keeps them.
  const QString folded = TfrmCreateTable::FoldName(type, table);
  project.SetAuditTrailTable(folded);
  for (const auto& [id, name] : fields) FState.Model().SetSetting(id, TfrmCreateTable::FoldName(type, name));

  // 9.
  InformationBox(QStringLiteral("Table has been created successfully."));
  // The typed name goes back to the caller, while the project setting holds the folded one.
  return table;
}

void TAuditTrail::RunStatements(const QStringList& AStatements) { TProjectConnection(FState).Run(AStatements); }
