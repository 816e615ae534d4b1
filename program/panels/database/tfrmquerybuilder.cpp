/*
 * Lets the user edit one SQL statement as text or as a drawing, run it, and store it as a view.
 * Text reaches the drawing through ShowInBuilder, which parses it; edits on the canvas, in the
 * column grid or in the clause boxes come back through WriteBuilderSql. Three flags steer this:
 * FInStep lets canvas changes write the text, FSqlModified protects typed text, and FWriting mutes
 * the signal handlers while the dialog changes its own controls. Execute discards the previous
 * drawing model before it opens the dialog, and shown rows are released before their connection
 * closes.
 */
#include "program/panels/database/tfrmquerybuilder.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "program/core/tappstate.h"
#include "program/panels/database/tviewstatements.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/sqlparser/esqlparseerror.h"
#include "libs/sqlparser/tsqltokenizer.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tformplacement.h"
#include "program/core/approutines.h"
#include "libs/ui/thandlerguard.h"
#include "libs/canvas/tcanvasscene.h"
#include "program/core/tprojectconnection.h"
#include "program/core/tquerybuildermodel.h"

namespace {

// The two pictures of a toggle button as the style draws a check box: ticked while the button is
// down, empty while it is up.
QIcon CheckBoxPictures(const QWidget& AButton) {
  const QStyle* style = AButton.style();
  const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &AButton);
  const qreal ratio = AButton.devicePixelRatioF();
  QIcon icon;
  for (const auto& [state, mode] : {std::pair{QStyle::State_On, QIcon::On}, std::pair{QStyle::State_Off, QIcon::Off}}) {
    // The pixmap is sized in device pixels but painted in logical ones: a side of 16 at a ratio of
    // 1.5 gives 24 x 24 pixels, and the 16 x 16 rectangle below still fills it.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton option;
    option.initFrom(&AButton);
    option.rect = QRect(0, 0, side, side);
    option.state = QStyle::State_Enabled | state;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &AButton);
    // Painting has to end before the icon takes the pixmap, as a painter must not stay active on a
    // picture that is handed on.
    painter.end();
    icon.addPixmap(picture, QIcon::Normal, mode);
  }
  return icon;
}

// Pairs of label and pattern separated by "|", shared by the load and the save dialog.
const char* const kSqlFilter = "SQL Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

// The table is indexed by the enum's value, so its order must follow TqbType exactly: qbPostgreSQL
// is 4 and picks the fifth entry, PostgreSql. A new type needs an entry at the same place.
TSqlDialect DialectOf(TqbType AType) {
  static const TSqlDialect Dialects[] = {TSqlDialect::Access, TSqlDialect::SqlServer, TSqlDialect::MySql, TSqlDialect::Oracle,
                                         TSqlDialect::PostgreSql, TSqlDialect::Sqlite, TSqlDialect::Sql2003};
  return Dialects[AType];
}

// A SELECT whose tokens hold no FROM (literals and comments apart); a text the tokeniser cannot
// read is left to the database.
bool SelectWithoutFrom(const QString& ASql, TqbType AType) {
  try {
    const QList<TSqlToken> Tokens = TSqlTokenizer(ASql, DialectOf(AType)).Tokens();
    if (Tokens.isEmpty() || !Tokens.first().IsWord("SELECT")) return false;
    // A FROM at any depth counts, so one inside a subquery is enough to let the statement through.
    return std::none_of(Tokens.begin(), Tokens.end(), [](const TSqlToken& T) { return T.IsWord("FROM"); });
  } catch (const ESqlParseError&) {
    // False means "no objection" here. IsReadOnlySelect also answers false for such a text, so
    // ExecuteClick still asks before it runs.
    return false;
  }
}

// The builder's object tree: a drag carries the object's name (as the project has it) for the
// canvas.
class TObjectTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override {
    auto* M = new QMimeData;
    // The "Tables" and "Views" headings have no parent, so dragging one carries no data for the
    // canvas. The name comes from the user role, since the visible text may be written
    // differently.
    if (!AItems.isEmpty() && AItems.first()->parent()) M->setData(TCanvasScene::MimeType(), AItems.first()->data(0, Qt::UserRole).toString().toUtf8());
    return M;
  }
};

// The expression cell of the column grid: the sources' fields to choose from, or any text.
class TExpressionDelegate : public QStyledItemDelegate {
 public:
  // The choices are a function and not a list because it is called each time a cell editor opens,
  // so the box offers the fields of the sources present at that moment.
  TExpressionDelegate(std::function<QStringList()> AChoices, QObject* AParent) : QStyledItemDelegate(AParent), FChoices(std::move(AChoices)) {}
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* Box = new QComboBox(AParent);
    Box->setEditable(true);
    // The blank first entry lets the user empty the cell from the list, which removes the column.
    Box->addItem(QString());
    Box->addItems(FChoices());
    return Box;
  }
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
    static_cast<QComboBox*>(AEditor)->setCurrentText(AIndex.data().toString());
  }
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override {
    // Writing to the model raises the grid's itemChanged, and the handler set up in the
    // constructor carries the text on into the builder.
    AModel->setData(AIndex, static_cast<QComboBox*>(AEditor)->currentText());
  }

 private:
  std::function<QStringList()> FChoices;
};

}  // namespace

