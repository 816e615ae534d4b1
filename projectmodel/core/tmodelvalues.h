#pragma once
// The stored values of one model object, held flat: a project holds tens of thousands of
// objects of up to two hundred properties each, so a value is one 8-byte slot (texts point
// into one text buffer of the object, in Latin-1 where they fit) instead of a QVariant each.
// A value whose type is not the property's own keeps its QVariant, so every value reads back
// exactly as it was stored, type included. Most objects hold a few of their properties (a
// field read from a database a dozen of its 178): only the values set have a slot, found
// through one byte per property, and the others read the kind's defaults.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "projectmodel/api/tmodelpropdef.h"

class TModelValues {
 public:
  explicit TModelValues(const TModelPropTable& AProps) : FProps(&AProps) {}
  ~TModelValues();
  TModelValues(const TModelValues&) = delete;
  TModelValues& operator=(const TModelValues&) = delete;

  bool IsSet(int AIndex) const {
    const int P = Position(AIndex);
    return P >= 0 && Tags()[P] != TagUnset;
  }
  // The stored value; invalid when none is stored.
  QVariant Get(int AIndex) const;
  // Stores AValue (an invalid one clears the slot).
  void Set(int AIndex, const QVariant& AValue);
  // The same for a value of the C++ type (as the QVariant made of it), without making one.
  void SetNative(int AIndex, bool AValue);
  void SetNative(int AIndex, int AValue);
  void SetNative(int AIndex, const QString& AValue);
  // Whether Set(AIndex, AValue) would leave the value as it is (its type included), so that
  // storing it again can be left out.
  bool Holds(int AIndex, const QVariant& AValue) const;
  // The same for a value of the C++ type (as the QVariant made of it), without making one.
  bool Holds(int AIndex, bool AValue) const {
    if (FProps->At(AIndex).Type != PmBool) return Holds(AIndex, QVariant(AValue));
    const std::uint64_t* S = NativeSlot(AIndex);
    return S && *S == (AValue ? 1u : 0u);
  }
  bool Holds(int AIndex, int AValue) const {
    if (FProps->At(AIndex).Type != PmInt) return Holds(AIndex, QVariant(AValue));
    const std::uint64_t* S = NativeSlot(AIndex);
    return S && *S == std::uint32_t(AValue);
  }
  bool Holds(int AIndex, const QString& AValue) const {
    const TModelType Type = FProps->At(AIndex).Type;
    if (Type != PmText && Type != PmVariant) return Holds(AIndex, QVariant(AValue));
    const std::uint64_t* S = NativeSlot(AIndex);
    return S && TextHolds(*S, AValue);
  }
  // The value of an integer property stored as one, without making a QVariant of it; false
  // when none is stored or it is of another type.
  bool NativeInt(int AIndex, int& AValue) const {
    if (FProps->At(AIndex).Type != PmInt) return false;
    const std::uint64_t* S = NativeSlot(AIndex);
    if (!S) return false;
    AValue = int(std::int32_t(std::uint32_t(*S)));
    return true;
  }
  bool NativeBool(int AIndex, bool& AValue) const {
    if (FProps->At(AIndex).Type != PmBool) return false;
    const std::uint64_t* S = NativeSlot(AIndex);
    if (!S) return false;
    AValue = *S != 0;
    return true;
  }
  // Stores a text without making a QString of it first (what reading a file does).
  void SetText(int AIndex, QStringView AText);
  // Room for this many more characters of text, so that the values read for one object grow
  // the text buffer once.
  void ReserveText(qsizetype AChars);

 private:
  enum : std::uint8_t { TagUnset, TagNative, TagBoxed };
  static constexpr std::uint64_t Utf16Flag = 0x80000000u;

  // The block: a byte per property (0: no slot, else 1 + its slot), then FCapacity slots, then
  // FCapacity tag bytes. A slot once given to a property stays its own, set or not.
  std::uint8_t* Positions() const { return reinterpret_cast<std::uint8_t*>(FBlock.get()); }
  std::size_t PositionWords() const { return (std::size_t(FProps->Count()) + 7) / 8; }
  std::uint64_t* Slots() const { return FBlock.get() + PositionWords(); }
  std::uint8_t* Tags() const { return reinterpret_cast<std::uint8_t*>(Slots() + FCapacity); }
  // The slot of a property, -1 when it has none.
  int Position(int AIndex) const { return FBlock ? int(Positions()[AIndex]) - 1 : -1; }
  // The slot of a property, given one when it has none.
  int SlotFor(int AIndex);
  void Grow();
  void Clear(int APosition, int AIndex);
  QString TextAt(std::uint64_t ASlot) const;
  bool TextHolds(std::uint64_t ASlot, const QString& AText) const;
  // The slot of a value stored in the property's own type, else null.
  // The property's slot, emptied, to take a value of its own type.
  std::uint64_t& EmptySlot(int AIndex) {
    const int P = SlotFor(AIndex);
    Clear(P, AIndex);
    Tags()[P] = TagNative;
    return Slots()[P];
  }
  const std::uint64_t* NativeSlot(int AIndex) const {
    const int P = Position(AIndex);
    return P >= 0 && Tags()[P] == TagNative ? &Slots()[P] : nullptr;
  }
  std::uint64_t AppendText(QStringView AText);
  void Compact();

  const TModelPropTable* FProps;
  std::unique_ptr<std::uint64_t[]> FBlock;
  std::uint16_t FCount = 0;     // slots given
  std::uint16_t FCapacity = 0;  // slots in the block
  std::vector<char> FText;
  std::size_t FDeadText = 0;  // bytes of replaced texts still in FText
};
