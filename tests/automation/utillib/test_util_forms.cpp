// qzUtils.Progress and qzUtils.MappingForm: the windows under the offscreen platform, modal
// ones answered through the dialog service.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "libs/platform/com/tolevariant.h"
#include "libs/ui/tdialogservice.h"
#include "utiltesthelpers.h"

namespace {

// Runs each modal dialog for real; the script acts on it once it is shown.
class TScriptedDialogs : public TDialogService {
 public:
  // An instance installs itself as the process's dialog service and puts null back when it goes,
  // so it must outlive each call that may open a dialog.
  TScriptedDialogs() { SetDialogService(this); }
  ~TScriptedDialogs() override { SetDialogService(nullptr); }

  std::function<void(QDialog&)> OnShown;
  // The last argument works both ways: it comes in holding the preset text and goes out holding
  // what was typed. The result tells whether the user confirmed.
  std::function<bool(const QString&, const QString&, QString&)> OnInput;
  QStringList Captions;  // every caption the dialog showed

  int ExecDialog(QDialog& ADialog) override {
    Captions = {ADialog.windowTitle()};
    QObject::connect(&ADialog, &QWidget::windowTitleChanged, [this](const QString& t) { Captions << t; });
    // The zero timer fires only once exec runs its event loop. Calling OnShown directly would
    // click or accept a dialog not yet running, and exec would then open it and wait with nobody
    // to answer.
    if (OnShown) QTimer::singleShot(0, &ADialog, [this, &ADialog] { OnShown(ADialog); });
    return ADialog.exec();
  }
  bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) override {
    return OnInput ? OnInput(ACaption, APrompt, AValue) : false;
  }
  // A message box counts as a failure but is still answered with Cancel, so the code under test
  // runs on to its end.
  int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons, const QString&) override {
    ADD_FAILURE() << "no message box expected";
    return mrCancel;
  }
  QStringList OpenFileDialog(const TFileDialogOptions&) override { return {}; }
  QString SaveFileDialog(const TFileDialogOptions&) override { return {}; }
  QString SelectDirectory(const QString&, const QString&) override { return {}; }
};

// Hidden windows are passed over, so null means that no progress window with this caption can be
// seen. The first match wins, hence windows open together carry different captions.
QDialog* ProgressWindow(const QString& ACaption) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("DLLForm") && w->isVisible() && w->windowTitle() == ACaption)
      return qobject_cast<QDialog*>(w);
  }
  return nullptr;
}

