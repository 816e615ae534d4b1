/*
 * Keys pieces of user code, decides whether they differ from their default, and writes them to the
 * project's custom scripts or deletes them there. An edit passes through Edited, which only
 * records it and starts the clock; the clock's expiry or a direct Flush then hands it to
 * StoreCodePoint. The busy flag that RunBusy sets is shared by both ways in: a Flush that arrives
 * during a store puts the edit off instead of nesting.
 */
#include "program/core/tcodestore.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/thandlerguard.h"

TZKScriptKey CodeLeafKey(const TCustomScript& ALeaf, const QString& AServerLanguage, const QString& ATableName) {
  // Outside the "Table" groups the table name is left out, so such a leaf has one entry whichever
  // table is current.
  return {ALeaf.ScriptType,
          ALeaf.ScriptCodeType,
          ALeaf.ScriptName,
          ScriptFamilyLanguage(ALeaf.ScriptType, AServerLanguage),
          ALeaf.ScriptID,
          ALeaf.ScriptCodeType == QLatin1String("Table") ? ATableName : QString(),
          QString()};
}

namespace {

// Searches depth first and writes ALeaf only on a match, so what the caller put there survives a
// miss. The script type is compared without regard to case, the two names exactly.
bool FindGlobalLeaf(const QList<TCodeTreeNode>& ANodes, const QString& AScriptType, TCustomScript& ALeaf) {
  for (const TCodeTreeNode& N : ANodes) {
    if (N.Script && N.Script->ScriptType.compare(AScriptType, Qt::CaseInsensitive) == 0 &&
        N.Script->ScriptCodeType == QLatin1String("Global") && N.Script->ScriptName == QLatin1String("Global Code")) {
      ALeaf = *N.Script;
      return true;
    }
    if (FindGlobalLeaf(N.Children, AScriptType, ALeaf)) return true;
  }
  return false;
}

}  // namespace

TZKScriptKey GlobalCodeKey(const IXMLPellumcodebaseType& ACodeBase, const QString& AScriptType,
                           const QString& AServerLanguage) {
  // Stands in when there is no code base or it has no such leaf; a leaf that is found replaces it
  // whole, its set id included.
  TCustomScript Leaf{AScriptType, QStringLiteral("Global"), QStringLiteral("global"), QStringLiteral("Global Code"),
                     QString(), QString(), QString()};
  if (ACodeBase) FindGlobalLeaf(BuildCodeBaseTree(ACodeBase), AScriptType, Leaf);
  return CodeLeafKey(Leaf, AServerLanguage, QString());
}

QString WhiteSpaceFree(const QString& AText) {
  static const QRegularExpression Space(QStringLiteral("\\s"));
  return QString(AText).remove(Space);
}

QString TabifyIndent(const QString& AText, int ATabWidth) {
  const QString Spaces(ATabWidth, QLatin1Char(' '));
  QString R = AText;
  // With a width of 4, a line feed and eight spaces become a tab and four spaces in the first pass
  // and two tabs in the second; the third finds nothing and returns. Six spaces end as a tab and
  // two spaces. ATabWidth must be above zero: an empty run of spaces would match in every pass and
  // the loop would not end.
  for (int I = 0;; ++I) {
    const QString From = QLatin1Char('\n') + QString(I, QLatin1Char('\t')) + Spaces;
    if (!R.contains(From)) return R;
    R.replace(From, QLatin1Char('\n') + QString(I + 1, QLatin1Char('\t')));
  }
}

void StoreCodePoint(const TZK& AModel, const TZKProject& AProject, const TZKScriptKey& AKey, const QString& AText,
                    const QString& ADefault) {
  const QString Text = TabifyIndent(AText);
  bool Exists = AProject.HasCustomScript(AKey);
  if (Text.trimmed().isEmpty() || WhiteSpaceFree(Text) == WhiteSpaceFree(ADefault)) {
    if (Exists) AProject.DeleteCustomScript(AKey);
    return;
  }
  if (!Exists && !AProject.AddCustomScript(AKey)) throw ECorvaneError(AModel.LastError());
  AProject.CustomScriptItem(AKey).SetCode(Text);
}

void AppendGlobalCode(const TZK& AModel, const TZKProject& AProject, const TZKScriptKey& AKey, const QString& ACode) {
  if (!AProject.HasCustomScript(AKey) && !AProject.AddCustomScript(AKey)) throw ECorvaneError(AModel.LastError());
  const QString Add = ACode.trimmed();
  TZKScript Script = AProject.CustomScriptItem(AKey);
  QString Code = Script.Code();
  // A plain substring test: code that is part of a longer stored piece counts as already there.
  if (Add.isEmpty() || Code.contains(Add)) return;
  if (!Code.isEmpty()) Code += QStringLiteral("\r\n\r\n");
  Script.SetCode(Code + Add);
}

namespace {

// The real clock: a single-shot timer of the event loop.
class TTimerClock : public TDelayClock {
 public:
  TTimerClock() {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (FExpired) FExpired();
    });
  }
  void Start(int AMs, std::function<void()> AExpired) override {
    FExpired = std::move(AExpired);
    FTimer.start(AMs);
  }
  void Stop() override { FTimer.stop(); }

 private:
  QTimer FTimer;
  std::function<void()> FExpired;
};

}  // namespace

TCodeStore::TCodeStore(const TZK& AModel, const TZKProject& AProject, int ADelayMs, TDelayClock* AClock,
                       QObject* AParent)
    : QObject(AParent),
      FModel(AModel),
      FProject(AProject),
      FOwnClock(AClock ? nullptr : std::make_unique<TTimerClock>()),
      FClock(AClock ? AClock : FOwnClock.get()),
      FDelayMs(ADelayMs) {}

// A caller's clock can outlive the store, and its callback holds this object. A pending edit is
// not stored here; whoever wants it kept calls Flush first.
TCodeStore::~TCodeStore() { FClock->Stop(); }

void TCodeStore::Expired() {
  try {
    Flush();
  } catch (const std::exception& E) {
    emit StoreFailed(ExceptionText(E));
  }
}

void TCodeStore::Edited(const TZKScriptKey& AKey, const QString& AText, const QString& ADefault) {
  // There is one slot: an edit for another key overwrites a pending one, so Flush has to come
  // before the editor moves on.
  FKey = AKey;
  FText = AText;
  FDefault = ADefault;
  FPending = true;
  FClock->Start(FDelayMs, [this] { Expired(); });
}

void TCodeStore::Flush() {
  if (FBusy) {
    // Asked for while a store or a Clear runs: the edit waits for the delay once more.
    if (FPending) FClock->Start(FDelayMs, [this] { Expired(); });
    return;
  }
  FClock->Stop();
  if (!FPending) return;
  // Cleared before the store runs, so that an edit made during the store stays pending instead of
  // being wiped afterwards.
  FPending = false;
  RunBusy([this] { StoreCodePoint(FModel, FProject, FKey, FText, FDefault); });
}

void TCodeStore::RunBusy(const std::function<void()>& AWork) {
  const bool Was = FBusy;
  FBusy = true;
  // The earlier value comes back, not false, so a nested call leaves the outer one busy.
  const auto Restore = qScopeGuard([this, Was] { FBusy = Was; });
  AWork();
}

void TCodeStore::Drop() {
  FClock->Stop();
  FPending = false;
}
