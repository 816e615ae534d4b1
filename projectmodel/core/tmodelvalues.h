#pragma once
// The stored values of one model object, held flat: a project holds tens of thousands of
// objects of up to two hundred properties each, so a value is one 8-byte slot (texts point
// into one text buffer of the object, in Latin-1 where they fit) instead of a QVariant each.
// A value whose type is not the property's own keeps its QVariant, so every value reads back
// exactly as it was stored, type included.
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

  bool IsSet(int AIndex) const { return FSlots && Tags()[AIndex] != TagUnset; }
  // The stored value; invalid when none is stored.
  QVariant Get(int AIndex) const;
  // Stores AValue (an invalid one clears the slot).
  void Set(int AIndex, const QVariant& AValue);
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
  // Stores a text without making a QString of it first (what reading a file does).
  void SetText(int AIndex, QStringView AText);
  // Room for this many more characters of text, so that the values read for one object grow
  // the text buffer once.
  void ReserveText(qsizetype AChars);

 private:
  enum : std::uint8_t { TagUnset, TagNative, TagBoxed };
  static constexpr std::uint64_t Utf16Flag = 0x80000000u;

  std::uint8_t* Tags() const { return reinterpret_cast<std::uint8_t*>(FSlots.get() + FProps->Count()); }
  void EnsureSlots();
  void Clear(int AIndex);
  QString TextAt(std::uint64_t ASlot) const;
  bool TextHolds(std::uint64_t ASlot, const QString& AText) const;
  // The slot of a value stored in the property's own type, else null.
  const std::uint64_t* NativeSlot(int AIndex) const {
    return FSlots && Tags()[AIndex] == TagNative ? &FSlots[AIndex] : nullptr;
  }
  std::uint64_t AppendText(QStringView AText);
  void Compact();

  const TModelPropTable* FProps;
  // Count() slots, then Count() tag bytes.
  std::unique_ptr<std::uint64_t[]> FSlots;
  std::vector<char> FText;
  std::size_t FDeadText = 0;  // bytes of replaced texts still in FText
};
