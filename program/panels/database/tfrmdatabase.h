#pragma once
// The connection dialog: adds a linked database to the project or changes one, on fields
// like the Database tab's.
#include <QDialog>

#include "projectmodel/api/tzkclient.h"

class QDialogButtonBox;
class QPushButton;
class TAppState;
class TDatabaseTab;
struct TConnectionInfo;

class TfrmDatabase : public QDialog {
  Q_OBJECT
 public:
  // ATypes: the main window's type list, in its order.
  TfrmDatabase(TAppState& AState, const QStringList& ATypes, QWidget* AParent = nullptr);

  // The linked database being changed (null: a new one); after a successful add, the new one.
  TZKLinkDatabase Db;

  void SetConnectionInfo(const TZKLinkDatabase& ADb);
  TConnectionInfo GetConnectionInfo() const;
  bool ValidateConnection(bool ACheckDb);
  QString GetDialogDbName() const;
  QString GetDialogConnStr(bool ADbName) const;
  bool SaveLinkDatabase();
  void DlgBtnsClickOk();

  TDatabaseTab* Fields() const { return FFields; }
  QPushButton* OkButton() const;

 protected:
  void done(int AResult) override;

 private:
  TAppState& FState;
  TDatabaseTab* FFields;
  QDialogButtonBox* DlgBtns;
  bool FStayOpen = false;
};
