/*
 * Holds the user levels and their permissions on the objects while they are edited, and turns them
 * back into texts for storing. Fill parses the stored texts first; the editing methods then change
 * FDefaults, which fixes the names and order of the levels, and where needed the matching entries
 * in FObjects. An object's entries are found by level name, so their own order may differ until
 * Text aligns them. FChanged decides the way out: while it is false the stored texts are returned
 * as they came, and afterwards they are serialized anew.
 */
#include "program/core/tadvancedsecurity.h"

#include <algorithm>
#include <limits>

#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/fieldpredicates.h"

namespace {

// The default list as the dialog shows it: Default first (moved there or added),
// no fixed level; the order of the others kept.
TUserPermits Prepared(TUserPermits AList) {
  // Searches again after a removal until nothing is found, so repeated entries go too.
  for (int I; (I = TTableSecurity::IndexOf(AList, kAnonymousLevel)) >= 0;) AList.removeAt(I);
  return TTableSecurity::PreparedDefaults(AList);
}

}  // namespace

void TAdvancedSecurity::Fill(const QString& ADefaultText, const QList<TObjectLevels>& AObjects) {
  TUserPermits Defaults, Stored;
  try {
    Stored = TTableSecurity::Parse(ADefaultText);
    // The parsed list is kept beside the prepared one, so the comparison at the end can tell
    // whether preparing changed anything.
    Defaults = Prepared(Stored);
  } catch (const ECorvaneError& E) {
    throw ECorvaneError(QStringLiteral("The default user levels: %1").arg(E.Message()));
  }
  QMap<QString, TObject> Objects;
  QStringList Order;
  for (const TObjectLevels& O : AObjects) {
    TObject T;
    try {
      T.Levels = TTableSecurity::Parse(O.Text);
    } catch (const ECorvaneError& E) {
      throw ECorvaneError(QStringLiteral("%1: %2").arg(O.Name, E.Message()));
    }
    T.Stored = O.Text;
    T.Anonymous = O.Anonymous;
    Objects.insert(O.Name, T);
    Order << O.Name;
  }
  // Only a complete fill replaces what the dialog holds.
  StoredDefault = ADefaultText;
  FDefaults = Defaults;
  FObjects = Objects;
  FOrder = Order;
  // Default put first changes the ids: every text is stored again in the new order.
  FChanged = !ADefaultText.isEmpty() && Defaults != Stored;
}

QStringList TAdvancedSecurity::Levels() const {
  QStringList R;
  for (const TUserPermit& L : FDefaults) R << L.Name;
  return R;
}

int TAdvancedSecurity::IndexOf(const QString& ALevel) const { return TTableSecurity::IndexOf(FDefaults, ALevel); }

bool TAdvancedSecurity::IsOwn(const QString& ALevel) const {
  // Default is in the list but is not an own level, which keeps it from being renamed, edited or
  // deleted.
  return IndexOf(ALevel) >= 0 && ALevel.compare(kDefaultLevel, Qt::CaseInsensitive) != 0;
}

int TAdvancedSecurity::DefaultPermit(const QString& ALevel) const {
  const int I = IndexOf(ALevel);
  return I >= 0 ? FDefaults[I].Permit : 0;
}

int TAdvancedSecurity::Permit(const QString& AObject, const QString& ALevel) const {
  // Answered before the object is looked up, so Administrator gets urAll even for an unknown
  // object, where other levels get 0.
  if (ALevel.compare(kAdministratorLevel, Qt::CaseInsensitive) == 0) return urAll;
  const auto O = FObjects.constFind(AObject);
  if (O == FObjects.cend()) return 0;
  if (ALevel.compare(kAnonymousLevel, Qt::CaseInsensitive) == 0) return O->Anonymous;
  const int I = TTableSecurity::IndexOf(O->Levels, ALevel);
  return I >= 0 ? O->Levels[I].Permit : 0;
}

QString TAdvancedSecurity::NameProblem(const QString& AName, const QString& AOld, bool AInPlace) const {
  QStringList Others = Levels();
  // Leaving the old name out lets a level keep its name or change just its letter case, as when
  // EditLevel is called for new permissions alone.
  if (const int I = IndexOf(AOld); !AOld.isEmpty() && I >= 0) Others.removeAt(I);
  return LevelNameProblem(AName, Others, true, AInPlace);
}

