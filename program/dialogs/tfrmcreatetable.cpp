/*
 * Lets the user rename the tables and fields of queued definitions and turns each definition's SQL
 * template into a statement for the project's database kind. Callers queue ids with AddStatement,
 * run Execute, then ask for names and SQL by the position AddStatement answered. Execute reads the
 * definitions into FStatements and the tree, and the tree stays the store of the edited names
 * after the dialog closes. Its top rows follow the queue but leave out statements that were not
 * loaded, which EditedName allows for.
 */
#include "program/dialogs/tfrmcreatetable.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/ticontable.h"

namespace {

// The id column is hidden; fields are found by id through FieldIdList, not through the tree.
enum { colDesc, colName, colId };

// The attribute of a datatype element that holds the kind's type.
QString DataTypeAttribute(TdbType AType) {
  switch (AType) {
    case dbMySQL: return QStringLiteral("mysql");
    case dbOracle: return QStringLiteral("oracle");
    case dbMSSQL: return QStringLiteral("mssql");
    case dbPostgreSQL: return QStringLiteral("postgresql");
    case dbAccess: return QStringLiteral("access");
    case dbSQLite: return QStringLiteral("sqlite");
    // A kind without an attribute gives an empty string, and GetSQL then replaces the data type
    // ids with nothing.
    default: return QString();
  }
}

// Direct children with that tag, in document order. A null parent gives an empty list, so a
// missing section of the file simply yields no entries.
QList<QDomElement> Children(const QDomElement& AParent, const QString& ATag) {
  QList<QDomElement> result;
  for (QDomElement e = AParent.firstChildElement(ATag); !e.isNull(); e = e.nextSiblingElement(ATag)) result << e;
  return result;
}

// The name editor: Enter or Tab posts the name and, once the editor is closed, the next row of
// the tree is edited (the last row keeps the focus).
class TNameDelegate : public QStyledItemDelegate {
 public:
  TNameDelegate(QTreeWidget* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

 protected:
  // The view installs the delegate as event filter of the editor it creates, so the keys arrive
  // here before the editor handles them.
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent*>(AEvent)->key();
      if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Tab) {
        auto* Editor = static_cast<QWidget*>(AObject);
        emit commitData(Editor);
        // NoHint keeps the view from choosing the next cell itself; the timer below makes the
        // move.
        emit closeEditor(Editor, QAbstractItemDelegate::NoHint);
        // The zero timer runs after the current key event is done. With the tree as context, the
        // call is dropped if the tree is destroyed first.
        QTimer::singleShot(0, FTree, [Tree = FTree] {
          // itemBelow follows the rows as shown, so from a table name the editing goes on to its
          // first field, and from its last field to the next table.
          QTreeWidgetItem* Next = Tree->currentItem() ? Tree->itemBelow(Tree->currentItem()) : nullptr;
          if (!Next) return;
          Tree->setCurrentItem(Next, colName);
          Tree->editItem(Next, colName);
        });
        // The key stops here, otherwise the base class would commit and close the same editor a
        // second time.
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(AObject, AEvent);
  }

 private:
  QTreeWidget* FTree;
};

}  // namespace

