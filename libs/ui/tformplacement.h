#pragma once
// Keeps a window's size and position in a section of the settings store, so a window opens
// where the user left it; the first time it opens centred.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "libs/platform/registry/tsettingsstore.h"

class TFormPlacement {
 public:
  TFormPlacement(QWidget* form, const QString& key, TSettingsStore& store = AppSettings());

  // Size and position from the key ("Left", "Top", "Width", "Height", "Maximized"), or the
  // form's own size centred on its screen when the key holds none; either way kept on a
  // visible screen. Call it before the form is shown.
  void Restore();
  // Stores the normal (not maximised) geometry and whether the form is maximised. A store
  // that cannot be written is logged: losing a window position must not stop a close.
  void Save();

  // The narrowest the user may make the form; restored sizes keep to it too. 0: no limit.
  void SetMinWidth(int width);
  int MinWidth() const;

 private:
  QPointer<QWidget> FForm;
  QString FKey;
  TSettingsStore& FStore;
  int FMinWidth = 0;
};
