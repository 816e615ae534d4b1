// The flat value storage of the model objects: every value reads back as it was stored, its
// type and a null text included, however often it is replaced.
#include <gtest/gtest.h>

#include "projectmodel/core/tmodelfield.h"

namespace {

struct TStored {
  const char* What;
  int Index;
  QVariant Value;
};

TEST(PmValues, EveryValueReadsBackWithItsType) {
  const TStored Cases[] = {
      {"Latin-1 text", FldP_Caption, QStringLiteral("Straße, 5 €? no: 5 EUR")},
      {"text beyond Latin-1", FldP_Caption, QStringLiteral("Übersicht € Ω 漢字 \U0001F600")},
      {"empty text", FldP_Caption, QString(QLatin1String(""))},
      {"null text", FldP_Caption, QString()},
      {"true", FldP_Available, true},
      {"false", FldP_Available, false},
      {"negative integer", FldP_Size, -2147483647 - 1},
      {"large integer", FldP_Size, 2147483647},
      {"64-bit integer", FldP_MaxFileSize, qlonglong(-9007199254740993LL)},
      // Values of another type than the property's keep theirs.
      {"text in an integer property", FldP_Size, QStringLiteral("12")},
      {"integer in a 64-bit property", FldP_MaxFileSize, 7},
      {"double in a text property", FldP_Caption, 2.5},
      {"null in a text property", FldP_Caption, QVariant::fromValue(nullptr)},
  };
  for (const TStored& C : Cases) {
    SCOPED_TRACE(C.What);
    TModelField F(std::make_shared<TModelState>());
    F.Load(FldP_FieldName, QStringLiteral("Name"));
    F.Load(C.Index, C.Value);
    EXPECT_TRUE(F.IsSet(C.Index));
    const QVariant Back = F.Value(C.Index);
    EXPECT_EQ(Back.metaType(), C.Value.metaType());
    EXPECT_EQ(Back, C.Value);
    if (C.Value.metaType() == QMetaType::fromType<QString>()) {
      EXPECT_EQ(Back.toString().isNull(), C.Value.toString().isNull());
    }
    EXPECT_EQ(F.Name(), QStringLiteral("Name"));
    // An invalid value clears the slot: the default reads again.
    F.Load(C.Index, QVariant());
    EXPECT_FALSE(F.IsSet(C.Index));
    EXPECT_EQ(F.Value(C.Index), F.Props().DefaultValue(C.Index));
  }
  // A text read from a file: taken from a view, never null.
  TModelField F(std::make_shared<TModelState>());
  F.LoadText(FldP_Caption, u"");
  EXPECT_FALSE(F.Text(FldP_Caption).isNull());
  F.LoadText(FldP_Caption, u"Ärger 漢");
  EXPECT_EQ(F.Text(FldP_Caption), QStringLiteral("Ärger 漢"));
}

TEST(PmValues, TextsReplacedOverAndOverKeepTheOthers) {
  const auto State = std::make_shared<TModelState>();
  TModelField F(State);
  F.Load(FldP_FieldName, QStringLiteral("Kept name"));
  F.Load(FldP_Expression, QStringLiteral("Kept expression ü"));
  F.Load(FldP_Size, 42);
  QString Last;
  for (int I = 0; I < 5000; ++I) {
    Last = QStringLiteral("caption %1 %2").arg(I).arg(I % 3 ? QStringLiteral("a") : QStringLiteral("Ω"));
    F.Store(FldP_Caption, Last);
  }
  EXPECT_EQ(F.Text(FldP_Caption), Last);
  EXPECT_EQ(F.Text(FldP_FieldName), QStringLiteral("Kept name"));
  EXPECT_EQ(F.Text(FldP_Expression), QStringLiteral("Kept expression ü"));
  EXPECT_EQ(F.Int(FldP_Size), 42);
  // Storing the same value again is no change.
  State->Modified = false;
  F.Store(FldP_Caption, Last);
  EXPECT_FALSE(State->Modified);
  F.Store(FldP_Caption, Last + QLatin1Char('.'));
  EXPECT_TRUE(State->Modified);
}

// What a synchronisation relies on to leave a field alone: a value holds only when loading it
// again would read back the same, its type and a null text included.
TEST(PmValues, AValueHoldsOnlyWhatLoadingItAgainWouldLeaveAsItIs) {
  struct THold {
    const char* What;
    int Index;
    QVariant Stored;  // invalid: nothing stored
    QVariant Loaded;
    bool Holds;
  };
  const QString Wide = QStringLiteral("Übersicht Ω 漢字");
  const THold Cases[] = {
      {"the same Latin-1 text", FldP_Caption, QStringLiteral("Straße"), QStringLiteral("Straße"), true},
      {"the same wide text", FldP_Caption, Wide, Wide, true},
      {"a wide text for a Latin-1 one", FldP_Caption, QStringLiteral("Ab"), QStringLiteral("AΩ"), false},
      {"a longer text", FldP_Caption, QStringLiteral("abc"), QStringLiteral("abcd"), false},
      {"another case", FldP_Caption, QStringLiteral("abc"), QStringLiteral("abC"), false},
      {"empty for null", FldP_Caption, QString(), QString(QLatin1String("")), false},
      {"null for empty", FldP_Caption, QString(QLatin1String("")), QString(), false},
      {"null for null", FldP_Caption, QString(), QString(), true},
      {"the same integer", FldP_Size, 40, 40, true},
      {"another integer", FldP_Size, 40, -40, false},
      {"the same flag", FldP_NotNull, true, true, true},
      {"another flag", FldP_NotNull, false, true, false},
      {"the default, not stored", FldP_Size, QVariant(), 0, false},
      {"nothing for nothing", FldP_Size, QVariant(), QVariant(), true},
      {"nothing for a value", FldP_Size, 0, QVariant(), false},
      {"an integer for a text of it", FldP_Size, QStringLiteral("12"), 12, false},
      {"a text of it for an integer", FldP_Size, 12, QStringLiteral("12"), false},
      {"the same text in an integer property", FldP_Size, QStringLiteral("12"), QStringLiteral("12"), true},
      {"a 64-bit integer for an integer", FldP_Size, 12, qlonglong(12), false},
      {"the same integer in a 64-bit property", FldP_MaxFileSize, 7, 7, true},
  };
  for (const THold& C : Cases) {
    SCOPED_TRACE(C.What);
    TModelField F(std::make_shared<TModelState>());
    F.Load(FldP_FieldName, QStringLiteral("Name"));
    if (C.Stored.isValid()) F.Load(C.Index, C.Stored);
    EXPECT_EQ(F.Holds(C.Index, C.Loaded), C.Holds);
    // The typed forms answer as the value made of them.
    if (C.Loaded.metaType() == QMetaType::fromType<QString>()) {
      EXPECT_EQ(F.Holds(C.Index, C.Loaded.toString()), C.Holds);
    } else if (C.Loaded.metaType() == QMetaType::fromType<int>()) {
      EXPECT_EQ(F.Holds(C.Index, C.Loaded.toInt()), C.Holds);
    } else if (C.Loaded.metaType() == QMetaType::fromType<bool>()) {
      EXPECT_EQ(F.Holds(C.Index, C.Loaded.toBool()), C.Holds);
    }
    if (!C.Holds) continue;
    const bool WasSet = F.IsSet(C.Index);
    const QVariant Before = F.Value(C.Index);
    F.Load(C.Index, C.Loaded);
    EXPECT_EQ(F.IsSet(C.Index), WasSet);
    EXPECT_EQ(F.Value(C.Index).metaType(), Before.metaType());
    EXPECT_EQ(F.Value(C.Index), Before);
    EXPECT_EQ(F.Value(C.Index).toString().isNull(), Before.toString().isNull());
  }
}

// Only the values set take room, so an object grows as it is given more of them: every value
// of every property, set in a scattered order, replaced, cleared and set again, reads back,
// and the ones never set read their defaults.
TEST(PmValues, EveryPropertyOfAnObjectKeepsItsValueAsTheObjectGrows) {
  const TModelPropTable& Props = TModelPropTable::Of(PmkField);
  const int N = Props.Count();
  // A value of the property's type that tells the property apart from the others.
  const auto ValueOf = [&](int AIndex, int ARound) -> QVariant {
    switch (Props.At(AIndex).Type) {
      case PmBool: return (AIndex + ARound) % 2 == 0;
      case PmInt: return AIndex * 1000 + ARound;
      case PmInt64: return qlonglong(AIndex) * 10000000000LL + ARound;
      case PmFloat: return AIndex + ARound / 4.0;
      default: return QStringLiteral("%1 %2 %3").arg(Props.Name(AIndex)).arg(ARound).arg(AIndex % 5 ? "a" : "Ω");
    }
  };
  TModelField F(std::make_shared<TModelState>());
  std::vector<int> Order;
  for (int I = 0; I < N; ++I) Order.push_back((I * 37) % N);  // 37 and 178 share no factor
  // Half of them first, the rest after: the first half's values survive the growth.
  for (int K = 0; K < N; ++K) {
    const int I = Order[K];
    if (I % 3 == 0) continue;  // never set
    F.Load(I, ValueOf(I, 0));
    if (K % 7 == 0) F.Load(I, ValueOf(I, 1));  // replaced
    if (K % 11 == 0) F.Load(I, QVariant());    // cleared
    if (K % 22 == 0) F.Load(I, ValueOf(I, 2)); // set again after clearing
  }
  for (int K = 0; K < N; ++K) {
    const int I = Order[K];
    SCOPED_TRACE(Props.Name(I).toStdString());
    const bool Cleared = I % 3 != 0 && K % 11 == 0 && K % 22 != 0;
    if (I % 3 == 0 || Cleared) {
      EXPECT_FALSE(F.IsSet(I));
      EXPECT_EQ(F.Value(I), Props.DefaultValue(I));
      continue;
    }
    const QVariant Want = ValueOf(I, K % 22 == 0 ? 2 : K % 7 == 0 ? 1 : 0);
    EXPECT_TRUE(F.IsSet(I));
    EXPECT_EQ(F.Value(I).metaType(), Want.metaType());
    EXPECT_EQ(F.Value(I), Want);
    EXPECT_TRUE(F.Holds(I, Want));
  }
}

// What a synchronisation compares a field with: a value it holds, or for one it holds none of,
// the property's default of the same type (a project opened again stores no value at its
// default); the typed forms answer as the value made of them.
TEST(PmValues, AFieldReadsItsDefaultOnlyInTheDefaultsType) {
  struct TRead {
    const char* What;
    int Index;
    QVariant Value;
    bool Reads;
  };
  const TRead Cases[] = {
      {"a flag at its default on", FldP_Available, true, true},
      {"a flag off where the default is on", FldP_Available, false, false},
      {"a flag at its default off", FldP_NotNull, false, true},
      {"an integer at its default", FldP_Size, 0, true},
      {"another integer", FldP_Size, 1, false},
      {"a 64-bit zero for an integer", FldP_Size, qlonglong(0), false},
      {"a text of the default for an integer", FldP_Size, QStringLiteral("0"), false},
      {"a flag for an integer", FldP_Size, false, false},
      {"the default text", FldP_EditTag, QStringLiteral("TEXT"), true},
      {"the default text in another case", FldP_EditTag, QStringLiteral("text"), false},
      {"an empty text for an empty default", FldP_Caption, QString(QLatin1String("")), true},
      {"a null text for an empty default", FldP_Caption, QString(), true},
      {"a text for an empty default", FldP_Caption, QStringLiteral(" "), false},
      {"the default list of allowed values", FldP_AllowedValues, QStringLiteral("[]"), true},
  };
  for (const TRead& C : Cases) {
    SCOPED_TRACE(C.What);
    TModelField F(std::make_shared<TModelState>());
    F.Load(FldP_FieldName, QStringLiteral("Name"));
    EXPECT_EQ(F.Reads(C.Index, C.Value), C.Reads);
    if (C.Value.metaType() == QMetaType::fromType<QString>()) {
      EXPECT_EQ(F.Reads(C.Index, C.Value.toString()), C.Reads);
    } else if (C.Value.metaType() == QMetaType::fromType<int>()) {
      EXPECT_EQ(F.Reads(C.Index, C.Value.toInt()), C.Reads);
    } else if (C.Value.metaType() == QMetaType::fromType<bool>()) {
      EXPECT_EQ(F.Reads(C.Index, C.Value.toBool()), C.Reads);
    }
    // Once stored, the value is read whatever the default.
    F.Load(C.Index, C.Value);
    EXPECT_TRUE(F.Reads(C.Index, C.Value));
  }
}

// A value loaded as its C++ type (a field read from a database) reads back as the QVariant made
// of it would: in the property's own type or kept in its own, over whatever was there before.
TEST(PmValues, AValueLoadedAsItsOwnTypeReadsAsItsVariantDoes) {
  struct TNative {
    const char* What;
    int Index;
    QVariant Value;  // a bool, an int or a QString
    QVariant Before;  // invalid: nothing there before
  };
  const TNative Cases[] = {
      {"true", FldP_Available, true, {}},
      {"false over true", FldP_Available, false, true},
      {"integer", FldP_Size, -2147483647 - 1, {}},
      {"integer over a text kept as one", FldP_Size, 3, QStringLiteral("x")},
      {"Latin-1 text", FldP_Caption, QStringLiteral("Straße"), {}},
      {"wide text over a Latin-1 one", FldP_Caption, QStringLiteral("Übersicht Ω 漢字"), QStringLiteral("old")},
      {"empty text", FldP_Caption, QString(QLatin1String("")), {}},
      {"null text over a text", FldP_Caption, QString(), QStringLiteral("old")},
      {"bool in an integer property", FldP_Size, true, {}},
      {"integer in a bool property", FldP_Available, 1, {}},
      {"integer in a text property", FldP_Caption, 7, QStringLiteral("old")},
      {"text in an integer property", FldP_Size, QStringLiteral("12"), 4},
  };
  for (const TNative& C : Cases) {
    SCOPED_TRACE(C.What);
    TModelField ByVariant(std::make_shared<TModelState>()), Native(std::make_shared<TModelState>());
    if (C.Before.isValid()) {
      ByVariant.Load(C.Index, C.Before);
      Native.Load(C.Index, C.Before);
    }
    ByVariant.Load(C.Index, C.Value);
    const QMetaType Type = C.Value.metaType();
    if (Type == QMetaType::fromType<bool>()) Native.LoadNative(C.Index, C.Value.toBool());
    else if (Type == QMetaType::fromType<int>()) Native.LoadNative(C.Index, C.Value.toInt());
    else Native.LoadNative(C.Index, C.Value.toString());
    const QVariant Expected = ByVariant.Value(C.Index), Back = Native.Value(C.Index);
    EXPECT_EQ(Back.metaType(), Type);
    EXPECT_EQ(Back.metaType(), Expected.metaType());
    EXPECT_EQ(Back, Expected);
    EXPECT_EQ(Back, C.Value);
    if (Type == QMetaType::fromType<QString>()) {
      EXPECT_EQ(Back.toString().isNull(), C.Value.toString().isNull());
    }
    EXPECT_TRUE(Native.Holds(C.Index, C.Value));
  }
}

}  // namespace
