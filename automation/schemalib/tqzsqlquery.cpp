/*
 * Runs a client's SQL statement through one of two query components, ADOQuery3 or UniQuery3, of a
 * data module that is referenced only weakly. Setting SQL while a connection is up chooses the
 * component and has to come first; Open then executes the text and leaves the result there for the
 * navigation and field members. Statement, result and end flag live in the component, so query
 * objects bound to the same one share them. Failures are raised as EComError and pass through
 * Guard.
 */
#include "automation/schemalib/tqzsqlquery.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "automation/schemalib/tqzdatamodule.h"
#include "automation/schemalib/tqzsqlobjects.h"

TqzSQLQuery::TqzSQLQuery() : TComObject(QzLibrary().Class(CLSID_qzSQLQuery)) {}

TqzSQLQuery::~TqzSQLQuery() {
  // Closes the bound result when its module still lives; a freed module is left alone.
  if (FBound) {
    if (std::shared_ptr<TQzDataModule> dm = FDataModule.lock()) {
      (FAdo ? dm->ADOQuery3 : dm->UniQuery3).CloseResult();
    }
  }
}

TQzQueryComponent& TqzSQLQuery::Component(std::shared_ptr<TQzDataModule>* Keep) {
  if (!FBound) {
    throw EComError(QStringLiteral(
        "The query is not bound to a connection: set SQL while a connection object is connected"));
  }
  *Keep = FDataModule.lock();
  if (!*Keep) {
    throw EComError(QStringLiteral(
        "The connection object whose connection this query used has been freed"));
  }
  // The reference points into the module, so it may be used only while the caller still holds
  // Keep.
  return FAdo ? (*Keep)->ADOQuery3 : (*Keep)->UniQuery3;
}

QSqlQuery& TqzSQLQuery::Result(std::shared_ptr<TQzDataModule>* Keep) {
  TQzQueryComponent& c = Component(Keep);
  if (!c.Query) throw EComError(QStringLiteral("The query is not open"));
  return *c.Query;
}

// Valid indexes run from 0 to the column count minus one: with three columns, 2 passes and 3
// raises.
int TqzSQLQuery::CheckIndex(QSqlQuery& Q, LONG Index) {
  const int count = Q.record().count();
  if (Index < 0 || Index >= count) {
    throw EComError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  }
  return int(Index);
}

HRESULT TqzSQLQuery::put_SQL(BSTR Value) {
  return Guard([&] {
    // Stored before the connection is looked up, so get_SQL returns this text even when nothing is
    // connected.
    FSQL = BstrToQString(Value);
    std::shared_ptr<TQzDataModule> dm = QzCurrentDataModule();
    if (!dm) return;
    // The direct connection wins when both kinds are connected.
    if (dm->Dm.Connected()) {
      FAdo = false;
    } else if (dm->Dm.AdoConnected()) {
      FAdo = true;
    } else {
      return;  // the earlier binding stays
    }
    FDataModule = dm;
    FBound = true;
    TQzQueryComponent& c = FAdo ? dm->ADOQuery3 : dm->UniQuery3;
    c.CloseResult();
    c.Sql = FSQL;
  });
}

HRESULT TqzSQLQuery::get_SQL(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FSQL);
  });
}

HRESULT TqzSQLQuery::Open() {
  return Guard([&] {
    std::shared_ptr<TQzDataModule> keep;
    TQzQueryComponent& c = Component(&keep);
    // The old result goes before the new statement runs, so rows of an earlier statement can't be
    // read after a failure.
    c.CloseResult();
    const QSqlDatabase db = FAdo ? keep->Dm.ADOConnection1() : keep->Dm.UniConnection1();
    auto q = std::make_unique<QSqlQuery>(db);
    // The statement is the client's own, run as given on the client's own connection.
    if (!q->exec(c.Sql)) {
      const QString message = q->lastError().text().trimmed();
      throw EComError(message.isEmpty() ? QStringLiteral("The statement failed") : message);
    }
    // Moves onto the first row at once, so the client can read values without calling Next. With
    // no rows, the end flag is set immediately.
    c.Eof = !q->first();
    c.Query = std::move(q);
  });
}

HRESULT TqzSQLQuery::Next() {
  return Guard([&] {
    std::shared_ptr<TQzDataModule> keep;
    QSqlQuery& q = Result(&keep);
    TQzQueryComponent& c = Component(&keep);
    // With two rows, Open stands on the first, one Next reaches the second, another sets the end
    // flag, and further calls do nothing.
    if (!c.Eof) c.Eof = !q.next();
  });
}

