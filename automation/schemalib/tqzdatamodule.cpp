#include "automation/schemalib/tqzdatamodule.h"

namespace {
// Objects are apartment-threaded and a client makes its schema objects on one thread, so
// the one library-wide reference needs no lock.
std::weak_ptr<TQzDataModule>& Current() {
  static std::weak_ptr<TQzDataModule> current;
  return current;
}
}  // namespace

std::shared_ptr<TQzDataModule> QzNewCurrentDataModule() {
  auto dm = std::make_shared<TQzDataModule>();
  Current() = dm;
  return dm;
}

std::shared_ptr<TQzDataModule> QzCurrentDataModule() { return Current().lock(); }