// Only the code between literals, quoted names and comments is touched: a line break made a
// blank would let a "--" comment take in the rest of the statement.
QString NormalizedEditorSql(const QString& AText) {
  // Blanks and semicolons at the end are taken off in turn: "SELECT 1 ; ;" becomes "SELECT 1 ;"
  // and then "SELECT 1". A text of nothing but these ends up empty, which callers treat as no
  // statement.
  QString text = NormalizeSqlBlanks(AText).trimmed();
  while (text.endsWith(';')) text = text.chopped(1).trimmed();
  return text;
}

bool IsReadOnlySelect(const QString& ASql, TqbType AType) {
  QList<TSqlToken> Tokens;
  try {
    Tokens = TSqlTokenizer(ASql, DialectOf(AType)).Tokens();
  } catch (const ESqlParseError&) {
    // An unreadable text counts as one that may change data, so the user is asked first.
    return false;
  }
  if (Tokens.isEmpty() || !Tokens.first().IsWord("SELECT")) return false;
  // The scan covers the whole statement. "SELECT 1;" passes, as only the end token follows the
  // semicolon; "SELECT 1; DELETE FROM t" fails at DELETE. In "SELECT 1;; DELETE FROM t" the first
  // semicolon is let through because another follows, and the second one catches DELETE.
  for (int I = 0; I < Tokens.size(); ++I) {
    if (Tokens[I].IsWord("INTO")) return false;
    // A second statement after a ";".
    if (Tokens[I].IsOp(";") && I + 1 < Tokens.size() && Tokens[I + 1].Kind != TSqlToken::tkEnd &&
        !Tokens[I + 1].IsOp(";"))
      return false;
  }
  return true;
}


