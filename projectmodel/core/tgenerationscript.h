#pragma once
// The generation script: the JSON file the generator reads (its format: docs/generation-script.md).
// It holds every setting of the objects to generate and never a password.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "projectmodel/core/tmodelproject.h"

class TGenerationScript {
 public:
  static constexpr int Format = 2;

  struct TPaths {
    QString ProjectFile;
    QString OutputFolder;
    QString TemplateFolder;
    QString BaseFolder;
  };

  // The kind of database: "sqlite", "postgresql", "mysql", "sqlserver", "oracle", "access", "odbc".
  // ADatabase: the project's database or a linked one.
  static QString DatabaseKind(const TModelObject& ADatabase);
  // The connection string for the site's ADO.NET provider of the kind, without the password;
  // a relative SQLite file is taken from AProjectFolder. Empty for kinds the site cannot reach
  // (Oracle, Access, ODBC: an ODBC string may hold a password).
  static QString ConnectionString(const TModelObject& ADatabase, const QString& AProjectFolder);
  // The environment variable the site reads the database password from; empty for kinds
  // without one.
  static QString PasswordVariable(const TModelProject& AProject, const TModelDatabase& ADatabase);
  // The variables of the linked databases, one per linked database in their order ("" for kinds
  // without a password): the project's part, then the database's DbVar (else its name, else
  // "LINK" and its position), then "_DB_PASSWORD"; each distinct from the others and the main one.
  static QStringList LinkPasswordVariables(const TModelProject& AProject);
  // A linked database's part of its variables: its DbVar, else its name, else "LINK" and its
  // 1-based position, each in the upper-case variable form.
  static QString LinkVariablePart(const TModelObject& ALink, int APosition);

  // The script's text. AProgress gets one line per object written and answers false to stop;
  // then the text is empty and AStopped true.
  static QByteArray Build(const TModelProject& AProject, const TPaths& APaths, bool AGenAll,
                          const std::function<bool(const QString&)>& AProgress, bool& AStopped);
};
