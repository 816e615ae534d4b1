#include "program/panels/database/tfrmquerybuilder.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "program/panels/database/tviewstatements.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/sqlparser/esqlparseerror.h"
#include "libs/sqlparser/tsqltokenizer.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/canvas/tcanvasscene.h"
#include "program/core/tquerybuildermodel.h"
#include <QLabel>

// Only the code between literals, quoted names and comments is touched: a line break made a
// blank would let a "--" comment take in the rest of the statement.
QString NormalizedEditorSql(const QString& AText) {
  QString text = NormalizeSqlBlanks(AText).trimmed();
  while (text.endsWith(';')) text = text.chopped(1).trimmed();
  return text;
}

bool IsReadOnlySelect(const QString& ASql, TqbType AType) {
  static const TSqlDialect Dialects[] = {TSqlDialect::Access, TSqlDialect::SqlServer, TSqlDialect::MySql, TSqlDialect::Oracle,
                                         TSqlDialect::PostgreSql, TSqlDialect::Sqlite, TSqlDialect::Sql2003};
  QList<TSqlToken> Tokens;
  try {
    Tokens = TSqlTokenizer(ASql, Dialects[AType]).Tokens();
  } catch (const ESqlParseError&) {
    return false;
  }
  if (Tokens.isEmpty() || !Tokens.first().IsWord("SELECT")) return false;
  for (int I = 0; I < Tokens.size(); ++I) {
    if (Tokens[I].IsWord("INTO")) return false;
    // A second statement after a ";".
    if (Tokens[I].IsOp(";") && I + 1 < Tokens.size() && Tokens[I + 1].Kind != TSqlToken::tkEnd &&
        !Tokens[I + 1].IsOp(";"))
      return false;
  }
  return true;
}

