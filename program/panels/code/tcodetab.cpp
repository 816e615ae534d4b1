/*
 * Shows the scripts of a code base as a tree beside an editor and keeps the project's own version
 * of each script the user changes. Choosing a leaf loads its stored code, or its default when none
 * is stored. Typing hands the text to FStore with the key of the leaf and object it was typed for,
 * and a flush writes it out when the focus leaves the editor, another leaf is chosen or the
 * current object changes. FLoading marks text the tab sets itself. The editor is made later than
 * the tree, so code that may run earlier asks IsMade first.
 */
#include "program/panels/code/tcodetab.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <exception>

#include "libs/ui/tcodeeditor.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/repeatforallfields.h"
#include "program/panels/code/tfrmcoderepository.h"

namespace {

// Adds the nodes depth first. Only a node with a script gets user data, and that is how the rest
// of the tab tells a leaf from a group; the item holds its own copy of the script.
void AddNodes(QTreeWidgetItem* AParent, const QList<TCodeTreeNode>& ANodes) {
  for (const TCodeTreeNode& N : ANodes) {
    auto* Item = new QTreeWidgetItem(AParent, {N.Caption});
    if (N.Script) Item->setData(0, Qt::UserRole, QVariant::fromValue(*N.Script));
    AddNodes(Item, N.Children);
  }
}

// The repository's kind of a leaf's language: 1 JavaScript, 2 template, 0 server code.
int SnippetKind(const QString& ALanguage) {
  if (ALanguage.compare(QLatin1String("JavaScript"), Qt::CaseInsensitive) == 0) return 1;
  if (ALanguage.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0) return 2;
  return 0;
}

// The code tree's selection: it keeps still while its owner refuses a change.
class TGuardedSelection : public QItemSelectionModel {
 public:
  // AAllowChange is asked at every call of the three overrides below, so the answer follows the
  // owner's state at that moment.
  TGuardedSelection(QAbstractItemModel* AModel, std::function<bool()> AAllowChange, QObject* AParent)
      : QItemSelectionModel(AModel, AParent), FAllowChange(std::move(AAllowChange)) {}
  void setCurrentIndex(const QModelIndex& AIndex, QItemSelectionModel::SelectionFlags ACommand) override {
    if (FAllowChange()) QItemSelectionModel::setCurrentIndex(AIndex, ACommand);
  }
  // The two select overloads are guarded along with setCurrentIndex: otherwise a refused click
  // could still move the highlight away from the current item.
  void select(const QModelIndex& AIndex, QItemSelectionModel::SelectionFlags ACommand) override {
    if (FAllowChange()) QItemSelectionModel::select(AIndex, ACommand);
  }
  void select(const QItemSelection& ASelection, QItemSelectionModel::SelectionFlags ACommand) override {
    if (FAllowChange()) QItemSelectionModel::select(ASelection, ACommand);
  }

 private:
  std::function<bool()> FAllowChange;
};

// The code tree: a tree widget whose selection asks first (mouse, keys and code alike).
class TCodeTree : public QTreeWidget {
 public:
  TCodeTree(std::function<bool()> AAllowChange, QWidget* AParent) : QTreeWidget(AParent) {
    QItemSelectionModel* Own = selectionModel();
    auto* Guarded = new TGuardedSelection(model(), std::move(AAllowChange), this);
    setSelectionModel(Guarded);
    // setSelectionModel leaves the replaced model alive, so it is deleted here, after the new one
    // is in place.
    delete Own;
    // The widget's own item signals followed the selection it was made with.
    connect(Guarded, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& ANow, const QModelIndex& ABefore) {
      // An invalid index gives a null item, so listeners must accept null when nothing is current
      // any more.
      emit currentItemChanged(itemFromIndex(ANow), itemFromIndex(ABefore));
    });
    connect(Guarded, &QItemSelectionModel::selectionChanged, this, [this] { emit itemSelectionChanged(); });
  }
};

// Whatever is neither "JavaScript" nor "C#" in exactly this spelling is highlighted as HTML,
// templates and an empty name included.
TCodeLanguage SchemeOf(const QString& ALanguage) {
  if (ALanguage == QLatin1String("JavaScript")) return clJavaScript;
  if (ALanguage == QLatin1String("C#")) return clCSharp;
  return clHTML;
}

}  // namespace

