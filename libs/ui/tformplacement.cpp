/*
 * Turns five stored values into a window geometry that fits a screen connected now, and writes the
 * current geometry back under the same names. Restore picks the screen the stored rectangle
 * overlaps most and pushes the rectangle into its available area; without a stored size it centres
 * the form's own. Restore and Save do nothing once the form has been destroyed, because FForm then
 * reads as null.
 */
#include "libs/ui/tformplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

namespace {

// The screen showing most of the rectangle; the primary screen when none shows any of it.
QScreen* ScreenFor(const QRect& rect) {
  QScreen* best = nullptr;
  qint64 bestArea = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect part = screen->availableGeometry().intersected(rect);
    // Screens that do not meet the rectangle give a width of 0, so their area never beats
    // bestArea.
    const qint64 area = qint64(part.width()) * part.height();
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best ? best : QGuiApplication::primaryScreen();
}

// Shrinks before it moves, so that both edges can fit. With an area from 0 to 1919, a rectangle at
// 1800 and 400 wide ends at 2199; it moves to end at 1919 and starts at 1520.
QRect KeepInside(QRect rect, const QRect& area) {
  rect.setSize(rect.size().boundedTo(area.size()));
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

}  // namespace

TFormPlacement::TFormPlacement(QWidget* form, const QString& key, TSettingsStore& store)
    : FForm(form), FKey(key), FStore(store) {}

void TFormPlacement::SetMinWidth(int width) {
  FMinWidth = qMax(0, width);
  if (FForm && FMinWidth > 0) FForm->setMinimumWidth(FMinWidth);
}

int TFormPlacement::MinWidth() const { return FMinWidth; }

void TFormPlacement::Restore() {
  if (!FForm) return;
  const int width = FStore.ReadInteger(FKey, QStringLiteral("Width"), 0);
  const int height = FStore.ReadInteger(FKey, QStringLiteral("Height"), 0);
  const bool stored = width > 0 && height > 0;
  QRect rect = stored ? QRect(FStore.ReadInteger(FKey, QStringLiteral("Left"), 0),
                              FStore.ReadInteger(FKey, QStringLiteral("Top"), 0), width, height)
                      : QRect(QPoint(0, 0), FForm->size());
  // Widened before the screen is chosen, so the fit below works on the final width.
  rect.setWidth(qMax(rect.width(), qMax(FMinWidth, FForm->minimumWidth())));

  QScreen* screen = stored ? ScreenFor(rect) : (FForm->screen() ? FForm->screen() : QGuiApplication::primaryScreen());
  if (screen) {
    const QRect area = screen->availableGeometry();
    if (stored) {
      rect = KeepInside(rect, area);
    } else {
      rect.setSize(rect.size().boundedTo(area.size()));
      rect.moveCenter(area.center());
    }
  }
  FForm->setGeometry(rect);
  if (stored && FStore.ReadBool(FKey, QStringLiteral("Maximized"), false))
    FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
}

void TFormPlacement::Save() {
  if (!FForm) return;
  // Full screen counts as maximised, so such a window comes back maximised.
  const bool maximized = FForm->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  QRect rect = maximized ? FForm->normalGeometry() : FForm->geometry();
  if (rect.isEmpty()) rect = FForm->geometry();
  try {
    FStore.WriteInteger(FKey, QStringLiteral("Left"), rect.x());
    FStore.WriteInteger(FKey, QStringLiteral("Top"), rect.y());
    FStore.WriteInteger(FKey, QStringLiteral("Width"), rect.width());
    FStore.WriteInteger(FKey, QStringLiteral("Height"), rect.height());
    FStore.WriteBool(FKey, QStringLiteral("Maximized"), maximized);
  } catch (const ERegistryException& e) {
    qWarning().noquote() << e.Message();
  }
}
