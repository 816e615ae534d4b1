#pragma once
// The generated site the program started ("dotnet run" in the project folder). It is kept
// until a new run replaces it or the program closes, so no old site goes on serving old
// pages behind a new generation.
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

class TProcessRunner;

class TSiteProcess : public QObject {
  Q_OBJECT
 public:
  explicit TSiteProcess(QObject* AParent = nullptr);
  ~TSiteProcess() override;  // a site still running ends with everything it started

  // Starts the program (in a process group of its own); a site still running is stopped
  // first. False when it cannot start (ErrorText says why).
  bool Start(const QString& AProgram, const QStringList& AArguments, const QString& AFolder,
             const QProcessEnvironment& AEnvironment);
  // Ends the site with its whole process group and returns once it has gone; the events are
  // dispatched meanwhile.
  void Stop();

  bool IsRunning() const;
  qint64 ProcessId() const;
  QString ErrorText() const { return FErrorText; }
  // The last lines the site wrote (it writes why it ended, such as a port in use).
  QStringList LastLines() const { return FLastLines; }

 signals:
  void Ended();

 private:
  static constexpr int kKeptLines = 12;
  std::unique_ptr<TProcessRunner> FRunner;
  QString FErrorText;
  QStringList FLastLines;
};
