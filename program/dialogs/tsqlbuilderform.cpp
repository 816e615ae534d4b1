/*
 * Lets the user edit a table's filter as text and drag field names into it. EditFilter drives a
 * whole session: it sets the table name and text, runs the dialog and stores the result on OK.
 * Showing the form fills the field tree through FormShow; a drag from that tree reaches
 * eventFilter, which passes each selected field to DropField, and DroppedText decides how the name
 * is written.
 */
#include "program/dialogs/tsqlbuilderform.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QScopeGuard>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"
#include "program/core/tappstate.h"
#include "program/core/tpropertyops.h"
#include "program/dialogs/tfrmcreatetable.h"

TSQLBuilderForm::TSQLBuilderForm(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setObjectName("FilterEditorForm");
  setWindowTitle(tr("Filter Editor"));
  setMinimumSize(524, 405);
  resize(524, 405);
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(this);
  FFields = new QTreeWidget(splitter);
  FFields->setObjectName("tlWhereFlds");
  FFields->setHeaderHidden(true);
  FFields->setRootIsDecorated(false);
  // Several fields can be selected and dragged together; the drop inserts them one by one.
  FFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FFields->setDragEnabled(true);
  FFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FWhere = new QPlainTextEdit(splitter);
  FWhere->setObjectName("mmWhere");
  QFont font("Courier New");
  font.setPixelSize(13);
  FWhere->setFont(font);
  FWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FWhere->setAcceptDrops(true);
  // The filter is needed on both objects: drag events arrive at the viewport, key presses at the
  // edit itself.
  FWhere->viewport()->installEventFilter(this);
  FWhere->installEventFilter(this);
  splitter->setStretchFactor(0, 29);
  splitter->setStretchFactor(1, 71);
  layout->addWidget(splitter, 1);
  FNote = new QLabel(this);
  FNote->setObjectName("lbNote");
  FNote->setText(tr("Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL string") + "\n" +
                 tr("e.g.") + " \"State = 'CA'\"");
  layout->addWidget(FNote);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  FPlacement = std::make_unique<TFormPlacement>(this, "FilterEditorForm");
  FPlacement->Restore();
}

// False means that nothing was stored: there was no table, or the dialog was not accepted.
bool TSQLBuilderForm::EditFilter(TAppState& AState, const TZKTable& ATable, QWidget* AParent) {
  if (!ATable) return false;
  TSQLBuilderForm form(AState, AParent);
  form.FTableName = ATable.TableName();
  form.mmWhere()->setPlainText(ATable.Filter());
  if (DialogService().ExecDialog(form) != QDialog::Accepted) return false;
  ATable.SetFilter(form.mmWhere()->toPlainText().trimmed());
  ShowExpressionNote(AState, ATable.Filter(), 19);
  return true;
}

// Accepting and rejecting both end here, so the window's place is saved either way.
void TSQLBuilderForm::done(int AResult) {
  FPlacement->Save();
  QDialog::done(AResult);
}

// With double quotes as the database's quotes, State is inserted as "State" inside the filter. At
// the start it becomes "\"State\"" for C# and """State""" for other languages; with square
// brackets it is "[State]" there in both cases.
QString TSQLBuilderForm::DroppedText(const QString& AFieldName, const QString& AQuoteStart, const QString& AQuoteEnd,
                                     bool AAtStart, const QString& ALanguage) {
  const QString quoted = TfrmCreateTable::QuoteName(AFieldName, AQuoteStart, AQuoteEnd);
  if (!AAtStart) return quoted;
  // At the very start the name opens the double-quoted string the filter is the text of.
  if (ALanguage.compare("C#", Qt::CaseInsensitive) == 0) return '"' + QString(quoted).replace("\"", "\\\"") + '"';
  return '"' + QString(quoted).replace("\"", "\"\"") + '"';
}