// Builds all controls once; the canvas is left out, since it needs the project's objects, which
// EnsureBuilder reads for each run. Signals that would act on half-built pages are connected after
// the pages are in place.
TfrmQueryBuilder::TfrmQueryBuilder(TAppState& AState,
                                   std::function<bool(const QString&, QString&, QString&)> ADoView,
                                   QWidget* AParent)
    : QDialog(AParent), S(AState), FDoView(std::move(ADoView)) {
  setObjectName(QStringLiteral("frmQueryBuilder"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  edName->setFixedWidth(237);
  // textEdited fires for typing only, not for setText, which is why SetName updates the caption
  // itself.
  connect(edName, &QLineEdit::textEdited, this, [this] { UpdateCaption(); });
  memSQL = new TCodeEditor(this);
  memSQL->setObjectName(QStringLiteral("memSQL"));
  memSQL->SetLanguage(clSQL);
  // Text set by the dialog raises this signal too; FWriting tells it apart from typing. Any code
  // that puts the builder's own statement here must raise the flag, or the text would count as the
  // user's and no longer be replaced.
  connect(memSQL, &TCodeEditor::textChanged, this, [this] {
    if (!FWriting) FSqlModified = true;
  });
  btnCopySettings = new QPushButton(tr("&Copy field settings from source table (when applicable)"), this);
  btnCopySettings->setCheckable(true);
  btnCopySettings->setChecked(true);
  btnCopySettings->setIcon(CheckBoxPictures(*btnCopySettings));
  btnButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  btnButtons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  connect(btnButtons, &QDialogButtonBox::accepted, this, &TfrmQueryBuilder::OKClick);
  connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btnButtons, &QDialogButtonBox::helpRequested, this,
          Guarded([this] { OpenHelpFile(S.BaseFolder, QStringLiteral("customviewsetup.htm")); }));
  grdResult = new QTableView(this);
  grdResult->setObjectName(QStringLiteral("grdResult"));
  // One model serves the grid for the dialog's whole life; ExecuteClick and ReleaseResult only
  // exchange the query inside it.
  FResult = new QSqlQueryModel(this);
  grdResult->setModel(FResult);

  // The builder page: the objects beside the canvas, the select list and clauses below.
  tabBuilder = new QWidget(this);
  lblBuilder = new QLabel(tabBuilder);
  lblBuilder->setWordWrap(true);
  tvObjects = new TObjectTree(tabBuilder);
  tvObjects->setObjectName(QStringLiteral("tvObjects"));
  tvObjects->setHeaderHidden(true);
  tvObjects->setDragEnabled(true);
  tvObjects->setDragDropMode(QAbstractItemView::DragOnly);
  connect(tvObjects, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
    if (AItem->parent()) AddObject(AItem->data(0, Qt::UserRole).toString());
  });
  // The select list: a row per column and an empty last one where a new column is chosen.
  grdColumns = new QTableWidget(0, 3, tabBuilder);
  grdColumns->setObjectName(QStringLiteral("grdColumns"));
  grdColumns->setHorizontalHeaderLabels({tr("Expression"), tr("Alias"), tr("Output")});
  grdColumns->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The view does not own a column delegate, so the grid is given as its parent to have it deleted
  // in time. Until a builder exists the list of choices is empty.
  grdColumns->setItemDelegateForColumn(
      0, new TExpressionDelegate([this] { return FBuilder ? FBuilder->FieldChoices() : QStringList(); }, grdColumns));
  // Takes a cell edit into the builder's columns and writes the statement anew. Refilling the grid
  // raises this signal for each item set, so without the FWriting test the refill would call
  // itself again.
  connect(grdColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* AItem) {
    if (FWriting || !FBuilder) return;
    const QString text = AItem->text().trimmed();
    if (AItem->row() >= FBuilder->Columns.size()) {
      // The empty last row: an expression chosen there is a new output column.
      if (AItem->column() != 0 || text.isEmpty()) return;
      // The column starts without an alias and is part of the output. The refill that follows
      // turns this row into an ordinary one and puts a new empty row below it.
      FBuilder->Columns.append({text, QString(), true});
    } else if (AItem->column() == 0 && text.isEmpty()) {
      // An emptied expression removes its column; an emptied alias only clears the alias.
      FBuilder->Columns.removeAt(AItem->row());
    } else {
      TQbColumn& column = FBuilder->Columns[AItem->row()];
      if (AItem->column() == 0) column.Expression = text;
      else if (AItem->column() == 1) column.Alias = text;
      else column.Output = AItem->checkState() == Qt::Checked;
    }
    // From now on the builder leads, and later canvas changes go to the SQL page as well.
    FInStep = true;
    WriteBuilderSql();
  });
  edAlias = new QLineEdit(tabBuilder);
  edAlias->setEnabled(false);
  connect(edAlias, &QLineEdit::editingFinished, this, [this] {
    // SelectedBox gives 0 when nothing is selected, so leaving the edit without a selection
    // changes nothing.
    if (FBuilder && FBuilder->Canvas().SelectedBox()) FBuilder->SetAlias(FBuilder->Canvas().SelectedBox(), edAlias->text().trimmed());
  });
  auto* clauses = new QFormLayout;
  clauses->addRow(tr("Alias:"), edAlias);
  // Each entry ties the address of an edit member to its label and to the model's field as a
  // member pointer, so one loop makes and wires all four clauses. The object name is the label
  // without blanks: "GROUP BY" gives "edGROUPBY".
  for (auto [edit, label, clause] : {std::tuple{&edWhere, "WHERE", &TQueryBuilderModel::Where},
                                     std::tuple{&edGroupBy, "GROUP BY", &TQueryBuilderModel::GroupBy},
                                     std::tuple{&edHaving, "HAVING", &TQueryBuilderModel::Having},
                                     std::tuple{&edOrderBy, "ORDER BY", &TQueryBuilderModel::OrderBy}}) {
    *edit = new QLineEdit(tabBuilder);
    (*edit)->setObjectName(QString("ed") + QString(label).remove(' '));
    clauses->addRow(QString(label) + ':', *edit);
    QLineEdit* field = *edit;
    // editingFinished also fires when the edit merely loses the focus. Comparing with the model's
    // text first keeps such a visit from rewriting the SQL page.
    connect(field, &QLineEdit::editingFinished, this, [this, field, clause] {
      if (!FBuilder || (*FBuilder).*clause == field->text().trimmed()) return;
      (*FBuilder).*clause = field->text().trimmed();
      WriteBuilderSql();
    });
  }
  auto* builderLayout = new QGridLayout(tabBuilder);
  builderLayout->addWidget(lblBuilder, 0, 0, 1, 2);
  builderLayout->addWidget(tvObjects, 1, 0);
  // Row 1, column 1 stays free here: EnsureBuilder puts the canvas view there, and the two
  // stretches give it the spare room.
  builderLayout->setColumnStretch(1, 1);
  builderLayout->setRowStretch(1, 1);
  builderLayout->addWidget(grdColumns, 2, 0, 1, 2);
  builderLayout->addLayout(clauses, 3, 0, 1, 2);

  pcPages = new QTabWidget(this);
  pcPages->addTab(tabBuilder, tr("Builder"));
  pcPages->addTab(memSQL, tr("SQL"));
  pcPages->addTab(grdResult, tr("Result"));
  // The result tab stays hidden until ExecuteClick has rows to show.
  pcPages->setTabVisible(2, false);
  pcPages->setCurrentWidget(memSQL);
  // FPage must name the current page before PageChanged is connected, as that handler takes it for
  // the page being left.
  FPage = memSQL;
  connect(pcPages, &QTabWidget::currentChanged, this, &TfrmQueryBuilder::PageChanged);

  // The menu bar and the toolbar share the actions.
  actLoad = new QAction(tr("&Load SQL..."), this);
  // LoadSqlFile and ExecuteClick report failures by throwing, and Qt does not support an exception
  // leaving a slot, so these handlers are connected through Guarded.
  connect(actLoad, &QAction::triggered, this, Guarded([this] { LoadClick(); }));
  actSave = new QAction(tr("&Save SQL As..."), this);
  actSave->setShortcut(QKeySequence(Qt::Key_F2));
  connect(actSave, &QAction::triggered, this, Guarded([this] { SaveClick(); }));
  actExecute = new QAction(tr("&Execute"), this);
  actExecute->setShortcut(QKeySequence(Qt::Key_F9));
  connect(actExecute, &QAction::triggered, this, Guarded([this] { ExecuteClick(); }));
  actClear = new QAction(tr("&Clear"), this);
  connect(actClear, &QAction::triggered, this, Guarded([this] { ClearClick(); }));
  actTables = new QAction(tr("Tables"), this);
  actTables->setCheckable(true);
  actTables->setChecked(true);
  connect(actTables, &QAction::toggled, tvObjects, &QWidget::setVisible);
  for (QAction* action : {actSave, actExecute}) {
    // With this context the shortcuts work only while the focus is in a widget that owns the
    // action or in one of its children, so the actions are added to the dialog itself and not just
    // to the menu and toolbar.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  auto* menu = new QMenuBar(this);
  QMenu* file = menu->addMenu(tr("&File"));
  file->addAction(actLoad);
  file->addAction(actSave);
  QMenu* query = menu->addMenu(tr("&Query"));
  query->addAction(actExecute);
  query->addAction(actClear);
  auto* bar = new QToolBar(this);
  bar->addAction(actTables);
  bar->addSeparator();
  for (QAction* action : {actLoad, actSave, actExecute, actClear}) bar->addAction(action);
  bar->addSeparator();
  bar->addWidget(new QLabel(tr("Name"), bar));
  bar->addWidget(edName);
  bar->addWidget(btnCopySettings);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addWidget(bar);
  layout->addWidget(pcPages, 1);
  layout->addWidget(btnButtons);
  resize(880, 600);
  FPlacement = std::make_unique<TFormPlacement>(this, QStringLiteral("CustomViewForm"));
  // Comes last because it shows, hides and renames controls made above. It also sets FMode to
  // qbView in place of the member's initial value.
  SetQBMode(qbView);
}