// Builds the tree, the empty button row and the empty context menu; MakeContent adds the editor
// and SetActions the buttons and menu entries.
TCodeTab::TCodeTab(TAppState& AState, QWidget* AParent)
    : TMadeOnUse(AParent), FState(AState), FStore(AState.ProjectModel, AState.Project) {
  setObjectName(QStringLiteral("CodeTab"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  // The guard runs before a change and knows no target item, hence the null; tvEventsChanging
  // looks only at the store.
  tvEvents = new TCodeTree([this] { return tvEventsChanging(nullptr); }, this);
  tvEvents->setObjectName(QStringLiteral("tvEvents"));
  tvEvents->setHeaderHidden(true);
  // The editor's own row of buttons inside the tab (the main window's toolbars stay its own).
  tbEvent = new QWidget(this);
  tbEvent->setObjectName(QStringLiteral("tbEvent"));
  tbEvent->setAccessibleName(tr("Editor"));
  (new QHBoxLayout(tbEvent))->setContentsMargins(0, 0, 0, 0);
  CodePopupMenu = new QMenu(this);
  CodePopupMenu->setObjectName(QStringLiteral("CodePopupMenu"));
  // Kept as a member because MakeContent later puts the editor into it, below the buttons.
  EditorSide = new QVBoxLayout;
  EditorSide->addWidget(tbEvent);
  // The stretch factors 1 and 3 give the tree about a quarter of the width: of 800 pixels, roughly
  // 200 to the tree and 600 to the editor.
  Layout->addWidget(tvEvents, 1);
  Layout->addLayout(EditorSide, 3);
  connect(tvEvents, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* ANode) { RunHandler([&] { tvEventsChange(ANode); }); });
  connect(&FStore, &TCodeStore::StoreFailed, this, [this](const QString& AMessage) { Fail(AMessage); });
  // Another object becomes current: what was typed goes to the object it was typed for first.
  connect(&FState, &TAppState::CurrentObjectChanged, this, Guarded([this] { ShowCurrentObjectsCode(); }));
  connect(&FState, &TAppState::ProjectChanged, this, [this] {
    // Text still waiting belongs to the project being left, so it is dropped before the store is
    // given the new one.
    FStore.Drop();
    FStore.SetProject(FState.Project);
  });
}

TCodeTab::~TCodeTab() {
  // The editor goes after this body, its focus with it: that is no leaving to store for.
  disconnect(qApp, nullptr, this, nullptr);
  // The repository window is a child of the main window, not of this tab, and its AddToEditor
  // callback holds this tab, so it must not outlive it.
  delete FRepository;
}

void TCodeTab::MakeContent() {
  // Until now the tab showed no leaf: the editor starts empty and read-only.
  smEvent = new TCodeEditor(this);
  smEvent->setObjectName(QStringLiteral("smEvent"));
  smEvent->setReadOnly(true);
  EditorSide->addWidget(smEvent, 1);
  smEvent->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(smEvent, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    // Whether Undo, Cut or Copy can run depends on the editor's present selection and history, so
    // the states are refreshed just before the menu opens.
    if (FActions) FActions->UpdateStates();
    CodePopupMenu->popup(smEvent->mapToGlobal(APos));
  });
  connect(smEvent, &TCodeEditor::textChanged, this, Guarded([this] { Edited(); }));
  // The focus leaves the editor (for any widget outside it, or for another window).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
    // A child of the editor may hold the focus in its place, so descendants count as the editor
    // too.
    const auto inEditor = [this](QWidget* AWidget) { return AWidget && (AWidget == smEvent || smEvent->isAncestorOf(AWidget)); };
    // Moves within the editor are ignored. When the whole application loses the focus ANow is
    // null, which counts as outside, so switching to another program stores the text as well.
    if (inEditor(AOld) && !inEditor(ANow)) RunHandler([this] { smEventExit(); });
  });
  smEvent->SetCompletionSource([this](const QString& ALeftPart, QStringList& AList) { return FillCompletionList(ALeftPart, AList); });
  ShowMadeContent(this, {smEvent});
}

// IsMade comes first because smEvent is not set until MakeContent has run.
bool TCodeTab::Writable() const { return IsMade() && !smEvent->isReadOnly(); }

// Empties and locks the editor. An editor not made yet needs nothing, since MakeContent starts it
// in this same state.
void TCodeTab::ShowNoLeaf() {
  if (!IsMade()) return;
  // setPlainText raises textChanged; without the flag Edited would take the emptied editor for the
  // user's typing.
  FLoading = true;
  smEvent->setPlainText(QString());
  FLoading = false;
  smEvent->setReadOnly(true);
}

