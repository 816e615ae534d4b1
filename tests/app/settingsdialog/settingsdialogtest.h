/*
 * Stands in for a project behind the settings dialog, with plain containers that a test fills
 * before the dialog reads them and inspects afterwards. Settings written by the dialog go back
 * into the same map it reads from, so a later load sees them. Requests to add or edit a custom
 * field change no field list; they are only logged, and their outcome is whatever the test has
 * set. The text helpers supply the base folder and small definition documents.
 */
#pragma once
// A project stand-in for the settings dialog's tests and a few helpers.
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/settingsdialog/tfrmsetting.h"
#include "app/settingsdialog/tsettingdialogmodel.h"
#include "support/testsupport.h"
#include "ui/tscripteddialogservice.h"

class TFakeSettingModel : public TSettingDialogModel {
 public:
  QVariant GetSetting(const QString& name) override { return Settings.value(name); }
  void SetSetting(const QString& name, const QVariant& value) override {
    // Settings keeps the latest value per name, while Written gets an entry for each write,
    // repeats included, in call order.
    Settings.insert(name, value);
    Written << name;
  }
  QString AuditTrailTable() override { return AuditTable; }
  QStringList FieldNames(const QString& table) override { return Fields.value(table); }
  // The tables are the keys of Fields, so a table exists even with an empty field list. QMap
  // returns them sorted by name, not in the order they were added.
  QStringList TableNames() override { return Fields.keys(); }
  QString CurrentTableName() override { return CurrentTable; }
  QString CurrentFieldName() override { return CurrentField; }
  QString CurrentFieldExpression() override { return Expression; }
  bool AddCustomField(const QString& table, const QString& name, const QString& expression) override {
    Calls << QStringLiteral("Add|%1|%2|%3").arg(table, name, expression);
    return Succeed;
  }
  bool EditCustomField(const QString& table, const QString& field, const QString& expression) override {
    Calls << QStringLiteral("Edit|%1|%2|%3").arg(table, field, expression);
    return Succeed;
  }
  QString LastError() override { return Error; }
  // Bookmarks counts the open ones: back at 0, each set was matched by a goto. No table or field
  // is restored here.
  void SetBookmark() override { ++Bookmarks; }
  void GotoBookmark() override { --Bookmarks; }

  QMap<QString, QVariant> Settings;
  QStringList Written;
  QString AuditTable;
  QMap<QString, QStringList> Fields;
  QString CurrentTable;
  QString CurrentField;
  QString Expression;
  bool Succeed = true;
  QString Error;
  QStringList Calls;
  int Bookmarks = 0;
};

inline QString BaseFolder() { return testsupport::SourceDir() + QStringLiteral("/basefolder/"); }

// A definition document as text, with one <section> per argument.
inline QString SettingText(const QStringList& sections) {
  // The sections are joined as they are, without escaping, so each argument must already be a
  // complete, well-formed element.
  return QStringLiteral("<?xml version=\"1.0\"?><qz-setting name=\"t\">") + sections.join(QString()) +
         QStringLiteral("</qz-setting>");
}