TEST(UtilProgress, ProgressWindowsByReference) {
  TComPtr<IProgress> p = utiltest::Create<IProgress>("qzUtils.Progress");
  ASSERT_TRUE(p);
  LONG plain = 0, log = 0, text = 0;
  ASSERT_EQ(p->ShowProgress(0, TBStr(QStringLiteral("   ")).Get(), &plain), S_OK);
  EXPECT_GT(plain, 0);
  QDialog* plainForm = ProgressWindow(QString());  // a caption of blanks becomes empty
  ASSERT_NE(plainForm, nullptr);
  ASSERT_EQ(p->ShowProgress4(0, TBStr(QStringLiteral(" Copying ")).Get(), &log), S_OK);
  QDialog* logForm = ProgressWindow(QStringLiteral("Copying"));
  ASSERT_NE(logForm, nullptr);
  ASSERT_EQ(p->ShowProgress2(0, TBStr(QStringLiteral("Text")).Get(), &text), S_OK);
  EXPECT_NE(ProgressWindow(QStringLiteral("Text")), nullptr);
  EXPECT_EQ(ProgressWindow(QStringLiteral("Text"))->width(), 400);

  // On the plain window the text replaces the label; on the log window it adds lines.
  ASSERT_EQ(p->SetInfo(plain, TBStr(QStringLiteral("one")).Get()), S_OK);
  ASSERT_EQ(p->SetInfo(plain, TBStr(QStringLiteral("two")).Get()), S_OK);
  EXPECT_EQ(plainForm->findChild<QLabel*>("Label1")->text(), "two");
  ASSERT_EQ(p->SetInfo(log, TBStr(QStringLiteral("one")).Get()), S_OK);
  ASSERT_EQ(p->SetInfo(log, TBStr(QStringLiteral("two")).Get()), S_OK);
  EXPECT_EQ(logForm->findChild<QPlainTextEdit*>("Memo1")->toPlainText(), "one\ntwo");
  ASSERT_EQ(p->SetProgress(plain, 42), S_OK);
  EXPECT_EQ(plainForm->findChild<QProgressBar*>("RzProgressBar1")->value(), 42);
  // The log window shows only Cancel, and its bar and buttons lie inside it.
  EXPECT_EQ(logForm->findChild<QPushButton*>("btn1"), nullptr);
  QPushButton* cancel = logForm->findChild<QPushButton*>("btnCancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_LE(logForm->findChild<QWidget*>("ButtonPanel")->geometry().bottom(), logForm->height());
  EXPECT_LT(logForm->findChild<QProgressBar*>("RzProgressBar1")->geometry().bottom(),
            logForm->findChild<QWidget*>("ButtonPanel")->geometry().top());

  // Starting from true makes the check mean something: the false below can only come from the call
  // having written it.
  VARIANT_BOOL cancelled = VARIANT_TRUE;
  ASSERT_EQ(p->IsCancelled(log, &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_FALSE);
  cancel->click();
  for (int i = 0; i < 2; ++i) {  // and stays so
    ASSERT_EQ(p->IsCancelled(log, &cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_TRUE);
  }
  EXPECT_TRUE(logForm->isVisible());  // Cancel closes no progress window

  // From here on the number in plain is stale and plainForm is not touched any more. The loop
  // below passes the stale number on purpose.
  ASSERT_EQ(p->CloseProgress(plain), S_OK);
  EXPECT_EQ(ProgressWindow(QString()), nullptr);
  // References of no open window, 0 and negative ones: nothing happens, nothing fails.
  for (LONG ref : {plain, LONG(0), LONG(-7), LONG(99999)}) {
    EXPECT_EQ(p->SetProgress(ref, 10), S_OK);
    EXPECT_EQ(p->SetInfo(ref, TBStr(QStringLiteral("x")).Get()), S_OK);
    EXPECT_EQ(p->BringToFront(ref), S_OK);
    EXPECT_EQ(p->CloseProgress(ref), S_OK);
    // In the first round cancelled still holds the true left by the Cancel check, so false proves
    // that the call writes its answer even without a window.
    ASSERT_EQ(p->IsCancelled(ref, &cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_FALSE);
  }
  ASSERT_EQ(p->CloseProgress(log), S_OK);
  ASSERT_EQ(p->CloseProgress(text), S_OK);
  EXPECT_EQ(ProgressWindow(QStringLiteral("Copying")), nullptr);
}

TEST(UtilProgress, MessagesAndPrompt) {
  TComPtr<IProgress> p = utiltest::Create<IProgress>("qzUtils.Progress");
  ASSERT_TRUE(p);
  TScriptedDialogs dialogs;
  struct TCase {
    const char* Buttons;
    const char* Press;
    LONG Result;
  };
  // The expected number is the pressed button's place in the comma list, counted from 0. In
  // "Save,Discard,Cancel" Cancel stands third and gives 2; in "Keep,Drop" btn2 is Drop and gives
  // 1.
  const TCase cases[] = {{"Yes,No", "btn1", 0}, {"Keep,Drop", "btn2", 1}, {"Save,Discard,Cancel", "btnCancel", 2},
                         {"Save,Discard,Back", "btn2", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Buttons);
    QStringList captions;
    // Capturing by reference holds because ShowProgress3 runs the dialog to its end within this
    // round. The captions are read before the click and must come in the order of the list.
    dialogs.OnShown = [&](QDialog& d) {
      for (QPushButton* b : d.findChildren<QPushButton*>()) captions << b->text();
      d.findChild<QPushButton*>(c.Press)->click();
    };
    LONG result = -1;
    ASSERT_EQ(p->ShowProgress3(TBStr(QStringLiteral("Question")).Get(), TBStr(QStringLiteral("Go on?")).Get(),
                               TBStr(QString::fromLatin1(c.Buttons)).Get(), &result),
              S_OK);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(captions.join(u','), QString::fromLatin1(c.Buttons));
  }

  // The timed message counts down in its caption and closes itself with 1.
  dialogs.OnShown = nullptr;
  LONG result = -1;
  ASSERT_EQ(p->ShowProgress5(TBStr(QStringLiteral("Done")).Get(), TBStr(QStringLiteral("Finished.")).Get(), 3, &result), S_OK);
  EXPECT_EQ(result, 1);
  // The first entry is the title before the countdown. With 3 seconds the captions then run 3, 2,
  // 1, and the dialog closes without ever showing 0.
  EXPECT_EQ(dialogs.Captions,
            QStringList({"Done", "Done (Closing in 3s)", "Done (Closing in 2s)", "Done (Closing in 1s)"}));
  // Cancel ends it early with 2.
  dialogs.OnShown = [](QDialog& d) { d.findChild<QPushButton*>("btnCancel")->click(); };
  // The script clicks as soon as the dialog runs. If Cancel did nothing, the countdown would end
  // the dialog and the answer would be 1.
  ASSERT_EQ(p->ShowProgress5(TBStr(QStringLiteral("Done")).Get(), TBStr(QStringLiteral("x")).Get(), 30, &result), S_OK);
  EXPECT_EQ(result, 2);

  dialogs.OnInput = [](const QString& caption, const QString& prompt, QString& value) {
    EXPECT_EQ(caption, "Name");
    EXPECT_EQ(prompt, "Your name:");
    EXPECT_EQ(value, "Ann");
    value = "Bea";
    return true;
  };
  TBStr answer;
  ASSERT_EQ(p->Prompt(TBStr(QStringLiteral("Name")).Get(), TBStr(QStringLiteral("Your name:")).Get(),
                      TBStr(QStringLiteral("Ann")).Get(), answer.Out()),
            S_OK);
  EXPECT_EQ(answer.ToString(), "Bea");
  // The handler changes the text yet returns false, so Prompt has to give back the preset. As
  // answer still holds "Bea" from the call before, "Ann" also proves that it was written.
  dialogs.OnInput = [](const QString&, const QString&, QString& value) {
    value = "typed, then cancelled";
    return false;
  };
  ASSERT_EQ(p->Prompt(TBStr(QStringLiteral("Name")).Get(), TBStr(QStringLiteral("Your name:")).Get(),
                      TBStr(QStringLiteral("Ann")).Get(), answer.Out()),
            S_OK);
  EXPECT_EQ(answer.ToString(), "Ann");
}

// EXPECT_EQ is used because ASSERT_EQ does not compile in a function that returns a value. A
// failed call is reported and the test goes on.
QString Get(IMappingForm* AForm, const QString& AName) {
  TBStr value;
  EXPECT_EQ(AForm->GetItem(TBStr(AName).Get(), value.Out()), S_OK);
  return value.ToString();
}

TEST(UtilMappingForm, MapsNamesToValues) {
  TComPtr<IMappingForm> m = utiltest::Create<IMappingForm>("qzUtils.MappingForm");
  ASSERT_TRUE(m);
  TScriptedDialogs dialogs;
  ASSERT_EQ(m->put_Caption(TBStr(QStringLiteral("Map fields")).Get()), S_OK);
  ASSERT_EQ(m->put_Title(TBStr(QStringLiteral("Pick the column for each field.")).Get()), S_OK);
  ASSERT_EQ(m->put_LeftColumnCaption(TBStr(QStringLiteral("Field")).Get()), S_OK);
  ASSERT_EQ(m->put_RightColumnCaption(TBStr(QStringLiteral("Column")).Get()), S_OK);
  for (const char* o : {"id", "name"}) ASSERT_EQ(m->AddOption(TBStr(QString::fromLatin1(o)).Get()), S_OK);
  // The items become grid rows 1, 2 and 3 below the caption row 0. "Key" is added twice to settle
  // which of two equal names GetItem reads.
  for (const char* n : {"Key", "Title", "Key"}) ASSERT_EQ(m->AddItem(TBStr(QString::fromLatin1(n)).Get()), S_OK);
  TBStr text;
  ASSERT_EQ(m->get_RightColumnCaption(text.Out()), S_OK);
  EXPECT_EQ(text.ToString(), "Column");
  ASSERT_EQ(m->get_Title(text.Out()), S_OK);
  EXPECT_EQ(text.ToString(), "Pick the column for each field.");
  EXPECT_EQ(Get(m.Get(), "Key"), "");  // before Execute: the empty value
  EXPECT_EQ(Get(m.Get(), "Nobody"), "");

  QStringList offered;
  dialogs.OnShown = [&](QDialog& d) {
    auto* grid = d.findChild<QTableWidget*>("tlMapping");
    EXPECT_EQ(grid->item(0, 0)->text(), "Field");
    // Row 0 holds the captions and column 1 the values, so this is the first item's box. Its
    // entries are collected before anything is chosen or typed.
    auto* first = qobject_cast<QComboBox*>(grid->cellWidget(1, 1));
    for (int i = 0; i < first->count(); ++i) offered << first->itemText(i);
    first->setCurrentIndex(first->findText("id"));
    qobject_cast<QComboBox*>(grid->cellWidget(2, 1))->setEditText("a title column");  // not an option
    qobject_cast<QComboBox*>(grid->cellWidget(3, 1))->setEditText("second key");
    d.accept();
  };
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(m->Execute(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(offered, QStringList({"id", "name"}));
  EXPECT_EQ(Get(m.Get(), "Key"), "id");  // the upper of two rows of one name
  EXPECT_EQ(Get(m.Get(), "Title"), "a title column");
  EXPECT_EQ(Get(m.Get(), "key"), "");  // letter case counts

  // Skip answers false; what was typed stays readable.
  dialogs.OnShown = [](QDialog& d) {
    qobject_cast<QComboBox*>(d.findChild<QTableWidget*>("tlMapping")->cellWidget(2, 1))->setEditText("changed");
    d.findChild<QPushButton*>("btnSkip")->click();
  };
  // ok is still true from the first run, so the false below was written by this call.
  ASSERT_EQ(m->Execute(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(Get(m.Get(), "Title"), "changed");

  // A second object replaces the dialog: the names of the first are gone.
  TComPtr<IMappingForm> second = utiltest::Create<IMappingForm>("qzUtils.MappingForm");
  ASSERT_TRUE(second);
  // m is still alive and its call still succeeds: both objects work on one shared dialog, and
  // creating the second started that dialog afresh.
  EXPECT_EQ(Get(m.Get(), "Title"), "");
  ASSERT_EQ(second->AddItem(TBStr(QStringLiteral("Other")).Get()), S_OK);
  // Releasing any object frees the dialog; the other then fails until a new object exists.
  second = nullptr;
  TBStr value;
  // Called directly, as the helper Get expects S_OK. m was not released, yet releasing second took
  // away the dialog that both used.
  EXPECT_EQ(m->GetItem(TBStr(QStringLiteral("Other")).Get(), value.Out()), E_UNEXPECTED);
  EXPECT_EQ(utiltest::TakeError(), "qzUtils.MappingForm: The mapping dialog has been freed");
  TComPtr<IMappingForm> third = utiltest::Create<IMappingForm>("qzUtils.MappingForm");
  // Get checks for S_OK, so this line shows that the older object works again, now on the dialog
  // of the third.
  EXPECT_EQ(Get(m.Get(), "Other"), "");
}

// From a console client (corvdisp): where windows can be shown the forms work; where they
// cannot, the error says what is missing.
TEST(UtilForms, AConsoleClientGetsTheFormsOrHearsWhatIsMissing) {
  utiltest::RegisterLibrary();  // corvdisp finds the library by its registration
  const QStringList script = {
      "-e", "m = new qzUtils.MappingForm", "-e", "m.Caption = \"Map\"", "-e", "m.AddItem(\"Key\")",
      "-e", "print m.Caption", "-e", "print m.GetItem(\"Key\")", "-e", "p = new qzUtils.Progress",
      "-e", "r = p.ShowProgress(0, \"Working\")", "-e", "p.SetProgress(r, 40)", "-e", "print p.IsCancelled(r)",
      "-e", "p.CloseProgress(r)"};
  // The working cases name a platform that needs no display, alone or in a list parted by
  // semicolons. xcb and wayland need one.
  const struct {
    const char* Platform;  // QT_QPA_PLATFORM; null: unset
    bool Works;
  } cases[] = {{"offscreen", true}, {"minimal;offscreen", true}, {nullptr, false}, {"xcb", false}, {"wayland", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Platform ? c.Platform : "(none)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the result would hang on the machine running the tests: a DISPLAY inherited
    // from a desktop could let the xcb case open windows and fail the test.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
    if (c.Platform) env.insert("QT_QPA_PLATFORM", c.Platform);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORV_DISP), script);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (c.Works) {
      EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
      // "Map" is followed by an empty line for Key, which has no value as Execute never ran. The
      // text for false comes from TOleVariant, so its wording is not fixed here.
      EXPECT_EQ(out, "Map\n\n" + TOleVariant(false).DisplayText() + "\n") << err.toStdString();
    } else {
      EXPECT_EQ(p.exitCode(), 1);
      EXPECT_EQ(out, "");
      EXPECT_TRUE(err.contains("Windows cannot be shown: there is no display. Set DISPLAY or WAYLAND_DISPLAY"))
          << err.toStdString();
    }
  }
}

}  // namespace
