#pragma once
// The editor kinds of the property grid: each kind is registered once with a creator of its
// value editor. The standard kinds are registered on first use; a new kind is one class and
// one Register call (kinds from ekFirstCustom up).
#include <functional>
#include <map>
#include <memory>

#include "libs/ui/tpropgridrow.h"
#include "libs/ui/tpropvalueeditor.h"

class TPropEditorFactory {
 public:
  using TCreator = std::function<std::unique_ptr<TPropValueEditor>()>;

  static TPropEditorFactory& Instance();

  // Raises EPropertyGridError when the kind is registered already.
  void Register(TPropEditorKind kind, TCreator creator);
  bool IsRegistered(TPropEditorKind kind) const;
  // A new value editor of the kind; raises EPropertyGridError for an unknown kind.
  std::unique_ptr<TPropValueEditor> Create(TPropEditorKind kind) const;
  // The kind's shared instance, asked for the look of rows and the kind's habits.
  const TPropValueEditor& Kind(TPropEditorKind kind) const;

 private:
  TPropEditorFactory() = default;
  struct TEntry {
    TCreator Creator;
    std::unique_ptr<TPropValueEditor> Shared;
  };
  const TEntry& Entry(TPropEditorKind kind) const;
  std::map<int, TEntry> FEntries;
};

// The standard kinds (check, three-state, text, number, spin, fixed and editable list,
// font, colour, memo, text with buttons).
void RegisterStandardPropEditors(TPropEditorFactory& factory);
