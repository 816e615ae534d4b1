#pragma once
// The rules of the Code tab's store, without a widget: the seven-part key of a code point, the
// one key of a family's global code, the white-space-free comparison with the default, the
// re-indent, and the debounced store that keeps the key an edit was made for.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "libs/descriptors/pellumcodebase.h"
#include "libs/descriptors/tcustomscript.h"
#include "projectmodel/api/tzkclient.h"
#include "projectmodel/api/tzkscriptkey.h"

// The key of a leaf: family type, group type, name, the family's language, set id, the table
// (only for "Table" groups) and an empty field name.
TZKScriptKey CodeLeafKey(const TCustomScript& ALeaf, const QString& AServerLanguage, const QString& ATableName);
// The key of a family's global code: that of the family's "Global Code" leaf of the code base,
// so that code appended from the repository shows in that leaf.
TZKScriptKey GlobalCodeKey(const IXMLPellumcodebaseType& ACodeBase, const QString& AScriptType,
                           const QString& AServerLanguage);
// The text with every white-space character removed.
QString WhiteSpaceFree(const QString& AText);
// Leading runs of ATabWidth spaces after a line feed become tabs, level by level, as long as a
// level has a match; the first line is left alone.
QString TabifyIndent(const QString& AText, int ATabWidth = 4);

// Stores a code point's text: blank text or text equal to the default apart from white space
// deletes the stored entry; other text is stored re-indented. Raises with the component's
// LastError when the entry cannot be added.
void StoreCodePoint(const TZK& AModel, const TZKProject& AProject, const TZKScriptKey& AKey, const QString& AText,
                    const QString& ADefault);
// Appends code to a family's global code (two line breaks apart) unless it is already there;
// the entry is created when missing, also for blank code.
void AppendGlobalCode(const TZK& AModel, const TZKProject& AProject, const TZKScriptKey& AKey, const QString& ACode);

// The clock the store's delay runs on: a countdown that each edit starts again. The store's own
// is a timer of the event loop; a test hands it one that it moves by hand.
class TDelayClock {
 public:
  virtual ~TDelayClock() = default;
  // Calls AExpired once, AMs after this call, unless Start or Stop is called first.
  virtual void Start(int AMs, std::function<void()> AExpired) = 0;
  virtual void Stop() = 0;
};

// The store behind the editor: each edit records the text with the key and default of the leaf
// it was typed for and restarts the delay; when the delay runs out, or Flush is called (the
// editor loses the focus, the leaf, the table or the tree changes, the project is saved), the
// last edit is stored under that key. So an edit is never stored under another leaf's or
// table's key, nor lost. While a store (or a Clear of the editor) runs the store is busy: the
// code tree keeps its selection and a store asked for meanwhile leaves the edit pending.
class TCodeStore : public QObject {
  Q_OBJECT
 public:
  // AClock (kept by the caller) replaces the store's own timer.
  TCodeStore(const TZK& AModel, const TZKProject& AProject, int ADelayMs = 250, TDelayClock* AClock = nullptr,
             QObject* AParent = nullptr);
  ~TCodeStore() override;
  void Edited(const TZKScriptKey& AKey, const QString& AText, const QString& ADefault);
  // Stores the pending edit now; nothing when there is none. While busy the edit waits for the
  // delay again. A failure raises; the edit is dropped either way, so that a deleted node's
  // script is never held.
  void Flush();
  // Runs AWork with the busy flag set; the flag is cleared on the way out, also when it raises.
  void RunBusy(const std::function<void()>& AWork);
  bool Busy() const { return FBusy; }
  // Forgets the pending edit unstored (its leaf was cleared back to the default).
  void Drop();
  bool Pending() const { return FPending; }
  void SetProject(const TZKProject& AProject) { FProject = AProject; }

 signals:
  // A store failed when the delay ran out (nobody's handler was on the stack).
  void StoreFailed(const QString& AMessage);

 private:
  void Expired();

  const TZK& FModel;
  TZKProject FProject;
  std::unique_ptr<TDelayClock> FOwnClock;
  TDelayClock* FClock;
  int FDelayMs;
  bool FPending = false;
  bool FBusy = false;
  TZKScriptKey FKey;
  QString FText, FDefault;
};
