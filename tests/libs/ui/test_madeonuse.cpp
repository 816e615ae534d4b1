// Pages whose content is made on first use: once, when first shown or first reached, and
// shown and laid out with a page already on screen.
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "libs/ui/tmadeonuse.h"

namespace {

class TPage : public TMadeOnUse<QWidget> {
 public:
  TPage() { new QVBoxLayout(this); }
  QLabel* Label() const { return Reached(FLabel); }
  int Makings = 0;

 private:
  void MakeContent() override {
    ++Makings;
    FLabel = new QLabel(QStringLiteral("content"), this);
    layout()->addWidget(FLabel);
    ShowMadeContent(this, {FLabel});
  }
  QLabel* FLabel = nullptr;
};

}  // namespace

TEST(MadeOnUse, ContentIsMadeOnceWhenFirstReachedOrShown) {
  for (const bool reachedFirst : {true, false}) {
    SCOPED_TRACE(reachedFirst ? "reached first" : "shown first");
    TPage page;
    EXPECT_FALSE(page.IsMade());
    EXPECT_EQ(page.findChild<QLabel*>(), nullptr);
    if (reachedFirst) {
      ASSERT_NE(page.Label(), nullptr);
      EXPECT_FALSE(page.Label()->isVisible());  // the page is not on screen
    }
    page.resize(400, 300);
    page.show();
    ASSERT_NE(page.Label(), nullptr);
    EXPECT_EQ(page.Makings, 1);
    EXPECT_TRUE(page.Label()->isVisible());
    EXPECT_EQ(page.Label()->geometry(), page.contentsRect().marginsRemoved(page.layout()->contentsMargins()));
  }
}
