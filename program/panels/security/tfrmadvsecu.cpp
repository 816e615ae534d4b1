/*
 * Runs the modal dialog that edits a project's security settings: static user levels with their
 * permission bits per object, dynamic levels kept in database tables, user ID fields and the login
 * options. Load copies the project's settings into the widgets and into Levels, the working model
 * of the static levels. The current tree node decides which page is shown, which commands are
 * enabled and what the permission grid holds; edits of levels and permissions change Levels first
 * and the tree or grid is then redrawn from it. On OK, done() validates and Execute then calls
 * Store, which writes widgets and Levels back. The two check-list pickers, the table creation and
 * the migration take effect at once, without waiting for Store.
 */
#include "program/panels/security/tfrmadvsecu.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/loadedobjects.h"
#include "program/core/approutines.h"
#include "libs/ui/tfrmchecklist.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "program/core/fieldpredicates.h"
#include "program/core/loadedobjects.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"
#include "program/core/tcurrentobjects.h"
#include "program/dialogs/tfrmcreatetable.h"
#include "program/core/tprojectconnection.h"
#include "program/core/tuserlevelmigration.h"
#include "program/panels/security/tfrmuserlevel.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktables.h"

namespace {

// This text is also the identity of the node: LevelsNode and CurrentLevel find it by comparing the
// visible text. It is used without tr() everywhere, so a translation applied in one place alone
// would break these lookups.
const QString kUserLevelsNode = QStringLiteral("User Levels");

// The login option rows and the project settings they stand for.
struct TSwitchRow {
  // Name is both the widget's object name and the key by which BuildLoginOptions and the lookup
  // methods find the row. Caption stays untranslated here and goes through tr() when it is shown.
  const char *Name, *Caption, *Group;
  // Plain function pointers are enough because the lambdas in the table capture nothing; the
  // project is handed in on each call.
  bool (*Get)(const TZKProject&);
  void (*Set)(const TZKProject&, bool);
};
// The list is built on the first call and shared afterwards. A row added here must also be named
// in the Order table of BuildLoginOptions: without that no check box is created, SwitchRow returns
// null, and LoadLoginOptions, which walks this whole list, would dereference it.
const QList<TSwitchRow>& SwitchRows() {
  static const QList<TSwitchRow> R{
    {"chkCheckLoginRetry", "Track failed attempts", "Login", [](const TZKProject& P) { return bool(P.CheckLoginRetry()); }, [](const TZKProject& P, bool V) { P.SetCheckLoginRetry(V); }},
    {"chkNoConcurrentLogin", "Disallow concurrent login", "Login", [](const TZKProject& P) { return bool(P.NoConcurrentLogin()); }, [](const TZKProject& P, bool V) { P.SetNoConcurrentLogin(V); }},
    {"chkLoginPageCaptcha", "CAPTCHA (requires extension)", "Login", [](const TZKProject& P) { return bool(P.LoginPageCaptcha()); }, [](const TZKProject& P, bool V) { P.SetLoginPageCaptcha(V); }},
    {"ModalLogin", "Modal", "Login", [](const TZKProject& P) { return bool(P.ModalLogin()); }, [](const TZKProject& P, bool V) { P.SetModalLogin(V); }},
    {"chkMd5", "Hashed password", "Password", [](const TZKProject& P) { return bool(P.Md5()); }, [](const TZKProject& P, bool V) { P.SetMd5(V); }},
    {"chkCaseSensitive", "Case-sensitive password", "Password", [](const TZKProject& P) { return bool(P.CaseSensitive()); }, [](const TZKProject& P, bool V) { P.SetCaseSensitive(V); }},
    {"chkPwdExpiry", "Enable password expiry", "Password", [](const TZKProject& P) { return bool(P.PwdExpiry()); }, [](const TZKProject& P, bool V) { P.SetPwdExpiry(V); }},
    {"chkRegPage", "Enabled", "User Registration Page", [](const TZKProject& P) { return bool(P.RegPage()); }, [](const TZKProject& P, bool V) { P.SetRegPage(V); }},
    {"chkRegPageConfirm", "Confirm before submit", "User Registration Page", [](const TZKProject& P) { return bool(P.RegPageConfirm()); }, [](const TZKProject& P, bool V) { P.SetRegPageConfirm(V); }},
    {"chkRegPageEmail", "Send registration email", "User Registration Page", [](const TZKProject& P) { return bool(P.RegPageEmail()); }, [](const TZKProject& P, bool V) { P.SetRegPageEmail(V); }},
    {"chkRegPageActivate", "Requires activation", "User Registration Page", [](const TZKProject& P) { return bool(P.RegPageActivate()); }, [](const TZKProject& P, bool V) { P.SetRegPageActivate(V); }},
    {"chkLoginAfterRegister", "Auto login after registration/activation", "User Registration Page", [](const TZKProject& P) { return bool(P.LoginAfterRegister()); }, [](const TZKProject& P, bool V) { P.SetLoginAfterRegister(V); }},
    {"chkRegPageCaptcha", "CAPTCHA (requires extension)", "User Registration Page", [](const TZKProject& P) { return bool(P.RegPageCaptcha()); }, [](const TZKProject& P, bool V) { P.SetRegPageCaptcha(V); }},
    {"ModalRegister", "Modal", "User Registration Page", [](const TZKProject& P) { return bool(P.ModalRegister()); }, [](const TZKProject& P, bool V) { P.SetModalRegister(V); }},
    {"chkChgPwdPage", "Enabled", "Change Password Page", [](const TZKProject& P) { return bool(P.ChgPwdPage()); }, [](const TZKProject& P, bool V) { P.SetChgPwdPage(V); }},
    {"chkChgPwdEmail", "Send email", "Change Password Page", [](const TZKProject& P) { return bool(P.ChgPwdEmail()); }, [](const TZKProject& P, bool V) { P.SetChgPwdEmail(V); }},
    {"chkChangePwdCaptcha", "CAPTCHA (requires extension)", "Change Password Page", [](const TZKProject& P) { return bool(P.ChangePwdCaptcha()); }, [](const TZKProject& P, bool V) { P.SetChangePwdCaptcha(V); }},
    {"ModalChangePassword", "Modal", "Change Password Page", [](const TZKProject& P) { return bool(P.ModalChangePassword()); }, [](const TZKProject& P, bool V) { P.SetModalChangePassword(V); }},
    {"chkPwdRecoveryPage", "Enabled", "Password Recovery Page", [](const TZKProject& P) { return bool(P.PwdRecoveryPage()); }, [](const TZKProject& P, bool V) { P.SetPwdRecoveryPage(V); }},
    {"chkForgotPwdCaptcha", "CAPTCHA (requires extension)", "Password Recovery Page", [](const TZKProject& P) { return bool(P.ForgotPwdCaptcha()); }, [](const TZKProject& P, bool V) { P.SetForgotPwdCaptcha(V); }},
    {"ModalForgotPassword", "Modal", "Password Recovery Page", [](const TZKProject& P) { return bool(P.ModalForgotPassword()); }, [](const TZKProject& P, bool V) { P.SetModalForgotPassword(V); }},
    {"ResetConcurrentUser", "Reset concurrent user session count", "User Table List Page Options", [](const TZKProject& P) { return bool(P.ResetConcurrentUser()); }, [](const TZKProject& P, bool V) { P.SetResetConcurrentUser(V); }},
    {"ResetLoginRetry", "Reset login failed attempts", "User Table List Page Options", [](const TZKProject& P) { return bool(P.ResetLoginRetry()); }, [](const TZKProject& P, bool V) { P.SetResetLoginRetry(V); }},
    {"SetPasswordExpired", "Set password expired", "User Table List Page Options", [](const TZKProject& P) { return bool(P.SetPasswordExpired()); }, [](const TZKProject& P, bool V) { P.SetSetPasswordExpired(V); }},
    {"ResendRegisterEmail", "Resend registration email", "User Table List Page Options", [](const TZKProject& P) { return bool(P.ResendRegisterEmail()); }, [](const TZKProject& P, bool V) { P.SetResendRegisterEmail(V); }},
  };
  return R;
}
struct TNumberRow {
  // The counterpart of TSwitchRow for whole numbers: the same keys, but the value is shown as text
  // in a line edit and has to be parsed again before Set is called.
  const char *Name, *Caption, *Group;
  int (*Get)(const TZKProject&);
  void (*Set)(const TZKProject&, int);
};
// As with SwitchRows, each Name needs an entry in the Order table of BuildLoginOptions, since
// LoadLoginOptions and StoreLoginOptions use the line edit without checking it for null.
const QList<TNumberRow>& NumberRows() {
  static const QList<TNumberRow> R{
    {"edMaxLoginRetry", "Maximum failed attempts", "Login", [](const TZKProject& P) { return int(P.MaxLoginRetry()); }, [](const TZKProject& P, int V) { P.SetMaxLoginRetry(V); }},
    {"edTimeWindow", "Failed attempts window (minutes)", "Login", [](const TZKProject& P) { return int(P.TimeWindow()); }, [](const TZKProject& P, int V) { P.SetTimeWindow(V); }},
    {"edConcurrentUserSessionCount", "Maximum concurrent user session count", "Login", [](const TZKProject& P) { return int(P.ConcurrentUserSessionCount()); }, [](const TZKProject& P, int V) { P.SetConcurrentUserSessionCount(V); }},
    {"edConcurrentUserTimeout", "Login status timeout (minutes)", "Login", [](const TZKProject& P) { return int(P.ConcurrentUserTimeout()); }, [](const TZKProject& P, int V) { P.SetConcurrentUserTimeout(V); }},
    {"edPwdExpiryDays", "Password expiry time (days)", "Password", [](const TZKProject& P) { return int(P.PwdExpiryDays()); }, [](const TZKProject& P, int V) { P.SetPwdExpiryDays(V); }},
  };
  return R;
}
// Pairs of object name and caption. These rows have no getter or setter pair because their
// settings live in different places: the e-mail and activated fields in the project, the profile
// field in the database.
const char* const kFieldRows[][2] = {{"cbEmailField", "Email field"}, {"cbActivatedField", "Activated field"}, {"cbProfileField", "Profile field (memo)"}};

// A field of a table becomes required (when both exist and it is not yet).
void MarkFieldRequired(const TZKDatabase& ADb, const QString& ATable, const QString& AField) {
  // A blank or unknown table name ends here without a message, which lets Store call this for
  // dynamic level settings that were left empty.
  const TZKTable T = ADb.Tables().Item(ATable);
  if (!T) return;
  // The flag is written only when it changes, so a field that is already required is not touched.
  if (const TZKField F = T.Fields().Item(AField); F && !F.ValidateRequired()) F.SetValidateRequired(true);
}

// An object's name cell in the grids, after the picture of its kind (kept as the cell's data).
QTableWidgetItem* NameCell(const TZKTable& ATable) {
  auto* Item = new QTableWidgetItem(ATable.TableName());
  const int Picture = ObjectPicture(ATable);
  Item->setData(Qt::UserRole, Picture);
  Item->setIcon(ProgramIcon(Picture));
  return Item;
}

// The level tree: a level dragged onto another is handed to OnDrop, which rebuilds the tree.
class TLevelTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // Receives the text of the dragged level and the text of the level it was dropped on, in that
  // order.
  std::function<void(const QString&, const QString&)> OnDrop;