void TCodeTab::Fail(const QString& AMessage) { ErrorBox(AMessage); }

void TCodeTab::LoadCodeBase() {
  // Dropped before the tree is cleared: clearing changes the current item, and tvEventsChange
  // starts by flushing whatever is pending.
  FStore.Drop();
  tvEvents->clear();
  FState.CodeBase.reset();
  // Makes the next RebuildTableScriptTree fill the table groups of the new tree even if the report
  // kind is the same as before.
  FBuilt = false;
  // No separator is added here, so BaseFolder has to end with one.
  const QString File = FState.BaseFolder + QStringLiteral("src/aspnetcodebase.xml");
  try {
    FState.CodeBase = LoadPellumcodebase(File);
  } catch (const std::exception& E) {
    // The program goes on with an empty Code tab that takes no code.
    ShowNoLeaf();
    WarningBox(tr("The code base %1 cannot be read: %2").arg(File, ExceptionText(E)));
    return;
  }
  AddNodes(tvEvents->invisibleRootItem(), BuildCodeBaseTree(FState.CodeBase));
  tvEvents->expandAll();
  if (tvEvents->topLevelItemCount() > 0) tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
}

void TCodeTab::SetWordWrap(bool AWrap) {
  WhenMade([this, AWrap] { smEvent->SetWordWrap(AWrap); });
}

void TCodeTab::SetEditorPixelSize(int ASize) {
  WhenMade([this, ASize] {
    // Starts from the editor's present font so that the family and style stay and only the size
    // changes.
    QFont Font = smEvent->EditorFont();
    Font.setPixelSize(ASize);
    smEvent->SetEditorFont(Font);
  });
}

// The marks are renewed after the flush because they compare the stored code with the default, not
// the text in the editor.
void TCodeTab::FlushCode() {
  FStore.Flush();
  UpdateBold();
}

void TCodeTab::smEventExit() {
  // Asked before the flush, because the flush changes the answer. With nothing pending, or with
  // the store busy, the editor's modified flag is left alone.
  const bool Stored = FStore.Pending() && !FStore.Busy();
  FlushCode();
  if (Stored) smEvent->SetModified(false);
}

// Refuses every change of selection while the store is busy, so the leaf on show remains the one
// the running operation works for.
bool TCodeTab::tvEventsChanging(QTreeWidgetItem* ANode) const {
  Q_UNUSED(ANode);
  return !FStore.Busy();
}

// Returns null without a current item or on a group. Otherwise the result points to one copy per
// thread that the next call overwrites: do not keep it across a change of selection, and do not
// expect changes to it to reach the tree.
TCustomScript* TCodeTab::SelectedScript() const {
  static thread_local TCustomScript Script;
  QTreeWidgetItem* Item = tvEvents->currentItem();
  if (!Item || !Item->data(0, Qt::UserRole).canConvert<TCustomScript>()) return nullptr;
  Script = Item->data(0, Qt::UserRole).value<TCustomScript>();
  return &Script;
}

// Only scripts of code type "Table" belong to a table. The others get an empty name, so their key
// does not vary with the current table.
QString TCodeTab::TableName(const TCustomScript& AScript) const {
  if (AScript.ScriptCodeType != QLatin1String("Table")) return QString();
  const TZKTable Table = FState.Current.GetCurrentTable();
  return Table ? Table.TableName() : QString();
}

// The key depends on the server language and, for table scripts, on the current table: the same
// leaf has another key once another table is current. The callers check first that there is a
// project.
TZKScriptKey TCodeTab::KeyOf(const TCustomScript& AScript) const {
  return CodeLeafKey(AScript, FState.Project.ServerCodeLanguage(), TableName(AScript));
}

QString TCodeTab::DefaultCode(TCustomScript& AScript) const {
  const QString Language = ScriptFamilyLanguage(AScript.ScriptType, FState.Project.ServerCodeLanguage());
  return LeafDefaultCode(FState.CodeBase, AScript, Language);
}

// Also answers without a selected leaf or a project, by passing empty strings on to
// ScriptFamilyLanguage.
QString TCodeTab::GetEventLang() const {
  const TCustomScript* S = SelectedScript();
  return ScriptFamilyLanguage(S ? S->ScriptType : QString(), FState.Project ? FState.Project.ServerCodeLanguage() : QString());
}

