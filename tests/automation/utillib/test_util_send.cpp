// qzUtils.Send: console line messages received by a window, command runs line by line,
// the whole output of a command, UTF-8 files and XML re-indenting.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>

#include "libs/platform/registry/tsettingsstore.h"

#include "libs/platform/com/comclient.h"
#include "libs/platform/winmsg/tmessagewindow.h"
#include "support/testsupport.h"
#include "utiltesthelpers.h"

namespace {

// The raw fields of the message are kept beside the decoded text, so a test can check the format
// on the wire too: CbData counts bytes, two for each UTF-16 unit of Text.
struct TReceived {
  QString Text;
  std::intptr_t DwData = 0;
  std::uint32_t CbData = 0;
  bool HasData = false;
  bool IsError = false;
};

// A window that records the console lines it receives and answers 1000 + the text length.
class TLineWindow {
 public:
  TLineWindow() {
    // The lambda holds this, so a TLineWindow must stay where it was built. What lParam points to
    // is valid only while the message is handled, hence all that tests need is copied out here.
    FWindow.SetHandler([this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
      if (msg != WM_COPYDATA) return 0;
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      TReceived r;
      r.DwData = cds->dwData;
      r.CbData = cds->cbData;
      r.HasData = cds->lpData != nullptr;
      DecodeConsoleLine(lParam, &r.Text, &r.IsError);
      Lines.append(r);
      if (OnLine) OnLine(r.Text);
      // The added 1000 keeps the answer to an empty line, 1000, apart from the 0 that comes back
      // for a window that does not exist.
      return 1000 + LRESULT(r.Text.size());
    });
  }
  HWND Handle() const { return FWindow.Handle(); }
  QStringList Texts() const {
    QStringList t;
    for (const TReceived& r : Lines) t << r.Text;
    return t;
  }
  QList<TReceived> Lines;
  std::function<void(const QString&)> OnLine;

 private:
  // Declared last and so destroyed first: the window is gone before Lines and OnLine, which its
  // handler uses.
  TMessageWindow FWindow;
};

TEST(UtilSend, SendMessageBuildsTheConsoleLine) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  TLineWindow window;
  struct TCase {
    QString Text;
    VARIANT_BOOL IsError;
    std::intptr_t DwData;
  };
  const QString longLine = QString(70000, u'x') + u'!';
  const TCase cases[] = {
      {QString(), VARIANT_FALSE, 0},
      {QStringLiteral("abc"), 1, -1},  // any non-zero Boolean is an error line
      {QStringLiteral("Grüße ✓ 𝄞"), VARIANT_TRUE, -1},
      {longLine, VARIANT_FALSE, 0},
  };
  for (const TCase& c : cases) {
    LONG result = -1;
    ASSERT_EQ(send->SendMessage(window.Handle(), TBStr(c.Text).Get(), c.IsError, &result), S_OK);
    const TReceived& r = window.Lines.last();
    EXPECT_EQ(r.Text, c.Text);
    EXPECT_EQ(r.DwData, c.DwData);
    // The size is in bytes of UTF-16. "Grüße ✓ 𝄞" has 10 units, as the last sign takes two, so
    // CbData is 20 and the answer 1010.
    EXPECT_EQ(r.CbData, std::uint32_t(c.Text.size() * 2));
    EXPECT_TRUE(r.HasData);
    EXPECT_EQ(result, 1000 + c.Text.size());  // the receiver's answer comes back
  }
  EXPECT_EQ(window.Lines.size(), 4);
  // A window that does not exist: 0 and no failure.
  LONG result = -1;
  EXPECT_EQ(send->SendMessage(2147483000, TBStr(QStringLiteral("x")).Get(), VARIANT_FALSE, &result), S_OK);
  EXPECT_EQ(result, 0);
}