HRESULT TqzSQLQuery::First() {
  return Guard([&] {
    std::shared_ptr<TQzDataModule> keep;
    QSqlQuery& q = Result(&keep);
    Component(&keep).Eof = !q.first();
  });
}

HRESULT TqzSQLQuery::get_Eof(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    std::shared_ptr<TQzDataModule> keep;
    // Asks for the component, not the result, so a bound query that isn't open answers true
    // instead of raising.
    TQzQueryComponent& c = Component(&keep);
    *Value = (!c.Query || c.Eof) ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TqzSQLQuery::Close() {
  return Guard([&] {
    std::shared_ptr<TQzDataModule> keep;
    // The statement text stays in the component, so Open can run it again.
    Component(&keep).CloseResult();
  });
}

HRESULT TqzSQLQuery::get_FieldCount(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    std::shared_ptr<TQzDataModule> keep;
    *Value = Result(&keep).record().count();
  });
}

HRESULT TqzSQLQuery::GetName(LONG Index, BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    std::shared_ptr<TQzDataModule> keep;
    QSqlQuery& q = Result(&keep);
    *Value = SysAllocQString(q.record().fieldName(CheckIndex(q, Index)));
  });
}

HRESULT TqzSQLQuery::IsBlob(LONG Index, VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    std::shared_ptr<TQzDataModule> keep;
    QSqlQuery& q = Result(&keep);
    // Judged by the column's type, not by a value, so no current row is needed.
    const QSqlField f = q.record().field(CheckIndex(q, Index));
    *Value = f.metaType().id() == QMetaType::QByteArray ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TqzSQLQuery::GetValue(LONG Index, VARIANT* Value) {
  return Guard([&] {
    CheckPointer(Value);
    VariantInit(Value);
    std::shared_ptr<TQzDataModule> keep;
    QSqlQuery& q = Result(&keep);
    const int i = CheckIndex(q, Index);
    // An empty result, or one stepped past its end, still has columns and passes the index check,
    // so the row is tested separately.
    if (!q.isValid()) throw EComError(QStringLiteral("The query has no current row"));
    const QVariant v = q.value(i);
    const bool blob = q.record().field(i).metaType().id() == QMetaType::QByteArray;
    // Tested before the blob case, so a NULL picture creates no file.
    if (v.isNull()) {
      TOleVariant::Null().Detach(Value);
    } else if (blob) {
      // The client gets the path of a PNG file, not the bytes; data that can't be decoded as an
      // image gives Null.
      const QString png = SavePng(v.toByteArray());
      (png.isEmpty() ? TOleVariant::Null() : TOleVariant(png)).Detach(Value);
    } else if (v.metaType().id() == QMetaType::QString) {
      // Strips only trailing NUL characters: "ab" followed by two NULs becomes "ab", while one
      // inside the text stays.
      QString s = v.toString();
      while (s.endsWith(QChar(0))) s.chop(1);
      TOleVariant(s).Detach(Value);
    } else {
      TOleVariant::FromQVariant(v).Detach(Value);
    }
  });
}

QString TqzSQLQuery::SavePng(const QByteArray& Bytes) {
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (reader.format().isEmpty()) return {};  // no image format recognised: Null
  const QImage image = reader.read();
  if (image.isNull()) return {};
  // The folder is made for the first decoded image and reused, so paths returned for earlier rows
  // stay valid while the object lives.
  if (!FImageDir) {
    // QTemporaryDir makes the folder 0700: the pictures are the client's alone.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qzsqlx2-XXXXXX");
    if (!dir->isValid()) {
      throw EComError(QStringLiteral("Cannot create a temporary folder for the image: %1").arg(dir->errorString()));
    }
    FImageDir = std::move(dir);
  }
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The counter is never reset and is written in hexadecimal, so the tenth name is appA and the
    // twenty-sixth app1A.
    const QString base = FImageDir->filePath("app" + QString::number(++FImageCount, 16).toUpper());
    QFile tmp(base + ".tmp");
    // NewOnly makes opening fail if the file exists, so a taken name leads to the next number.
    // Other open failures take the same route, hence the limit on attempts.
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
    tmp.close();
    const QString png = base + ".png";
    // QFile::rename doesn't overwrite an existing target, so this claims the PNG name before the
    // image is saved over the empty file.
    if (!QFile::rename(base + ".tmp", png)) {
      QFile::remove(base + ".tmp");
      throw EComError(QStringLiteral("Cannot create the image file %1").arg(png));
    }
    // A partly written picture is removed before the error is raised.
    if (!image.save(png, "PNG")) {
      QFile::remove(png);
      throw EComError(QStringLiteral("Cannot write the image file %1").arg(png));
    }
    return png;
  }
  throw EComError(QStringLiteral("Cannot create a temporary file for the image"));
}
