#pragma once
// The program's own message box: built at run time for every call, with an optional
// "Don't show again" check box. The program keeps one instance (MessageBoxDlg) and uses it
// for the messages the user may switch off until the program ends.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "libs/ui/tdialogservice.h"

class QDialog;

class TqzMessageBoxDlg : public QObject {
  Q_OBJECT
 public:
  enum TBoxPosition {
    bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight,
    bpBottomLeft, bpBottomCenter, bpBottomRight
  };
  enum TBoxRelatePos { brScreen, brScreenWorkArea, brMainForm, brActiveWindow };

  explicit TqzMessageBoxDlg(QObject* AOwner = nullptr);
  ~TqzMessageBoxDlg() override;

  // Published properties, with their defaults.
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons = mbOK;  // used when a call passes no buttons
  bool ShowAgainBox = false;
  bool ShowAgain = true;          // in: box starts unchecked; out: false when ticked
  QString CaptionTitle;           // empty: the application title
  QColor Color;                   // invalid: the palette's window colour
  QFont MessageFont;
  QFont CaptionFont;
  QFont ButtonFont;
  int GlyphSpacing = 0;           // space between picture and text
  Qt::Alignment CaptionAlignment = Qt::AlignLeft;
  bool CaptionFill = false;
  QStringList ButtonTitles;       // caption of the i-th button shown
  QStringList Hints;              // 0: the message, 1...: the buttons
  bool ShowHints = false;
  TBoxPosition Position = bpCenter;
  TBoxRelatePos RelatePos = brScreen;
  int BoxLeft = 0;
  int BoxTop = 0;
  int BoxWidth = 0;
  int BoxHeight = 0;
  bool HTMLViewer = false;        // message as formatted text in a scrolling panel
  std::function<void()> OnHelpClick;

  // Shows the text with DlgType and an OK button; answers 1.
  int ShowMessage(const QString& MessageTxt);
  // Shows Msg with AType and AButtons (Buttons when empty); answers the modal result of the
  // button pressed, mrCancel for the close box. Help runs OnHelpClick and does not close.
  int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                 int HelpCtx = 0, const QString& Caption = QString());

  // The dialog as a call would show it; exposed so its layout can be checked.
  std::unique_ptr<QDialog> BuildDialog(const QString& Msg, TMsgDlgType AType,
                                       TMsgDlgButtons AButtons, const QString& Caption);

  static constexpr int kBorder = 10;
  static constexpr int kButtonWidth = 75;
  static constexpr int kButtonStep = 80;
};