 protected:
  // The base class is deliberately not called and the event is ignored, so Qt does not rearrange
  // the items itself; the order belongs to Levels, and the tree is rebuilt from it. The two texts
  // are passed as copies that outlive the call, which matters because the rebuild deletes both
  // items.
  void dropEvent(QDropEvent* AEvent) override {
    const QTreeWidgetItem* Onto = itemAt(AEvent->position().toPoint());
    const QTreeWidgetItem* Moved = currentItem();
    AEvent->ignore();
    if (Onto && Moved && OnDrop) OnDrop(Moved->text(0), Onto->text(0));
  }
};

}  // namespace

// The order here is the column order of TableGrid, shifted by one because column 0 holds the
// object's name. Grid column 3, for example, is entry 2, "Edit" with urEdit. FillGrid, ToggleCell
// and SetColumn all depend on this offset.
const QList<QPair<QString, int>>& TfrmAdvSecu::Columns() {
  static const QList<QPair<QString, int>> C{{"Add", urAdd},       {"Delete", urDelete}, {"Edit", urEdit}, {"List", urList},
                                            {"Lookup", urLookup}, {"Search", urSearch}, {"View", urView}, {"Import", urImport}};
  return C;
}

TfrmAdvSecu::TfrmAdvSecu(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setWindowTitle(tr("Advanced Security"));
  setMinimumSize(301, 201);
  // Created once with the dialog as parent, which therefore owns it; RunEditor reuses it for
  // adding, copying and editing levels.
  UserLevelEditor = new TfrmUserLevel(this);
  auto* Tree = new TLevelTree(this);
  Tree->OnDrop = [this](const QString& ALevel, const QString& AOnto) { DropLevel(ALevel, AOnto); };
  TreeView1 = Tree;
  TreeView1->setObjectName("TreeView1");
  // Dragging is enabled for the whole tree; whether a particular move is allowed is left to
  // Levels.MoveLevel, which DropLevel calls.
  TreeView1->setDragDropMode(QAbstractItemView::InternalMove);
  UserIDGrid = new QTableWidget(0, 3, this);
  UserIDGrid->setObjectName("UserIDGrid");
  UserIDGrid->setHorizontalHeaderLabels({tr("Table"), tr("User ID Field"), tr("Allow View All")});
  TreeView1->setHeaderHidden(true);
  TableGrid = new QTableWidget(0, int(Columns().size()) + 1, this);
  TableGrid->setObjectName("TableGrid");
  // Cells are not edited in place. A click goes through cellClicked to ToggleCell, which changes
  // Levels and redraws the grid.
  TableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList Captions{tr("Table")};
  for (const auto& C : Columns()) Captions << tr(qPrintable(C.first));
  TableGrid->setHorizontalHeaderLabels(Captions);
  // Each command is a member without parameters, so Qt drops the checked argument of clicked() and
  // one helper serves all the buttons.
  const auto Button = [this](const char* AName, const QString& AText, void (TfrmAdvSecu::*ACommand)()) {
    auto* B = new QToolButton(this);
    B->setObjectName(AName);
    B->setText(AText);
    connect(B, &QToolButton::clicked, this, ACommand);
    return B;
  };
  BarBtnUserLevelAdd = Button("BarBtnUserLevelAdd", tr("Add user level"), &TfrmAdvSecu::AddLevel);
  BarBtnUserLevelDelete = Button("BarBtnUserLevelDelete", tr("Delete user level"), &TfrmAdvSecu::DeleteLevel);
  BarBtnUserLevelEdit = Button("BarBtnUserLevelEdit", tr("Edit user level"), &TfrmAdvSecu::EditLevel);
  BarBtnUserLevelCopy = Button("BarBtnUserLevelCopy", tr("Copy user level"), &TfrmAdvSecu::CopyLevel);
  dxBarBtnSortAsc = Button("dxBarBtnSortAsc", tr("Sort ascending"), &TfrmAdvSecu::SortAscending);
  dxBarBtnSortDesc = Button("dxBarBtnSortDesc", tr("Sort descending"), &TfrmAdvSecu::SortDescending);
  // The tree's menu: the level commands, those of an own level only on one.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // The order matters: UpdateButtons treats the first action as "Add" and enables it by a
  // different rule from the ones after it.
  for (const auto& [Caption, Command] : {std::pair{"&Add user level", &TfrmAdvSecu::AddLevel}, std::pair{"&Delete user level", &TfrmAdvSecu::DeleteLevel},
                                         std::pair{"&Edit user level", &TfrmAdvSecu::EditLevel}, std::pair{"&Copy user level", &TfrmAdvSecu::CopyLevel}})
    connect(PopupMenu1->addAction(tr(Caption)), &QAction::triggered, this, Command);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
    // The enabled states are refreshed before the menu opens, so they match the node that is
    // current at that moment.
    UpdateButtons();
    PopupMenu1->exec(TreeView1->viewport()->mapToGlobal(P));
  });

  // This runs for clicks and for each setCurrentItem in the code that changes the current node.
  // The node can be null, for instance while BuildTree clears the tree. The handler uses pages
  // that are created further down, which works because the tree has no nodes until Load calls
  // BuildTree.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](const QTreeWidgetItem* ANode) {
    ShowNodePage();
    UpdateButtons();
    FillGrid();
    // "User Levels" and its levels keep the focus in the tree, for the next level to pick.
    if (ANode && (ANode->text(0) == kUserLevelsNode || (ANode->parent() && ANode->parent()->text(0) == kUserLevelsNode)))
      TreeView1->setFocus();
  });
  // The signal also fires when only an item's flags change, as when UpdateLevelNodes enables or
  // disables levels; Renamed sorts these calls out by comparing the text with the stored name.
  connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* I) { Renamed(I); });
  connect(TableGrid, &QTableWidget::cellClicked, this, [this](int R, int C) { ToggleCell(R, C); });
  TableGrid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TableGrid->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
    const int Column = TableGrid->horizontalHeader()->logicalIndexAt(P);
    // Column 0 is the object's name and -1 means the click fell beyond the last section; neither
    // has a permission bit to set.
    if (Column < 1) return;
    QMenu Menu(this);
    QAction* All = Menu.addAction(tr("&Select all"));
    Menu.addAction(tr("&Unselect all"));
    // Closing the menu without a choice gives null and changes nothing. Otherwise "Select all"
    // sets the bit and the other action clears it.
    if (QAction* Chosen = Menu.exec(TableGrid->horizontalHeader()->mapToGlobal(P))) SetColumn(Column, Chosen == All);
  });

  const auto FieldCombo = [this](const char* AName) {
    auto* C = new QComboBox(this);
    C->setObjectName(AName);
    return C;
  };
  dxBarCbUserIDField = FieldCombo("dxBarCbUserIDField");
  dxBarCbParentUserIDField = FieldCombo("dxBarCbParentUserIDField");
  dxBarCbUserLevelField = FieldCombo("dxBarCbUserLevelField");
  // A parent user ID field chosen in the shown dialog is checked at once.
  connect(dxBarCbParentUserIDField, &QComboBox::currentIndexChanged, this, [this] {
    // Load fills the combos while FShowing is false, so a mismatch that is already in the project
    // raises no message as the dialog opens; done() still checks it on OK.
    if (!FShowing) return;
    if (QComboBox* Combo = CheckParentUserIDField()) Combo->setFocus();
  });
  // Without a user level field only Anonymous has permissions to set.
  connect(dxBarCbUserLevelField, &QComboBox::currentIndexChanged, this, [this] {
    // Load also triggers this when it fills the combo. That is needed, because BuildTree has run
    // before and judged the level nodes by the combo's earlier state.
    UpdateLevelNodes();
    UpdateButtons();
    FillGrid();
  });
  // The three tool bars: the level commands above the permission grid, the user level field
  // above the static and dynamic level pages, the user ID fields above the User ID grid.
  const auto ToolBar = [this](const char* AName, const QString& ATitle) {
    auto* B = new QToolBar(ATitle, this);
    B->setObjectName(AName);
    B->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return B;
  };
  // The label is made the combo's buddy, which ties a shortcut in the caption, if there is one, to
  // the combo.
  const auto AddCombo = [](QToolBar* ABar, const QString& ACaption, QComboBox* ACombo) {
    auto* Caption = new QLabel(ACaption + ' ', ABar);
    Caption->setBuddy(ACombo);
    ABar->addWidget(Caption);
    ABar->addWidget(ACombo);
  };
  barUserLevel = ToolBar("barUserLevel", tr("User Level"));
  for (QToolButton* B : {BarBtnUserLevelAdd, BarBtnUserLevelDelete, BarBtnUserLevelEdit, BarBtnUserLevelCopy, dxBarBtnSortAsc, dxBarBtnSortDesc})
    barUserLevel->addWidget(B);
  barUserLevel2 = ToolBar("barUserLevel2", tr("User Level 2"));
  AddCombo(barUserLevel2, tr("User Level Field (Integer)"), dxBarCbUserLevelField);
  barUserIDField = ToolBar("barUserIDField", tr("User ID Field"));
  AddCombo(barUserIDField, tr("User ID Field"), dxBarCbUserIDField);
  barUserIDField->addSeparator();
  AddCombo(barUserIDField, tr("Parent User ID Field"), dxBarCbParentUserIDField);
  auto* Right = new QWidget(this);
  auto* R = new QVBoxLayout(Right);
  R->setContentsMargins(0, 0, 0, 0);
  R->addWidget(barUserLevel);
  R->addWidget(TableGrid);
  auto* UserIDPage = new QWidget(this);
  auto* U = new QVBoxLayout(UserIDPage);
  U->setContentsMargins(0, 0, 0, 0);
  U->addWidget(barUserIDField);
  U->addWidget(UserIDGrid);
  pcUserLevels = new QTabWidget(this);
  pcUserLevels->setObjectName("pcUserLevels");
  // The tab order is fixed by use: Load and done() select index 0 for the static and index 1 for
  // the dynamic levels.
  pcUserLevels->addTab(Right, tr("Static User Levels"));
  pcUserLevels->addTab(BuildDynamicLevels(), tr("Dynamic User Levels"));
  // The tree chooses the page: the page control shows no tabs of its own.
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->addTab(UserIDPage, tr("User ID"));
  // The user level field serves the static and the dynamic levels: its bar stands above both.
  auto* LevelsPage = new QWidget(this);
  auto* V = new QVBoxLayout(LevelsPage);
  V->setContentsMargins(0, 0, 0, 0);
  V->addWidget(barUserLevel2);
  V->addWidget(pcUserLevels);
  // This must stay page 1, the index ShowNodePage uses for the nodes of single levels.
  PageControl->addTab(LevelsPage, tr("User Levels"));
  PageControl->addTab(BuildLoginOptions(), tr("User Login Options"));
  PageControl->tabBar()->hide();
  auto* Split = new QSplitter(this);
  Split->addWidget(TreeView1);
  Split->addWidget(PageControl);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  // accept() and reject() both end in done(), which validates for OK and lets Cancel through, so
  // neither button needs a check of its own here.
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(Buttons, &QDialogButtonBox::helpRequested, this,
          Guarded([this] { OpenHelpFile(FState.BaseFolder, QStringLiteral("securitysetup.htm")); }));
  auto* L = new QVBoxLayout(this);
  L->addWidget(Split);
  L->addWidget(Buttons);
}

