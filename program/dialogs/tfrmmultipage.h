#pragma once
// The multi-page dialog: the pages of a multi-page form, each with its caption to edit. The
// caller fills it, runs it and reads the captions on OK.
#include <QDialog>
#include <QStringList>

class QTreeWidget;

class TfrmMultiPage : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMultiPage(QWidget* AParent = nullptr);
  void AddPage(int ANumber, const QString& ACaption);
  // The captions of all pages, in page order.
  QStringList Captions() const;
  bool Execute();
  QTreeWidget* tlCaption() const { return FCaptions; }

 private:
  QTreeWidget* FCaptions;
};
