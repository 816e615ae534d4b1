#pragma once
// The audit-trail table of the "Audit Trail" page: the tables its box offers, the names of
// the audit-trail fields (project settings named by the template's table definitions), and
// the table created in the project's database from the template's statement.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TAppState;

class TAuditTrail {
 public:
  explicit TAuditTrail(TAppState& AState);

  // Re-reads the database after the table is made: true when it worked, false with the
  // project's LastError. By default the component's own synchronisation, linked databases
  // left out; the window puts its own (which also rebuilds the object tree) in its place.
  std::function<bool()> Synchronize;

  // The box's list: an empty item, then the loaded tables, views, custom views and linked
  // tables in object-list order.
  QStringList TableItems() const;
  // The box's button: edits the audit-trail field names of the table in ABoxText. False
  // when the box is empty (after the message; the caller puts the focus on the box).
  bool EditFieldNames(const QString& ABoxText, QWidget* AParent = nullptr);
  // "Create Table": makes the table, synchronises and records its names. Answers the table
  // name the box is to show, empty when nothing was recorded. A statement the database
  // rejects raises with the database's message.
  QString CreateTable(QWidget* AParent = nullptr);

  // The statement as it is run: on Access ("ACCESS" server type) a key constraint is named
  // PrimaryKey.
  static QString PrepareStatement(const QString& AServerType, const QString& AStatement);

 private:
  void RunStatements(const QStringList& AStatements);
  TAppState& FState;
};