// accept and reject both end here, so placement, rows and connection are dealt with once for every
// way of closing. The rows go first, because their query still uses the connection that Close
// ends.
void TfrmQueryBuilder::done(int AResult) {
  FPlacement->Save();
  // The result's rows and their connection go with the editor.
  ReleaseResult();
  if (FDm) FDm->Close();
  QDialog::done(AResult);
}

// The canvas's view and scene go before the model they show.
TfrmQueryBuilder::~TfrmQueryBuilder() {
  // Left to Qt, the view and scene would be deleted with the dialog's other children, after the
  // members. FBuilder and its canvas would be gone by then while the scene still pointed at them.
  delete FView;
  delete FScene;
  // The result model is such a child too and outlives FDm, so it must let go of its query here.
  ReleaseResult();
}

void TfrmQueryBuilder::ReleaseResult() {
  // A query of no connection in place of the shown one: the model then holds nothing of a
  // connection that closes after it.
  FResult->setQuery(QSqlQuery(QSqlDatabase()));
}

void TfrmQueryBuilder::AddObject(const QString& AName, const QPointF* APosition) {
  if (!FBuilder) return;
  // Raised before the source is added, so that a Changed signal from the canvas during the call
  // already reaches the SQL page.
  FInStep = true;
  const int box = FBuilder->AddSource(AName);
  // A box of 0 means no source was added. Only a drop brings a position; a double click leaves the
  // placing to the model.
  if (box && APosition) FBuilder->Canvas().PlaceBox(box, *APosition);
}

QString TfrmQueryBuilder::ModeCaption() const {
  return FMode == qbView ? QStringLiteral("View") : QStringLiteral("Custom View");
}

// In view mode the name "Orders" gives "View - Orders", and an empty name gives just "View".
void TfrmQueryBuilder::UpdateCaption() {
  const QString name = edName->text();
  if (FEditor) setWindowTitle(QStringLiteral("SQL Editor"));
  else setWindowTitle(name.isEmpty() ? ModeCaption() : ModeCaption() + " - " + name);
}

// The two object modes differ only in the caption and in what OKClick does. The plain editor hides
// the name, the copy option, OK and Help, and its remaining button reads "Close".
void TfrmQueryBuilder::SetQBMode(TqbMode AMode) {
  const bool named = AMode != qbSQLEditor;
  // The SQL editor keeps the mode caption of the last object mode.
  if (named) FMode = AMode;
  FEditor = !named;
  edName->setVisible(named);
  btnCopySettings->setVisible(named);
  btnButtons->button(QDialogButtonBox::Ok)->setVisible(named);
  btnButtons->button(QDialogButtonBox::Help)->setVisible(named);
  btnButtons->button(QDialogButtonBox::Cancel)->setText(named ? tr("Cancel") : tr("Close"));
  UpdateCaption();
}

QString TfrmQueryBuilder::Name() const { return edName->text(); }