QString TCodeTab::GetEventType() const {
  const TCustomScript* S = SelectedScript();
  return S ? S->ScriptCodeType : QString();
}

// Runs when the current item changes, and is also called directly to show the same leaf again
// after the object or its stored code has changed.
void TCodeTab::tvEventsChange(QTreeWidgetItem* ANode) {
  // What was typed for the leaf shown before is stored under its own key first.
  FStore.Flush();
  TCustomScript* S = SelectedScript();
  // Groups, an empty tree, a missing project and a node that is no longer the current one all end
  // in an empty, locked editor.
  if (!ANode || ANode != tvEvents->currentItem() || !S || !FState.Project) {
    ShowNoLeaf();
    if (FActions) FActions->UpdateStates();
    UpdateBold();
    return;
  }
  // Unlocked before UpdateStates, since most of the actions are enabled only while Writable() is
  // true.
  Editor()->setReadOnly(false);
  if (FActions) FActions->UpdateStates();
  // An open repository window follows the leaf, so that it offers snippets in the leaf's language.
  if (FRepository) FRepository->SetCodeType(SnippetKind(GetEventLang()));
  LoadEventCode(*S);
  UpdateBold();
}

TActionRowList TCodeTab::ActionRows() {
  // Copied into the rows' functions, which are called long after this method has returned. It is
  // tested before smEvent is touched: once it is true the editor exists. Copy does without it and
  // checks IsMade itself.
  const auto leaf = [this] { return SelectedScript() != nullptr && Writable(); };
  // clang-format off
  return {
    {actEventUndo, "dxBarBtnUndo", "Undo", "", {}, picNone, false, [this] { Editor()->Undo(); }, [this, leaf] { return leaf() && smEvent->CanUndo(); }},
    {actEventRedo, "dxBarBtnRedo", "Redo", "", {}, picNone, false, [this] { Editor()->Redo(); }, [this, leaf] { return leaf() && smEvent->CanRedo(); }},
    {actEventCopy, "dxBarBtnCopy", "Copy", "", {}, picNone, false, [this] { Editor()->Copy(); }, [this] { return IsMade() && smEvent->HasSelectedText(); }},
    {actEventCut, "dxBarBtnCut", "Cut", "", {}, picNone, false, [this] { Editor()->Cut(); }, [this, leaf] { return leaf() && smEvent->HasSelectedText(); }},
    {actEventPaste, "dxBarBtnPaste", "Paste", "", {}, picNone, false, [this] { Editor()->Paste(); }, leaf},
    {actEventSelectAll, "dxBarBtnSelectAll", "Select all", "", {}, picNone, false, [this] { Editor()->SelectAll(); }, leaf},
    {actEventFind, "dxBarBtnFind", "Find", "", {}, picNone, false, [this] { Editor()->FindDialog(); }, leaf},
    {actEventReplace, "dxBarBtnReplace", "Replace", "", {}, picNone, false, [this] { Editor()->ReplaceDialog(); }, leaf},
    {actEventFindNext, "dxBarBtnFindNext", "Find next", "Find/Replace next", {}, picNone, false, [this] { Editor()->FindNext(); }, leaf},
    {actEventClear, "dxBarBtnClear", "&Clear", "", {}, picNone, false, [this] { dxBarBtnClearClick(); }, leaf},
    {actCodeRepository, "dxBarBtnCodeRepository", "Code &Repository...", "", {}, picNone, false, [this] { ShowCodeRepository(); }, leaf},
    {actRepeatForAllFields, "dxBarBtnRepeat", "Repeat for All Fields", "", {}, picNone, false, [this] { dxBarBtnRepeatClick(); },
     [this, leaf] { return leaf() && smEvent->HasSelectedText() && FState.Current.GetCurrentTable(); }},
  };
  // clang-format on
}