QString TAdvancedSecurity::AddLevel(const QString& AName, int APermit) {
  if (QString P = NameProblem(AName); !P.isEmpty()) return P;
  // The check trimmed its own copy, so the name has to be trimmed again before it is stored.
  const QString Name = AName.trimmed();
  FDefaults.append({Name, APermit});
  for (TObject& O : FObjects) O.Levels.append({Name, APermit});
  FChanged = true;
  return {};
}

QString TAdvancedSecurity::RenameLevel(const QString& AOld, const QString& ANew, bool AInPlace) {
  if (!IsOwn(AOld)) return QStringLiteral("Only the project's own user levels can be renamed.");
  if (QString P = NameProblem(ANew, AOld, AInPlace); !P.isEmpty()) return P;
  const QString Name = ANew.trimmed();
  FDefaults[IndexOf(AOld)].Name = Name;
  // An object without an entry for the level gets none here; EditLevel adds the missing one.
  for (TObject& O : FObjects)
    if (const int I = TTableSecurity::IndexOf(O.Levels, AOld); I >= 0) O.Levels[I].Name = Name;
  FChanged = true;
  return {};
}

QString TAdvancedSecurity::EditLevel(const QString& AOld, const QString& ANew, int APermit) {
  // Renaming comes first: it refuses a level that is not an own one, it marks the change, and the
  // lookups below search for the new name.
  if (QString P = RenameLevel(AOld, ANew); !P.isEmpty()) return P;
  const QString Name = ANew.trimmed();
  FDefaults[IndexOf(Name)].Permit = APermit;
  for (TObject& O : FObjects)
    if (const int I = TTableSecurity::IndexOf(O.Levels, Name); I >= 0) O.Levels[I].Permit = APermit;
    else O.Levels.append({Name, APermit});
  return {};
}

QString TAdvancedSecurity::DeleteLevel(const QString& AName) {
  if (!IsOwn(AName)) return QStringLiteral("Only the project's own user levels can be deleted.");
  FDefaults.removeAt(IndexOf(AName));
  // An object's list may hold the name more than once, so the search repeats until it finds none.
  for (TObject& O : FObjects)
    for (int I; (I = TTableSecurity::IndexOf(O.Levels, AName)) >= 0;) O.Levels.removeAt(I);
  FChanged = true;
  return {};
}

bool TAdvancedSecurity::MoveLevel(const QString& ALevel, const QString& ABefore) {
  const int From = IndexOf(ALevel);
  // An empty ABefore stands for the position past the end; an unknown name gives -1 and is refused
  // below.
  const int Before = ABefore.isEmpty() ? int(FDefaults.size()) : IndexOf(ABefore);
  if (From < 0 || Before < 0 || From == Before || From + 1 == Before) return false;
  const TUserPermit L = FDefaults.takeAt(From);
  // Taking the level out shifts those behind it by one. With Default, A, B, C, moving A before C
  // has From 1 and Before 3; C then stands at 2, so A goes in at 2 and the order becomes Default,
  // B, A, C.
  FDefaults.insert(Before > From ? Before - 1 : Before, L);
  FChanged = true;
  return true;
}

void TAdvancedSecurity::SetPermit(const QString& AObject, const QString& ALevel, int APermit) {
  const auto O = FObjects.find(AObject);
  if (O == FObjects.end() || ALevel.compare(kAdministratorLevel, Qt::CaseInsensitive) == 0) return;
  // A level that the defaults know but the object lacks gets a new entry, spelled as in the
  // defaults.
  if (ALevel.compare(kAnonymousLevel, Qt::CaseInsensitive) == 0) O->Anonymous = APermit;
  else if (const int I = TTableSecurity::IndexOf(O->Levels, ALevel); I >= 0) O->Levels[I].Permit = APermit;
  else if (IndexOf(ALevel) >= 0) O->Levels.append({FDefaults[IndexOf(ALevel)].Name, APermit});
  else return;
  // Reached when a value was written; the refused cases return earlier and leave FChanged as it
  // was.
  FChanged = true;
}

