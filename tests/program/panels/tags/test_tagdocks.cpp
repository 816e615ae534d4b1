// The field dock panels: the validation choices of the Edit Tag panel, and the names the
// stored dock layout finds the panels by.
#include <QMainWindow>

#include "libs/platform/registry/tsettingsstore.h"
#include "program/panels/tags/ttagdocks.h"
#include "support/appfixture.h"

namespace {
using TagDocksTest = TAppFixture;
}  // namespace

TEST_F(TagDocksTest, ValidationChoicesAreTheNamedOnesThenTheCustomFunctions) {
  TEditTagDock dock(*State, nullptr);
  dock.LoadValidationFormats();
  QStringList validation = dock.ValidationFormats();
  ASSERT_EQ(validation.size(), 13);
  EXPECT_EQ(validation.first(), "(None)");
  EXPECT_EQ(validation.at(4), "Date");
  EXPECT_EQ(validation.at(5), "Time");  // the two empty names are left out
  AppSettings().WriteString("Settings\\General", "CustomValidationFunctions", "IsVat,IsIban");
  dock.LoadValidationFormats();
  validation = dock.ValidationFormats();
  ASSERT_EQ(validation.size(), 15);
  EXPECT_EQ(validation.mid(12), (QStringList{"Regular Expression", "IsVat", "IsIban"}));
}

TEST_F(TagDocksTest, ThePanelsKeepTheNamesTheStoredLayoutUses) {
  QMainWindow window;
  QList<TPanelDock*> docks = {new TViewTagDock(*State, &window), new TEditTagDock(*State, &window),
                              new TUserValuesDock(*State, &window), new TLookupTableDock(*State, &window)};
  for (TPanelDock* dock : docks) window.addDockWidget(Qt::RightDockWidgetArea, dock);
  const QByteArray layout = window.saveState();
  QStringList names, captions;
  for (TPanelDock* dock : docks) {
    names << dock->objectName();
    captions << dock->windowTitle();
  }
  EXPECT_EQ(names, (QStringList{"dpViewTag", "dpEditTag", "dpUserValues", "dpLookupTable"}));
  EXPECT_EQ(captions, (QStringList{"View Tag", "Edit Tag", "User Values", "Lookup Table"}));
  // A layout stored by an earlier run puts the panels back by those names.
  window.removeDockWidget(docks.at(1));
  EXPECT_TRUE(window.restoreState(layout));
  EXPECT_EQ(window.dockWidgetArea(docks.at(1)), Qt::RightDockWidgetArea);
}

TEST(ViewTagDock, CustomViewSettingsRenameOnlyTheirOwnLocationKeys) {
  struct Case {
    const char* stored;
    const char* dialog;
  } cases[] = {
      {R"({"id":"map","location":"Oslo","location_field":"city"})", R"({"address":"Oslo","address_field":"city","id":"map"})"},
      // A nested key and a value holding the old name are data, left as they are.
      {R"({"id":"map","options":{"location":1},"title":"\"location\":"})",
       R"({"id":"map","options":{"location":1},"title":"\"location\":"})"},
      {"", ""},
      {"not json \"location\":", "not json \"location\":"},
  };
  for (const Case& c : cases) EXPECT_EQ(TViewTagDock::DialogSettings(c.stored), c.dialog) << c.stored;
}
