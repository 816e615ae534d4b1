/*
 * Turns a list of level names and permission numbers into one stored text and back, and reshapes
 * such lists. FText is never left empty by SetText, which puts a single Default entry in its
 * place, so StringList can hand it straight to Parse. Parse and Serialize are the two halves of
 * one format: what one quotes and joins, the other splits and unquotes. The list functions are
 * static, work on copies and match names through IndexOf, ignoring case.
 */
#include "program/core/ttablesecurity.h"

#include "libs/platform/text/ecorvaneerror.h"

namespace {

QString Unquoted(QString AName) {
  AName = AName.trimmed();
  if (!AName.contains(u'"')) return AName;
  // The size is checked because a lone quote both starts and ends the text; it stays as it is.
  if (AName.size() >= 2 && AName.startsWith(u'"') && AName.endsWith(u'"')) AName = AName.mid(1, AName.size() - 2);
  return AName.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

}  // namespace

QString TTableSecurity::DefaultText() { return QStringLiteral("0,\"Default\",0"); }

void TTableSecurity::SetText(const QString& AText) { FText = AText.isEmpty() ? DefaultText() : AText; }

TUserPermits TTableSecurity::StringList() const { return Parse(FText); }

void TTableSecurity::SetStringList(const TUserPermits& AList) { SetText(Serialize(AList)); }

QString TTableSecurity::Serialize(const TUserPermits& AList) {
  QString R;
  R.reserve(AList.size() * 24);
  for (qsizetype I = 0; I < AList.size(); ++I) {
    if (I) R += u';';
    R += QString::number(I);
    R += u",\"";
    const QString& Name = AList[I].Name;
    if (Name.contains(u'"')) R += QString(Name).replace(u'"', QStringLiteral("\"\""));
    else R += Name;
    R += u"\",";
    R += QString::number(AList[I].Permit);
  }
  return R;
}

TUserPermits TTableSecurity::Parse(const QString& AText) {
  TUserPermits R;
  // Gives the same list as parsing DefaultText would, so an empty text is no damaged entry.
  if (AText.isEmpty()) return {{kDefaultLevel, 0}};
  // One pass: each entry split at its commas outside quotes, without copying the parts.
  const QStringView Text(AText);
  qsizetype Start = 0;
  // Start may equal the size, so a text ending in ";" yields one more, empty entry, and that
  // raises the error.
  while (Start <= Text.size()) {
    qsizetype Commas[2] = {-1, -1};
    int Seen = 0;
    bool Quoted = false;
    qsizetype End = Start;
    for (; End < Text.size(); ++End) {
      const QChar C = Text[End];
      // A doubled quote flips the state twice and so leaves it unchanged: in 1,"a"";b",8 the ";"
      // is still inside the name.
      if (C == u'"') Quoted = !Quoted;
      else if (!Quoted && C == u';') break;
      else if (!Quoted && C == u',' && Seen < 2) Commas[Seen++] = End;
    }
    const QStringView Entry = Text.sliced(Start, End - Start);
    bool Ok = false;
    int Permit = 0;
    if (Seen == 2) {
      QStringView Number = Text.sliced(Commas[1] + 1, End - Commas[1] - 1).trimmed();
      // Anything after a further comma is dropped: 0,"A",8,9 reads as permission 8.
      if (const qsizetype Comma = Number.indexOf(u','); Comma >= 0) Number = Number.first(Comma).trimmed();
      Permit = Number.toInt(&Ok, 10);
    }
    if (!Ok) throw ECorvaneError(QStringLiteral("The user level entry \"%1\" is damaged: it needs a position, a name and a permission number.").arg(Entry));
    R.append({Unquoted(Text.sliced(Commas[0] + 1, Commas[1] - Commas[0] - 1).toString()), Permit});
    Start = End + 1;
  }
  return R;
}

int TTableSecurity::IndexOf(const TUserPermits& AList, const QString& AName) {
  for (qsizetype I = 0; I < AList.size(); ++I)
    if (AList[I].Name.compare(AName, Qt::CaseInsensitive) == 0) return int(I);
  return -1;
}

TUserPermits TTableSecurity::Aligned(const TUserPermits& AList, const QStringList& ALevels) {
  TUserPermits R;
  R.reserve(ALevels.size());
  for (const QString& Level : ALevels) {
    const int I = IndexOf(AList, Level);
    R.append({Level, I >= 0 ? AList[I].Permit : 0});
  }
  return R;
}

TUserPermits TTableSecurity::PreparedDefaults(TUserPermits AList) {
  // Searched again after each removal, since the name may occur more than once and the indexes
  // shift. Default is looked up only afterwards for the same reason.
  for (int I; (I = IndexOf(AList, kAdministratorLevel)) >= 0;) AList.removeAt(I);
  const int D = IndexOf(AList, kDefaultLevel);
  const int Permit = D >= 0 ? AList[D].Permit : 0;
  if (D >= 0) AList.removeAt(D);
  AList.prepend({kDefaultLevel, Permit});
  return AList;
}