void TSQLBuilderForm::FormShow() {
  // Runs each time the form is shown, so the old rows go first or they would be listed twice.
  FFields->clear();
  const TZKDatabase database = FState.LoadedDatabase();
  if (!database || FState.ObjectNames.IndexOf(FTableName) < 0) return;
  // The current table and field belong to the shared state; the guard puts them back however this
  // method is left.
  FState.Current.SetBookmark();
  auto restore = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  const TZKTable table = database.Tables().Item(FTableName);
  auto* root = new QTreeWidgetItem(FFields, {FTableName});
  // The root is the table, not a field, so it cannot start a drag; the drop also skips items
  // without a parent.
  root->setFlags(root->flags() & ~Qt::ItemIsDragEnabled);
  if (table) {
    const QString type = table.TableType();
    if (type == "TABLE") root->setIcon(0, ProgramIcon(picTable));
    else if (type == "VIEW") root->setIcon(0, ProgramIcon(picView));
    const TZKFields fields = table.Fields();
    // Field indexes start at 1; a table without a field list gives a count of 0 and no rows.
    for (int i = 1, n = fields ? fields.Count() : 0; i <= n; ++i) {
      const TZKField field = fields.ItemByIndex(i);
      if (field && field.Available())
        (new QTreeWidgetItem(root, {field.FieldName()}))->setIcon(0, ProgramIcon(picField));
    }
  }
  FFields->expandAll();
  FWhere->setFocus();
}

void TSQLBuilderForm::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  FormShow();
}

void TSQLBuilderForm::DropField(const QString& AFieldName, int APos) {
  if (AFieldName.isEmpty()) return;
  QString start, end;
  FState.DbKind.GetSQLQuote(start, end);
  // Without a project the literal is written by the C# rules.
  const QString language = FState.Project ? FState.Project.ServerCodeLanguage() : QString("C#");
  QTextCursor cursor = FWhere->textCursor();
  if (APos < 0) {
    // No position under the mouse: the field replaces the whole filter.
    cursor.select(QTextCursor::Document);
    // Inserting over the selection removes the old text; the name goes in without the enclosing
    // string quotes.
    cursor.insertText(DroppedText(AFieldName, start, end, false, language));
  } else {
    // characterCount() includes the closing paragraph mark, so the last valid position is one
    // less: five characters count as 6 and APos is held to 5. In an empty filter that gives 0,
    // which counts as the start.
    cursor.setPosition(std::min<int>(APos, FWhere->document()->characterCount() - 1));
    cursor.insertText(DroppedText(AFieldName, start, end, cursor.position() == 0, language));
  }
  FWhere->setTextCursor(cursor);
}

bool TSQLBuilderForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // The type is tested before the cast because only these three events are QDropEvents; drag enter
  // and drag move derive from it.
  const bool fromFields = [&] {
    if (AEvent->type() != QEvent::DragEnter && AEvent->type() != QEvent::DragMove && AEvent->type() != QEvent::Drop)
      return false;
    return static_cast<QDropEvent*>(AEvent)->source() == FFields;
  }();
  if (AEvent->type() == QEvent::DragEnter || AEvent->type() == QEvent::DragMove) {
    auto* e = static_cast<QDropEvent*>(AEvent);
    if (!fromFields) {
      // Refuses drags from anywhere but the field tree; returning true keeps the edit's own
      // handling from accepting them as text.
      e->ignore();
      return true;
    }
    FWhere->setFocus();
    // cursorForPosition expects viewport coordinates, so a position reported relative to the edit
    // is mapped first. Moving the cursor along shows where the field would land.
    const QTextCursor at = FWhere->cursorForPosition(FWhere->viewport()->mapFrom(
        AWatched == FWhere ? FWhere : FWhere->viewport(), e->position().toPoint()));
    FWhere->setTextCursor(at);
    e->acceptProposedAction();
    return true;
  }
  if (AEvent->type() == QEvent::Drop) {
    auto* e = static_cast<QDropEvent*>(AEvent);
    if (fromFields)
      for (QTreeWidgetItem* item : FFields->selectedItems())
        if (item->parent()) DropField(item->text(0), FWhere->cursorForPosition(e->position().toPoint()).position());
    e->acceptProposedAction();
    return true;
  }
  // Enter does not break the filter's line: it goes to the dialog (its default button).
  if (AWatched == FWhere && AEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Called directly because the edit would otherwise take the key as a line break and the
      // dialog would not see it.
      keyPressEvent(key);
      return true;
    }
  }
  return QDialog::eventFilter(AWatched, AEvent);
}
