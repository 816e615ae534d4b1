// A second process for the registry tests: writes values into the hives while the test
// process does the same, or tries to as an unprivileged user.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

#include "libs/platform/registry/tregistry.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: regwriter set user|machine KEY NAME TEXT\n"
               "       regwriter bulk PREFIX COUNT\n"
               "       regwriter unprivileged KEY NAME TEXT\n");
  return 2;
}

void DropToNobody() {
  // Without root there is nothing to give up, and the process goes on as the user it already is.
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  // The group is changed first: once setuid has given up root, setgid would no longer be allowed.
  if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
    std::fprintf(stderr, "cannot become nobody\n");
    std::exit(4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  try {
    if (args.size() == 5 && args[0] == "set") {
      // Any word other than "machine" selects the user hive.
      TRegistry reg(args[1] == "machine" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
      if (!reg.OpenKey(args[2], true)) return 1;
      reg.WriteString(args[3], args[4]);
      return 0;
    }
    if (args.size() == 3 && args[0] == "bulk") {
      // Each value through its own TRegistry, as separate settings writes would go.
      const int count = args[2].toInt();
      // "bulk a 3" writes a0, a1 and a2 with the values 0, 1 and 2. A COUNT that is not a number
      // becomes 0 and writes nothing.
      for (int i = 0; i < count; ++i) {
        TRegistry reg;
        if (!reg.OpenKey(QStringLiteral("\\Software\\Bulk"), true)) return 1;
        reg.WriteInteger(QStringLiteral("%1%2").arg(args[1]).arg(i), i);
      }
      return 0;
    }
    if (args.size() == 4 && args[0] == "unprivileged") {
      // Comes before the first TRegistry, so the read below is also done without root's rights.
      DropToNobody();
      TRegistry reg(HKEY_LOCAL_MACHINE);
      if (!reg.OpenKeyReadOnly(args[1])) return 1;
      std::printf("read: %s\n", qPrintable(reg.ReadString(args[2])));
      std::fflush(stdout);
      // A refused write is the expected outcome and exits with 0, while a write that goes through
      // exits with 3. An exception from the read goes to the outer handler and exits with 1.
      try {
        TRegistry writer(HKEY_LOCAL_MACHINE);
        writer.OpenKey(args[1], true);
        writer.WriteString(args[2], args[3]);
      } catch (const ERegistryException& e) {
        std::printf("write failed: %s\n", e.what());
        return 0;
      }
      std::printf("write succeeded\n");
      return 3;
    }
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