// A script client in another process sends to this process's window.
TEST(UtilSend, LinesFromAnotherProcessThroughCorvdisp) {
  utiltest::RegisterLibrary();
  TLineWindow window;
  const QString h = QString::number(window.Handle());
  // The client waits in SendMessage for the answer of a window in this process, so messages must
  // be handled here while it runs. A plain blocking wait would leave both sides waiting.
  const utiltest::TPumpedRun run = utiltest::RunPumping(
      QStringLiteral(CORV_DISP),
      {"-e", "s = new qzUtils.Send", "-e", "print s.SendMessage(" + h + ", \"Grüße aus der Ferne\", true)", "-e",
       "print s.SendMessage(" + h + ", \"\", 0)", "-e", "s.SendMessage(" + h + ", \"" + QString(40000, u'w') + "\", 0)"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  ASSERT_EQ(window.Lines.size(), 3);
  EXPECT_EQ(window.Lines[2].Text, QString(40000, u'w'));
  EXPECT_EQ(window.Lines[2].CbData, 80000u);
  EXPECT_EQ(window.Lines[0].Text, QStringLiteral("Grüße aus der Ferne"));
  EXPECT_TRUE(window.Lines[0].IsError);
  EXPECT_EQ(window.Lines[1].Text, QString());
  EXPECT_FALSE(window.Lines[1].IsError);
  // The answers are 1000 plus 19, 0 and 40000 characters. The last call has no print in front, and
  // its answer appears all the same.
  EXPECT_EQ(run.Out, QStringLiteral("1019\n1000\n41000\n"));
}

TEST(UtilSend, ExecuteSendSendsEachLineAsItArrives) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  struct TCase {
    const char* Command;
    QStringList Lines;
  };
  // CR LF, a lone CR and a lone LF each end a line. "x\ry\n\nz\n" gives x, y, an empty line and z;
  // the final break adds no further line, and text without one, like the b of the first case, is
  // still sent.
  const TCase cases[] = {
      {"printf 'a\\r\\nb'", {"a", "b"}},
      {"true", {}},
      {"printf 'x\\ry\\n\\nz\\n'", {"x", "y", "", "z"}},
      // A UTF-8 character split across two writes arrives whole.
      {"printf '\\303'; sleep 0.3; printf '\\251t\\n'", {QStringLiteral("ét")}},
      {"echo out; echo err >&2", {"out", "err"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    TLineWindow window;
    ASSERT_EQ(send->ExecuteSend(TBStr(QString::fromUtf8(c.Command)).Get(), TBStr().Get(), window.Handle()), S_OK);
    EXPECT_EQ(window.Texts(), c.Lines);
    for (const TReceived& r : window.Lines) EXPECT_FALSE(r.IsError);
  }
  // The first line reaches the window while the command still runs: the command waits for
  // the file the window writes on receiving it.
  QTemporaryDir dir;
  const QString flag = dir.filePath("seen");
  TLineWindow window;
  window.OnLine = [&](const QString& line) {
    if (line == QLatin1String("first")) testsupport::WriteAll(flag, "1");
  };
  // The loop waits at most 100 times 0.05 seconds, about 5 in all. If lines were sent only after
  // the command's end, seen would not exist in time and the output would be "late". The file is
  // found by its bare name because the command runs in dir.
  const QString command = QStringLiteral(
      "echo first; i=0; while [ ! -f seen ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
      "if [ -f seen ]; then echo in-time; else echo late; fi");
  ASSERT_EQ(send->ExecuteSend(TBStr(command).Get(), TBStr(dir.path()).Get(), window.Handle()), S_OK);
  EXPECT_EQ(window.Texts(), QStringList({"first", "in-time"}));
  // A command that cannot start sends nothing and is no failure.
  TLineWindow none;
  EXPECT_EQ(send->ExecuteSend(TBStr(QStringLiteral("echo x")).Get(), TBStr(dir.filePath("missing")).Get(), none.Handle()),
            S_OK);
  EXPECT_TRUE(none.Lines.isEmpty());
}

// A command that runs past the time-out in the settings is ended with everything it started.
TEST(UtilSend, CommandsEndAtTheTimeOut) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  QTemporaryDir dir;
  TSettingsStore().WriteInteger("Settings\\Utilities", "CommandTimeout", 1);
  TLineWindow window;
  QElapsedTimer clock;
  clock.start();
  // The shell writes the id of its background sleep to the file child, prints a and then overruns
  // the limit in the second sleep, so b never comes.
  ASSERT_EQ(send->ExecuteSend(TBStr(QStringLiteral("sleep 300 & echo $! > child; echo a; sleep 30; echo b")).Get(),
                              TBStr(dir.path()).Get(), window.Handle()),
            S_OK);
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(window.Texts(), QStringList({"a"}));
  TBStr out;
  ASSERT_EQ(send->Execute(TBStr(QStringLiteral("sleep 30")).Get(), TBStr().Get(), out.Out()), S_OK);
  // The clock has run since the first call, so both commands together must take less than the 30
  // seconds of the one sleep.
  EXPECT_LT(clock.elapsed(), 30000);
  TSettingsStore().WriteInteger("Settings\\Utilities", "CommandTimeout", 3600);
  const pid_t child = pid_t(testsupport::ReadAll(dir.filePath("child")).trimmed().toInt());
  // The loop below needs this check: an id of 0 would make kill ask about this process's own
  // group, which exists.
  ASSERT_GT(child, 0);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    // Signal 0 sends nothing and only asks whether the process exists. It can take a moment to
    // vanish, so the loop asks up to 100 times, 50 ms apart, about 5 seconds.
    gone = ::kill(child, 0) != 0;
    if (!gone) QThread::msleep(50);
  }
  EXPECT_TRUE(gone) << "the background child " << child << " still runs";
}

TEST(UtilSend, ExecuteReturnsTheWholeOutputWithoutAShell) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  QTemporaryDir dir;
  const QString folder = QFileInfo(dir.path()).canonicalFilePath();
  struct TCase {
    QString Command;
    QString Dir;
    QString Output;
  };
  // Each kind of line break comes out as CR LF, and a last line without a break gets none. In the
  // quoted case 'c and d' are two arguments; printf repeats its format for the third, which gives
  // "a b|'c" and then "d'|".
  const TCase cases[] = {
      {"echo x", QString(), "x\r\n"},
      {"printf \"a\\nb\\r\\nc\\rd\"", QString(), "a\r\nb\r\nc\r\nd"},
      // No shell reads the line: its characters reach the program as written.
      {"echo $HOME; ls", QString(), "$HOME; ls\r\n"},
      // Double quotes group an argument, as on a command line; single quotes are characters.
      {"printf \"%s|%s\" \"a b\" 'c d'", QString(), "a b|'cd'|"},
      {"pwd", folder, folder + "\r\n"},
      {"no-such-program-here", QString(), QString()},
      {QString(), QString(), QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command.toStdString());
    TBStr out;
    ASSERT_EQ(send->Execute(TBStr(c.Command).Get(), TBStr(c.Dir).Get(), out.Out()), S_OK);
    EXPECT_EQ(out.ToString(), c.Output);
  }
}

