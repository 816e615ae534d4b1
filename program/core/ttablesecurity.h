#pragma once
// The user levels of one object (or the project's default levels) and their permissions, in
// the stored text form: entries "position,"name",permission" joined by ";", the name's double
// quotes doubled. The order of the entries gives the level ids (Default first, id 0); the
// written positions are not read. The fixed levels Anonymous (-2) and Administrator (-1) never
// appear in a list.
#include <QList>
#include <QString>
#include <QStringList>

// The permission bits of a level on an object.
enum TUserRight : int {
  urAdd = 1,
  urDelete = 2,
  urEdit = 4,
  urList = 8,
  urView = 32,
  urSearch = 64,
  urImport = 128,
  urLookup = 256,
};
inline constexpr int urAll = urAdd | urDelete | urEdit | urList | urView | urSearch | urImport | urLookup;

struct TUserPermit {
  QString Name;
  int Permit = 0;
  bool operator==(const TUserPermit&) const = default;
};
using TUserPermits = QList<TUserPermit>;

inline const QString kAnonymousLevel = QStringLiteral("Anonymous");
inline const QString kAdministratorLevel = QStringLiteral("Administrator");
inline const QString kDefaultLevel = QStringLiteral("Default");

class TTableSecurity {
 public:
  // An empty text stands for Default without permissions.
  QString Text() const { return FText; }
  void SetText(const QString& AText);
  // The parsed entries; raises ECorvaneError naming the damaged entry (fewer than three parts,
  // a permission that is no decimal integer, or one outside 32 bits).
  TUserPermits StringList() const;
  void SetStringList(const TUserPermits& AList);

  static QString Serialize(const TUserPermits& AList);
  static TUserPermits Parse(const QString& AText);
  // The entry of a name, ignoring case; -1 for none.
  static int IndexOf(const TUserPermits& AList, const QString& AName);
  // The list with exactly ALevels (the levels from Default on, in the dialog's order): an
  // entry of each, its permission kept (0 when it had none), Anonymous, Administrator and
  // levels no longer there left out.
  static TUserPermits Aligned(const TUserPermits& AList, const QStringList& ALevels);
  // The default list as the dialog shows it: no Administrator entry, Default first and spelt so.
  static TUserPermits PreparedDefaults(TUserPermits AList);

 private:
  QString FText = DefaultText();
  static QString DefaultText();
};
