/*
 * Runs the tests under a QApplication, so they can create widgets.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "support/testsupport.h"

int main(int argc, char** argv) {
  testsupport::PrepareProcess();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
