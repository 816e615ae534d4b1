#include "projectmodel/core/tmodelvalues.h"

#include <cstring>

namespace {

// A text slot: the offset into the text buffer in the high half; in the low half its length
// in characters, whether it is held in UTF-16 and whether it was a null QString.
constexpr std::uint64_t NullFlag = 0x40000000u;
constexpr std::uint64_t LengthMask = 0x3FFFFFFFu;

QMetaType NativeType(TModelType AType) {
  switch (AType) {
    case PmText:
    case PmVariant: return QMetaType::fromType<QString>();
    case PmBool: return QMetaType::fromType<bool>();
    case PmInt: return QMetaType::fromType<int>();
    case PmInt64: return QMetaType::fromType<qlonglong>();
    case PmFloat: return QMetaType::fromType<double>();
  }
  return QMetaType();
}

}  // namespace

TModelValues::~TModelValues() {
  if (!FSlots) return;
  for (int I = 0; I < FProps->Count(); ++I)
    if (Tags()[I] == TagBoxed) delete reinterpret_cast<QVariant*>(FSlots[I]);
}

void TModelValues::EnsureSlots() {
  if (FSlots) return;
  const int N = FProps->Count();
  // Slots and tags in one block; a zero tag is an unset slot.
  const std::size_t Words = std::size_t(N) + (std::size_t(N) + 7) / 8;
  FSlots.reset(new std::uint64_t[Words]());
}

void TModelValues::Clear(int AIndex) {
  std::uint8_t& Tag = Tags()[AIndex];
  if (Tag == TagBoxed) delete reinterpret_cast<QVariant*>(FSlots[AIndex]);
  else if (Tag == TagNative && NativeType(FProps->At(AIndex).Type) == QMetaType::fromType<QString>()) {
    const std::uint64_t S = FSlots[AIndex];
    FDeadText += (S & LengthMask) * ((S & Utf16Flag) ? 2 : 1);
  }
  Tag = TagUnset;
  FSlots[AIndex] = 0;
}

QVariant TModelValues::Get(int AIndex) const {
  if (!FSlots) return QVariant();
  const std::uint64_t S = FSlots[AIndex];
  switch (Tags()[AIndex]) {
    case TagUnset: return QVariant();
    case TagBoxed: return *reinterpret_cast<const QVariant*>(S);
  }
  switch (FProps->At(AIndex).Type) {
    case PmText:
    case PmVariant: return TextAt(S);
    case PmBool: return S != 0;
    case PmInt: return int(std::int32_t(std::uint32_t(S)));
    case PmInt64: return qlonglong(S);
    case PmFloat: {
      double D;
      std::memcpy(&D, &S, sizeof D);
      return D;
    }
  }
  return QVariant();
}

void TModelValues::Set(int AIndex, const QVariant& AValue) {
  if (!AValue.isValid() && !FSlots) return;
  EnsureSlots();
  Clear(AIndex);
  if (!AValue.isValid()) return;
  const TModelType Type = FProps->At(AIndex).Type;
  if (AValue.metaType() != NativeType(Type)) {
    FSlots[AIndex] = reinterpret_cast<std::uint64_t>(new QVariant(AValue));
    Tags()[AIndex] = TagBoxed;
    return;
  }
  std::uint64_t S = 0;
  switch (Type) {
    case PmText:
    case PmVariant: {
      const QString& T = *static_cast<const QString*>(AValue.constData());
      S = AppendText(T);
      if (T.isNull()) S |= NullFlag;
      break;
    }
    case PmBool: S = AValue.toBool() ? 1 : 0; break;
    case PmInt: S = std::uint32_t(AValue.toInt()); break;
    case PmInt64: S = std::uint64_t(AValue.toLongLong()); break;
    case PmFloat: {
      const double D = AValue.toDouble();
      std::memcpy(&S, &D, sizeof D);
      break;
    }
  }
  FSlots[AIndex] = S;
  Tags()[AIndex] = TagNative;
}

void TModelValues::SetText(int AIndex, QStringView AText) {
  if (NativeType(FProps->At(AIndex).Type) != QMetaType::fromType<QString>()) {
    Set(AIndex, AText.toString());
    return;
  }
  EnsureSlots();
  Clear(AIndex);
  // A text read from a file is never null: an empty attribute is an empty text.
  FSlots[AIndex] = AppendText(AText);
  Tags()[AIndex] = TagNative;
}

void TModelValues::ReserveText(qsizetype AChars) { FText.reserve(FText.size() + std::size_t(AChars)); }

QString TModelValues::TextAt(std::uint64_t ASlot) const {
  if (ASlot & NullFlag) return QString();
  const qsizetype Length = qsizetype(ASlot & LengthMask);
  if (Length == 0) return QStringLiteral("");  // empty, not null
  const char* P = FText.data() + (ASlot >> 32);
  if (!(ASlot & Utf16Flag)) return QString::fromLatin1(P, Length);
  QString S(Length, Qt::Uninitialized);
  std::memcpy(S.data(), P, std::size_t(Length) * 2);
  return S;
}

std::uint64_t TModelValues::AppendText(QStringView AText) {
  if (FDeadText > 4096 && FDeadText > FText.size() / 2) Compact();
  const std::size_t Offset = FText.size();
  const qsizetype N = AText.size();
  Q_ASSERT(std::uint64_t(N) <= LengthMask && Offset + std::size_t(N) * 2 <= 0xFFFFFFFFu);
  const char16_t* Src = AText.utf16();
  // Latin-1 as it is copied; a character beyond it makes the text UTF-16 after all.
  FText.resize(Offset + std::size_t(N));
  char* Dst = FText.data() + Offset;
  char16_t Seen = 0;
  for (qsizetype I = 0; I < N; ++I) {
    Seen |= Src[I];
    Dst[I] = char(Src[I]);
  }
  if (Seen < 0x100) return (std::uint64_t(Offset) << 32) | std::uint64_t(N);
  FText.resize(Offset + std::size_t(N) * 2);
  std::memcpy(FText.data() + Offset, Src, std::size_t(N) * 2);
  return (std::uint64_t(Offset) << 32) | Utf16Flag | std::uint64_t(N);
}

// Drops the texts that were replaced: a value edited over and over does not grow the buffer.
void TModelValues::Compact() {
  std::vector<char> Old;
  Old.swap(FText);
  FText.reserve(Old.size() - FDeadText);
  FDeadText = 0;
  for (int I = 0; I < FProps->Count(); ++I) {
    if (Tags()[I] != TagNative || NativeType(FProps->At(I).Type) != QMetaType::fromType<QString>()) continue;
    std::uint64_t& S = FSlots[I];
    const std::size_t Bytes = std::size_t(S & LengthMask) * ((S & Utf16Flag) ? 2 : 1);
    const std::size_t Offset = FText.size();
    FText.insert(FText.end(), Old.data() + (S >> 32), Old.data() + (S >> 32) + Bytes);
    S = (std::uint64_t(Offset) << 32) | (S & 0xFFFFFFFFu);
  }
}