// The rows are kept by pointer and must stay alive while the tab uses them. ARows must also hold
// actWordWrap, which ActionRows does not supply. Each call adds buttons and menu entries again, so
// it is meant for a single call.
void TCodeTab::SetActions(TActionRows& ARows) {
  FActions = &ARows;
  // The cast relies on the constructor having given tbEvent a QHBoxLayout.
  auto* Row = static_cast<QHBoxLayout*>(tbEvent->layout());
  const auto button = [&](TActionId AId) {
    auto* B = new QToolButton(tbEvent);
    B->setDefaultAction(ARows.Action(AId));
    Row->addWidget(B);
  };
  for (TActionId Id : {actEventUndo, actEventRedo, actEventFind, actEventReplace, actEventFindNext, actWordWrap}) button(Id);
  Row->addSpacing(12);
  button(actEventClear);
  Row->addSpacing(12);
  button(actCodeRepository);
  Row->addStretch();
  for (TActionId Id : {actEventUndo, actEventRedo, actEventCopy, actEventCut, actEventPaste, actEventSelectAll, actRepeatForAllFields})
    CodePopupMenu->addAction(ARows.Action(Id));
  ARows.UpdateStates();
}

void TCodeTab::LoadEventCode(TCustomScript& AScript) {
  const QString Language = ScriptFamilyLanguage(AScript.ScriptType, FState.Project.ServerCodeLanguage());
  Editor()->SetLanguage(SchemeOf(Language));
  const TZKScriptKey Key = KeyOf(AScript);
  QString Text = FState.Project.HasCustomScript(Key) ? FState.Project.CustomScriptItem(Key).Code() : QString();
  // Stored code of nothing but white space counts as none, and the default is shown instead.
  const bool Default = Text.trimmed().isEmpty();
  if (Default) Text = DefaultCode(AScript);
  FLoading = true;
  smEvent->setPlainText(Text);
  FLoading = false;
  // A default code is a whole method: the cursor stands at the start of its body, where what
  // the user types or adds from the repository belongs.
  if (!Default) return;
  const QStringList Lines = Text.split(u'\n');
  // With the lines "function f() {", "  return 1;" and "}", the brace is found at I = 0, the next
  // line has an indent of 2 and the cursor goes to (1, 2). A brace on the last line has no line
  // after it and leaves the cursor alone.
  for (int I = 0; I + 1 < Lines.size(); ++I)
    if (Lines[I].contains(u'{')) {
      const QString& Body = Lines[I + 1];
      int Indent = 0;
      while (Indent < Body.size() && Body[Indent].isSpace()) ++Indent;
      Editor()->SetCursorPosition(I + 1, Indent);
      break;
    }
}

void TCodeTab::Edited() {
  // Text set by the tab itself, or shown in a locked editor, is no edit.
  if (FLoading || !Writable()) return;
  TCustomScript* S = SelectedScript();
  if (!S || !FState.Project) return;
  // The key is worked out at each edit, while the object typed for is still current; at the time
  // of the flush another table may be current already.
  FStore.Edited(KeyOf(*S), smEvent->toPlainText(), DefaultCode(*S));
}

// Refills the table groups with the script sets that suit the current table. Nothing is done
// without a table or a code base, or when the kind is the one already built.
void TCodeTab::RebuildTableScriptTree() {
  const TZKTable Table = FState.Current.GetCurrentTable();
  if (!Table || !FState.CodeBase) return;
  const QString ReportType =
      Table.TableType().compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0 ? Table.ReportType() : QString();
  const QString Kind = ScriptSetKind(ReportType);
  if (FBuilt && Kind == FKind) return;
  // Comes before the old leaves are deleted, while the leaf the text was typed for still exists.
  FStore.Flush();
  // Deleting nodes can move the current item again and again; with signals blocked tvEventsChange
  // does not run on a half-built tree. The caller, ShowCurrentObjectsCode, shows the resulting
  // node afterwards.
  const bool Blocked = tvEvents->blockSignals(true);
  for (const TCodeTableGroup& G : TableScriptGroups(FState.CodeBase, ReportType)) {
    // The path names a top-level node and one of its children: "A\B" means child B of A. A missing
    // part reads as an empty string.
    const QStringList Path = G.Path.split(QLatin1Char('\\'));
    for (int I = 0; I < tvEvents->topLevelItemCount(); ++I) {
      QTreeWidgetItem* Family = tvEvents->topLevelItem(I);
      if (Family->text(0) != Path.value(0)) continue;
      for (int J = 0; J < Family->childCount(); ++J) {
        QTreeWidgetItem* Group = Family->child(J);
        if (Group->text(0) != Path.value(1)) continue;
        qDeleteAll(Group->takeChildren());
        AddNodes(Group, G.Sets);
        Group->setExpanded(true);
        // Taking the children gives a list of its own to walk while they are added back in the
        // same order. An item can be expanded only while it is in the tree, hence addChild first.
        for (QTreeWidgetItem* Set : Group->takeChildren()) {
          Group->addChild(Set);
          Set->setExpanded(true);
        }
      }
    }
  }
  tvEvents->blockSignals(Blocked);
  FKind = Kind;
  FBuilt = true;
  if (!tvEvents->currentItem() && tvEvents->topLevelItemCount() > 0) tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
  tvEvents->scrollToItem(tvEvents->currentItem());
}

