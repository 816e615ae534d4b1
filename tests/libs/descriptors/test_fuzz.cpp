// Damaged descriptor files, drawn from a fixed seed: loading and walking them through the
// bindings never crashes; a refusal is an error of the bindings, never anything else.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "libs/descriptors/qzsetting.h"
#include "libs/descriptors/xmlerrors.h"
#include "support/testsupport.h"

TEST(DescriptorFuzz, DamagedSettingFilesLoadOrRaiseABindingError) {
  const QByteArray Good = testsupport::ReadAll(testsupport::SourceDir() + "/basefolder/src/settings.xml");
  ASSERT_FALSE(Good.isEmpty());
  std::mt19937 Random(1216);
  QElapsedTimer Clock;
  Clock.start();
  int Loaded = 0, Refused = 0;
  for (int I = 0; I < 3000 && Clock.elapsed() < 15000; ++I) {
    const QByteArray Input = testsupport::Mutate(Good, Random);
    try {
      const IXMLQzsettingType Root = GetQzsetting(ParseXmlBytes(Input, QStringLiteral("settings.xml")));
      for (int S = 0; S < Root->Count(); ++S) {
        const IXMLSectionType Section = Root->Section(S);
        (void)Section->Name();
        for (int J = 0; J < Section->Count(); ++J) {
          const IXMLSettingType Setting = Section->Setting(J);
          (void)Setting->Id();
          (void)Setting->Type();
          (void)Setting->Value();
        }
      }
      ++Loaded;
    } catch (const EXMLBindingError& E) {
      ASSERT_NE(std::string(E.what()), "") << "input " << I;
      ++Refused;
    }
  }
  EXPECT_GT(Loaded, 50);
  EXPECT_GT(Refused, 300);
}
