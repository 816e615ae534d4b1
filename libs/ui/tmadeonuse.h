#pragma once
// Pages whose content is made on first use (first shown, or reached through one of their
// functions) instead of with the page, so the window opens without what is out of sight.
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QShowEvent;
class QWidget;

// Ends the making of APage's content AContent (already in APage's layout): content made while
// the page is on screen is laid out and shown with it, as a page's own show showed only the
// children it had.
void ShowMadeContent(QWidget* APage, std::initializer_list<QWidget*> AContent);

// The window's last widget in the focus chain: widgets made after this call follow it.
QWidget* LastInFocusChain(const QWidget* AWidget);
// Moves what APage made after ALastBefore (the chain's last widget before) from the end of the
// window's focus chain to where the page stands: after the page's older content, as if it had
// been made with the page. Tab then goes through a page made late in the order of its place.
void PlaceMadeInFocusChain(QWidget* APage, QWidget* ALastBefore);

// A widget class TBase whose content MakeContent makes once: on the first show, or at the
// first Made() of a function that needs it.
template <class TBase>
class TMadeOnUse : public TBase {
 public:
  using TBase::TBase;
  bool IsMade() const { return FMade; }
  // Runs AStep now when the content is made, else right after it is, in the order asked: what
  // is given to a page before its content exists reaches the content when it is made.
  void WhenMade(std::function<void()> AStep) {
    if (FMade)
      AStep();
    else
      FWhenMade.push_back(std::move(AStep));
  }

 protected:
  virtual void MakeContent() = 0;
  void Made() const {
    if (FMade) return;
    auto& self = const_cast<TMadeOnUse&>(*this);
    self.FMade = true;
    const QPointer<QWidget> last = LastInFocusChain(&self);
    self.MakeContent();
    if (last) PlaceMadeInFocusChain(&self, last);  // unless the making removed it
    for (const std::function<void()>& step : std::exchange(self.FWhenMade, {})) step();
  }
  // AMember (a part of the content) once the content is made.
  template <class T>
  const T& Reached(const T& AMember) const {
    Made();
    return AMember;
  }
  // Whether a show makes the content (a page that starts hidden, or is shown off the screen,
  // waits for its first use instead).
  virtual bool MadeOnShow() const { return true; }
  void showEvent(QShowEvent* AEvent) override {
    if (MadeOnShow()) Made();
    TBase::showEvent(AEvent);
  }

 private:
  bool FMade = false;
  std::vector<std::function<void()>> FWhenMade;
};