TfrmCreateTable::TfrmCreateTable(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setWindowTitle(tr("Create Table"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(tr("Change the table/field names below if necessary, then click OK to create the table(s). "), this);
  hint->setObjectName(QStringLiteral("lblHint"));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  FNames = new QTreeWidget(this);
  FNames->setObjectName(QStringLiteral("tlNames"));
  FNames->setHeaderLabels({tr("Table/Field"), tr("Table/Field name"), tr("Id")});
  FNames->setColumnHidden(colId, true);
  FNames->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FNames->setItemDelegateForColumn(colName, new TNameDelegate(FNames));
  // Moving to a row starts editing its name.
  connect(FNames, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* AItem) {
    // Execute sets the current row before the dialog is shown; the visibility test keeps an editor
    // from opening that early.
    if (AItem && isVisible()) FNames->editItem(AItem, colName);
  });
  FNames->header()->setStretchLastSection(true);
  layout->addWidget(FNames);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(480, 360);
}

// The same id may be queued twice; each entry then gets its own row and its own edited names.
int TfrmCreateTable::AddStatement(const QString& AId) {
  TStatement statement;
  statement.Id = AId;
  FStatements.append(statement);
  return int(FStatements.size()) - 1;
}

TXMLDocumentRef TfrmCreateTable::LoadDefinitions(const QString& ABaseFolder) {
  // The folder is joined as it stands, so it must end with a separator.
  const QString path = ABaseFolder + QStringLiteral("src/sql.xml");
  if (!QFileInfo::exists(path)) {
    ErrorBox("File " + path + " not found.");
    return nullptr;
  }
  try {
    // A binding error is reported here; an exception of another type passes on to the caller.
    return LoadXmlDocument(path);
  } catch (const EXMLBindingError&) {
    ErrorBox("Failed to load " + path + ".");
    return nullptr;
  }
}

bool TfrmCreateTable::Execute() {
  const TXMLDocumentRef document = LoadDefinitions(FState.BaseFolder);
  if (!document) return false;
  // The document and its data types stay members because GetSQL reads them after Execute has
  // returned.
  FDocument = *document;
  const QDomElement root = FDocument.documentElement();
  FDataTypes = root.firstChildElement(QStringLiteral("datatypes"));
  const QList<QDomElement> statements =
      Children(root.firstChildElement(QStringLiteral("statements")), QStringLiteral("statement"));

  FNames->clear();
  for (TStatement& s : FStatements) {
    // Results of an earlier run are dropped, so that a second Execute does not append the field
    // ids again.
    s.Loaded = false;
    s.FieldIdList.clear();
    for (const QDomElement& e : statements) {
      if (e.attribute(QStringLiteral("id")) != s.Id) continue;
      const QDomElement table = e.firstChildElement(QStringLiteral("table"));
      // A statement without a table element stays unloaded: it gets no row, and its name and SQL
      // are answered empty.
      if (table.isNull()) break;
      s.Loaded = true;
      s.TableId = table.attribute(QStringLiteral("id"));
      s.Sql = e.firstChildElement(QStringLiteral("sql")).text();
      // Given the tree as parent, the item is appended at the end, which keeps the top rows in
      // queue order.
      auto* row = new QTreeWidgetItem(FNames, {table.attribute("desc"), table.attribute("name"), s.TableId});
      row->setFlags(row->flags() | Qt::ItemIsEditable);
      row->setIcon(colDesc, ProgramIcon(picTable));
      for (const QDomElement& f : Children(e, QStringLiteral("field"))) {
        auto* child = new QTreeWidgetItem(row, {f.attribute("desc"), f.attribute("name"), f.attribute("id")});
        child->setFlags(child->flags() | Qt::ItemIsEditable);
        child->setIcon(colDesc, ProgramIcon(picField));
        // Filled in step with the child rows, so an id's position in this list is also its child
        // index.
        s.FieldIdList << f.attribute(QStringLiteral("id"));
      }
      // The first definition with the id wins; later ones with the same id are ignored.
      break;
    }
  }
  FNames->expandAll();
  FNames->resizeColumnToContents(colDesc);
  // With no statement loaded there is no first row, and the dialog opens with an empty list.
  if (QTreeWidgetItem* first = FNames->topLevelItem(0)) FNames->setCurrentItem(first, colName);
  if (DialogService().ExecDialog(*this) != QDialog::Accepted) return false;

  const TdbType type = FState.DbKind.GetDbType();
  for (int i = 0; i < FNames->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = FNames->topLevelItem(i);
    // Shows the names in the tree as they will be used. EditedName folds again when reading, which
    // changes nothing more.
    row->setText(colName, FoldName(type, row->text(colName)));
    for (int c = 0; c < row->childCount(); ++c)
      row->child(c)->setText(colName, FoldName(type, row->child(c)->text(colName)));
  }
  return true;
}

// Both OK and Cancel end here, but names are checked for OK alone. Returning without calling the
// base class keeps the dialog open.
void TfrmCreateTable::done(int AResult) {
  if (AResult == QDialog::Accepted) {
    // A name with a blank cannot leave: it is focused and opened for editing.
    for (QTreeWidgetItemIterator it(FNames); *it; ++it)
      if ((*it)->text(colName).contains(u' ')) {
        MessageDlg(tr("Table/Field names should not contain spaces."), mtWarning, mbOK);
        FNames->setFocus();
        FNames->setCurrentItem(*it, colName);
        FNames->editItem(*it, colName);
        return;
      }
  }
  QDialog::done(AResult);
}

// AChild is a field position, or -1 for the table itself.
QString TfrmCreateTable::EditedName(int AIndex, int AChild) const {
  if (AIndex < 0 || AIndex >= FStatements.size() || !FStatements.at(AIndex).Loaded) return QString();
  // The rows are the loaded statements in queue order.
  int row = 0;
  // Counts the loaded statements before this one: with 0 and 2 loaded and 1 not, position 2 is
  // found in row 1.
  for (int i = 0; i < AIndex; ++i)
    if (FStatements.at(i).Loaded) ++row;
  QTreeWidgetItem* item = FNames->topLevelItem(row);
  if (!item) return QString();
  if (AChild >= 0) item = item->child(AChild);
  return item ? FoldName(FState.DbKind.GetDbType(), item->text(colName)) : QString();
}

QString TfrmCreateTable::GetName(int AIndex) const { return EditedName(AIndex, -1); }

QString TfrmCreateTable::GetName(int AIndex, const QString& AId) const {
  if (AIndex < 0 || AIndex >= FStatements.size()) return QString();
  const int child = int(FStatements.at(AIndex).FieldIdList.indexOf(AId));
  // A missing id must be stopped here, since -1 passed on would answer the table's name instead.
  return child < 0 ? QString() : EditedName(AIndex, child);
}

QStringList TfrmCreateTable::FieldIds(int AIndex) const {
  return AIndex < 0 || AIndex >= FStatements.size() ? QStringList() : FStatements.at(AIndex).FieldIdList;
}

// First collects the replacement for each id, then copies the text once while putting them in.
// Names are read from the tree at the time of the call.
QString TfrmCreateTable::GetSQL(int AIndex, const QString& AInputSQL) const {
  if (AIndex < 0 || AIndex >= FStatements.size() || !FStatements.at(AIndex).Loaded) return QString();
  const TStatement& s = FStatements.at(AIndex);
  const TdbType type = FState.DbKind.GetDbType();
  const TZKDatabase db = FState.LoadedDatabase();
  QString quoteStart = db ? db.QuoteStart() : QString();
  QString quoteEnd = db ? db.QuoteEnd() : QString();
  // Every name goes in quoted: without the database's own quotes, the kind's.
  if (quoteStart.isEmpty()) FState.DbKind.GetSQLQuote(quoteStart, quoteEnd);
  const auto checked = [&](const QString& AName) {
    // The bare name is checked before quoting, so quotes and doubled characters do not count
    // towards its length.
    const QString problem = NameProblem(type, AName);
    if (!problem.isEmpty()) throw ECorvaneError(problem);
    return QuoteName(AName, quoteStart, quoteEnd);
  };

  QHash<QString, QString> values;
  const QString table = GetName(AIndex);
  QString quotedTable = checked(table);
  const QString schema = db ? db.DbSchema() : QString();
  // A table name with a dot gets no schema put before it. With schema dbo and square brackets as
  // quotes, Orders becomes [dbo].[Orders].
  if (type == dbMSSQL && !schema.isEmpty() && !table.contains(u'.'))
    quotedTable = QuoteName(schema, quoteStart, quoteEnd) + u'.' + quotedTable;
  values.insert(s.TableId, quotedTable);
  for (const QString& id : s.FieldIdList) values.insert(id, checked(GetName(AIndex, id)));
  const QString attribute = DataTypeAttribute(type);
  for (const QDomElement& e : Children(FDataTypes, QStringLiteral("datatype"))) {
    const QString id = e.attribute(QStringLiteral("id"));
    // Table and field ids were entered first and win over a data type with the same id.
    if (!values.contains(id)) values.insert(id, attribute.isEmpty() ? QString() : e.attribute(attribute));
  }

  // One pass over the text, each ":" + id taken whole: an id that begins another (the table
  // "AuditTrail" and its field "AuditTrailId") never eats part of it, and no replaced name
  // is read again.
  const QString source = AInputSQL.isEmpty() ? s.Sql : AInputSQL;
  QString result;
  result.reserve(source.size());
  for (int i = 0; i < source.size();) {
    const QChar c = source.at(i);
    if (c != u':') {
      result += c;
      ++i;
      continue;
    }
    int end = i + 1;
    while (end < source.size() && (source.at(end).isLetterOrNumber() || source.at(end) == u'_')) ++end;
    const QString id = source.mid(i + 1, end - i - 1);
    if (!id.isEmpty() && values.contains(id)) {
      result += values.value(id);
      i = end;
    } else {
      // Just the colon is copied, and the characters after it follow as plain text. So 12:30 comes
      // out unchanged unless 30 is a known id.
      result += c;
      ++i;
    }
  }
  return result;
}

QString TfrmCreateTable::FoldName(TdbType AType, const QString& AName) {
  switch (AType) {
    case dbMySQL:
    case dbPostgreSQL: return AName.toLower();
    case dbOracle: return AName.toUpper();
    default: return AName;
  }
}

// Tests stop at the first reason found, and GetSQL raises that text as its error.
QString TfrmCreateTable::NameProblem(TdbType AType, const QString& AName) {
  const auto refused = [&](const QString& AWhy) { return "The name \"" + AName + "\" cannot be used: " + AWhy + "."; };
  // A name of blanks alone counts as empty.
  if (AName.trimmed().isEmpty()) return QStringLiteral("A table or field name is empty.");
  for (const QChar c : AName)
    if (c.category() == QChar::Other_Control) return refused(QStringLiteral("it holds a control character"));
  // A limit of 0 means that no length is checked, as for the kinds that fall to the default case.
  int limit = 0;
  bool inBytes = false;
  switch (AType) {
    case dbPostgreSQL: limit = 63; inBytes = true; break;
    case dbMySQL: limit = 64; break;
    case dbOracle: limit = 128; inBytes = true; break;
    case dbMSSQL: limit = 128; break;
    case dbAccess: limit = 64; break;
    default: break;
  }
  // Bytes are counted in UTF-8: forty letters é make 80 bytes, too long for PostgreSQL's 63
  // although MySQL's 64 characters would hold them.
  const qsizetype length = inBytes ? AName.toUtf8().size() : AName.size();
  if (limit && length > limit)
    return refused(QString("it is longer than the %1 %2 the database allows")
                       .arg(limit)
                       .arg(inBytes ? QStringLiteral("bytes") : QStringLiteral("characters")));
  if (AType == dbMySQL && AName.endsWith(u' ')) return refused(QStringLiteral("it ends with a blank"));
  if (AType == dbAccess) {
    if (AName.startsWith(u' ')) return refused(QStringLiteral("it begins with a blank"));
    for (const QChar c : {u'.', u'!', u'`', u'[', u']'})
      if (AName.contains(c)) return refused(QString("it holds \"%1\"").arg(c));
  }
  return QString();
}

QString TfrmCreateTable::QuoteName(const QString& AName, const QString& AStart, const QString& AEnd) {
  QString inner = AName;
  // The closing quote alone is doubled, as it is the one that would end the name early: a]b in
  // square brackets becomes [a]]b].
  if (!AEnd.isEmpty()) inner.replace(AEnd, AEnd + AEnd);
  return AStart + inner + AEnd;
}