TEST(UtilSend, SaveUtf8File) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  QTemporaryDir dir;
  const QString path = dir.filePath("out.xml");
  struct TCase {
    QString Text;
    VARIANT_BOOL IsUnix;
    QByteArray Bytes;
  };
  // A declaration at the very start is rewritten with lower-case xml and gets encoding="UTF-8"
  // before standalone; one blank ahead of it leaves the text as it is. With IsUnix, CR LF and a
  // lone CR both become LF.
  const TCase cases[] = {
      {"<?XML version=\"1.0\" standalone=\"yes\"?>\r\n<a/>", VARIANT_FALSE,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<a>\r\nü\r</a>", VARIANT_TRUE,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a>\n\xc3\xbc\n</a>"},
      {" <?xml version=\"1.0\" standalone=\"yes\"?>", 1, " <?xml version=\"1.0\" standalone=\"yes\"?>"},
      {"a\r\nb", VARIANT_FALSE, "a\r\nb"},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(send->SaveUtf8File(TBStr(path).Get(), TBStr(c.Text).Get(), c.IsUnix), S_OK);
    EXPECT_EQ(testsupport::ReadAll(path), c.Bytes);
  }
  // IsUnix left out (late binding): CR LF stays.
  TComPtr<IDispatch> disp;
  ASSERT_EQ(disp.QueryFrom(send.Get()), S_OK);
  TOleVariant ignored;
  ASSERT_EQ(DispatchInvoke(disp.Get(), "SaveUtf8File", DISPATCH_METHOD, {path, "x\r\ny"}, &ignored), S_OK);
  EXPECT_EQ(testsupport::ReadAll(path), QByteArray("x\r\ny"));
  // A file that cannot be written fails with the error contract.
  const QString bad = dir.filePath("no/such/folder/f.txt");
  EXPECT_EQ(send->SaveUtf8File(TBStr(bad).Get(), TBStr(QStringLiteral("x")).Get(), VARIANT_FALSE), E_UNEXPECTED);
  const std::string error = utiltest::TakeError();
  EXPECT_NE(error.find("qzUtils.Send: Cannot write the file \"" + bad.toStdString() + "\""), std::string::npos) << error;
}

TEST(UtilSend, FormatXml) {
  TComPtr<ISend> send = utiltest::Create<ISend>("qzUtils.Send");
  ASSERT_TRUE(send);
  struct TCase {
    QString In;
    QString Out;
  };
  // Each level is indented by two blanks, and an element holding only text stays on one line. A
  // comment, a CDATA section and a processing instruction in a row are not parted from each other.
  const TCase cases[] = {
      {"<a><b x=\"1\"><c>t</c></b><d/></a>", "<a>\n  <b x=\"1\">\n    <c>t</c>\n  </b>\n  <d/>\n</a>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r><!--n--><![CDATA[<x>]]><?pi data?></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r>\n  <!--n--><![CDATA[<x>]]><?pi data?>\n</r>"},
      {"<p:a xmlns:p=\"urn:x\"><p:b/></p:a>", "<p:a xmlns:p=\"urn:x\">\n  <p:b/>\n</p:a>"},
      // A document type, and what is no XML, come back unchanged.
      {"<!DOCTYPE a><a><b/></a>", "<!DOCTYPE a><a><b/></a>"},
      {"<a><b></a>", "<a><b></a>"},
      {"plain text", "plain text"},
  };
  for (const TCase& c : cases) {
    TBStr out;
    ASSERT_EQ(send->FormatXml(TBStr(c.In).Get(), out.Out()), S_OK);
    EXPECT_EQ(out.ToString().toStdString(), c.Out.toStdString()) << c.In.toStdString();
  }
}

}  // namespace
