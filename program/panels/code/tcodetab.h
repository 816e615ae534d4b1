#pragma once
// The Code tab: the tree of every code point the template's code base declares (globally and
// for the current object, its "Table" groups rebuilt per object kind) and the project's code
// editor on the selected leaf. Edits are stored 250 ms after the last keystroke and when the
// focus leaves the editor, under the key of the leaf and table they were typed for, and before
// anything else is shown. While a store or a Clear runs the tree keeps its selection.
#include <QWidget>

#include "libs/descriptors/descriptorroutines.h"
#include "program/core/tactionrows.h"
#include "program/core/tappstate.h"
#include "program/core/tcodestore.h"
#include "program/core/tpanellinks.h"
#include "libs/ui/tmadeonuse.h"

class QTreeWidget;
class QVBoxLayout;
class QTreeWidgetItem;
class TCodeEditor;
class TfrmCodeRepository;
struct TCodeSnippet;

// The editor is made when the tab is first shown or the editor is first reached.
class TCodeTab : public TMadeOnUse<QWidget>, public TCodeTabLink {
  Q_OBJECT
 public:
  TCodeTab(TAppState& AState, QWidget* AParent = nullptr);
  ~TCodeTab() override;

  void LoadCodeBase() override;
  void SetWordWrap(bool AWrap) override;
  void SetEditorPixelSize(int ASize) override;
  void FlushCode() override;

  // The "Table" groups for the current object, when its kind differs from the last rebuild.
  void RebuildTableScriptTree();
  // Another object became current: what was typed is stored, the "Table" groups rebuilt, and
  // the tree walks down from the selected node while a node has one child, showing where it
  // ends (the selected node's code again when it does not move).
  void ShowCurrentObjectsCode();
  // Shows a node: a leaf's code (stored, else its default) in a writable editor; any other
  // node an empty, read-only editor.
  void tvEventsChange(QTreeWidgetItem* ANode);
  // Whether the tree's selection may move to ANode now: not while a store or a Clear runs.
  bool tvEventsChanging(QTreeWidgetItem* ANode) const;
  // The focus left the editor: what was typed is stored at once and the editor counts as
  // unmodified.
  void smEventExit();
  // The language and group type of the selected leaf ("" type without one).
  QString GetEventLang() const;
  QString GetEventType() const;
  // Appends code to the global code of the selected leaf's family (the code repository).
  void AddGlobalCode(const QString& ACode);
  // Puts the leaf back to its default code, deleting what the project stores for it.
  void ClearToDefault();
  // The commands of the editor (toolbar "Editor" and popup), enabled while a leaf is shown;
  // SetActions puts the collected actions into the tab's toolbar and popup menu.
  TActionRowList ActionRows();
  void SetActions(TActionRows& ARows);

  // Clear: asks first; only Yes clears (No and Escape leave the leaf as it is). Nothing while
  // a store or another Clear runs.
  void dxBarBtnClearClick();
  // The completion list the user forced with the left part of the typed word: "{{{id}}}" for
  // each field of the current table whose code identifier begins with it (or with "z" and it),
  // ignoring case, in field order. Unhandled (false) without a current table.
  bool FillCompletionList(const QString& ALeftPart, QStringList& AList) const;
  // The field grid's Repeat for All Fields on the editor's selection: the selection repeated
  // for every field of the current table that the selected leaf's page shows, in its place.
  void dxBarBtnRepeatClick();
  // The code repository window: created on the first call, brought to the front after.
  void ShowCodeRepository();
  TfrmCodeRepository* CodeRepository() const { return FRepository; }
  TCodeEditor* Editor() const { return Reached(smEvent); }
  // A snippet of the repository: its code inserted at the cursor as an edit of the user's
  // (so the store keeps it), its global code appended to the family's; nothing without a leaf.
  void InsertSnippet(const TCodeSnippet& ASnippet);

 private:
  void MakeContent() override;
  // The editor is made and takes edits (a leaf is shown).
  bool Writable() const;
  // An empty, read-only editor (an editor not made yet is one).
  void ShowNoLeaf();
  TCustomScript* SelectedScript() const;
  QString TableName(const TCustomScript& AScript) const;
  TZKScriptKey KeyOf(const TCustomScript& AScript) const;
  QString DefaultCode(TCustomScript& AScript) const;
  void LoadEventCode(TCustomScript& AScript);
  void Edited();
  void UpdateBold();
  void Fail(const QString& AMessage);

  TAppState& FState;
  QTreeWidget* tvEvents;
  TCodeEditor* smEvent = nullptr;
  QVBoxLayout* EditorSide = nullptr;
  TCodeStore FStore;
  QString FKind;       // the object kind the "Table" groups were last rebuilt for
  bool FBuilt = false;  // the "Table" groups were rebuilt at least once
  bool FLoading = false;
  TfrmCodeRepository* FRepository = nullptr;
  TActionRows* FActions = nullptr;
  QWidget* tbEvent = nullptr;
  class QMenu* CodePopupMenu = nullptr;
};