// Flushes before the tree may be rebuilt; the pending text still carries the key of the object it
// was typed for.
void TCodeTab::ShowCurrentObjectsCode() {
  FlushCode();
  RebuildTableScriptTree();
  // From the selected node down, as long as a node has a single child: a group of one set of
  // one script opens on that script.
  QTreeWidgetItem* Selected = tvEvents->currentItem();
  QTreeWidgetItem* Node = Selected;
  while (Node && Node->childCount() == 1) Node = Node->child(0);
  // Setting the item that is already current raises no signal, so in that case the handler is
  // called directly.
  if (Node == Selected)
    tvEventsChange(Node);  // the same node: its code, now for the current object
  else
    tvEvents->setCurrentItem(Node);
}

void TCodeTab::AddGlobalCode(const QString& ACode) {
  const TCustomScript* S = SelectedScript();
  if (!S || !FState.Project) return;
  // Stores the typed text before appending. If the Global Code leaf itself were being edited, a
  // later flush of the older text would overwrite the appended code.
  FlushCode();
  const TZKScriptKey Key = GlobalCodeKey(FState.CodeBase, S->ScriptType, FState.Project.ServerCodeLanguage());
  AppendGlobalCode(FState.ProjectModel, FState.Project, Key, ACode);
  // The Global Code leaf on show takes what was appended.
  if (KeyOf(*S).ScriptName == Key.ScriptName && KeyOf(*S).SectionType == Key.SectionType) tvEventsChange(tvEvents->currentItem());
  UpdateBold();
}

void TCodeTab::ClearToDefault() {
  TCustomScript* S = SelectedScript();
  if (!S || !FState.Project) return;
  // Otherwise the text still pending would be stored again after the code has been deleted.
  FStore.Drop();
  const TZKScriptKey Key = KeyOf(*S);
  const QString Default = DefaultCode(*S);
  // The leaf shows its default again whatever the project answers; the tree keeps still meanwhile.
  FStore.RunBusy([&] {
    std::exception_ptr Failure;
    try {
      if (FState.Project.HasCustomScript(Key)) FState.Project.DeleteCustomScript(Key);
    } catch (...) {
      Failure = std::current_exception();  // raised again once the leaf shows its default
    }
    // The default is put in as loaded text, so it does not become a new edit to be stored.
    FLoading = true;
    Editor()->setPlainText(Default);
    FLoading = false;
    UpdateBold();
    if (Failure) std::rethrow_exception(Failure);
  });
}

void TCodeTab::UpdateBold() {
  if (!FState.Project) return;
  // Marks are drawn only while the project has a database.
  const bool Marked = FState.ProjectModel && FState.ProjectModel.DatabaseCount() > 0;
  QList<QTreeWidgetItem*> Items;
  for (int I = 0; I < tvEvents->topLevelItemCount(); ++I) Items << tvEvents->topLevelItem(I);
  while (!Items.isEmpty()) {
    QTreeWidgetItem* Item = Items.takeFirst();
    // The children are queued before the script check below: a group has no script of its own, but
    // its leaves must still be reached.
    for (int I = 0; I < Item->childCount(); ++I) Items << Item->child(I);
    if (!Item->data(0, Qt::UserRole).canConvert<TCustomScript>()) continue;
    TCustomScript S = Item->data(0, Qt::UserRole).value<TCustomScript>();
    // Every leaf by its own language: stored code that differs from its default.
    const TZKScriptKey Key = KeyOf(S);
    bool Bold = false;
    if (Marked && FState.Project.HasCustomScript(Key)) {
      const QString Code = FState.Project.CustomScriptItem(Key).Code();
      // Blank stored code earns no mark, matching LoadEventCode, which shows the default for it.
      Bold = !Code.trimmed().isEmpty() && WhiteSpaceFree(Code) != WhiteSpaceFree(DefaultCode(S));
    }
    // A leaf that keeps its weight is left alone: each change repaints and measures it.
    QFont Font = Item->font(0);
    if (Font.bold() == Bold) continue;
    Font.setBold(Bold);
    Item->setFont(0, Font);
  }
}