TfrmAdvSecu::~TfrmAdvSecu() = default;

// Returns false when no database is loaded or the stored level text cannot be read, and Execute
// then does not show the dialog. The order of steps matters: Levels is filled before the tree that
// displays it, and the tree exists before the level field combo triggers its handler.
bool TfrmAdvSecu::Load() {
  FShowing = false;
  const TZKDatabase Db = FState.LoadedDatabase();
  if (!Db) return false;
  QList<TObjectLevels> Objects;
  // Levels gets its own copy of each object's permission text and anonymous level. The project's
  // values stay as they are until Store compares and writes them back.
  for (TZKTable T : Db.Tables()) Objects.append({T.TableName(), T.UserLevelPermissions(), T.AnonymousUserLevel()});
  try {
    // Done before any widget is touched, so a failure leaves the dialog's controls unchanged.
    Levels.Fill(Db.DefaultUserLevels(), Objects);
  } catch (const ECorvaneError& E) {
    ErrorBox(E.Message());
    return false;
  }
  BuildTree(QString());
  LoadLoginOptions();
  // The user table's fields ("(Disabled)" first); the level field takes its updatable numbers.
  const QString UserTable = FState.Project.SecurityTable();
  QStringList All, Numbers;
  QList<int> Types;
  // The names and the types come back as parallel lists; they are joined into FFieldTypes so that
  // CheckParentUserIDField can look up a type by the name chosen in a combo.
  FState.Current.GetFld(UserTable, All, [](const TFieldFacts&, const TFieldFacts*) { return true; }, &Types);
  FState.Current.GetFld3(UserTable, Numbers, true);
  FFieldTypes.clear();
  for (qsizetype I = 0; I < All.size() && I < Types.size(); ++I) FFieldTypes.insert(All[I], Types[I]);
  // Puts exactly one "(Disabled)" entry at index 0, whether or not the list already starts with a
  // blank. The value is searched from index 1, so an empty or unknown name falls back to 0: with a
  // blank, "ID" and "Name", the value "Name" gives 2, while "Gone" gives -1 and is raised to 0.
  const auto Fill = [](QComboBox* ACombo, QStringList AItems, const QString& AValue) {
    if (AItems.isEmpty() || !AItems.first().isEmpty()) AItems.prepend(QString());
    AItems.first() = tr("(Disabled)");
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setCurrentIndex(std::max(0, int(AItems.indexOf(AValue, 1))));
  };
  Fill(dxBarCbUserIDField, All, Db.UserIDField());
  Fill(dxBarCbParentUserIDField, All, Db.ParentUserIDField());
  Fill(dxBarCbUserLevelField, Numbers, Db.UserLevelField());
  {
    // Blocks the toggled handler, which would otherwise warn about a missing level field during
    // loading. It also skips the handler's UpdateDynamic call, so that is made explicitly below.
    const QSignalBlocker Loading(chkUseDynamicUserLevel);
    chkUseDynamicUserLevel->setChecked(Db.UseDynamicUserLevel());
  }
  // The names follow the order of DynamicCombos, as the setters in Store do. The three places have
  // to be changed together.
  const QStringList Dynamic{Db.UserLevelTable(),   Db.UserLevelIDFld(), Db.UserLevelNameFld(), Db.UserLevelPrivTable(),
                            Db.TableNameFld(),     Db.UserLevelFld(),   Db.UserLevelPrivFld()};
  for (int I = 0; I < Dynamic.size(); ++I) DynamicCombos()[I]->setCurrentText(Dynamic[I]);
  btnCreateTables->setVisible(FState.DbKind.GetDbType() != dbOther);
  UpdateDynamic();
  FillUserIDGrid();
  pcUserLevels->setCurrentIndex(chkUseDynamicUserLevel->isChecked() ? 1 : 0);
  SelectTopNode(tr("User ID"));
  // Called directly because selecting a node that is already current sends no signal, and page and
  // title would then not be refreshed.
  ShowNodePage();
  // Set last, so that none of the combo changes above counts as a choice made by the user.
  FShowing = true;
  return true;
}

// A level's node shows the user levels page and puts both names in the title, for a level "Staff"
// as "Advanced Security - User Levels (Staff)". With no current node, as during a rebuild, only
// the plain title is set and the page stays.
void TfrmAdvSecu::ShowNodePage() {
  const QTreeWidgetItem* Node = TreeView1->currentItem();
  const QString Title = tr("Advanced Security");
  if (!Node) return setWindowTitle(Title);
  if (Node->parent()) {
    PageControl->setCurrentIndex(1);
    return setWindowTitle(QStringLiteral("%1 - %2 (%3)").arg(Title, Node->parent()->text(0), Node->text(0)));
  }
  PageControl->setCurrentIndex(TreeView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(Node)));
  setWindowTitle(QStringLiteral("%1 - %2").arg(Title, Node->text(0)));
}

QStringList TfrmAdvSecu::ObjectsByKind() const {
  // Tables, views, custom views, ... dashboards, each kind in the database's order; an object the
  // name list does not know comes last.
  QStringList Objects;
  const QStringList All = Levels.Objects();
  const auto KindOf = [this](const QString& AName) {
    const int I = FState.ObjectNames.IndexOf(AName);
    // Names missing from the list get kind 0, which the loop over kinds 1 to 9 never matches.
    return I < 0 ? 0 : FState.ObjectNames.Kind(I);
  };
  for (int Kind = 1; Kind <= 9; ++Kind)
    for (const QString& O : All)
      if (KindOf(O) == Kind) Objects << O;
  // Picks up whatever no kind claimed, so every object in Levels gets a row in the permission
  // grid. The contains test keeps out the names already placed.
  for (const QString& O : All)
    if (!Objects.contains(O)) Objects << O;
  return Objects;
}

void TfrmAdvSecu::FillUserIDGrid() {
  const TZKDatabase Db = FState.LoadedDatabase();
  // Dropping the rows also deletes their items and combos, so a second Load starts from an empty
  // grid.
  UserIDGrid->setRowCount(0);
  // The objects the main window lists, kind by kind up to the reports (dashboards have no rows
  // of users); with the loaded-objects filter in force, only those the database has read.
  QStringList Names;
  const TObjectNames& All = FState.ObjectNames;
  for (int Kind = 1; Kind <= 8; ++Kind)
    for (int I = 0; I < All.Count(); ++I)
      if (All.Kind(I) == Kind && IsLoaded(FState, All.Name(I))) Names << All.Name(I);
  for (const QString& Name : Names) {
    // The lookup can come back empty for a listed name, and such a name gets no row, nor do custom
    // and dashboard reports.
    const TZKTable T = Db.Tables().Item(Name);
    // Custom files have no rows of users either.
    if (!T || T.ReportType().compare("custom", Qt::CaseInsensitive) == 0 || T.ReportType().compare("dashboard", Qt::CaseInsensitive) == 0)
      continue;
    const int Row = UserIDGrid->rowCount();
    UserIDGrid->insertRow(Row);
    auto* Item = NameCell(T);
    // Without the editable flag the name cannot be changed in the grid. StoreUserIDGrid finds the
    // table again by this text.
    Item->setFlags(Qt::ItemIsEnabled);
    UserIDGrid->setItem(Row, 0, Item);
    // StoreUserIDGrid casts the widget in column 1 to QComboBox without a check, so every row must
    // have one here.
    auto* Field = new QComboBox(UserIDGrid);
    QStringList Fields;
    FState.Current.GetFld(Name, Fields, [](const TFieldFacts&, const TFieldFacts*) { return true; });
    Field->addItems(Fields);
    Field->setCurrentText(T.UserIDField());
    UserIDGrid->setCellWidget(Row, 1, Field);
    auto* Allow = new QTableWidgetItem;
    Allow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // UserIDAllow is a mask of permission bits, but the grid shows it as a single yes or no: any
    // value of 1 or more counts as checked.
    Allow->setCheckState(T.UserIDAllow() >= 1 ? Qt::Checked : Qt::Unchecked);
    UserIDGrid->setItem(Row, 2, Allow);
  }
}

void TfrmAdvSecu::StoreUserIDGrid() {
  const TZKDatabase Db = FState.LoadedDatabase();
  // A checked row is given this mask as a whole, whatever bits it had before, and an unchecked row
  // gets 0. Without the registry setting the mask is List, View and Search.
  const int Allowed = TSettingsStore().ReadInteger(QStringLiteral("Settings\\General"), QStringLiteral("DefaultUserIDAllow"), urList | urView | urSearch);
  for (int Row = 0; Row < UserIDGrid->rowCount(); ++Row) {
    const TZKTable T = Db.Tables().Item(UserIDGrid->item(Row, 0)->text());
    if (!T) continue;
    T.SetUserIDField(static_cast<QComboBox*>(UserIDGrid->cellWidget(Row, 1))->currentText());
    T.SetUserIDAllow(UserIDGrid->item(Row, 2)->checkState() == Qt::Checked ? Allowed : 0);
  }
}

bool TfrmAdvSecu::DropLevel(const QString& ALevel, const QString& AOnto) {
  // Only Default and the own levels move, and only in front of one of them.
  if (!Levels.MoveLevel(ALevel, AOnto)) return false;
  // The rebuild shows the new order and selects the moved level again. When the move is refused
  // nothing has to be undone, since the tree ignored the drop event.
  BuildTree(ALevel);
  return true;
}

