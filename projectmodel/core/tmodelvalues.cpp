/*
 * Reads, writes and compares the values of one object in a block of positions, slots and tags,
 * with a text buffer beside it. A write finds or makes the property's slot, clears what it held,
 * then stores the value's own bits or, for a foreign type, a pointer to a QVariant the slot owns.
 * The tag tells which, so it is checked before a slot is read. Replaced texts stay in the buffer
 * as counted dead bytes until an append compacts it, which changes offsets but not slot positions.
 */
#include "projectmodel/core/tmodelvalues.h"

#include <algorithm>
#include <cstring>

namespace {

// A text slot: the offset into the text buffer in the high half; in the low half its length
// in characters, whether it is held in UTF-16 and whether it was a null QString.
constexpr std::uint64_t NullFlag = 0x40000000u;
// "abc" at offset 10 in Latin-1 is 0x0000000A00000003; three UTF-16 characters there give
// 0x0000000A80000003.
constexpr std::uint64_t LengthMask = 0x3FFFFFFFu;

// The type a value must have to go into a slot unboxed. PmVariant counts as text, so a variant
// holding anything but a QString is boxed.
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

// A slot's position is kept in a byte.
static_assert(PrjP__Count < 255 && DbP__Count < 255 && LdbP__Count < 255 && TblP__Count < 255 && FldP__Count < 255 &&
              ChtP__Count < 255 && RelP__Count < 255 && MnuP__Count < 255 && DshP__Count < 255 &&
              FilP__Count < 255 && ExtP__Count < 255 && ScrP__Count < 255);

// Boxed slots own their QVariant, which the block's unique_ptr knows nothing of, so they are
// deleted here first.
TModelValues::~TModelValues() {
  if (!FBlock) return;
  for (int P = 0; P < FCount; ++P)
    if (Tags()[P] == TagBoxed) delete reinterpret_cast<QVariant*>(Slots()[P]);
}

int TModelValues::SlotFor(int AIndex) {
  const int P = Position(AIndex);
  if (P >= 0) return P;
  // Grow comes before Positions() is used: it replaces the block, and before the first value there
  // is none.
  if (FCount == FCapacity) Grow();
  // The byte holds the slot plus one, so that the zeros of a new block mean "no slot".
  Positions()[AIndex] = std::uint8_t(FCount + 1);
  return FCount++;
}

// Room for more slots: the first few in one small block, then twice as many each time, never
// more than the kind has properties.
void TModelValues::Grow() {
  const int N = FProps->Count();
  // For 178 properties the capacity goes 16, 32, 64, 128, 178. Each property takes at most one
  // slot, so the last step always suffices.
  const int Capacity = std::min(N, FCapacity ? 2 * int(FCapacity) : 16);
  // In 8-byte words: 178 properties with 16 slots take 23 for positions, 16 for slots and 2 for
  // tags, 41 in all.
  const std::size_t Words = PositionWords() + std::size_t(Capacity) + (std::size_t(Capacity) + 7) / 8;
  std::unique_ptr<std::uint64_t[]> Block(new std::uint64_t[Words]());
  if (FBlock) {
    // Positions and slots start at the same place in both blocks and go in one copy. The tags lie
    // behind the slots, so their place depends on the capacity and they are copied separately.
    std::memcpy(Block.get(), FBlock.get(), (PositionWords() + FCount) * sizeof(std::uint64_t));
    std::memcpy(reinterpret_cast<std::uint8_t*>(Block.get() + PositionWords() + Capacity), Tags(), FCount);
  }
  // Block and capacity change only after the copying, because Tags() above works out the old place
  // from both.
  FBlock = std::move(Block);
  FCapacity = std::uint16_t(Capacity);
}

// Empties a slot but leaves it with its property. It must run before the slot is overwritten: the
// old tag and bits are needed to free a QVariant or to count a text's bytes as dead.
void TModelValues::Clear(int APosition, int AIndex) {
  std::uint8_t& Tag = Tags()[APosition];
  std::uint64_t& Slot = Slots()[APosition];
  if (Tag == TagBoxed) delete reinterpret_cast<QVariant*>(Slot);
  else if (Tag == TagNative && NativeType(FProps->At(AIndex).Type) == QMetaType::fromType<QString>()) {
    FDeadText += (Slot & LengthMask) * ((Slot & Utf16Flag) ? 2 : 1);
  }
  Tag = TagUnset;
  Slot = 0;
}

QVariant TModelValues::Get(int AIndex) const {
  const int P = Position(AIndex);
  if (P < 0) return QVariant();
  const std::uint64_t S = Slots()[P];
  switch (Tags()[P]) {
    case TagUnset: return QVariant();
    case TagBoxed: return *reinterpret_cast<const QVariant*>(S);
  }
  switch (FProps->At(AIndex).Type) {
    case PmText:
    case PmVariant: return TextAt(S);
    case PmBool: return S != 0;
    // The slot holds the 32-bit pattern without sign extension: -1 is stored as 0xFFFFFFFF and
    // narrowed back to -1 here.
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
  if (!AValue.isValid()) {
    // Clearing a property that has no slot must not give it one.
    const int P = Position(AIndex);
    if (P >= 0) Clear(P, AIndex);
    return;
  }
  const int P = SlotFor(AIndex);
  Clear(P, AIndex);
  const TModelType Type = FProps->At(AIndex).Type;
  // An int property given a QString, for example, is boxed, so that Get returns the QString and
  // not a converted number.
  if (AValue.metaType() != NativeType(Type)) {
    Slots()[P] = reinterpret_cast<std::uint64_t>(new QVariant(AValue));
    Tags()[P] = TagBoxed;
    return;
  }
  std::uint64_t S = 0;
  switch (Type) {
    case PmText:
    case PmVariant: {
      const QString& T = *static_cast<const QString*>(AValue.constData());
      S = AppendText(T);
      // A null text has length 0 like an empty one; only this flag lets it read back as null.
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
  Slots()[P] = S;
  Tags()[P] = TagNative;
}

void TModelValues::SetNative(int AIndex, bool AValue) {
  // A property of another type goes through Set, which boxes the value.
  if (FProps->At(AIndex).Type != PmBool) return Set(AIndex, QVariant(AValue));
  EmptySlot(AIndex) = AValue ? 1 : 0;
}

void TModelValues::SetNative(int AIndex, int AValue) {
  if (FProps->At(AIndex).Type != PmInt) return Set(AIndex, QVariant(AValue));
  EmptySlot(AIndex) = std::uint32_t(AValue);
}

void TModelValues::SetNative(int AIndex, const QString& AValue) {
  const TModelType Type = FProps->At(AIndex).Type;
  if (Type != PmText && Type != PmVariant) return Set(AIndex, QVariant(AValue));
  // The reference stays valid across AppendText, which may compact the text buffer but never
  // replaces the block.
  std::uint64_t& S = EmptySlot(AIndex);
  S = AppendText(AValue);
  if (AValue.isNull()) S |= NullFlag;
}

bool TModelValues::Holds(int AIndex, const QVariant& AValue) const {
  const int P = Position(AIndex);
  const std::uint8_t Tag = P >= 0 ? Tags()[P] : std::uint8_t(TagUnset);
  // An invalid value would clear the slot, so it is held exactly when nothing is stored.
  if (!AValue.isValid()) return Tag == TagUnset;
  const TModelType Type = FProps->At(AIndex).Type;
  const QMetaType Meta = AValue.metaType();
  if (Meta != NativeType(Type)) {
    if (Tag != TagBoxed) return false;
    // Only types whose equality is their identity; a null text is not an empty one.
    const QVariant& Held = *reinterpret_cast<const QVariant*>(Slots()[P]);
    if (Held.metaType() != Meta) return false;
    if (Meta == QMetaType::fromType<QString>()) {
      const QString& A = *static_cast<const QString*>(Held.constData());
      const QString& B = *static_cast<const QString*>(AValue.constData());
      return A.isNull() == B.isNull() && A == B;
    }
    const bool Plain = Meta == QMetaType::fromType<int>() || Meta == QMetaType::fromType<bool>() ||
                       Meta == QMetaType::fromType<qlonglong>() || Meta == QMetaType::fromType<uint>() ||
                       Meta == QMetaType::fromType<qulonglong>();
    // Other boxed types, a double for instance, count as not held even when equal. The caller then
    // stores the value once more, which costs time but loses no change.
    return Plain && Held == AValue;
  }
  if (Tag != TagNative) return false;
  const std::uint64_t S = Slots()[P];
  switch (Type) {
    case PmText:
    case PmVariant: return TextHolds(S, *static_cast<const QString*>(AValue.constData()));
    case PmBool: return S == (AValue.toBool() ? 1u : 0u);
    case PmInt: return S == std::uint32_t(AValue.toInt());
    case PmInt64: return S == std::uint64_t(AValue.toLongLong());
    case PmFloat: {
      const double D = AValue.toDouble();
      std::uint64_t Bits;
      std::memcpy(&Bits, &D, sizeof D);
      // Compared by bits, not by value: 0.0 and -0.0 differ, while a NaN with the same bits counts
      // as held.
      return S == Bits;
    }
  }
  return false;
}

// Whether the text slot holds AText: the same characters, and null only when it is.
bool TModelValues::TextHolds(std::uint64_t ASlot, const QString& AText) const {
  if (bool(ASlot & NullFlag) != AText.isNull()) return false;
  const qsizetype Length = qsizetype(ASlot & LengthMask);
  if (Length != AText.size()) return false;
  const char* P = FText.data() + (ASlot >> 32);
  // Bytes are compared because a UTF-16 text may start at an odd offset, after a Latin-1 text of
  // odd length.
  if (ASlot & Utf16Flag) return std::memcmp(P, AText.utf16(), std::size_t(Length) * 2) == 0;
  return QStringView(AText) == QLatin1StringView(P, Length);
}

void TModelValues::SetText(int AIndex, QStringView AText) {
  if (NativeType(FProps->At(AIndex).Type) != QMetaType::fromType<QString>()) {
    // Text for a property that is not a text is kept as a boxed QString, not parsed.
    Set(AIndex, AText.toString());
    return;
  }
  const int P = SlotFor(AIndex);
  Clear(P, AIndex);
  // A text read from a file is never null: an empty attribute is an empty text.
  Slots()[P] = AppendText(AText);
  Tags()[P] = TagNative;
}

// Counts one byte a character, which is enough for Latin-1; UTF-16 texts take two and may still
// grow the buffer.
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
  // Compacting waits for more than 4096 dead bytes that are also over half the buffer: 5001 of
  // 10000 trigger it, 5000 do not. It must come before Offset is taken, since it shortens the
  // buffer.
  if (FDeadText > 4096 && FDeadText > FText.size() / 2) Compact();
  const std::size_t Offset = FText.size();
  const qsizetype N = AText.size();
  // The offset has 32 bits of the slot and the length 30; a larger value would run into the flags
  // or be cut off.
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
  // Seen has the bits of all characters together, so it is below 0x100 only if each one is: U+00E9
  // stays one byte, U+20AC does not.
  if (Seen < 0x100) return (std::uint64_t(Offset) << 32) | std::uint64_t(N);
  // The resize may move the buffer, so the address is taken anew and the whole text is copied over
  // the narrowed bytes.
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
  // Goes by property rather than by slot, because the property's type tells whether a native slot
  // holds a text.
  for (int I = 0; I < FProps->Count(); ++I) {
    const int P = Position(I);
    if (P < 0 || Tags()[P] != TagNative || NativeType(FProps->At(I).Type) != QMetaType::fromType<QString>()) continue;
    std::uint64_t& S = Slots()[P];
    const std::size_t Bytes = std::size_t(S & LengthMask) * ((S & Utf16Flag) ? 2 : 1);
    const std::size_t Offset = FText.size();
    FText.insert(FText.end(), Old.data() + (S >> 32), Old.data() + (S >> 32) + Bytes);
    // Only the offset changes; length and flags in the low half are kept.
    S = (std::uint64_t(Offset) << 32) | (S & 0xFFFFFFFFu);
  }
}
