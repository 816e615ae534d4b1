// Pages whose content is made on first use: once, when first shown or first reached, and
// shown and laid out with a page already on screen.
#include <QLabel>
#include <QLineEdit>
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

namespace {

// A page whose content is two line edits, made on first use.
class TEditsPage : public TMadeOnUse<QWidget> {
 public:
  explicit TEditsPage(QWidget* AParent, bool AOlderEdit) : TMadeOnUse(AParent) {
    new QVBoxLayout(this);
    if (AOlderEdit) Older = Add("older");
  }
  void Make() const { Made(); }
  QLineEdit* Older = nullptr;

 private:
  QLineEdit* Add(const char* AName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(AName);
    layout()->addWidget(edit);
    return edit;
  }
  void MakeContent() override {
    Add("made1");
    Add("made2");
  }
};

// The names of the widgets Tab goes through from AFrom, once around the window.
QStringList TabOrder(QWidget* AFrom) {
  QStringList names;
  for (QWidget* w = AFrom->nextInFocusChain(); w != AFrom; w = w->nextInFocusChain())
    if (w->focusPolicy() != Qt::NoFocus) names << w->objectName();
  return names;
}

}  // namespace

// Content made late takes the place of its page in the Tab order, after what the page had
// before, not the end of the window's order.
TEST(MadeOnUse, MadeContentTakesItsPagePlaceInTheTabOrder) {
  struct TCase {
    bool OlderEdit;
    bool PageFocusable;
    QStringList Expected;  // after "before"
  } const cases[] = {
      {false, false, {"made1", "made2", "after"}},
      {true, false, {"older", "made1", "made2", "after"}},
      {false, true, {"page", "made1", "made2", "after"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected.join(' ').toStdString());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    before->setObjectName("before");
    auto* page = new TEditsPage(&window, c.OlderEdit);
    page->setObjectName("page");
    if (c.PageFocusable) page->setFocusPolicy(Qt::StrongFocus);
    auto* after = new QLineEdit(&window);
    after->setObjectName("after");
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(page), static_cast<QWidget*>(after)})
      layout->addWidget(w);
    page->Make();
    EXPECT_EQ(TabOrder(before).join(' ').toStdString(), c.Expected.join(' ').toStdString());
  }
  // A page that is its own window, with nothing before it: the content keeps its order.
  TEditsPage alone(nullptr, false);
  alone.Make();
  EXPECT_EQ(TabOrder(&alone).join(' ').toStdString(), "made1 made2");
}