// Returns the combo that should get the focus, or null when nothing stands in the way. It serves
// both the immediate check after a choice and the check in done(), where a non-null result keeps
// the dialog open.
QComboBox* TfrmAdvSecu::CheckParentUserIDField() {
  if (dxBarCbParentUserIDField->currentIndex() <= 0) return nullptr;
  // Index 0 is "(Disabled)" and -1 an empty combo, so both count as no field chosen.
  if (dxBarCbUserIDField->currentIndex() <= 0) {
    SelectTopNode(tr("User ID"));
    ErrorBox(tr("User ID field is disabled."));
    return dxBarCbUserIDField;
  }
  const int Id = FFieldTypes.value(dxBarCbUserIDField->currentText()), Parent = FFieldTypes.value(dxBarCbParentUserIDField->currentText());
  // Flag 27 records whether this message may still appear. Once it is off, fields of different
  // kinds pass without a word.
  if (UserIdTypesMatch(Id, Parent) || !FState.ShowAgainFlags[27]) return nullptr;
  SelectTopNode(tr("User ID"));
  const QString Text = tr("Data types not matching. The data type of User ID field is %1 but that of Parent User ID field\nis %2. "
                          "Please make sure they are both string or both numeric.")
                           .arg(TCurrentObjects::DataTypeToText(Id), TCurrentObjects::DataTypeToText(Parent));
  if (!FState.MessageBoxDlg) {
    MessageDlg(Text, mtWarning, mbOK);
  } else {
    TqzMessageBoxDlg& Box = *FState.MessageBoxDlg;
    // The message box is shared by the program, so the "show again" option is switched on for this
    // one question and off again straight afterwards; otherwise it would turn up in later
    // messages.
    Box.ShowAgainBox = true;
    Box.ShowAgain = true;
    Box.MessageDlg(Text, mtWarning, mbOK);
    Box.ShowAgainBox = false;
    // If the user turns the message off, this call still returns the combo, but the next check
    // passes because the flag is then false.
    FState.ShowAgainFlags[27] = Box.ShowAgain;
  }
  return dxBarCbParentUserIDField;
}

// Writes everything back after OK; done() has validated the input by then, and no checks are
// repeated here. The order counts in two places: the dynamic settings are read back after being
// set, and the user table's own user ID field is written after the grid.
void TfrmAdvSecu::Store() {
  TZKDatabase Db = FState.LoadedDatabase();
  if (!Db) return;
  for (TZKTable T : Db.Tables()) {
    const QString Name = T.TableName();
    // An object that Levels did not receive in Load, such as one added to the database while the
    // dialog was open, keeps its permissions.
    if (!Levels.Objects().contains(Name)) continue;
    // Values are written only when they differ, so accepting an unchanged dialog does not rewrite
    // the level settings.
    if (T.UserLevelPermissions() != Levels.Text(Name)) T.SetUserLevelPermissions(Levels.Text(Name));
    if (T.AnonymousUserLevel() != Levels.Anonymous(Name)) T.SetAnonymousUserLevel(Levels.Anonymous(Name));
  }
  if (Db.DefaultUserLevels() != Levels.DefaultText()) Db.SetDefaultUserLevels(Levels.DefaultText());
  StoreLoginOptions();
  StoreUserIDGrid();
  // Turns index 0 into an empty string, so the translated "(Disabled)" caption never reaches the
  // project as a field name.
  const auto Chosen = [](const QComboBox* ACombo) { return ACombo->currentIndex() > 0 ? ACombo->currentText() : QString(); };
  Db.SetUserIDField(Chosen(dxBarCbUserIDField));
  Db.SetParentUserIDField(Chosen(dxBarCbParentUserIDField));
  Db.SetUserLevelField(Chosen(dxBarCbUserLevelField));
  Db.SetUseDynamicUserLevel(chkUseDynamicUserLevel->isChecked());
  // Setters and Getters are parallel to each other and to DynamicCombos; one index must mean the
  // same setting in all three.
  const QList<void (TZKDatabase::*)(const QString&) const> Setters{
      &TZKDatabase::SetUserLevelTable, &TZKDatabase::SetUserLevelIDFld, &TZKDatabase::SetUserLevelNameFld, &TZKDatabase::SetUserLevelPrivTable,
      &TZKDatabase::SetTableNameFld,   &TZKDatabase::SetUserLevelFld,   &TZKDatabase::SetUserLevelPrivFld};
  const QList<QString (TZKDatabase::*)() const> Getters{
      &TZKDatabase::UserLevelTable, &TZKDatabase::UserLevelIDFld, &TZKDatabase::UserLevelNameFld, &TZKDatabase::UserLevelPrivTable,
      &TZKDatabase::TableNameFld,   &TZKDatabase::UserLevelFld,   &TZKDatabase::UserLevelPrivFld};
  // Entries 0 and 3 are the two tables, the others are fields. For I = 5 the code stores the user
  // level field, then marks it required in the table of entry 3, the permission table. That works
  // because a table's entry comes before those of its fields.
  for (int I = 0; I < Setters.size(); ++I) {
    (Db.*Setters[I])(DynamicCombos()[I]->currentText().trimmed());
    // Each field of the two tables is required in its table, as the setting reads back, whether
    // or not the levels are dynamic (the first three settings are the level table's).
    if (I != 0 && I != 3) MarkFieldRequired(Db, (Db.*Getters[I < 3 ? 0 : 3])(), (Db.*Getters[I])());
  }
  const TZKTable UserTable = Db.Tables().Item(FState.Project.SecurityTable());
  if (!UserTable) return;
  // Comes after StoreUserIDGrid on purpose: for the user table, the choice in the user ID combo
  // replaces what its grid row has just written, including an empty value when the field is
  // disabled.
  UserTable.SetUserIDField(Chosen(dxBarCbUserIDField));
  // The user level field: a lookup on the level table with dynamic levels, else the static
  // levels as its values.
  if (Chosen(dxBarCbUserLevelField).isEmpty()) return;
  if (const TZKField Level = UserTable.Fields().Item(Chosen(dxBarCbUserLevelField))) {
    // Reads the settings stored a few steps above, so the lookup uses the dynamic level table and
    // fields from this same OK.
    if (Db.UseDynamicUserLevel()) {
      Level.SetLookupSource(QStringLiteral("Table"));
      Level.SetLinkTable(Db.UserLevelTable());
      Level.SetLinkFld(Db.UserLevelIDFld());
      Level.SetLinkDispFld(Db.UserLevelNameFld());
    } else {
      Level.SetUserValues(Levels.UserValues());
      Level.SetLookupSource(QStringLiteral("Values"));
    }
    // Set in both cases, since both lookup sources go with the same edit tag.
    Level.SetEditTag(QStringLiteral("SELECT"));
  }
}

// The dynamic levels' messages, in the order of the combos.
const char* const kDynamicMissing[] = {"Please select User Level Table.",           "Please select User Level ID Field.",
                                       "Please select User Level Name Field.",      "Please select User Level Permission Table.",
                                       "Please select Table Name Field.",           "Please select User Level Field.",
                                       "Please select Permission Field."};

// Creates the page's controls and connects them without filling in values; Load does that. The
// page has no parent yet and gets one when the constructor adds it as a tab.
QWidget* TfrmAdvSecu::BuildDynamicLevels() {
  auto* Page = new QWidget;
  Page->setObjectName("tsDynamicUserLevels");
  auto* Form = new QFormLayout(Page);
  chkUseDynamicUserLevel = new QCheckBox(tr("Enable Dynamic User Levels"), Page);
  chkUseDynamicUserLevel->setObjectName("chkUseDynamicUserLevel");
  Form->addRow(chkUseDynamicUserLevel);
  const auto Combo = [&](const char* AName, const QString& ACaption) {
    auto* C = new QComboBox(Page);
    C->setObjectName(AName);
    // The names can be typed, so a table or field that is not in a list can still be entered;
    // done() and UpdateDynamic therefore test the text and not the index.
    C->setEditable(true);
    Form->addRow(ACaption, C);
    connect(C, &QComboBox::currentTextChanged, this, [this] { UpdateDynamic(); });
    return C;
  };
  cbUserLevelTable = Combo("cbUserLevelTable", tr("User Level Table"));
  cbUserLevelIDFld = Combo("cbUserLevelIDFld", tr("User Level ID Field (Integer)"));
  cbUserLevelNameFld = Combo("cbUserLevelNameFld", tr("User Level Name Field"));
  cbUserLevelPrivTable = Combo("cbUserLevelPrivTable", tr("User Level Permission Table"));
  cbTableNameFld = Combo("cbTableNameFld", tr("Table Name Field"));
  {
    // The table name field's row ends in the picker of the permission setup page's objects.
    QWidget* Field = Form->itemAt(Form->rowCount() - 1, QFormLayout::FieldRole)->widget();
    // removeWidget only takes the combo out of the layout: the widget itself, the row and its
    // label remain. The new container with combo and button then goes into that same row.
    Form->removeWidget(Field);
    auto* Row = new QWidget(Page);
    auto* L = new QHBoxLayout(Row);
    L->setContentsMargins(0, 0, 0, 0);
    L->addWidget(Field);
    auto* Pick = new QToolButton(Row);
    Pick->setText(QStringLiteral("..."));
    connect(Pick, &QToolButton::clicked, this, &TfrmAdvSecu::cbTableNameFldButtonClick);
    L->addWidget(Pick);
    Form->setWidget(Form->rowCount() - 1, QFormLayout::FieldRole, Row);
  }
  cbUserLevelFld = Combo("cbUserLevelFld", tr("User Level ID Field (Integer)"));
  cbUserLevelPrivFld = Combo("cbUserLevelPrivFld", tr("Permission Field (Integer)"));
  btnCreateTables = new QPushButton(tr("&Create tables"), Page);
  btnCreateTables->setObjectName("btnCreateTables");
  Form->addRow(btnCreateTables);
  connect(btnCreateTables, &QPushButton::clicked, this, [this] { btnCreateTablesClick(); });
  btnMigrate = new QPushButton(tr("&Migrate"), Page);
  btnMigrate->setObjectName("btnMigrate");
  Form->addRow(btnMigrate);
  // Warns but leaves the box checked. The level field is brought into view first, because a widget
  // on a hidden page cannot take the focus; its bar stands above both level tabs, so selecting the
  // node is enough.
  connect(chkUseDynamicUserLevel, &QCheckBox::toggled, this, [this](bool AOn) {
    UpdateDynamic();
    // Switched on by the user (the dialog's loading blocks the signal) without a level field.
    if (!AOn || dxBarCbUserLevelField->currentIndex() > 0) return;
    MessageDlg(tr("To enable User Level Security, you must select a User Level field."), mtWarning, mbOK);
    if (!dxBarCbUserLevelField->isVisible()) SelectTopNode(kUserLevelsNode);
    dxBarCbUserLevelField->setFocus();
  });
  connect(btnMigrate, &QPushButton::clicked, this, [this] { btnMigrateClick(); });
  return Page;
}

