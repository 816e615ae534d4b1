/*
 * Builds the about box and fills it with details of the program, the system and the machine.
 * Execute() makes a new form for each showing, copies the component's settings into its labels and
 * runs it through the dialog service. OnExecute runs before those settings are read, so a handler
 * can still change them; OnExecuted runs once the box has closed.
 */
#include "libs/ui/tamcustomaboutdialog.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>

#include "libs/ui/tdialogservice.h"

TfrmAboutDlg::TfrmAboutDlg(QWidget* AParent) : QDialog(AParent) {
  setObjectName("frmAboutDlg");
  // CustomizeWindowHint drops the default title bar hints, so just the title and the system menu
  // are asked for.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  resize(372, 258);
  auto* grid = new QGridLayout(this);
  ImgIcon = new QLabel(this);
  ImgIcon->setObjectName("ImgIcon");
  ImgIcon->setFixedSize(32, 32);
  ImgIcon->setAlignment(Qt::AlignCenter);
  const auto label = [this](const char* AName) {
    auto* l = new QLabel(this);
    l->setObjectName(AName);
    return l;
  };
  lblApplicationName = label("lblApplicationName");
  lblTargetOS = label("lblTargetOS");
  lblCopyright = label("lblCopyright");
  lblExtraInformation = label("lblExtraInformation");
  lblExtraInformation->setWordWrap(true);
  lblPhysicalMemory = label("lblPhysicalMemory");
  lblPhMem = label("lblPhMem");
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  grid->addWidget(ImgIcon, 0, 0, 3, 1, Qt::AlignTop);
  grid->addWidget(lblApplicationName, 0, 1, 1, 2);
  grid->addWidget(lblTargetOS, 1, 1, 1, 2);
  grid->addWidget(lblCopyright, 2, 1, 1, 2);
  grid->addWidget(lblExtraInformation, 3, 1, 1, 2);
  grid->addWidget(bevel, 4, 1, 1, 2);
  grid->addWidget(lblPhysicalMemory, 5, 1);
  grid->addWidget(lblPhMem, 5, 2);
  grid->addWidget(buttons, 6, 0, 1, 3);
}

QString TfrmAboutDlg::GetWindowsVersionStr() { return QSysInfo::prettyProductName(); }

TAMCustomAboutDialog::TAMCustomAboutDialog(QObject* AParent) : QObject(AParent) {
  // The year is taken when the component is created; a text assigned later replaces the whole
  // line.
  Copyright = QStringLiteral("Copyright (C) %1 ...").arg(QDate::currentDate().year());
}

qint64 TAMCustomAboutDialog::TotalPhysicalMemory() {
  QFile info(QStringLiteral("/proc/meminfo"));
  if (!info.open(QIODevice::ReadOnly)) return 0;
  // The multiline option lets "^" match at the start of each line, so MemTotal need not come first
  // in the file.
  static const QRegularExpression total(QStringLiteral(R"(^MemTotal:\s+(\d+)\s+kB)"),
                                        QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = total.match(QString::fromLatin1(info.readAll()));
  // The figure is in kB: 16384 gives 16777216 bytes. A missing line gives 0, like a file that
  // cannot be opened.
  return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : 0;
}

QString TAMCustomAboutDialog::MemoryText(qint64 ABytes) {
  // The division drops a started kilobyte, so 2047 bytes show as 1 KB.
  return QLocale().toString(ABytes / 1024) + QStringLiteral(" KB");
}

bool TAMCustomAboutDialog::Execute() {
  const qint64 memory = TotalPhysicalMemory();
  if (OnExecute) OnExecute();
  TfrmAboutDlg form(DialogParent());
  const QString title = QApplication::applicationDisplayName();
  // An empty AppName falls back to the application's display name. A Caption that is set replaces
  // the whole window title, "About " included.
  form.lblApplicationName->setText(AppName.isEmpty() ? title : AppName);
  form.setWindowTitle(Caption.isEmpty() ? QStringLiteral("About ") + title : Caption);
  form.lblCopyright->setText(Copyright);
  form.lblExtraInformation->setText(ExtraInfo);
  const QIcon icon = Icon.isNull() ? QApplication::windowIcon() : Icon;
  form.ImgIcon->setPixmap(icon.pixmap(32, 32));
  form.lblPhysicalMemory->setText(PhysicalMem);
  form.lblPhMem->setText(MemoryText(memory));
  form.lblTargetOS->setText(TfrmAboutDlg::GetWindowsVersionStr());
  const int result = DialogService().ExecDialog(form);
  if (OnExecuted) OnExecuted();
  // OnExecuted has run by now whether or not the box was accepted.
  return result == QDialog::Accepted;
}