TfrmQueryBuilder::TfrmQueryBuilder(TAppState& AState,
                                   std::function<bool(const QString&, QString&, QString&)> ADoView,
                                   QWidget* AParent)
    : QDialog(AParent), S(AState), FDoView(std::move(ADoView)) {
  setObjectName(QStringLiteral("frmQueryBuilder"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  memSQL = new TCodeEditor(this);
  memSQL->setObjectName(QStringLiteral("memSQL"));
  memSQL->SetLanguage(clSQL);
  btnCopySettings = new QPushButton(tr("&Copy field settings from source table (when applicable)"), this);
  btnCopySettings->setCheckable(true);
  auto* form = new QFormLayout;
  form->addRow(tr("Name:"), edName);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmQueryBuilder::OKClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grdResult = new QTableView(this);
  grdResult->setObjectName(QStringLiteral("grdResult"));
  FResult = new QSqlQueryModel(this);
  grdResult->setModel(FResult);
  pcPages = new QTabWidget(this);
  pcPages->addTab(memSQL, tr("SQL"));
  tabBuilder = new QWidget(this);
  lblBuilder = new QLabel(tabBuilder);
  lblBuilder->setWordWrap(true);
  auto* builderLayout = new QVBoxLayout(tabBuilder);
  builderLayout->addWidget(lblBuilder);
  pcPages->addTab(tabBuilder, tr("Builder"));
  pcPages->addTab(grdResult, tr("Result"));
  connect(pcPages, &QTabWidget::currentChanged, this, [this](int) {
    if (pcPages->currentWidget() == tabBuilder) RunHandler([this] { ShowInBuilder(); });
  });
  actExecute = new QAction(tr("Execute"), this);
  actExecute->setShortcut(QKeySequence(Qt::Key_F9));
  actExecute->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(actExecute);
  connect(actExecute, &QAction::triggered, this, Guarded([this] { ExecuteClick(); }));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(pcPages, 1);
  layout->addWidget(btnCopySettings);
  layout->addWidget(buttons);
  resize(720, 480);
  UpdateCaption();
}

// The canvas's view and scene go before the model they show.
TfrmQueryBuilder::~TfrmQueryBuilder() {
  delete FView;
  delete FScene;
}

QString TfrmQueryBuilder::ModeCaption() const {
  return FMode == qbView ? QStringLiteral("View") : QStringLiteral("Custom View");
}

void TfrmQueryBuilder::UpdateCaption() {
  const QString name = edName->text();
  setWindowTitle(name.isEmpty() ? ModeCaption() : ModeCaption() + " - " + name);
}

void TfrmQueryBuilder::SetQBMode(TqbMode AMode) {
  FMode = AMode;
  UpdateCaption();
}

QString TfrmQueryBuilder::Name() const { return edName->text(); }

void TfrmQueryBuilder::SetName(const QString& AName) {
  edName->setText(AName);
  FStartName = AName;
  UpdateCaption();
}

QString TfrmQueryBuilder::SQL() const { return NormalizedEditorSql(memSQL->toPlainText()); }
void TfrmQueryBuilder::SetSQL(const QString& ASql) { memSQL->setPlainText(ASql); }
bool TfrmQueryBuilder::CopySettings() const { return btnCopySettings->isChecked(); }

bool TfrmQueryBuilder::Execute() {
  // MySQL quotes names in back quotes and starts comments with "#"; the others share one scheme.
  memSQL->SetLanguage(QBType == qbMySQL ? clMySQL : clSQL);
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}

void TfrmQueryBuilder::Refuse(const QString& AMessage) {
  ErrorBox(AMessage);
  edName->setFocus();
}

void TfrmQueryBuilder::OKClick() {
  QString name = edName->text().trimmed();
  if (name.isEmpty()) return Refuse(QStringLiteral("Please enter name for the Custom View."));
  if (name.contains('"')) return Refuse(QStringLiteral("Custom View name must not contain non-alphanumeric characters."));
  const bool unchanged = EditMode && name.compare(FStartName, Qt::CaseInsensitive) == 0;
  if (!unchanged && S.ObjectNames.IndexOf(name) >= 0)
    return Refuse("The name \"" + name + "\" already exists.");
  QString sql = SQL();
  if (sql.isEmpty()) return Refuse(QStringLiteral("Please enter SELECT statement for the Custom View."));
  if (EditMode) {
    // An existing object: the caller applies a new name or statement.
    accept();
    return;
  }
  const TZK& model = S.Model();
  if (FMode == qbCustomView) {
    model.AddCustomView(name, sql, CopySettings());
  } else {
    if (!FDoView || !FDoView(QStringLiteral("CREATE"), name, sql)) return;
    edName->setText(name);
    if (!model.AddDatabaseView(name, sql, CopySettings())) {
      // The view was made a moment ago; one the project cannot read must not stay behind
      // in the database under a name the next try would find taken.
      const QString error = model.LastError();
      QString none;
      FDoView(QStringLiteral("DROP"), name, none);
      return Refuse(error);
    }
  }
  if (const QString error = model.LastError(); !error.isEmpty()) return Refuse(error);
  accept();
}

bool TfrmQueryBuilder::ExecuteClick() {
  const QString sql = SQL();
  if (sql.isEmpty()) return false;
  if (!IsReadOnlySelect(sql, QBType) &&
      MessageDlg(tr("This statement is not a SELECT statement and may change or delete data. Execute it?"),
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return false;
  if (!S.dmUniDac || !S.dmUniDac->Connected()) throw ECorvaneError(tr("The project's database is not connected."));
  // The model fetches the rows as the grid scrolls to them.
  QSqlQuery query(S.dmUniDac->UniConnection1());
  query.setForwardOnly(false);
  if (!query.exec(sql)) throw ECorvaneError(query.lastError().text());
  FResult->setQuery(std::move(query));
  pcPages->setCurrentWidget(grdResult);
  return true;
}

bool TfrmQueryBuilder::ShowInBuilder() {
  if (!FBuilder) {
    // The project's objects and relations, read once from the component (offline).
    QList<TQbObject> objects;
    if (const TZKDatabase db = S.LoadedDatabase()) {
      const TZKTables tables = db.Tables();
      for (int i = 1; i <= tables.Count(); ++i) {
        const TZKTable t = tables.ItemByIndex(i);
        if (!t) continue;
        TQbObject o{t.SchemaName(), t.TableName(), {}};
        const TZKFields fields = t.Fields();
        for (int j = 1; fields && j <= fields.Count(); ++j) {
          const TZKField f = fields.Item(j);
          if (f) o.Fields.append({f.FieldName(), f.FieldTypeName(), f.Size(), f.PrimaryKey()});
        }
        objects << o;
      }
    }
    QList<TQbRelation> relations;
    if (S.Project)
      for (int i = 1; i <= S.Project.RelationshipCount(); ++i) {
        const TZKRelationship r = S.Project.Relationship(i);
        if (r && r.FieldCount() > 0) relations.append({r.MasterTable(), r.MasterField(1), r.DetailTable(), r.DetailField(1)});
      }
    static const TSqlDialect dialects[] = {TSqlDialect::Access, TSqlDialect::SqlServer, TSqlDialect::MySql, TSqlDialect::Oracle,
                                           TSqlDialect::PostgreSql, TSqlDialect::Sqlite, TSqlDialect::Sql2003};
    FBuilder = std::make_unique<TQueryBuilderModel>(dialects[QBType], objects, relations);
    FScene = new TCanvasScene(&FBuilder->Canvas(), this);
    FView = new TCanvasView(FScene, tabBuilder);
    tabBuilder->layout()->addWidget(FView);
    connect(&FBuilder->Canvas(), &TCanvasModel::Changed, this, [this] {
      if (FInStep) memSQL->setPlainText(FBuilder->Sql());
    });
  }
  FInStep = false;
  const QString sql = SQL();
  try {
    const QStringList warnings = sql.isEmpty() ? QStringList() : FBuilder->Load(sql);
    if (sql.isEmpty()) FBuilder->Clear();
    lblBuilder->setText(warnings.join('\n'));
    FInStep = warnings.isEmpty();
  } catch (const ESqlParseError& e) {
    lblBuilder->setText(QString::fromUtf8(e.what()));
  }
  return FInStep;
}