// The order of this list is a contract: kDynamicMissing, the loading, the storing and the names
// from the table creation all address the combos by position, with the level table at 0 and the
// permission table at 3.
QList<QComboBox*> TfrmAdvSecu::DynamicCombos() const {
  return {cbUserLevelTable, cbUserLevelIDFld, cbUserLevelNameFld, cbUserLevelPrivTable, cbTableNameFld, cbUserLevelFld, cbUserLevelPrivFld};
}

// The migration needs all seven names, so its button is enabled only with dynamic levels on and no
// combo blank; text of spaces alone counts as blank. It runs on each text change and must
// therefore stay cheap.
void TfrmAdvSecu::UpdateDynamic() {
  const bool On = chkUseDynamicUserLevel->isChecked();
  bool Complete = true;
  for (QComboBox* C : DynamicCombos()) {
    C->setEnabled(On);
    Complete = Complete && !C->currentText().trimmed().isEmpty();
  }
  btnMigrate->setEnabled(On && Complete);
  // isHidden reports whether the button itself was hidden by Load, and stays false while merely
  // another page is in front. isVisible would be false then, and the button would miss its update.
  if (!btnCreateTables->isHidden()) btnCreateTables->setEnabled(On);
}

// Asks for names, runs the statements, brings the project up to date and fills the combos, in that
// order. It returns true only when every step succeeded; each earlier exit leaves the combos as
// they were.
bool TfrmAdvSecu::btnCreateTablesClick() {
  const TdbType Type = FState.DbKind.GetDbType();
  if (Type != dbAccess && Type != dbMSSQL && Type != dbMySQL && Type != dbOracle && Type != dbPostgreSQL) {
    InformationBox(tr("Database type not supported."));
    return false;
  }
  QStringList Statements, Names;
  {
    // The dialog lives only in this block: statements and names are copied out of it before
    // anything is run against the database.
    TfrmCreateTable Dialog(FState, this);
    // Within this block Levels is the number of a statement in the dialog and hides the member of
    // the same name.
    const int Levels = Dialog.AddStatement("UserLevels"), Permissions = Dialog.AddStatement("UserLevelPermissions");
    if (!Dialog.Execute()) return false;
    try {
      Statements << Dialog.GetSQL(Levels);
      // The level table starts with the three built-in levels under fixed ids: Anonymous -2,
      // Administrator -1 and Default 0. The inserts follow the table's own statement in the list,
      // as they need the table to exist.
      for (const auto& [Id, Name] : {std::pair{-2, kAnonymousLevel}, std::pair{-1, kAdministratorLevel}, std::pair{0, kDefaultLevel}})
        Statements << Dialog.GetSQL(Levels, QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) VALUES (%1, '%2')").arg(Id).arg(Name));
      Statements << Dialog.GetSQL(Permissions);
    } catch (const ECorvaneError& E) {
      ErrorBox(E.Message());
      return false;
    }
    // Arranged in the order of DynamicCombos, as the assignment at the end goes by index: level
    // table, its id and name, then permission table, table name, level id and permission.
    Names = {Dialog.GetName(Levels),      Dialog.GetName(Levels, "UserLevelID"),      Dialog.GetName(Levels, "UserLevelName"),
             Dialog.GetName(Permissions), Dialog.GetName(Permissions, "TableName"), Dialog.GetName(Permissions, "UserLevelID"),
             Dialog.GetName(Permissions, "Permission")};
  }
  const TZKDatabase Db = FState.LoadedDatabase();
  QString QuoteStart = Db.QuoteStart(), QuoteEnd = Db.QuoteEnd();
  // The quotes set in the database come first; only when the opening one is empty are both taken
  // from the kind of database.
  if (QuoteStart.isEmpty()) FState.DbKind.GetSQLQuote(QuoteStart, QuoteEnd);
  for (QString& S : Statements) {
    S = S.trimmed();
    // Oracle's schema goes in quoted, as every other name.
    if (Type == dbOracle) S.replace(":SchemaName", TfrmCreateTable::QuoteName(Db.DbSchema(), QuoteStart, QuoteEnd), Qt::CaseInsensitive);
  }
  {
    const TSchemaChange Change(FState.Project);
    try {
      const TProjectConnection Connection(FState);
      QSqlDatabase Sql = Connection.Db();
      Sql.transaction();
      // Whatever is thrown is rolled back and passed on. The outer handler reports ECorvaneError,
      // while other exceptions leave the method after the rollback.
      try {
        Connection.Run(Statements);
      } catch (...) {
        Sql.rollback();
        throw;
      }
      Sql.commit();
    } catch (const ECorvaneError& E) {
      ErrorBox(E.Message());
      return false;
    }
    // A supplied Synchronize function replaces the model's own synchronizing. At this point the
    // statements are already committed, so a failure here leaves the tables in the database while
    // the combos keep their old names.
    if (!(Synchronize ? Synchronize() : FState.Model().SynchronizeDatabase(false))) {
      ErrorBox(FState.Project.LastError());
      return false;
    }
  }
  // Each assignment triggers UpdateDynamic, so the Migrate button becomes available once the last
  // name is in, provided dynamic levels are on.
  for (int I = 0; I < Names.size(); ++I) DynamicCombos()[I]->setCurrentText(Names[I]);
  InformationBox(tr("Tables have been created successfully."));
  return true;
}