// The name is also kept as FStartName, against which OKClick recognises an edited object that was
// not renamed. It has to be set before each run in edit mode.
void TfrmQueryBuilder::SetName(const QString& AName) {
  edName->setText(AName);
  FStartName = AName;
  UpdateCaption();
}

// Gives the normalised statement, not the text as typed; saving to a file uses the raw text
// instead.
QString TfrmQueryBuilder::SQL() const { return NormalizedEditorSql(memSQL->toPlainText()); }
void TfrmQueryBuilder::SetSQL(const QString& ASql) { memSQL->setPlainText(ASql); }
bool TfrmQueryBuilder::CopySettings() const { return btnCopySettings->isChecked(); }

bool TfrmQueryBuilder::Execute() {
  // MySQL quotes names in back quotes and starts comments with "#"; the others share one scheme.
  memSQL->SetLanguage(QBType == qbMySQL ? clMySQL : clSQL);
  // The project's objects are read again for every use; the statement starts on the SQL page.
  const QString initial = memSQL->toPlainText();
  // The same order as in the destructor: view, scene, then the builder they show. The typed text
  // was copied above because ClearClick empties the page further down.
  delete FView;
  delete FScene;
  FView = nullptr;
  FScene = nullptr;
  FBuilder.reset();
  // Without the flag this change of page would run PageChanged, which might synchronise or parse
  // in the middle of the reset.
  FWriting = true;
  pcPages->setCurrentWidget(memSQL);
  FPage = memSQL;
  FWriting = false;
  ClearClick();
  FWriting = true;
  memSQL->setPlainText(initial);
  FWriting = false;
  // ClearClick has lowered the flag, but the restored text has not been read by the new builder
  // yet.
  FSqlModified = true;
  // A text the builder can show opens on the builder page; one it cannot show brings the warning
  // and stays on the SQL page. An empty text opens an empty builder, except in the plain editor,
  // which stays on the SQL page and makes its builder when that page is first opened.
  if (!initial.trimmed().isEmpty()) {
    if (ShowInBuilder(true)) pcPages->setCurrentWidget(tabBuilder);
  } else if (!FEditor) {
    EnsureBuilder();
    FInStep = true;
    // Lowered before the page changes; otherwise PageChanged would take the empty SQL page for an
    // edited one and read it again.
    FSqlModified = false;
    pcPages->setCurrentWidget(tabBuilder);
  }
  FPlacement->Restore();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}

void TfrmQueryBuilder::ClearClick() {
  if (FBuilder) {
    // Emptying the model can make the canvas report a change, which must not be written out as a
    // statement here.
    FWriting = true;
    FBuilder->Clear();
    FWriting = false;
    FillBuilderControls();
  }
  FWriting = true;
  memSQL->setPlainText(QString());
  FWriting = false;
  // Both sides are empty now, so there is no typed text left to protect.
  FSqlModified = false;
  ReleaseResult();
  // Moves off the result page before its tab is hidden, so the builder page follows and not
  // whichever tab Qt would choose.
  if (pcPages->currentWidget() == grdResult) pcPages->setCurrentWidget(tabBuilder);
  pcPages->setTabVisible(pcPages->indexOf(grdResult), false);
  lblBuilder->clear();
}

void TfrmQueryBuilder::LoadClick() {
  TFileDialogOptions options;
  options.Title = QStringLiteral("Load SQL File");
  options.DefaultExt = QStringLiteral("SQL");
  options.Filter = QString::fromLatin1(kSqlFilter);
  options.FileMustExist = true;
  const QStringList files = DialogService().OpenFileDialog(options);
  if (!files.isEmpty()) LoadSqlFile(files.first());
}

// Reads the file as UTF-8, the encoding SaveSqlFile writes. A file that cannot be opened throws
// before the present text is touched.
void TfrmQueryBuilder::LoadSqlFile(const QString& AFileName) {
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw ECorvaneError(AFileName + ": " + file.errorString());
  const QString text = QString::fromUtf8(file.readAll());
  FWriting = true;
  memSQL->setPlainText(text);
  FWriting = false;
  FSqlModified = true;
  // A text the builder cannot show is not hidden behind it: it stays on the SQL page.
  if (!ShowInBuilder(false) && pcPages->currentWidget() == tabBuilder) {
    FWriting = true;
    pcPages->setCurrentWidget(memSQL);
    FPage = memSQL;
    FWriting = false;
  }
  // On the SQL page the text stays marked as changed even if the builder has just read it. Any
  // failure was silent above, so opening the builder page later reads the text again and then
  // shows the warning.
  FSqlModified = pcPages->currentWidget() == memSQL;
}

void TfrmQueryBuilder::SaveClick() {
  TFileDialogOptions options;
  options.Title = QStringLiteral("Save SQL File");
  options.DefaultExt = QStringLiteral("SQL");
  options.Filter = QString::fromLatin1(kSqlFilter);
  const QString name = DialogService().SaveFileDialog(options);
  if (!name.isEmpty()) SaveSqlFile(name);
}

