#pragma once
// Records what the program asks the desktop to open, instead of opening it.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class TOpenedUrls : public QObject {
  Q_OBJECT
 public:
  TOpenedUrls() {
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~TOpenedUrls() override {
    for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> Urls;
 public slots:
  void Open(const QUrl& AUrl) { Urls << AUrl; }
};
