/*
 * Prepares the environment before Qt starts, then runs the linked GoogleTest tests.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/testsupport.h"

int main(int argc, char** argv) {
  testsupport::PrepareProcess();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