void TAdvancedSecurity::SetAll(const QString& ALevel, int ABit, bool AOn) {
  for (const QString& O : FOrder) {
    // The bit operations keep the level's other rights: from 5, setting bit 2 gives 7 and clearing
    // bit 4 gives 1.
    const int P = Permit(O, ALevel);
    SetPermit(O, ALevel, AOn ? P | ABit : P & ~ABit);
  }
}

bool TAdvancedSecurity::GrantNeedsWarning(const QString& AObject, const QString& ALevel, const QString& AUserTable) {
  // With no user table named there is nothing to warn about.
  return !AUserTable.isEmpty() && AObject.compare(AUserTable, Qt::CaseInsensitive) == 0 &&
         ALevel.compare(kAdministratorLevel, Qt::CaseInsensitive) != 0;
}

bool TAdvancedSecurity::GrantAllNeedsWarning(const QString& ALevel, const QStringList& AObjects, const QString& AUserTable) {
  for (const QString& O : AObjects)
    if (GrantNeedsWarning(O, ALevel, AUserTable)) return true;
  return false;
}

QString TAdvancedSecurity::DefaultText() const {
  return FChanged ? TTableSecurity::Serialize(FDefaults) : StoredDefault;
}

QString TAdvancedSecurity::Text(const QString& AObject) const {
  const auto O = FObjects.constFind(AObject);
  if (O == FObjects.cend()) return {};
  // One edit anywhere sends every object's text through Aligned, because adding, deleting or
  // moving a level can shift the positions that serve as ids.
  return FChanged ? TTableSecurity::Serialize(TTableSecurity::Aligned(O->Levels, Levels())) : O->Stored;
}

// An unknown object yields a default-built entry, hence 0.
int TAdvancedSecurity::Anonymous(const QString& AObject) const { return FObjects.value(AObject).Anonymous; }

QString TAdvancedSecurity::UserValues() const {
  const auto Quoted = [](QString AText) { return u'"' + AText.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
  QString R = QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n");
  // The id is the position in FDefaults, so MoveLevel changes it.
  for (qsizetype I = 0; I < FDefaults.size(); ++I) R += Quoted(QString::number(I)) + u',' + Quoted(FDefaults[I].Name) + QStringLiteral("\r\n");
  return R;
}

QString LevelNameProblem(const QString& AName, const QStringList& ALevels, bool ACheckExist, bool AInPlace) {
  const QString Name = AName.trimmed();
  if (Name.isEmpty()) return QStringLiteral("Name is blank.");
  // Trimming has already removed tabs and line breaks at the ends, so this finds the ones inside
  // the name.
  const bool Control = std::any_of(Name.cbegin(), Name.cend(), [](QChar C) { return C.category() == QChar::Other_Control; });
  if (Control || Name.contains(u',') || Name.contains(u';') || (AInPlace && Name.contains(u'"')))
    return QStringLiteral("Please use alphanumeric characters only.");
  if (!ACheckExist) return {};
  // The fixed levels are never a level of the list: Anonymous would be dropped when the lists
  // are aligned, and Administrator has every right.
  const bool Taken = std::any_of(ALevels.cbegin(), ALevels.cend(), [&](const QString& L) { return L.compare(Name, Qt::CaseInsensitive) == 0; });
  if (Taken || Name.compare(kAdministratorLevel, Qt::CaseInsensitive) == 0 || Name.compare(kAnonymousLevel, Qt::CaseInsensitive) == 0)
    return QStringLiteral("User level \"%1\" already exists.").arg(Name);
  return {};
}

bool Int32FromText(const QString& AText, int& AValue) {
  bool Ok = false;
  // Parsing in 64 bits lets 3000000000 be read and then refused by the range test; a number too
  // large even for that clears Ok.
  const qlonglong V = AText.trimmed().toLongLong(&Ok, 10);
  if (!Ok || V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max()) return false;
  AValue = int(V);
  return true;
}

bool UserIdTypesMatch(int AUserIdType, int AParentType) {
  // Codes that belong to neither group do not match, even when both are equal.
  return (InTextTypes(AUserIdType) && InTextTypes(AParentType)) || (InNumericTypes(AUserIdType) && InNumericTypes(AParentType));
}
