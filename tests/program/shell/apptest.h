#pragma once
// A main window on a fresh app state with the real project-model component.
#include <gtest/gtest.h>
#include <memory>

#include "program/shell/mainform.h"
#include "support/appfixture.h"

class AppTest : public TAppFixture {
 protected:
  void TearDown() override {
    Window.reset();
    TAppFixture::TearDown();
  }
  TMainForm& Create(const QStringList& AArgs = {}) {
    Window.reset();
    Window = std::make_unique<TMainForm>(*State, AArgs);
    return *Window;
  }
  // A panel or frame widget of the window, by class (and object name when given).
  template <class T>
  T* Find(const QString& AName = QString()) const {
    T* found = Window->findChild<T*>(AName);
    EXPECT_NE(found, nullptr) << AName.toStdString();
    return found;
  }
  std::unique_ptr<TMainForm> Window;
};
