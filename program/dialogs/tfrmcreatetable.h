#pragma once
// The create-table dialog: statements of the template's table definitions ("src/sql.xml")
// queued by id, shown with their table and field names for the user to edit, and handed
// back as statement texts for the project's database kind. Each caller creates it, runs it
// and frees it.
#include <QDialog>
#include <QDomElement>
#include <QList>
#include <QStringList>

#include "program/core/tdatabasekind.h"
#include "libs/descriptors/txmlnode.h"

class QTreeWidget;
class TAppState;

class TfrmCreateTable : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCreateTable(TAppState& AState, QWidget* AParent = nullptr);

  // Queues a statement id; answers its position from 0. Nothing is loaded yet.
  int AddStatement(const QString& AId);
  // Loads the definitions, fills the name list and shows the dialog modally; true on OK.
  // A missing or unreadable file is reported in an error box and answers false.
  bool Execute();
  // The statement of position AIndex with its ids replaced (AInputSQL, when not empty, in
  // place of the file's statement); empty outside the list. Raises when a name cannot be
  // held by the database kind.
  QString GetSQL(int AIndex, const QString& AInputSQL = QString()) const;
  // The edited, folded table name of a statement; empty outside the list.
  QString GetName(int AIndex) const;
  // The edited, folded name of the statement's field AId; empty when there is none.
  QString GetName(int AIndex, const QString& AId) const;
  // The field ids of a statement, in file order.
  QStringList FieldIds(int AIndex) const;

  // OK refuses a table or field name holding a blank ("Table/Field names should not contain
  // spaces."), with that name focused and open for editing.
  void done(int AResult) override;

  // The name list: one top row per loaded statement (column 0 desc, 1 name, 2 id) with one
  // child row per field.
  QTreeWidget* tlNames() const { return FNames; }

  // The template's table definitions (ABaseFolder + "src/sql.xml"); null after an error box
  // when the file is missing ("File <path> not found.") or does not load ("Failed to load
  // <path>.").
  static TXMLDocumentRef LoadDefinitions(const QString& ABaseFolder);
  // Names folded as the kind stores unquoted names: lower case for MySQL and PostgreSQL,
  // upper case for Oracle, unchanged otherwise.
  static QString FoldName(TdbType AType, const QString& AName);
  // Why a kind cannot hold a name as a table or field name; empty when it can.
  static QString NameProblem(TdbType AType, const QString& AName);
  // A name between the quotes, a closing quote inside it doubled.
  static QString QuoteName(const QString& AName, const QString& AStart, const QString& AEnd);

 private:
  struct TStatement {
    QString Id;
    bool Loaded = false;
    QString Sql;
    QString TableId;
    QStringList FieldIdList;
  };
  QString EditedName(int AIndex, int AChild) const;
  TAppState& FState;
  QTreeWidget* FNames;
  QList<TStatement> FStatements;
  QDomElement FDataTypes;
  QDomDocument FDocument;
};
