/*
 * Maps each editor kind to its creator and to one shared editor built by that creator. Create runs
 * the creator again for a separate editor, while Kind hands out the shared one. Both look up
 * through Entry, which throws for an unknown kind.
 */
#include "libs/ui/tpropeditorfactory.h"

#include "libs/ui/tpropertygrid.h"

TPropValueEditor::~TPropValueEditor() = default;

void TPropValueEditor::ShowInCell(const TPropertyRow& row, TPropCell& cell) const { cell.Text = row.Text(); }

TPropEditorFactory& TPropEditorFactory::Instance() {
  // Never deleted, so references from Kind last until the process ends. Registration uses the
  // local pointer: calling Instance here would re-enter this initialisation.
  static TPropEditorFactory* factory = [] {
    auto* made = new TPropEditorFactory();
    RegisterStandardPropEditors(*made);
    return made;
  }();
  return *factory;
}

void TPropEditorFactory::Register(TPropEditorKind kind, TCreator creator) {
  if (FEntries.count(kind))
    throw EPropertyGridError(QStringLiteral("Editor kind %1 is registered already").arg(int(kind)));
  // Made before the map changes, so a creator that throws leaves the kind unregistered.
  std::unique_ptr<TPropValueEditor> shared = creator();
  FEntries.emplace(kind, TEntry{std::move(creator), std::move(shared)});
}

bool TPropEditorFactory::IsRegistered(TPropEditorKind kind) const { return FEntries.count(kind) > 0; }

const TPropEditorFactory::TEntry& TPropEditorFactory::Entry(TPropEditorKind kind) const {
  const auto it = FEntries.find(kind);
  if (it == FEntries.end())
    throw EPropertyGridError(QStringLiteral("No editor is registered for kind %1").arg(int(kind)));
  return it->second;
}

std::unique_ptr<TPropValueEditor> TPropEditorFactory::Create(TPropEditorKind kind) const {
  return Entry(kind).Creator();
}

const TPropValueEditor& TPropEditorFactory::Kind(TPropEditorKind kind) const { return *Entry(kind).Shared; }
