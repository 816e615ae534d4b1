#pragma once
// The view and custom-view editor: a name and the SQL text. OK checks the name and the
// statement; a new custom view is added to the model (which describes the statement without
// running it), a new view is made in the database first and then added. Callers set the
// properties before every run and read Name and SQL after OK.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "libs/ui/tcodeeditor.h"

class QAction;
class QLineEdit;
class QPushButton;
class QLabel;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class TAppState;
class TCanvasScene;
class TCanvasView;
class TQueryBuilderModel;

enum TqbMode { qbView, qbCustomView };
enum TqbType { qbAccess, qbMSSQL, qbMySQL, qbOracle, qbPostgreSQL, qbSQLite, qbSQL };

// A statement that only reads: one SELECT, without INTO (which makes a table), read by the
// project's tokeniser in the dialect of AType; a text it cannot read is none.
bool IsReadOnlySelect(const QString& ASql, TqbType AType);

// A statement as the editor hands it back: trimmed, trailing ";" removed, line breaks, NUL,
// tabs and vertical tabs made blanks and runs of blanks made one, outside literals, quoted
// names and comments.
QString NormalizedEditorSql(const QString& AText);

class TfrmQueryBuilder : public QDialog {
  Q_OBJECT
 public:
  // ADoView: the view statements of the project's database (TViewStatements::DoView).
  TfrmQueryBuilder(TAppState& AState, std::function<bool(const QString&, QString&, QString&)> ADoView,
                   QWidget* AParent = nullptr);
  ~TfrmQueryBuilder() override;

  TqbMode QBMode() const { return FMode; }
  void SetQBMode(TqbMode AMode);
  TqbType QBType = qbSQL;
  QString ConnectionString;
  bool EditMode = false;

  QString Name() const;
  void SetName(const QString& AName);
  QString SQL() const;
  void SetSQL(const QString& ASql);
  bool CopySettings() const;

  // Modal, through the dialog service, with the SQL text coloured in QBType's syntax; true
  // when it closed with OK.
  bool Execute();
  // The OK button: closes the editor only when the checks and the model's step pass.
  void OKClick();
  // "Execute" (F9): runs the statement on the project's connection and shows its rows on the
  // result page, fetched as they are scrolled to; anything but a reading SELECT asks first.
  // False when nothing ran.
  bool ExecuteClick();

  QAction* actExecute;
  QTabWidget* pcPages;
  QTableView* grdResult;
  // The builder page: the statement drawn on the canvas, kept in step with the SQL page.
  QWidget* tabBuilder;
  QLabel* lblBuilder;
  TQueryBuilderModel* Builder() const { return FBuilder.get(); }
  // Reads the SQL page into the builder: false, with the reason shown, when it cannot show it.
  bool ShowInBuilder();

  QLineEdit* edName;
  TCodeEditor* memSQL;
  QPushButton* btnCopySettings;

 private:
  QString ModeCaption() const;
  void UpdateCaption();
  // An error box with the focus back on the name box.
  void Refuse(const QString& AMessage);
  TAppState& S;
  std::function<bool(const QString&, QString&, QString&)> FDoView;
  QSqlQueryModel* FResult;
  std::unique_ptr<TQueryBuilderModel> FBuilder;
  TCanvasScene* FScene = nullptr;
  TCanvasView* FView = nullptr;
  bool FInStep = false;  // the builder shows the statement, and its changes go to the SQL page
  TqbMode FMode = qbCustomView;
  QString FStartName;
};
