#pragma once
// What the Advanced Security dialog edits, without its widgets: the static user levels (Default
// and the project's own, in their stored order), each object's permissions per level, and the
// anonymous permissions. It is filled from the objects' stored texts all at once (a damaged
// text refuses the fill, naming its object, so that nothing is written from it) and gives back
// the texts to store. Default is the first level (a stored list with another level first is
// put in that order, which changes the ids); a level keeps its permissions on every object when
// it is renamed or moved, and an edited level gives every object its new default permissions.
// An OK without edits gives back every text as it was stored.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "program/core/ttablesecurity.h"

struct TObjectLevels {
  QString Name;
  QString Text;       // UserLevelPermissions as stored
  int Anonymous = 0;  // AnonymousUserLevel
};

class TAdvancedSecurity {
 public:
  // Raises ECorvaneError naming the object (or the default levels) whose text is damaged.
  void Fill(const QString& ADefaultText, const QList<TObjectLevels>& AObjects);

  // Default and the own levels in the order of their ids (Default need not be first).
  QStringList Levels() const;
  int DefaultPermit(const QString& ALevel) const;
  // The permission of a level on an object: every right for Administrator, the anonymous set
  // for Anonymous.
  int Permit(const QString& AObject, const QString& ALevel) const;
  QStringList Objects() const { return FOrder; }

  // Why a name cannot be a new level's or a level's new name (AOld: its own old name, which
  // the check leaves out; renamed in place, a name takes no double quote either).
  QString NameProblem(const QString& AName, const QString& AOld = {}, bool AInPlace = false) const;
  // Each answers the refusal's text, empty when done. A new level (a copy too, with the
  // permissions its editor started from) gets its default permissions on every object.
  QString AddLevel(const QString& AName, int APermit);
  // A new name and default permissions, which every object's entry of the level takes.
  QString EditLevel(const QString& AOld, const QString& ANew, int APermit);
  QString RenameLevel(const QString& AOld, const QString& ANew, bool AInPlace = false);
  // Only own levels can be deleted.
  QString DeleteLevel(const QString& AName);
  // Moves a level (Default or own) in front of another, or to the end when ABefore is empty;
  // the order is the ids on storing.
  bool MoveLevel(const QString& ALevel, const QString& ABefore);

  void SetPermit(const QString& AObject, const QString& ALevel, int APermit);
  // Sets or clears a bit of a level on every object.
  void SetAll(const QString& ALevel, int ABit, bool AOn);
  // Whether granting a level something on an object asks first: the user table is the
  // administrators' (for a single cell and for "Select all" alike).
  static bool GrantNeedsWarning(const QString& AObject, const QString& ALevel, const QString& AUserTable);
  static bool GrantAllNeedsWarning(const QString& ALevel, const QStringList& AObjects, const QString& AUserTable);

  // What to store: the default levels' text and per object its text and anonymous set, each as
  // stored when nothing changed.
  QString DefaultText() const;
  QString Text(const QString& AObject) const;
  int Anonymous(const QString& AObject) const;

  // The static values of the user level field: one line per level from Anonymous (-2) on,
  // "id","name" with double quotes doubled, each ended by CR LF.
  QString UserValues() const;

 private:
  struct TObject {
    QString Stored;
    TUserPermits Levels;
    int Anonymous = 0;
  };
  int IndexOf(const QString& ALevel) const;
  bool IsOwn(const QString& ALevel) const;
  QString StoredDefault;
  TUserPermits FDefaults;
  bool FChanged = false;
  QStringList FOrder;
  QMap<QString, TObject> FObjects;
};

// Why a name cannot be a level's (empty: it can): blank, a separator (or a double quote in place)
// or a control character, and with ACheckExist a level of ALevels or a fixed level (Anonymous,
// Administrator), ignoring case.
QString LevelNameProblem(const QString& AName, const QStringList& ALevels, bool ACheckExist, bool AInPlace = false);

// A number row's text as a 32-bit setting: false (and AValue untouched) for text that is no
// integer or lies outside 32 bits.
bool Int32FromText(const QString& AText, int& AValue);

// The parent user ID check: both fields hold text or both numbers (ADO type codes).
bool UserIdTypesMatch(int AUserIdType, int AParentType);
