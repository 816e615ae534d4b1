#pragma once
// Starting the peer program of the two-process tests.
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/winmsg/winmsg.h"
#include "winmsgtest.h"

namespace winmsgtest {

inline QString PeerProgram() { return QCoreApplication::applicationDirPath() + "/winmsg_peer"; }

struct TRecord {
  char Kind;  // 'C' WM_COPYDATA (Value dwData), 'M' MSG_MARK (Value wParam)
  qint64 Value;
  QByteArray Bytes;
  bool operator==(const TRecord&) const = default;
};

// A receiving peer: `winmsg_peer recv`, killed when the test ends.
class TReceiverPeer {
 public:
  // `prepare` may change the peer's user or environment; the peer then has a socket folder
  // of its own. `program` is the peer program or a copy of it.
  explicit TReceiverPeer(std::function<void(QProcess&)> prepare = {}, const QString& program = PeerProgram()) {
    if (prepare) prepare(FProcess);
    else FFolder = WinMsgFolder();
    FProcess.start(program, {QStringLiteral("recv"), FDir.filePath("records")});
  }
  ~TReceiverPeer() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
    // A peer that did not end cleanly leaves its socket and lock file behind.
    if (FHandle > 0 && !FFolder.isEmpty() && FProcess.exitStatus() == QProcess::CrashExit) {
      QFile::remove(FFolder + "/" + QString::number(FHandle) + ".sock");
      QFile::remove(FFolder + "/" + QString::number(FHandle) + ".lock");
    }
  }
  // The handle it printed, 0 when it did not start.
  HWND Handle() {
    while (FHandle == 0 && FProcess.waitForReadyRead(10000)) {
      while (FProcess.canReadLine()) {
        const QByteArray line = FProcess.readLine().trimmed();
        if (line.startsWith("HWND ")) FHandle = line.mid(5).toInt();
      }
    }
    return FHandle;
  }
  QProcess& Process() { return FProcess; }

  // Sends MSG_FINISH, waits for the peer's exit and reads what it recorded.
  std::vector<TRecord> Finish() {
    std::vector<TRecord> records;
    const LRESULT count = SendMessage(Handle(), MSG_FINISH, 0, 0);
    EXPECT_TRUE(FProcess.waitForFinished(10000));
    QFile f(FDir.filePath("records"));
    if (!f.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "peer wrote no records";
      return records;
    }
    QDataStream in(&f);
    qint64 n = 0;
    in >> n;
    for (qint64 i = 0; i < n; ++i) {
      qint8 kind;
      TRecord r;
      in >> kind >> r.Value >> r.Bytes;
      r.Kind = char(kind);
      records.push_back(r);
    }
    EXPECT_EQ(count, LRESULT(records.size()));
    return records;
  }

 private:
  QTemporaryDir FDir;
  QString FFolder;
  QProcess FProcess;
  HWND FHandle = 0;
};

inline QByteArray Utf16Bytes(const QString& s) {
  return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

}  // namespace winmsgtest
