// A project of 1,000 tables of 20 fields, every property set to a value that is not its
// default: save and open through the project model, beside a bare QXmlStreamReader parse of
// the same file (every element and attribute visited) in the same run, with the memory the
// open project holds. Prints the figures and their ratios; the goals: an open within 1.1x of
// the bare parse, a project in memory of at most 1.5x its file.
//
//   bench_projectmodel [tables] [fields] [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <malloc.h>
#include <unistd.h>

#include "projectmodel/core/tmodel.h"

namespace {

QVariant Value(const TModelPropTable& P, int I, int Salt) {
  const QVariant Def = P.DefaultValue(I);
  switch (P.At(I).Type) {
    case PmText: return QStringLiteral("%1 value %2").arg(P.Name(I)).arg(Salt);
    case PmBool: return !Def.toBool();
    case PmInt: return Def.toInt() + 1 + Salt % 97;
    case PmInt64: return Def.toLongLong() + 1 + Salt;
    case PmFloat: return Def.toDouble() + 0.5;
    case PmVariant: return QStringLiteral("v%1").arg(Salt);
  }
  return {};
}

void FillAll(TModelObject& O, int Salt, std::initializer_list<int> Keep) {
  const TModelPropTable& P = O.Props();
  for (int I = 0; I < P.Count(); ++I) {
    if (std::find(Keep.begin(), Keep.end(), I) != Keep.end()) continue;
    if (P.At(I).Flags & (PmNoFile | PmSecret)) continue;
    O.Store(I, Value(P, I, Salt));
  }
}

// Bytes of the heap in use.
double HeapMiB() { return mallinfo2().uordblks / 1048576.0; }

// What any reader of the file must do at least: every token, every attribute.
qint64 BareParse(const QByteArray& AData) {
  QXmlStreamReader R(AData);
  qint64 Count = 0;
  while (!R.atEnd()) {
    if (R.readNext() == QXmlStreamReader::StartElement)
      for (const QXmlStreamAttribute& A : R.attributes()) Count += A.value().size();
  }
  if (R.hasError()) std::fprintf(stderr, "bare parse failed: %s\n", qPrintable(R.errorString()));
  return Count;
}

template <class F>
double BestMs(int ARounds, F&& ARun) {
  double Best = 1e18;
  for (int I = 0; I < ARounds; ++I) {
    QElapsedTimer T;
    T.start();
    ARun();
    Best = std::min(Best, T.nsecsElapsed() / 1e6);
  }
  return Best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const int Tables = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int Fields = argc > 2 ? std::atoi(argv[2]) : 20;
  const int Rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  qputenv("CORVANE_SECRET_STORE", "file");
  QTemporaryDir Dir;
  qputenv("CORVANE_REGISTRY_DIR", Dir.path().toUtf8());
  TModel::SetBackupLimitSource([] { return 0; });  // no history copies in the timings

  TModel Source;
  Source.NewProject(QStringLiteral("bench"));
  FillAll(*Source.Project(), 0, {PrjP_ProjectId});
  const auto Db = Source.Project()->EnsureDatabase();
  FillAll(*Db, 0, {});
  for (int T = 0; T < Tables; ++T) {
    const auto Table = Db->AddTable(QStringLiteral("Table%1").arg(T), QStringLiteral("TABLE"));
    FillAll(*Table, T, {TblP_TableName, TblP_TableType, TblP_ReportType, TblP_DisplayOrder});
    for (int F = 0; F < Fields; ++F) {
      const auto Field = Table->AddField(QStringLiteral("Field%1").arg(F));
      FillAll(*Field, T * Fields + F, {FldP_FieldName, FldP_DisplayOrder});
    }
  }
  const QString File = Dir.filePath(QStringLiteral("bench.vnx"));

  const double SaveMs = BestMs(Rounds, [&] {
    if (!Source.Save(File)) std::fprintf(stderr, "save failed: %s\n", qPrintable(Source.LastError()));
  });
  QFile In(File);
  In.open(QIODevice::ReadOnly);
  const QByteArray Data = In.readAll();
  In.close();

  // The memory an open project holds (heap in use with the model, and without it), and what
  // the bare parse keeps once done: nothing but the file's bytes.
  double ModelMiB = 0;
  {
    const double Before = HeapMiB();
    TModel Kept;
    Kept.Open(File, false);
    ModelMiB = HeapMiB() - Before;
  }
  double BareMiB = 0;
  {
    const double Before = HeapMiB();
    BareParse(Data);
    BareMiB = HeapMiB() - Before;
  }

  qint64 Sink = 0;
  // The two take turns, so that a load on the machine that comes and goes meets both alike.
  double BareMs = 1e18, OpenMs = 1e18;
  for (int I = 0; I < Rounds; ++I) {
    BareMs = std::min(BareMs, BestMs(1, [&] { Sink += BareParse(Data); }));
    // Only the open is timed: each round's model is freed after its clock stopped.
    auto M = std::make_unique<TModel>();
    QElapsedTimer T;
    T.start();
    if (!M->Open(File, false)) std::fprintf(stderr, "open failed: %s\n", qPrintable(M->LastError()));
    OpenMs = std::min(OpenMs, T.nsecsElapsed() / 1e6);
  }

  std::printf("project: %d tables x %d fields, every property set; file %.1f MiB\n", Tables, Fields,
              Data.size() / 1048576.0);
  std::printf("save (project model):           %9.1f ms\n", SaveMs);
  std::printf("bare parse (QXmlStreamReader):  %9.1f ms\n", BareMs);
  std::printf("open (project model):           %9.1f ms\n", OpenMs);
  std::printf("open / bare parse:              %9.2f x   (goal: at most 1.1x)\n", OpenMs / BareMs);
  std::printf("save / bare parse:              %9.2f x\n", SaveMs / BareMs);
  std::printf("memory of the open project:     %9.1f MiB  (%.2f x the file; goal: at most 1.5x)\n", ModelMiB,
              ModelMiB * 1048576.0 / Data.size());
  std::printf("memory kept by the bare parse:  %9.1f MiB  (besides the file's %.1f MiB)\n", BareMiB,
              Data.size() / 1048576.0);
  return Sink < 0 ? 1 : 0;
}
