#include "program/core/ttablesecurity.h"

#include "libs/platform/text/ecorvaneerror.h"

namespace {

// Splits at ASep outside double quotes, in one pass.
QStringList SplitQuoted(const QString& AText, QChar ASep) {
  QStringList Parts;
  QString Current;
  bool Quoted = false;
  for (const QChar C : AText) {
    if (C == u'"') Quoted = !Quoted;
    if (C == ASep && !Quoted) {
      Parts.append(Current);
      Current.clear();
    } else {
      Current.append(C);
    }
  }
  Parts.append(Current);
  return Parts;
}

QString SkipBlanks(const QString& AText) {
  qsizetype I = 0;
  while (I < AText.size() && AText[I].isSpace()) ++I;
  return AText.mid(I);
}

QString Unquoted(QString AName) {
  AName = AName.trimmed();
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
  for (qsizetype I = 0; I < AList.size(); ++I) {
    if (I) R += u';';
    R += QString::number(I) + u',' + u'"' + QString(AList[I].Name).replace(u'"', QStringLiteral("\"\"")) + u'"' + u',' +
         QString::number(AList[I].Permit);
  }
  return R;
}

TUserPermits TTableSecurity::Parse(const QString& AText) {
  TUserPermits R;
  if (AText.isEmpty()) return {{kDefaultLevel, 0}};
  for (const QString& Entry : SplitQuoted(AText, u';')) {
    QStringList Parts = SplitQuoted(Entry, u',');
    for (QString& P : Parts) P = SkipBlanks(P);
    bool Ok = false;
    const int Permit = Parts.size() >= 3 ? Parts[2].trimmed().toInt(&Ok, 10) : 0;
    if (!Ok) throw ECorvaneError(QStringLiteral("The user level entry \"%1\" is damaged: it needs a position, a name and a permission number.").arg(Entry));
    R.append({Unquoted(Parts[1]), Permit});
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
  for (int I; (I = IndexOf(AList, kAdministratorLevel)) >= 0;) AList.removeAt(I);
  const int D = IndexOf(AList, kDefaultLevel);
  const int Permit = D >= 0 ? AList[D].Permit : 0;
  if (D >= 0) AList.removeAt(D);
  AList.prepend({kDefaultLevel, Permit});
  return AList;
}
