#pragma once
// The editor of SELECT statements behind views, custom views and the plain SQL editor: a
// builder page (the statement's sources on a canvas, its columns and clauses) kept in step with
// the SQL page (the project's code editor), and a result page. OK checks the name and the
// statement; a new custom view is added to the model (which describes the statement without
// running it), a new view is made in the database first and then added. Callers set the
// properties before every run and read Name and SQL after OK.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "libs/ui/tcodeeditor.h"

class QAction;
class QDialogButtonBox;
class QLineEdit;
class QTableWidget;
class QTreeWidget;
class QPushButton;
class QLabel;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class TAppState;
class TFormPlacement;
class TCanvasScene;
class TCanvasView;
class TdmUniDac;
class QPointF;
class TQueryBuilderModel;

enum TqbMode { qbView, qbCustomView, qbSQLEditor };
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

  TqbMode QBMode() const { return FEditor ? qbSQLEditor : FMode; }
  void SetQBMode(TqbMode AMode);
  TqbType QBType = qbSQL;
  QString ConnectionString;
  bool EditMode = false;

  QString Name() const;
  void SetName(const QString& AName);
  QString SQL() const;
  void SetSQL(const QString& ASql);
  bool CopySettings() const;

  // Modal, through the dialog service, with the SQL text coloured in QBType's syntax: the
  // builder reads the project's objects again and the initial statement (the builder page
  // when it can show it, else the SQL page with the warning); true when it closed with OK.
  bool Execute();
  // The OK button: closes the editor only when the checks and the model's step pass.
  void OKClick();
  // Every close keeps the editor's size and position.
  void done(int AResult) override;
  // "Execute" (F9): runs the statement and shows its rows on the result page, fetched as they
  // are scrolled to; anything but a reading SELECT asks first. MySQL, PostgreSQL, Oracle and
  // SQLite projects open the project's database for it, the other kinds the connection string
  // (nothing runs without one). False when nothing ran.
  bool ExecuteClick();
  // "Clear": the builder, the SQL text and the result emptied.
  void ClearClick();
  // "Load SQL..." and "Save SQL As..." (F2): through the file dialogs, the files by name.
  void LoadClick();
  void SaveClick();
  void LoadSqlFile(const QString& AFileName);
  bool SaveSqlFile(const QString& AFileName);

  QAction *actLoad, *actSave, *actClear, *actTables;
  QDialogButtonBox* btnButtons;
  // The builder's objects ("Tables", "Views"), listed by their names as the database reads
  // them: a double click adds one as a source, and so does a drag onto the canvas.
  QTreeWidget* tvObjects;
  // The builder's select list (expression, alias, output; an expression chosen in the empty last
  // row adds a column, one emptied removes it) and the clauses it keeps as written.
  QTableWidget* grdColumns;
  QLineEdit *edAlias, *edWhere, *edGroupBy, *edHaving, *edOrderBy;

  QAction* actExecute;
  QTabWidget* pcPages;
  QTableView* grdResult;
  // The builder page: the statement drawn on the canvas, kept in step with the SQL page.
  QWidget* tabBuilder;
  QLabel* lblBuilder;
  TQueryBuilderModel* Builder() const { return FBuilder.get(); }
  // Reads the SQL page into the builder: false, with the parse warning when AWarn, when it
  // cannot show it (the SQL page then stays as typed).
  bool ShowInBuilder(bool AWarn = true);

  QLineEdit* edName;
  TCodeEditor* memSQL;
  QPushButton* btnCopySettings;

 private:
  QString ModeCaption() const;
  // The result page's rows gone, with everything they held of their connection.
  void ReleaseResult();
  // A project object as a new source of the builder (at APosition when given).
  void AddObject(const QString& AName, const QPointF* APosition = nullptr);
  void EnsureBuilder();
  // The builder's statement onto the SQL page (as not modified), and its lists refilled.
  void WriteBuilderSql();
  // The same when the builder page is shown (or is being left) and shows the statement.
  void SyncFromBuilder(bool ALeaving = false);
  void FillBuilderControls();
  void PageChanged(int AIndex);
  void UpdateCaption();
  // An error box with the focus back on the name box.
  void Refuse(const QString& AMessage);
  TAppState& S;
  std::function<bool(const QString&, QString&, QString&)> FDoView;
  std::unique_ptr<TFormPlacement> FPlacement;
  QSqlQueryModel* FResult;
  // The connection the result page reads.
  std::unique_ptr<TdmUniDac> FDm;
  std::unique_ptr<TQueryBuilderModel> FBuilder;
  TCanvasScene* FScene = nullptr;
  TCanvasView* FView = nullptr;
  bool FInStep = false;  // the builder shows the statement, and its changes go to the SQL page
  bool FSqlModified = false;  // the SQL page changed since the builder last read or wrote it
  bool FWriting = false;      // the editor itself is changing the SQL page or the builder's lists
  QWidget* FPage = nullptr;   // the page shown before the current one
  TqbMode FMode = qbCustomView;  // the object mode (View, Custom View)
  bool FEditor = false;           // the plain SQL editor
  QString FStartName;
};
