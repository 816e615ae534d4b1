#pragma once
// Custom fields (calculated fields of an object) and custom files (pages without a table),
// added and edited in the generic settings dialog, whose OK check validates the input and
// makes the component's custom-field calls.
#include <QString>
#include <functional>

class TAppState;
class TfrmSetting;
class TObjectTreeDock;

class TCustomItems {
 public:
  struct THooks {
    // The refresh step of synchronising the selected object.
    std::function<void()> SyncTable;
    // Opens a help topic (the dialogs' Help button).
    std::function<void(const QString&)> OpenHelp;
  };

  TCustomItems(TAppState& AState, TObjectTreeDock& ATree) : S(AState), FTree(ATree) {}
  THooks Hooks;

  void dxBarBtnAddCustomFieldClick();
  void dxBarBtnEditCustomFieldClick();
  void dxBarBtnAddFileClick();
  // The current object, a custom file: its name, caption and layout.
  void dxBarBtnEditFileClick();

 private:
  // Caption, document, help topic and size of the dialog as each command shows it.
  void Prepare(TfrmSetting& ADialog, const QString& ACaption, bool AFile);
  TAppState& S;
  TObjectTreeDock& FTree;
};