bool TfrmQueryBuilder::SaveSqlFile(const QString& AFileName) {
  // Fetches the builder's latest state first, so the file holds what the builder page shows.
  SyncFromBuilder();
  QFile file(AFileName);
  // The raw text is written, so line breaks and a closing semicolon survive. Writing an empty text
  // returns 0 and is no error; only a negative result is.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(memSQL->toPlainText().toUtf8()) < 0) {
    ErrorBox(AFileName + ": " + file.errorString());
    return false;
  }
  return true;
}

void TfrmQueryBuilder::Refuse(const QString& AMessage) {
  ErrorBox(AMessage);
  edName->setFocus();
}

// Each refused check returns with the dialog still open, so the user can correct the entry and
// press OK again.
void TfrmQueryBuilder::OKClick() {
  // The SQL editor closes without checks.
  if (FEditor) return accept();
  QString name = edName->text().trimmed();
  if (name.isEmpty()) return Refuse(QStringLiteral("Please enter name for the Custom View."));
  if (name.contains('"')) return Refuse(QStringLiteral("Custom View name must not contain non-alphanumeric characters."));
  // Must come before the first accept below, since the caller reads SQL after the dialog closes.
  SyncFromBuilder();
  // An edited object keeping its name (in any letter case) closes unchecked.
  if (EditMode && name.compare(FStartName, Qt::CaseInsensitive) == 0) return accept();
  if (S.ObjectNames.IndexOf(name) >= 0) return Refuse("The name \"" + name + "\" already exists.");
  QString sql = SQL();
  if (sql.isEmpty()) return Refuse(QStringLiteral("Please enter SELECT statement for the Custom View."));
  if (EditMode) {
    // An existing object: the caller applies a new name or statement.
    accept();
    return;
  }
  const TZK& model = S.Model();
  if (FMode == qbCustomView) {
    // The outcome of this call is read from LastError further down, not from a return value.
    model.AddCustomView(name, sql, CopySettings());
  } else {
    // Name and statement go in as references the callback may alter, so the name box then takes
    // over the name as it came back. When the callback answers false the dialog stays open with no
    // message from here.
    if (!FDoView || !FDoView(QStringLiteral("CREATE"), name, sql)) return;
    edName->setText(name);
    if (!model.AddDatabaseView(name, sql, CopySettings())) {
      // The view was made a moment ago; one the project cannot read must not stay behind
      // in the database under a name the next try would find taken.
      const QString error = model.LastError();
      // The callback needs a variable to refer to, and this empty one keeps the user's statement
      // out of the drop. The error was copied before, so the message does not depend on what the
      // drop does.
      QString none;
      FDoView(QStringLiteral("DROP"), name, none);
      return Refuse(error);
    }
  }
  if (const QString error = model.LastError(); !error.isEmpty()) return Refuse(error);
  accept();
}

bool TfrmQueryBuilder::ExecuteClick() {
  // On the result page the command does nothing, so pressing F9 twice does not run the statement
  // twice.
  if (pcPages->currentWidget() == grdResult) return false;
  SyncFromBuilder();
  const QString sql = SQL();
  if (sql.isEmpty()) return false;
  if (SelectWithoutFrom(sql, QBType)) {
    ErrorBox(QStringLiteral("SELECT statement must contain a FROM clause."));
    return false;
  }
  // Decides two things: whether the user is asked first, and whether rows are shown or just a
  // message that it ran.
  const bool reads = IsReadOnlySelect(sql, QBType);
  if (!reads && MessageDlg(tr("This statement is not a SELECT statement and may change or delete data. Execute it?"),
                           mtConfirmation, mbYes | mbNo) != mrYes)
    return false;
  // MySQL, PostgreSQL, Oracle and SQLite: the project's database, opened for the run; the
  // other kinds through the connection string the caller gave.
  const TdbType kind = S.DbKind.GetDbType();
  const bool project = kind == dbMySQL || kind == dbPostgreSQL || kind == dbOracle || kind == dbSQLite;
  if (!project && ConnectionString.isEmpty()) return false;
  TCursorGuard cursor;
  // The rows shown before go with their connection.
  ReleaseResult();
  // Made at the first run and kept for later ones; done closes its connection but leaves the
  // object in place.
  if (!FDm) FDm = std::make_unique<TdmUniDac>();
  QSqlDatabase connection;
  if (project) {
    connection = TProjectConnection::Open(S, *FDm);
  } else {
    FDm->OpenAdo(ConnectionString);
    connection = FDm->ADOConnection1();
  }
  // The model fetches the rows as the grid scrolls to them.
  QSqlQuery query(connection);
  // QSqlQueryModel has to move back and forth in the result, which a forward-only query does not
  // allow.
  query.setForwardOnly(false);
  // The database's own message is preferred; the general error text stands in when there is none.
  if (!query.exec(sql)) throw ECorvaneError(query.lastError().databaseText().isEmpty() ? query.lastError().text() : query.lastError().databaseText());
  if (!reads) {
    InformationBox(project ? QStringLiteral("SQL has been executed successfully.") : QStringLiteral("SQL executed."));
    return true;
  }
  // The query is moved into the model, which goes on fetching from it. The connection must
  // therefore stay open until ReleaseResult.
  FResult->setQuery(std::move(query));
  pcPages->setTabVisible(pcPages->indexOf(grdResult), true);
  pcPages->setCurrentWidget(grdResult);
  grdResult->resizeColumnsToContents();
  return true;
}

