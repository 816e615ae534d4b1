/*
 * Fills a two-level tree with the snippets of one kind and shows the texts of the focused one on
 * read-only pages. A tree row holds only an index into FSnippets, so LoadCode rebuilds tree and
 * list together, and code that needs the chosen snippet asks Current for it. Moving the focus
 * refreshes the pages through FocusChanged. The Add button and a double click pass the snippet to
 * the AddToEditor callback, so the window itself knows nothing of the editor.
 */
#include "program/panels/code/tfrmcoderepository.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/tcursorguard.h"
#include "libs/ui/thandlerguard.h"

TfrmCodeRepository::TfrmCodeRepository(const QString& ABaseFolder, QWidget* AParent)
    : QWidget(AParent, Qt::Window), FBaseFolder(ABaseFolder) {
  setObjectName(QStringLiteral("frmCodeRepository"));
  setWindowTitle(tr("Code Repository"));
  resize(700, 500);
  grdExt = new QTreeWidget(this);
  grdExt->setObjectName(QStringLiteral("grdExt"));
  grdExt->setHeaderLabels({tr("Name"), tr("Version"), tr("Type"), tr("Author"), tr("File")});
  grdExt->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pcCode = new QTabWidget(this);
  // Each call appends the next page, so the order of the three calls below is the order of the
  // tabs.
  const auto memo = [this](const char* AName, const QString& ACaption) {
    auto* M = new QPlainTextEdit(this);
    M->setObjectName(QLatin1String(AName));
    M->setReadOnly(true);
    pcCode->addTab(M, ACaption);
    return M;
  };
  memDescription = memo("memDescription", tr("Description"));
  memCode = memo("memCode", tr("Code"));
  memGlobalCode = memo("memGlobalCode", tr("Global Code"));
  btnAdd = new QPushButton(tr("Add to Editor"), this);
  btnClose = new QPushButton(tr("Close"), this);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(btnAdd);
  Buttons->addWidget(btnClose);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(grdExt, 2);
  Layout->addWidget(pcCode, 1);
  Layout->addLayout(Buttons);
  // Connected after the three pages exist, because FocusChanged writes to all of them.
  connect(grdExt, &QTreeWidget::currentItemChanged, this, Guarded([this] { FocusChanged(); }));
  connect(grdExt, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { AddToEditorClick(); }));
  connect(btnAdd, &QPushButton::clicked, this, Guarded([this] { AddToEditorClick(); }));
  // close() runs closeEvent, so this button saves the placement just as the title bar does.
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  FPlacement.Restore();
}

void TfrmCodeRepository::closeEvent(QCloseEvent* AEvent) {
  FPlacement.Save();
  QWidget::closeEvent(AEvent);
}

void TfrmCodeRepository::SetCodeType(int AType) {
  // An unknown kind is ignored here, while Open clamps it and always reloads: 5 changes nothing
  // here but becomes 2 there.
  if (AType < 0 || AType > 2 || AType == FCodeType) return;
  FCodeType = AType;
  LoadCode();
}

void TfrmCodeRepository::Open(int AType) {
  FCodeType = qBound(0, AType, 2);
  LoadCode();
}

void TfrmCodeRepository::LoadCode() {
  TCursorGuard Cursor;
  btnAdd->setEnabled(false);
  btnClose->setEnabled(false);
  // The rows go before FSnippets is replaced, so none is left with an index into the old list.
  grdExt->clear();
  FSnippets = ListCodeSnippets(FBaseFolder, FCodeType);
  // Grouped by type, in listing order.
  for (int I = 0; I < FSnippets.size(); ++I) {
    const TCodeSnippet& S = FSnippets[I];
    QTreeWidgetItem* Group = nullptr;
    // Types A, B, A give group A with snippets 0 and 2, then group B with snippet 1.
    for (int G = 0; G < grdExt->topLevelItemCount() && !Group; ++G)
      if (grdExt->topLevelItem(G)->text(0) == S.Type) Group = grdExt->topLevelItem(G);
    // A group row gets no index, which is how Current tells it from a snippet.
    if (!Group) Group = new QTreeWidgetItem(grdExt, {S.Type});
    auto* Row = new QTreeWidgetItem(Group, {S.Name, S.Version, S.Type, S.Author, S.FileName});
    Row->setData(0, Qt::UserRole, I);
  }
  grdExt->expandAll();
  for (int C = 0; C < grdExt->columnCount(); ++C) grdExt->resizeColumnToContents(C);
  btnAdd->setEnabled(true);
  btnClose->setEnabled(true);
  // Called directly so the pages match the new list even if no focus change was signalled.
  FocusChanged();
}

const TCodeSnippet* TfrmCodeRepository::Current() const {
  const QTreeWidgetItem* Item = grdExt->currentItem();
  if (!Item || !Item->data(0, Qt::UserRole).isValid()) return nullptr;
  // The pointer leads into FSnippets and holds only until the next LoadCode.
  return &FSnippets[Item->data(0, Qt::UserRole).toInt()];
}

void TfrmCodeRepository::FocusChanged() {
  const TCodeSnippet* S = Current();
  memDescription->setPlainText(S ? S->Description : QString());
  memCode->setPlainText(S ? S->Code : QString());
  memGlobalCode->setPlainText(S ? S->GlobalCode : QString());
  // The Global Code page only for a snippet that has global code.
  const int Global = pcCode->indexOf(memGlobalCode);
  const bool Shown = S && !S->GlobalCode.trimmed().isEmpty();
  // Moves to the Code page before the current one is hidden.
  if (!Shown && pcCode->currentIndex() == Global) pcCode->setCurrentWidget(memCode);
  pcCode->setTabVisible(Global, Shown);
}

void TfrmCodeRepository::AddToEditorClick() {
  if (const TCodeSnippet* S = Current())
    if (AddToEditor) AddToEditor(*S);
}