// The first call creates the window for the selected leaf's language; later calls bring the same
// window to the front, restored from minimized or maximized.
void TCodeTab::ShowCodeRepository() {
  if (!FRepository) {
    FRepository = new TfrmCodeRepository(FState.BaseFolder, window());
    FRepository->AddToEditor = [this](const TCodeSnippet& ASnippet) { InsertSnippet(ASnippet); };
    FRepository->Open(SnippetKind(GetEventLang()));
    FRepository->show();
    return;
  }
  if (FRepository->isMinimized() || FRepository->isMaximized()) FRepository->showNormal();
  FRepository->show();
  FRepository->raise();
  FRepository->activateWindow();
}

// Brings the tab to the front even if nothing can be inserted. A QTabWidget keeps its pages in an
// inner QStackedWidget, so the walk up looks for a page whose parent is a stack and whose
// grandparent is a tab widget, and goes on for nested ones.
void TCodeTab::InsertSnippet(const TCodeSnippet& ASnippet) {
  // The Code tab in front: each page control above it shows the page that holds it.
  for (QWidget* Page = this; Page && Page->parentWidget(); Page = Page->parentWidget())
    if (auto* Stack = qobject_cast<QStackedWidget*>(Page->parentWidget()))
      if (auto* Tabs = qobject_cast<QTabWidget*>(Stack->parentWidget())) Tabs->setCurrentWidget(Page);
  if (!SelectedScript() || !Writable()) return;
  QGuiApplication::clipboard()->setText(ASnippet.Code);
  // The insertion counts as typing and becomes pending; AddGlobalCode then flushes it before it
  // appends the snippet's global part.
  smEvent->InsertText(ASnippet.Code);
  AddGlobalCode(ASnippet.GlobalCode);
}

void TCodeTab::dxBarBtnClearClick() {
  if (FStore.Busy() || !SelectedScript()) return;
  if (MessageDlg(tr("Are you sure you want to clear? This action cannot be undone."), mtConfirmation, mbYes | mbNo) !=
      mrYes)
    return;
  ClearToDefault();
  // Only a visible editor is given the focus.
  if (Editor()->isVisible()) smEvent->setFocus();
}

void TCodeTab::dxBarBtnRepeatClick() {
  const TCustomScript* S = SelectedScript();
  const TZKTable Table = FState.Current.GetCurrentTable();
  if (!S || !Table || !Writable()) return;
  const QString Selection = smEvent->SelectedText();
  if (Selection.isEmpty()) return;
  // The walk over the fields leaves the current table and field as they were.
  FState.Current.SetBookmark();
  QString Repeated;
  // Each SetBookmark needs its GotoBookmark, so the position is restored on failure too before the
  // exception goes on to the caller.
  try {
    Repeated = RepeatForAllFields(Selection, S->ScriptID, Table);
  } catch (...) {
    FState.Current.GotoBookmark();
    throw;
  }
  FState.Current.GotoBookmark();
  // An empty result leaves the selected text as it is.
  if (!Repeated.isEmpty()) smEvent->InsertText(Repeated);
}

// Adds the current table's fields that match to AList without clearing it. False means there is no
// table; true may still come with nothing added.
bool TCodeTab::FillCompletionList(const QString& ALeftPart, QStringList& AList) const {
  const TZKTable Table = FState.Current.GetCurrentTable();
  if (!Table) return false;
  // The walk over the fields leaves the current table and field as they were.
  FState.Current.SetBookmark();
  const TZKFields Fields = Table.Fields();
  // Fields are counted from 1, and a table without a field list skips the loop.
  for (int I = 1; Fields && I <= Fields.Count(); ++I) {
    const QString Var = Fields.ItemByIndex(I).FieldVar();
    // The leading "z" may be left out: both "Na" and "zNa" find zName, which is offered as
    // {{{zName}}}. An empty left part matches every field.
    if (Var.startsWith(ALeftPart, Qt::CaseInsensitive) || Var.startsWith(QLatin1Char('z') + ALeftPart, Qt::CaseInsensitive))
      AList << QStringLiteral("{{{") + Var + QStringLiteral("}}}");
  }
  FState.Current.GotoBookmark();
  return true;
}