// Builds the model, the object tree and the canvas on first need. Later calls return at once, so
// changes in the project are seen only after Execute has dropped the builder. Without a loaded
// database the builder still comes up, with no objects.
void TfrmQueryBuilder::EnsureBuilder() {
  if (FBuilder) return;
  // The project's tables and views, read once per use from the component (offline); a
  // relationship's field pairs join its two tables.
  QList<TQbObject> objects;
  tvObjects->clear();
  auto* tables = new QTreeWidgetItem(tvObjects, {tr("Tables")});
  auto* views = new QTreeWidgetItem(tvObjects, {tr("Views")});
  if (const TZKDatabase db = S.LoadedDatabase()) {
    QString quoteStart = db.QuoteStart(), quoteEnd = db.QuoteEnd();
    // Quote characters the database object does not supply come from the project's database kind.
    if (quoteStart.isEmpty()) S.DbKind.GetSQLQuote(quoteStart, quoteEnd);
    const TZKTables all = db.Tables();
    // The component counts from 1, here and in the field and relationship loops, so the last index
    // is Count itself.
    for (int i = 1; all && i <= all.Count(); ++i) {
      const TZKTable t = all.ItemByIndex(i);
      if (!t || !t.Loaded()) continue;
      const QString type = t.TableType();
      if (type != QLatin1String("TABLE") && type != QLatin1String("VIEW")) continue;
      // The schema is filled in for SQL Server only; other types leave it empty.
      TQbObject o{QBType == qbMSSQL ? t.SchemaName() : QString(), t.TableName(), {}};
      const TZKFields fields = t.Fields();
      for (int j = 1; fields && j <= fields.Count(); ++j) {
        const TZKField f = fields.Item(j);
        if (f) o.Fields.append({f.FieldName(), f.FieldTypeName(), f.Size(), f.PrimaryKey()});
      }
      objects << o;
      auto* item = new QTreeWidgetItem(type == QLatin1String("VIEW") ? views : tables,
                                       {TQueryBuilderModel::MetadataName(t.TableName(), DialectOf(QBType), quoteStart, quoteEnd)});
      // The plain name is stored beside the visible, possibly quoted one; double click, drag and
      // drop check all work with this stored name.
      item->setData(0, Qt::UserRole, t.TableName());
    }
  }
  tvObjects->expandAll();
  QList<TQbRelation> relations;
  if (S.Project)
    for (int i = 1; i <= S.Project.RelationshipCount(); ++i) {
      // Each field pair becomes its own entry, so a relationship over two fields gives two
      // relations between the same tables.
      const TZKRelationship r = S.Project.Relationship(i);
      for (int j = 1; r && j <= r.FieldCount(); ++j)
        relations.append({r.MasterTable(), r.MasterField(j), r.DetailTable(), r.DetailField(j)});
    }
  FBuilder = std::make_unique<TQueryBuilderModel>(DialectOf(QBType), objects, relations);
  // A table dragged from the tree onto the canvas is added where it is dropped.
  FBuilder->Canvas().AcceptDrop = [this](const QString& AName) {
    for (QTreeWidgetItemIterator it(tvObjects); *it; ++it)
      if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toString() == AName) return true;
    return false;
  };
  FBuilder->Canvas().OnDrop = [this](const QString& AName, const QPointF& APosition) { AddObject(AName, &APosition); };
  FScene = new TCanvasScene(&FBuilder->Canvas(), this);
  FView = new TCanvasView(FScene, tabBuilder);
  static_cast<QGridLayout*>(tabBuilder->layout())->addWidget(FView, 1, 1);
  // FInStep is false while ShowInBuilder loads or after it has failed, which keeps an incomplete
  // drawing from replacing the text. The connection ends with the canvas, so a new builder does
  // not leave a second handler behind.
  connect(&FBuilder->Canvas(), &TCanvasModel::Changed, this, [this] {
    if (FInStep && !FWriting) WriteBuilderSql();
  });
  // The alias box follows the selection and is disabled and blank when no box is selected.
  connect(&FBuilder->Canvas(), &TCanvasModel::SelectionChanged, this, [this] {
    const int box = FBuilder->Canvas().SelectedBox();
    edAlias->setEnabled(box != 0);
    edAlias->setText(box ? FBuilder->Alias(box) : QString());
  });
}

// ALeaving is needed because PageChanged runs after the tab has changed, when the current page is
// no longer the builder.
void TfrmQueryBuilder::SyncFromBuilder(bool ALeaving) {
  // A text typed on the SQL page since the builder wrote it is never overwritten.
  if ((ALeaving || pcPages->currentWidget() == tabBuilder) && FBuilder && FInStep && !FSqlModified) WriteBuilderSql();
}

