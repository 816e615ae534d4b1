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

}  // namespace