// Copies the static levels into the two dynamic level tables. UpdateDynamic enables the button
// only when all names are present, so empty names are not checked again here. The result is true
// only if there was something to report.
bool TfrmAdvSecu::btnMigrateClick() {
  if (MessageDlg(tr("Corvane will migrate the existing static User Levels to the database. Existing settings in the User Level Table "
                    "and User Level Permission Table may be overwritten. Do you want to continue?"),
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return false;
  const TZKDatabase Db = FState.LoadedDatabase();
  // Linked tables are refused before a connection is opened. A name the project does not know
  // passes this test, as there is no table type to look at.
  for (QComboBox* C : {cbUserLevelTable, cbUserLevelPrivTable})
    if (const TZKTable T = Db.Tables().Item(C->currentText()); T && T.TableType().compare("LINKTABLE", Qt::CaseInsensitive) == 0) {
      ErrorBox(tr("Migrating data to Linked Table is not supported."));
      return false;
    }
  QString QuoteStart = Db.QuoteStart(), QuoteEnd = Db.QuoteEnd();
  if (QuoteStart.isEmpty()) FState.DbKind.GetSQLQuote(QuoteStart, QuoteEnd);
  const TUserLevelTables Names{cbUserLevelTable->currentText().trimmed(),     cbUserLevelIDFld->currentText().trimmed(),
                               cbUserLevelNameFld->currentText().trimmed(),   cbUserLevelPrivTable->currentText().trimmed(),
                               cbTableNameFld->currentText().trimmed(),       cbUserLevelFld->currentText().trimmed(),
                               cbUserLevelPrivFld->currentText().trimmed()};
  QString Report;
  try {
    // Guard and connection end with the try block, so the hourglass is gone before either the
    // error or the report is shown.
    const TCursorGuard Hourglass;
    const TProjectConnection Connection(FState);
    // Levels is passed as it stands in the dialog, so changes not yet confirmed with OK are
    // migrated too.
    Report = TUserLevelMigration::Run(Connection.Db(), Names, Levels, FState.Project.ProjectId(), QuoteStart, QuoteEnd);
  } catch (const ECorvaneError& E) {
    ErrorBox(E.Message());
    return false;
  }
  // Nothing to copy (a project without objects): nothing written, nothing said.
  if (Report.isEmpty()) return false;
  InformationBox(Report);
  return true;
}

QWidget* TfrmAdvSecu::BuildLoginOptions() {
  auto* Page = new QWidget;
  Page->setObjectName("tsUserLogin");
  auto* Form = new QFormLayout(Page);
  // The rows under their headings, in this order.
  const char* const Order[][2] = {
      {"Login", "chkCheckLoginRetry"},          {"Login", "edMaxLoginRetry"},
      {"Login", "edTimeWindow"},                {"Login", "chkNoConcurrentLogin"},
      {"Login", "edConcurrentUserSessionCount"}, {"Login", "edConcurrentUserTimeout"},
      {"Login", "chkLoginPageCaptcha"},         {"Login", "ModalLogin"},
      {"Password", "chkMd5"},                   {"Password", "chkCaseSensitive"},
      {"Password", "chkPwdExpiry"},             {"Password", "edPwdExpiryDays"},
      {"User Registration Page", "chkRegPage"}, {"User Registration Page", "edFields"},
      {"User Registration Page", "chkRegPageConfirm"}, {"User Registration Page", "chkRegPageEmail"},
      {"User Registration Page", "chkRegPageActivate"}, {"User Registration Page", "chkLoginAfterRegister"},
      {"User Registration Page", "chkRegPageCaptcha"}, {"User Registration Page", "ModalRegister"},
      {"Change Password Page", "chkChgPwdPage"}, {"Change Password Page", "chkChgPwdEmail"},
      {"Change Password Page", "chkChangePwdCaptcha"}, {"Change Password Page", "ModalChangePassword"},
      {"Password Recovery Page", "chkPwdRecoveryPage"}, {"Password Recovery Page", "chkForgotPwdCaptcha"},
      {"Password Recovery Page", "ModalForgotPassword"},
      {"User Table Fields", "cbEmailField"},    {"User Table Fields", "cbActivatedField"},
      {"User Table Fields", "cbProfileField"},
      {"User Table List Page Options", "ResetConcurrentUser"}, {"User Table List Page Options", "ResetLoginRetry"},
      {"User Table List Page Options", "SetPasswordExpired"}, {"User Table List Page Options", "ResendRegisterEmail"}};
  // Remembers the heading last written. A heading is added whenever the group changes, so the rows
  // of a group must stand together in Order; a scattered row would produce its heading a second
  // time.
  QString Group;
  for (const auto& [GroupName, Name] : Order) {
    if (Group != QLatin1String(GroupName)) {
      Group = QLatin1String(GroupName);
      auto* Heading = new QLabel("<b>" + tr(GroupName) + "</b>", Page);
      Heading->setObjectName(QStringLiteral("heading ") + GroupName);
      Form->addRow(Heading);
    }
    const QLatin1String Row(Name);
    // This row needs a picker button and a read-only line, so it is built by hand and appears in
    // none of the three tables of rows.
    if (Row == QLatin1String("edFields")) {
      // The registration page's fields are picked, not typed.
      auto* Line = new QWidget(Page);
      auto* L = new QHBoxLayout(Line);
      L->setContentsMargins(0, 0, 0, 0);
      edFields = new QLineEdit(Line);
      edFields->setObjectName("edFields");
      edFields->setReadOnly(true);
      auto* Pick = new QToolButton(Line);
      Pick->setText(QStringLiteral("..."));
      connect(Pick, &QToolButton::clicked, this, &TfrmAdvSecu::edFieldsEditPropertiesButtonClick);
      L->addWidget(edFields);
      L->addWidget(Pick);
      Form->addRow(tr("Fields"), Line);
      continue;
    }
    // The name is looked up in the switch, number and field tables in turn, and the table that
    // holds it decides the kind of widget. A name found in none of them adds no row.
    for (const TSwitchRow& R : SwitchRows())
      if (Row == QLatin1String(R.Name)) {
        auto* C = new QCheckBox(Page);
        C->setObjectName(R.Name);
        Form->addRow(tr(R.Caption), C);
      }
    for (const TNumberRow& R : NumberRows())
      if (Row == QLatin1String(R.Name)) {
        auto* E = new QLineEdit(Page);
        E->setObjectName(R.Name);
        Form->addRow(tr(R.Caption), E);
      }
    for (const auto& F : kFieldRows)
      if (Row == QLatin1String(F[0])) {
        auto* C = new QComboBox(Page);
        C->setObjectName(F[0]);
        // Being editable, the combo can show a stored field name that is missing from its list,
        // and such a name can then be reported by CheckLoginOptions.
        C->setEditable(true);
        Form->addRow(tr(F[1]), C);
      }
  }
  auto* Scroll = new QScrollArea;
  Scroll->setWidgetResizable(true);
  Scroll->setWidget(Page);
  return Scroll;
}

// Searches the dialog's whole tree of children by class and object name, UserLevelEditor included,
// so a row's name must be unique among widgets of its class. The result is null for an unknown
// name.
QCheckBox* TfrmAdvSecu::SwitchRow(const QString& AName) const { return findChild<QCheckBox*>(AName); }
QLineEdit* TfrmAdvSecu::NumberRow(const QString& AName) const { return findChild<QLineEdit*>(AName); }
QComboBox* TfrmAdvSecu::FieldRow(const QString& AName) const { return findChild<QComboBox*>(AName); }

// The combos are filled before their stored values are set, because filling them afterwards would
// replace the text shown.
void TfrmAdvSecu::LoadLoginOptions() {
  const TZKProject& P = FState.Project;
  for (const TSwitchRow& R : SwitchRows()) SwitchRow(R.Name)->setChecked(R.Get(P));
  for (const TNumberRow& R : NumberRows()) NumberRow(R.Name)->setText(QString::number(R.Get(P)));
  const TZKDatabase Db = FState.LoadedDatabase();
  // E-mail and activated: updatable Boolean, text and number fields; the profile: text fields.
  QStringList Fields, TextFields;
  FState.Current.GetFld4(P.SecurityTable(), Fields);
  FState.Current.GetFld6(P.SecurityTable(), TextFields);
  for (const auto& F : kFieldRows) {
    FieldRow(F[0])->clear();
    FieldRow(F[0])->addItems(QLatin1String(F[0]) == QLatin1String("cbProfileField") ? TextFields : Fields);
  }
  FieldRow("cbEmailField")->setCurrentText(P.EmailField());
  FieldRow("cbActivatedField")->setCurrentText(P.ActivatedField());
  FieldRow("cbProfileField")->setCurrentText(Db ? Db.ProfileField() : QString());
  QStringList Marked;
  // The walk through the fields is enclosed by SetBookmark and GotoBookmark. The other methods
  // that use the pair keep it closed on every return path as well.
  FState.Current.SetBookmark();
  FState.Current.GetFld5(P.SecurityTable(), Marked);
  FState.Current.GotoBookmark();
  Marked.removeAll(QString());
  // This line is for display. The marks themselves are kept on the fields, and CheckLoginOptions
  // reads them there again.
  edFields->setText(CommaText(Marked));
}

void TfrmAdvSecu::cbTableNameFldButtonClick() {
  const TZKDatabase Db = FState.LoadedDatabase();
  if (!Db) return;
  TfrmCheckList Dialog(this);
  Dialog.setWindowTitle(tr("Select Tables for Permission Setup Page"));
  FState.Current.SetBookmark();
  QStringList Listed;
  for (int Kind = 1; Kind <= 9; ++Kind)
    for (int I = 0; I < FState.ObjectNames.Count(); ++I) {
      const QString Name = FState.ObjectNames.Name(I);
      if (FState.ObjectNames.Kind(I) != Kind || !IsLoaded(FState, Name)) continue;
      if (const TZKTable T = Db.Tables().Item(Name)) {
        Dialog.AddItem(Name, T.PermissionSetupPage());
        Listed << Name;
      }
    }
  // The choice is written to the tables right here and not in Store, so cancelling the outer
  // dialog later does not take it back.
  if (Dialog.Execute())
    for (int I = 0; I < Listed.size(); ++I)
      if (const TZKTable T = Db.Tables().Item(Listed[I])) T.SetPermissionSetupPage(Dialog.Checked(I));
  FState.Current.GotoBookmark();
}

void TfrmAdvSecu::edFieldsEditPropertiesButtonClick() {
  const TZKProject& P = FState.Project;
  const TZKDatabase Db = FState.LoadedDatabase();
  const TZKTable T = Db ? Db.Tables().Item(P.SecurityTable()) : TZKTable();
  if (!T) return;
  TfrmCheckList Dialog(this);
  Dialog.setWindowTitle(tr("Select Fields for Registration Page"));
  FState.Current.SetBookmark();
  const TZKFields Fields = T.Fields();
  // Stays false only if no field is marked for the registration page yet, and just then the
  // proposal below is made; an existing selection is never altered by it.
  bool Any = false;
  // The field collection counts from 1, the check list from 0: field 1 is item 0. The same shift
  // returns in the two loops further down.
  for (int I = 1, N = Fields.Count(); I <= N; ++I) {
    const TZKField F = Fields.ItemByIndex(I);
    Dialog.AddItem(F.FieldName(), F.Register());
    Any = Any || F.Register();
  }
  // None marked yet: a proposal of what a registrant must give.
  const QString Email = FieldRow("cbEmailField")->currentText().trimmed();
  // An empty setting must match no field, hence the test of the name before the comparison, which
  // ignores case.
  const auto Is = [](const TZKField& F, const QString& AName) { return !AName.isEmpty() && F.FieldName().compare(AName, Qt::CaseInsensitive) == 0; };
  for (int I = 1, N = Fields.Count(); !Any && I <= N; ++I) {
    const TZKField F = Fields.ItemByIndex(I);
    // Proposes fields that must have a value, the password field, the login name unless it is an
    // expression, and the e-mail field. In a table with a required "Name" and an optional "Notes"
    // that fills none of these roles, "Name" is ticked and "Notes" is not.
    Dialog.SetChecked(I - 1, F.NotNull() || F.ValidateRequired() || Is(F, P.LoginPasswordField()) ||
                                 (Is(F, P.LoginNameField()) && !F.IsExpression()) || Is(F, Email));
  }
  if (Dialog.Execute()) {
    QStringList Checked;
    for (int I = 1, N = Fields.Count(); I <= N; ++I) {
      const TZKField F = Fields.ItemByIndex(I);
      const bool On = Dialog.Checked(I - 1);
      // Only changed marks are written, and at once; the surrounding dialog's Cancel does not undo
      // them.
      if (bool(F.Register()) != On) F.SetRegister(On);
      if (On) Checked << F.FieldName();
    }
    edFields->setText(Checked.join(','));
  }
  FState.Current.GotoBookmark();
}

void TfrmAdvSecu::StoreLoginOptions() {
  const TZKProject& P = FState.Project;
  // Each setter is called only when the box differs from the project's value.
  for (const TSwitchRow& R : SwitchRows())
    if (SwitchRow(R.Name)->isChecked() != R.Get(P)) R.Set(P, SwitchRow(R.Name)->isChecked());
  // A number row is stored only when it holds a 32-bit integer; else the setting keeps its value.
  for (const TNumberRow& R : NumberRows()) {
    // Rejected text, such as an empty line or letters, leaves the stored number in place without a
    // message.
    int Value = 0;
    if (Int32FromText(NumberRow(R.Name)->text(), Value) && Value != R.Get(P)) R.Set(P, Value);
  }
  P.SetEmailField(FieldRow("cbEmailField")->currentText());
  P.SetActivatedField(FieldRow("cbActivatedField")->currentText());
  // The profile field is a setting of the database, unlike the two above, which belong to the
  // project.
  if (TZKDatabase Db = FState.LoadedDatabase()) Db.SetProfileField(FieldRow("cbProfileField")->currentText());
}

// Passing false leaves out the question about the e-mail field and the change that may follow from
// it, so this query shows nothing and alters nothing. An empty text means no objection.
QString TfrmAdvSecu::LoginOptionsProblem() const { return CheckLoginOptions(false).Text; }

// Returns the first problem found, with its text and the widget to focus. An empty text without
// Cancelled means the options are accepted. Although the method is const, with AAsk it can mark a
// field for registration and extend edFields. That question comes after the e-mail and activation
// checks, so Email is known to be filled in.
TfrmAdvSecu::TLoginRefusal TfrmAdvSecu::CheckLoginOptions(bool AAsk) const {
  const auto On = [this](const char* AName) { return SwitchRow(AName)->isChecked(); };
  const auto Row = [this](const char* AName) -> QWidget* { return FieldRow(AName); };
  const QString Email = FieldRow("cbEmailField")->currentText().trimmed();
  const QString Activated = FieldRow("cbActivatedField")->currentText().trimmed();
  const QString Profile = FieldRow("cbProfileField")->currentText().trimmed();
  const TZKDatabase Db = FState.LoadedDatabase();
  const TZKTable UserTable = Db ? Db.Tables().Item(FState.Project.SecurityTable()) : TZKTable();
  // The marks are read from the fields themselves, not from the text in edFields; the picker has
  // already written them there.
  if (On("chkRegPage")) {
    QStringList Marked;
    FState.Current.SetBookmark();
    FState.Current.GetFld5(FState.Project.SecurityTable(), Marked);
    FState.Current.GotoBookmark();
    Marked.removeAll(QString());
    if (Marked.isEmpty()) return {tr("Please select fields for registration page."), edFields};
  }
  if (UserTable) {
    const TZKFields Fields = UserTable.Fields();
    const char* const Named[][2] = {{"cbEmailField", "Email field does not exist in user table."},
                                    {"cbActivatedField", "Activated field does not exist in user table."},
                                    {"cbProfileField", "Profile field does not exist in user table."}};
    // A blank name passes here, because whether it is needed depends on other options and is
    // decided further down. Without a user table this check is skipped altogether.
    for (const auto& N : Named)
      if (const QString Name = FieldRow(N[0])->currentText().trimmed(); !Name.isEmpty() && !Fields.Item(Name)) return {tr(N[1]), Row(N[0])};
  }
  // The switches for registration and password change mails count only while their pages are
  // enabled; password recovery sends mail by nature, so its page alone is enough. With
  // chkRegPageEmail on but chkRegPage off, no e-mail field is demanded on that account.
  const bool Mails = (On("chkRegPage") && On("chkRegPageEmail")) || (On("chkChgPwdPage") && On("chkChgPwdEmail")) || On("chkPwdRecoveryPage");
  if (Mails && Email.isEmpty()) return {tr("Please select User Email Address Field."), Row("cbEmailField")};
  // The activated field needs a column of its own: it may not coincide with the user ID, parent
  // user ID, level or e-mail field. Disabled combos give an empty name, which is left out of the
  // comparison.
  if (On("chkRegPageActivate")) {
    const auto Refuse = [&](const char* AText) { return TLoginRefusal{tr(AText), Row("cbActivatedField")}; };
    const auto Chosen = [](const QComboBox* ACombo) { return ACombo->currentIndex() > 0 ? ACombo->currentText() : QString(); };
    if (Activated.isEmpty()) return Refuse("Please select User Activated Field.");
    const QString UserId = Chosen(dxBarCbUserIDField), Parent = Chosen(dxBarCbParentUserIDField), Level = Chosen(dxBarCbUserLevelField);
    if ((!UserId.isEmpty() && Activated == UserId) || (!Parent.isEmpty() && Activated == Parent))
      return Refuse("User Activated Field should not be the same as User ID Field or Parent User ID Field.");
    if (!Level.isEmpty() && Activated == Level) return Refuse("User Activated Field should not be the same as User Level Field.");
    if (Activated == Email) return Refuse("User Activated Field should not be the same as User Email Address Field.");
  }
  if (AAsk && Mails && On("chkRegPage") && UserTable) {
    FState.Current.SetBookmark();
    const TZKField Field = UserTable.Fields().Item(Email);
    // mrNo stands for "nothing to add" as well as for the user's refusal, so a field that is
    // already marked goes on without a question.
    const int Answer = Field && !Field.Register()
                           ? MessageDlg(tr("You have enabled email sending features but the email field is not included in the "
                                           "registration page. Do you want to add it?"),
                                        mtConfirmation, mbYes | mbNo | mbCancel)
                           : mrNo;
    // Yes marks the field at once.
    if (Answer == mrYes) Field.SetRegister(true);
    FState.Current.GotoBookmark();
    // Cancel is no error: there is no text and no widget, just the flag that tells done() to stay
    // open silently.
    if (Answer == mrCancel) return {QString(), nullptr, true};
    if (Answer == mrYes) {
      // Keeps the displayed list in step with the mark just set, without adding the name twice.
      QStringList Marked = FromCommaText(edFields->text());
      if (!Marked.contains(Field.FieldName())) edFields->setText(CommaText(Marked << Field.FieldName()));
    }
  }
  // Limiting concurrent logins, password expiry and tracking failed attempts each need the profile
  // field, so one of them is enough to demand it.
  if ((On("chkNoConcurrentLogin") || On("chkPwdExpiry") || On("chkCheckLoginRetry")) && Profile.isEmpty())
    return {tr("Please select User Profile Field."), Row("cbProfileField")};
  const auto Caption = [](const char* AName) {
    for (const TSwitchRow& R : SwitchRows())
      if (QLatin1String(R.Name) == QLatin1String(AName)) return tr(R.Caption);
    return QString();
  };
  // Each option on the left makes sense only with the switch on its right. ResetLoginRetry without
  // chkCheckLoginRetry gives "You have enabled 'Reset login failed attempts' but 'Track failed
  // attempts' is not enabled.", and the focus goes to the switch that is missing.
  const char* const Pairs[][2] = {{"ResetConcurrentUser", "chkNoConcurrentLogin"},
                                  {"ResetLoginRetry", "chkCheckLoginRetry"},
                                  {"SetPasswordExpired", "chkPwdExpiry"},
                                  {"ResendRegisterEmail", "chkRegPageEmail"}};
  for (const auto& Pair : Pairs)
    if (On(Pair[0]) && !On(Pair[1]))
      return {tr("You have enabled '") + Caption(Pair[0]) + tr("' but '") + Caption(Pair[1]) + tr("' is not enabled."), SwitchRow(Pair[1])};
  return {};
}

// Compares the visible text exactly, so callers must pass the same translated string that
// BuildTree used. Without a match the selection stays where it is.
void TfrmAdvSecu::SelectTopNode(const QString& AText) {
  for (int I = 0; I < TreeView1->topLevelItemCount(); ++I)
    if (TreeView1->topLevelItem(I)->text(0) == AText) return TreeView1->setCurrentItem(TreeView1->topLevelItem(I));
}

// Any return before QDialog::done keeps the dialog open. Cancel skips the checks. For OK the login
// options come last, because that check may ask a question and mark a field, which should not
// happen while an earlier check would still refuse.
void TfrmAdvSecu::done(int AResult) {
  if (AResult != Rejected) {
    if (QComboBox* Combo = CheckParentUserIDField()) return Combo->setFocus();
    if (chkUseDynamicUserLevel->isChecked())
      for (int I = 0; I < DynamicCombos().size(); ++I)
        if (DynamicCombos()[I]->currentText().trimmed().isEmpty()) {
          SelectTopNode(kUserLevelsNode);
          // The node shows the levels page, but the dynamic tab has to be brought forward as well
          // before one of its combos can take the focus.
          pcUserLevels->setCurrentIndex(1);
          DynamicCombos()[I]->setFocus();
          return ErrorBox(tr(kDynamicMissing[I]));
        }
    // Every refusal with a text also names a widget, so Row can be used once the cancelled case
    // has been dealt with.
    if (const TLoginRefusal Refusal = CheckLoginOptions(true); Refusal.Cancelled || !Refusal.Text.isEmpty()) {
      if (Refusal.Cancelled) return;
      // The registration fields' refusal focuses its row only; the others show their page too.
      if (Refusal.Row != edFields) SelectTopNode(tr("User Login Options"));
      Refusal.Row->setFocus();
      return ErrorBox(Refusal.Text);
    }
  }
  QDialog::done(AResult);
}

// Returns true only when the dialog was accepted and its contents stored.
bool TfrmAdvSecu::Execute() {
  if (!Load()) return false;
  if (DialogService().ExecDialog(*this) != QDialog::Accepted) return false;
  Store();
  return true;
}

QTreeWidgetItem* TfrmAdvSecu::LevelsNode() const {
  for (int I = 0; I < TreeView1->topLevelItemCount(); ++I)
    if (TreeView1->topLevelItem(I)->text(0) == kUserLevelsNode) return TreeView1->topLevelItem(I);
  return nullptr;
}

// Recreates the tree from Levels and selects the level named ASelect, or the "User ID" node if
// there is no exact match. Existing item pointers are invalid afterwards.
void TfrmAdvSecu::BuildTree(const QString& ASelect) {
  // Creating items and changing their flags sends itemChanged; the flag makes Renamed ignore these
  // calls.
  FFilling = true;
  TreeView1->clear();
  new QTreeWidgetItem(TreeView1, {tr("User ID")});
  auto* Node = new QTreeWidgetItem(TreeView1, {kUserLevelsNode});
  new QTreeWidgetItem(TreeView1, {tr("User Login Options")});
  QTreeWidgetItem* Selected = TreeView1->topLevelItem(0);
  for (const QString& Level : QStringList{kAnonymousLevel, kAdministratorLevel} + Levels.Levels()) {
    auto* I = new QTreeWidgetItem(Node, {Level});
    // Only the project's own levels take a new name in place.
    if (Node->childCount() > 3 || (Node->childCount() == 3 && Level != kDefaultLevel)) I->setFlags(I->flags() | Qt::ItemIsEditable);
    // Takes the editing right away from Default again wherever it stands and however it is
    // written, since the test above compares it exactly.
    if (Level.compare(kDefaultLevel, Qt::CaseInsensitive) == 0) I->setFlags(I->flags() & ~Qt::ItemIsEditable);
    if (Level == ASelect) Selected = I;
  }
  TreeView1->expandAll();
  FFilling = false;
  UpdateLevelNodes();
  // The nodes have just been created in their fixed order, so a sort order chosen earlier must be
  // applied anew. The selection follows afterwards, because SortTree restores the node that was
  // current before.
  if (FSorted) SortTree(FSort);
  TreeView1->setCurrentItem(Selected);
  // Buttons and grid are refreshed directly too, so they match Levels even if the selection sends
  // no signal.
  UpdateButtons();
  FillGrid();
}

// Gives an empty name for the top nodes and when nothing is selected; the callers take that as "no
// level".
QString TfrmAdvSecu::CurrentLevel() const {
  const QTreeWidgetItem* I = TreeView1->currentItem();
  return I && I->parent() && I->parent()->text(0) == kUserLevelsNode ? I->text(0) : QString();
}

// Ignores case, unlike the selection in BuildTree, and reports whether the level was found.
bool TfrmAdvSecu::SelectLevel(const QString& ALevel) {
  QTreeWidgetItem* Node = LevelsNode();
  for (int I = 0; Node && I < Node->childCount(); ++I)
    if (Node->child(I)->text(0).compare(ALevel, Qt::CaseInsensitive) == 0) {
      TreeView1->setCurrentItem(Node->child(I));
      return true;
    }
  return false;
}

bool TfrmAdvSecu::HasLevelField() const { return dxBarCbUserLevelField->currentIndex() > 0; }

void TfrmAdvSecu::UpdateButtons() {
  const QString Level = CurrentLevel();
  const bool Add = HasLevelField();
  // The built-in levels cannot be deleted, edited or copied. Without a user level field even an
  // own level offers no commands, and adding is off as well.
  const bool Own = Add && !Level.isEmpty() && Level != kAnonymousLevel && Level != kAdministratorLevel && Level != kDefaultLevel;
  BarBtnUserLevelAdd->setEnabled(Add);
  BarBtnUserLevelDelete->setEnabled(Own);
  BarBtnUserLevelEdit->setEnabled(Own);
  BarBtnUserLevelCopy->setEnabled(Own);
  const QList<QAction*> Menu = PopupMenu1->actions();
  Menu[0]->setEnabled(Add);
  // Relies on "Add" being the first action of the menu; those after it follow the rule for own
  // levels.
  for (int I = 1; I < Menu.size(); ++I) Menu[I]->setEnabled(Own);
}

void TfrmAdvSecu::UpdateLevelNodes() {
  QTreeWidgetItem* Node = LevelsNode();
  // Starts at 1 because child 0 is Anonymous, which stays available without a level field.
  for (int I = 1; Node && I < Node->childCount(); ++I) Node->child(I)->setDisabled(!HasLevelField());
}

void TfrmAdvSecu::SortAscending() { SortTree(Qt::AscendingOrder); }
void TfrmAdvSecu::SortDescending() { SortTree(Qt::DescendingOrder); }

// Sorts the top nodes only. The levels below them keep the order of Levels, on which Renamed
// depends.
void TfrmAdvSecu::SortTree(Qt::SortOrder AOrder) {
  FSort = AOrder;
  // Remembered for good, so each later BuildTree applies the order again.
  FSorted = true;
  QTreeWidgetItem* Current = TreeView1->currentItem();
  QList<QTreeWidgetItem*> Top;
  FFilling = true;
  while (TreeView1->topLevelItemCount() > 0) Top << TreeView1->takeTopLevelItem(0);
  // Lower-cased texts are compared by the rules of the locale, and a stable sort leaves equal
  // texts in their previous order.
  std::stable_sort(Top.begin(), Top.end(), [AOrder](const QTreeWidgetItem* A, const QTreeWidgetItem* B) {
    const int C = A->text(0).toLower().localeAwareCompare(B->text(0).toLower());
    return AOrder == Qt::AscendingOrder ? C < 0 : C > 0;
  });
  TreeView1->addTopLevelItems(Top);
  // Nodes taken out of the tree lose their expanded state and the current item changes, so both
  // are restored after the items are put back.
  TreeView1->expandAll();
  FFilling = false;
  if (Current) TreeView1->setCurrentItem(Current);
}

// Redraws the grid from Levels for the current level. The rows are removed first, so a node
// without a level, or one that is not available, leaves an empty grid.
void TfrmAdvSecu::FillGrid() {
  const QString Level = CurrentLevel();
  const QSignalBlocker B(TableGrid);
  TableGrid->setRowCount(0);
  // A level is shown only while the user level field is chosen (Anonymous always).
  if (Level.isEmpty() || (Level != kAnonymousLevel && !HasLevelField())) return;
  const QStringList Objects = ObjectsByKind();
  const TZKTables Tables = FState.LoadedDatabase().Tables();
  TableGrid->setRowCount(int(Objects.size()));
  for (int R = 0; R < Objects.size(); ++R) {
    const TZKTable T = Tables.Item(Objects[R]);
    // An object that the database does not return still gets a row, with its bare name and no
    // picture.
    TableGrid->setItem(R, 0, T ? NameCell(T) : new QTableWidgetItem(Objects[R]));
    const int Permit = Levels.Permit(Objects[R], Level);
    for (int C = 0; C < Columns().size(); ++C) {
      auto* I = new QTableWidgetItem;
      I->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      // Each column tests its own bit: a permission of urList | urEdit ticks "List" and "Edit" and
      // leaves the rest clear.
      I->setCheckState(Permit & Columns()[C].second ? Qt::Checked : Qt::Unchecked);
      TableGrid->setItem(R, C + 1, I);
    }
  }
  TableGrid->resizeColumnsToContents();
}

// Answers whether the grant may go ahead. It asks only when TAdvancedSecurity finds that the level
// and objects call for a warning about the user table, and only while flag 50 still allows the
// message.
bool TfrmAdvSecu::Grants(const QStringList& AObjects, const QString& ALevel) {
  const QString Table = FState.Project.SecurityTable();
  if (!FState.ShowAgainFlags[50] || !TAdvancedSecurity::GrantAllNeedsWarning(ALevel, AObjects, Table)) return true;
  const QString Text = tr("'%1' is user table which should be accessible to administrators only. Are you really sure you want to "
                          "grant permissions to '%2' user level?").arg(Table, ALevel);
  if (!FState.MessageBoxDlg) return MessageDlg(Text, mtWarning, mbYes | mbNo) == mrYes;
  TqzMessageBoxDlg& Box = *FState.MessageBoxDlg;
  Box.ShowAgainBox = true;
  Box.ShowAgain = true;
  const int Answer = Box.MessageDlg(Text, mtWarning, mbYes | mbNo);
  Box.ShowAgainBox = false;
  // The wish not to be asked again is kept even when the answer is No; later grants then pass
  // without a question.
  FState.ShowAgainFlags[50] = Box.ShowAgain;
  return Answer == mrYes;
}

// Flips one permission in Levels and redraws the grid. Returns false when nothing was changed.
bool TfrmAdvSecu::ToggleCell(int ARow, int AColumn) {
  const QString Level = CurrentLevel();
  if (Level == kAdministratorLevel) {
    InformationBox(tr("Administrator level has all permissions and cannot be edited."));
    return false;
  }
  if (Level.isEmpty()) {
    InformationBox(tr("Please select an user level first."));
    return false;
  }
  // Column 0 is the object's name and has no bit; this also keeps the index into Columns() from
  // becoming negative.
  if (AColumn < 1 || ARow < 0 || ARow >= TableGrid->rowCount()) return false;
  const QString Object = TableGrid->item(ARow, 0)->text();
  const int Bit = Columns()[AColumn - 1].second;
  // A summary, crosstab or dashboard report has a list only.
  FState.Current.SetBookmark();
  const TZKTable T = FState.LoadedDatabase().Tables().Item(Object);
  // Custom reports are exempt and may use every column.
  const bool Report = T && T.TableType().compare("REPORT", Qt::CaseInsensitive) == 0 && T.ReportType().compare("custom", Qt::CaseInsensitive) != 0;
  FState.Current.GotoBookmark();
  if (Report && Bit != urList) {
    ErrorBox(tr("Use the 'List' column only for Reports."));
    return false;
  }
  const int Permit = Levels.Permit(Object, Level);
  // A set bit is withdrawn and a missing one granted. With urList | urAdd, a click on "Add" leaves
  // urList, and another click brings urAdd back. Only granting can ask for confirmation.
  const bool Grant = !(Permit & Bit);
  if (Grant && !Grants({Object}, Level)) return false;
  Levels.SetPermit(Object, Level, Grant ? Permit | Bit : Permit & ~Bit);
  FillGrid();
  return true;
}

// Sets or clears one bit for the current level on all objects. Column 4, for example, is entry 3,
// "List". Without an editable level, or with a column outside 1 to the number of entries, it
// returns false without a message.
bool TfrmAdvSecu::SetColumn(int AColumn, bool AOn) {
  const QString Level = CurrentLevel();
  if (Level.isEmpty() || Level == kAdministratorLevel || AColumn < 1 || AColumn > Columns().size()) return false;
  // "Select all" asks first for Anonymous only.
  if (AOn && Level == kAnonymousLevel && !Grants(Levels.Objects(), Level)) return false;
  Levels.SetAll(Level, Columns()[AColumn - 1].second, AOn);
  FillGrid();
  return true;
}

// AName and APermit go in as starting values and come back as the user's input; callers use them
// only when the result is true.
bool TfrmAdvSecu::RunEditor(QString& AName, int& APermit, const QStringList& ANames) {
  UserLevelEditor->UserLevels = ANames;
  return UserLevelEditor->Execute(AName, APermit, true);
}

void TfrmAdvSecu::AddLevel() {
  QString Name;
  int Permit = 0;
  if (!RunEditor(Name, Permit, Levels.Levels())) return;
  // Levels reports a refusal as text and success as an empty string. After a refusal the tree is
  // left alone.
  if (const QString P = Levels.AddLevel(Name, Permit); !P.isEmpty()) return ErrorBox(P);
  // The tree looks for an exact name, so blanks around the typed one are removed before it is
  // selected.
  BuildTree(Name.trimmed());
}

void TfrmAdvSecu::CopyLevel() {
  const QString From = CurrentLevel();
  QString Name;
  int Permit = Levels.DefaultPermit(From);
  // The editor starts from the level's permissions; the copy gets what it gives back.
  if (From.isEmpty() || !RunEditor(Name, Permit, Levels.Levels())) return;
  if (const QString P = Levels.AddLevel(Name, Permit); !P.isEmpty()) return ErrorBox(P);
  BuildTree(Name.trimmed());
}

void TfrmAdvSecu::EditLevel() {
  const QString Old = CurrentLevel();
  QString Name = Old;
  int Permit = Levels.DefaultPermit(Old);
  QStringList Others = Levels.Levels();
  // The level's own name is taken out of the list given to the editor, so keeping the name is not
  // a clash with itself.
  Others.removeAll(Old);
  if (Old.isEmpty() || !RunEditor(Name, Permit, Others)) return;
  if (const QString P = Levels.EditLevel(Old, Name, Permit); !P.isEmpty()) return ErrorBox(P);
  BuildTree(Name.trimmed());
}

void TfrmAdvSecu::DeleteLevel() {
  const QString Level = CurrentLevel();
  if (const QString P = Levels.DeleteLevel(Level); !P.isEmpty()) return ErrorBox(P);
  // With no name to select, the tree falls back to its first default, the "User ID" node.
  BuildTree(QString());
}

// Handles a level name edited in the tree. BuildTree deletes the item, so AItem must not be used
// after that call.
void TfrmAdvSecu::Renamed(QTreeWidgetItem* AItem) {
  if (FFilling || !AItem->parent()) return;
  const int Index = AItem->parent()->indexOfChild(AItem);
  const QStringList All = Levels.Levels();
  // The first two children are the built-in levels, which are not in Levels.Levels(); child 4, for
  // example, is entry 2 there.
  if (Index < 2 || Index - 2 >= All.size()) return;
  const QString Old = All[Index - 2];
  // Drops the calls caused by changed flags, where the text is still the stored name.
  if (AItem->text(0) == Old) return;
  const QString Problem = Levels.RenameLevel(Old, AItem->text(0), true);
  if (!Problem.isEmpty()) ErrorBox(Problem);
  // The tree is rebuilt after a refusal too, since the item already shows the rejected text; the
  // old name then comes back and is selected.
  BuildTree(Problem.isEmpty() ? AItem->text(0).trimmed() : Old);
}