// Needs an existing builder; callers test for it or have just used it. The refill at the end makes
// the grid and the clause boxes show changes that came from the canvas.
void TfrmQueryBuilder::WriteBuilderSql() {
  FWriting = true;
  memSQL->setPlainText(FBuilder->Sql());
  FWriting = false;
  FSqlModified = false;
  FillBuilderControls();
}

void TfrmQueryBuilder::FillBuilderControls() {
  // FWriting is a plain flag and not a counter: it is false when this method returns, whatever it
  // was before. A caller that needs it afterwards has to raise it again.
  FWriting = true;
  const QList<TQbColumn> columns = FBuilder ? FBuilder->Columns : QList<TQbColumn>();
  // Three columns give four rows, the last one for a new column; without a builder the grid has no
  // rows.
  grdColumns->setRowCount(int(columns.size()) + (FBuilder ? 1 : 0));
  for (int i = 0; i < columns.size(); ++i) {
    grdColumns->setItem(i, 0, new QTableWidgetItem(columns[i].Expression));
    grdColumns->setItem(i, 1, new QTableWidgetItem(columns[i].Alias));
    auto* output = new QTableWidgetItem;
    // Without the editable flag the cell offers only its check box, not a text editor.
    output->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    output->setCheckState(columns[i].Output ? Qt::Checked : Qt::Unchecked);
    grdColumns->setItem(i, 2, output);
  }
  if (FBuilder) {
    const int last = int(columns.size());
    grdColumns->setItem(last, 0, new QTableWidgetItem);
    // In the last row only the expression can be edited, since an alias or output mark would have
    // no column to belong to.
    auto* alias = new QTableWidgetItem;
    alias->setFlags(Qt::ItemIsEnabled);
    grdColumns->setItem(last, 1, alias);
    auto* output = new QTableWidgetItem;
    output->setFlags(Qt::ItemIsEnabled);
    grdColumns->setItem(last, 2, output);
  }
  edWhere->setText(FBuilder ? FBuilder->Where : QString());
  edGroupBy->setText(FBuilder ? FBuilder->GroupBy : QString());
  edHaving->setText(FBuilder ? FBuilder->Having : QString());
  edOrderBy->setText(FBuilder ? FBuilder->OrderBy : QString());
  FWriting = false;
}

void TfrmQueryBuilder::PageChanged(int) {
  QWidget* page = pcPages->currentWidget();
  // FPage still holds the page being left. It is updated even when FWriting ends the handler
  // early, so the next change starts from the right page.
  QWidget* left = FPage;
  FPage = page;
  if (FWriting) return;
  // Leaving the builder: the SQL page gets its statement.
  if (left == tabBuilder) SyncFromBuilder(true);
  // Onto the builder from a changed SQL page: only a statement it can show.
  if (page == tabBuilder && (FSqlModified || !FBuilder)) {
    // Starts as false so that a ShowInBuilder that ends in an exception also counts as not shown,
    // and the page is turned back.
    bool shown = false;
    RunHandler([this, &shown] { shown = ShowInBuilder(true); });
    if (!shown) {
      FWriting = true;
      // Goes back to the page the user came from. The flag makes the nested PageChanged return
      // early, so the refusal does not start another round.
      pcPages->setCurrentWidget(left && left != tabBuilder ? left : memSQL);
      FPage = pcPages->currentWidget();
      FWriting = false;
    }
  }
}

bool TfrmQueryBuilder::ShowInBuilder(bool AWarn) {
  EnsureBuilder();
  // Lowered before loading and raised again only on success, so a failed load cannot write a
  // partial statement over the typed text.
  FInStep = false;
  const QString sql = SQL();
  QString error;
  try {
    FWriting = true;
    // Any warning from the load counts as failure, even though the parser did not throw: a
    // statement shown only in part would lose the rest when written back.
    const QStringList warnings = sql.isEmpty() ? QStringList() : FBuilder->Load(sql);
    if (sql.isEmpty()) FBuilder->Clear();
    FWriting = false;
    error = warnings.join('\n');
    // The builder shows the statement only when it reads more than "SELECT *".
    if (error.isEmpty() && !sql.isEmpty() && FBuilder->Sql().compare(QLatin1String("SELECT *"), Qt::CaseInsensitive) == 0)
      error = tr("The builder shows no sources of the statement.");
  } catch (const ESqlParseError& e) {
    // The throw skipped the line that lowers the flag; left raised, it would mute typing, grid
    // edits and page changes.
    FWriting = false;
    error = QString::fromUtf8(e.what());
  }
  // After a successful load the error is empty, so this also clears the message of an earlier
  // failure.
  lblBuilder->setText(error);
  FillBuilderControls();
  if (!error.isEmpty()) {
    if (AWarn)
      WarningBox("The SQL cannot be parsed and displayed visually by query builder.\r\n\r\nError: " + error +
                 "\r\n\r\nCheck the syntax of SQL. You can verify by executing it. If the SQL works, it can\r\nbe used as normal.");
    return false;
  }
  FInStep = true;
  FSqlModified = false;
  return true;
}
