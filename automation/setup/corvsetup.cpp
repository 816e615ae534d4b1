// corvsetup install|uninstall: calls the setup library's export of that name, for the
// package's maintainer scripts. The library is the one beside this program.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <climits>

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "install") != 0 && std::strcmp(argv[1], "uninstall") != 0)) {
    std::fprintf(stderr, "usage: corvsetup install|uninstall\n");
    return 2;
  }
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, size_t(n)) : std::string();
  folder = folder.substr(0, folder.find_last_of('/') + 1);
  const std::string library = folder + "libprogress.so";
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "corvsetup: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  using TEntry = void (*)();
  auto entry = reinterpret_cast<TEntry>(dlsym(handle, std::strcmp(argv[1], "install") == 0 ? "Install" : "Uninstall"));
  if (!entry) {
    std::fprintf(stderr, "corvsetup: %s lacks %s\n", library.c_str(), argv[1]);
    return 1;
  }
  entry();
  // The library reports its own failures and never fails the package step.
  return 0;
}
