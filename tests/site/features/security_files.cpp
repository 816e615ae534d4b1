// Uploaded files on the shared sites: kept under App_Data under names no one guesses, and served
// only by /Files, to those who may view the row that holds the file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <functional>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// bob (Default), alice (Editors, above him), otto (Default, owner of no note) and kim (no right
// on the notes), each logged in.
void LogInTheReaders(const QString& kind, const std::function<QString(const QString&)>& url, Http& bob, Http& alice, Http& otto, Http& kim) {
  Exec(kind, "DELETE FROM sec_users WHERE id = 32");
  Exec(kind, "INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (32, 'otto', '" + passwordhash::Hash("Otto-Pw32") +
                 "', 0, 'otto@example.com', 1)");
  // The sessions other tests left open count against the users' limit of two.
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2, 8)");
  ASSERT_EQ(LogIn(bob, url("/Login"), "bob", "Bob-Pw2").status, 302);
  ASSERT_EQ(LogIn(alice, url("/Login"), "alice", "Alice-Pw1").status, 302);
  ASSERT_EQ(LogIn(otto, url("/Login"), "otto", "Otto-Pw32").status, 302);
  ASSERT_EQ(LogIn(kim, url("/Login"), "kim", "Kim-Pw8").status, 302);
}

void ServesFilesOnlyToThoseWhoMayViewTheirRow(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with a file%'");
  Http bob, alice, otto, kim, anonymous;
  LogInTheReaders(kind, url, bob, alice, otto, kim);
  if (::testing::Test::HasFatalFailure()) return;

  bob.Get(url("/SecNotes/Create"));
  Response r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with a file of bob"}}, {{"Att_Upload", "mine.txt", "bob's own words"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  bob.Get(url("/SecNotes/Create"));
  r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with a file of bob, as a page"}},
                    {{"Att_Upload", "page.html", "<script>document.title = 'ran'</script>"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString id = Value(kind, "SELECT id FROM sec_notes WHERE body = 'with a file of bob'");
  const QString stored = Value(kind, "SELECT att FROM sec_notes WHERE id = " + id);
  ASSERT_TRUE(QRegularExpression("^[0-9a-f]{16}-mine\\.txt$").match(stored).hasMatch()) << stored.toStdString();
  // Kept under App_Data, in the project's upload folder, and not under wwwroot.
  EXPECT_EQ(testsupport::ReadAll(SiteDir(kind) + "/App_Data/uploads/" + stored), QByteArray("bob's own words"));
  EXPECT_FALSE(QFile::exists(SiteDir(kind) + "/wwwroot/uploads/" + stored));
  EXPECT_EQ(GetAs(anonymous, url("/uploads/" + stored)).status, "404");
  EXPECT_EQ(GetAs(anonymous, url("/App_Data/uploads/" + stored)).status, "404");

  // The view page links the file through /Files.
  const QString file = "/Files?o=SecNotes&f=Att&k0=" + id + "&n=" + stored;
  r = bob.Get(url("/SecNotes/Details?k0=" + id));
  EXPECT_TRUE(r.body.contains("href=\"" + QString(file).replace("&", "&amp;") + "\"")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(">mine.txt</a>")) << "shown by its posted name";

  // bob, and alice above him, get it as an attachment of its type; otto (Default, not its owner)
  // finds no such file, kim (no right on the notes) is refused, a visitor is sent to log in.
  for (Http* who : {&bob, &alice}) {
    const Answer a = GetAs(*who, url(file));
    EXPECT_EQ(a.status, "200");
    EXPECT_EQ(a.body, QByteArray("bob's own words"));
    EXPECT_TRUE(a.headers.value("content-type").startsWith("text/plain")) << a.headers.value("content-type").toStdString();
    EXPECT_TRUE(a.headers.value("content-disposition").startsWith("attachment; filename=mine.txt"))
        << a.headers.value("content-disposition").toStdString();
    EXPECT_EQ(a.headers.value("x-content-type-options"), "nosniff");
  }
  EXPECT_EQ(GetAs(otto, url(file)).status, "404");
  EXPECT_EQ(GetAs(kim, url(file)).status, "403");
  const Answer visitor = GetAs(anonymous, url(file));
  EXPECT_EQ(visitor.status, "302");
  EXPECT_TRUE(visitor.headers.value("location").contains("/Login")) << visitor.headers.value("location").toStdString();

  // Only a file the row names, from its own folder.
  const QString page = Value(kind, "SELECT att FROM sec_notes WHERE body = 'with a file of bob, as a page'");
  for (const QString& other : {"/Files?o=SecNotes&f=Att&k0=" + id + "&n=" + page, "/Files?o=SecNotes&f=Att&k0=" + id + "&n=..%2F..%2FProgram.cs",
                               "/Files?o=SecNotes&f=Body&k0=" + id + "&n=" + stored, "/Files?o=SecUsers&f=Att&k0=" + id + "&n=" + stored}) {
    SCOPED_TRACE(other.toStdString());
    EXPECT_EQ(GetAs(bob, url(other)).status, "404");
  }
  // A page among the files is never run as one of the site.
  const QString pageId = Value(kind, "SELECT id FROM sec_notes WHERE body = 'with a file of bob, as a page'");
  const Answer html = GetAs(bob, url("/Files?o=SecNotes&f=Att&k0=" + pageId + "&n=" + page));
  EXPECT_EQ(html.status, "200");
  EXPECT_TRUE(html.headers.value("content-disposition").startsWith("attachment"));
  EXPECT_TRUE(html.headers.value("content-security-policy").contains("sandbox")) << html.headers.value("content-security-policy").toStdString();
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with a file%'");
}


// A 16 x 8 PNG image.
const char* const kImage = "89504e470d0a1a0a0000000d49484452000000100000000808020000007f14e8c00000001349444154789c6338212747126218d5400b0d00e4558201c44aef8d0000000049454e44ae426082";

// Bytes that are no text: a nul, bytes no UTF-8 text holds, and a quote.
const QByteArray kSeal = QByteArray::fromHex("00ff80fe27736561");

// A binary column's value as lower-case hex, as each kind spells it.
QString Hex(const QString& kind, const QString& column, const QString& id) {
  const QString hex = kind == "postgresql" ? "encode(%1, 'hex')" : "LOWER(HEX(%1))";
  return Value(kind, "SELECT " + hex.arg(column) + " FROM sec_notes WHERE id = " + id);
}

// An answer whose body is taken byte for byte (curl writes it into a file).
Answer GetBytes(const Http& http, const QString& address) {
  const QString file = QDir::temp().filePath("corvane-site-bytes-" + QString::number(QCoreApplication::applicationPid()));
  QFile::remove(file);
  Answer a = GetAs(http, address, {"-o", file});
  a.body = testsupport::ReadAll(file);
  QFile::remove(file);
  return a;
}

// The width and height a PNG's header gives.
QSize PngSize(const QByteArray& png) {
  if (png.size() < 24 || !png.startsWith("\x89PNG")) return {};
  const auto at = [&](int i) { return (uchar(png[i]) << 24) | (uchar(png[i + 1]) << 16) | (uchar(png[i + 2]) << 8) | uchar(png[i + 3]); };
  return QSize(at(16), at(20));
}

// Files kept in the row's binary columns: uploaded into them, linked from the list and view pages
// (images as images, one made to fit its view tag's size), served by /Files with the row's rights,
// kept by an edit that uploads none.
void KeepsFilesInBinaryColumns(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with blobs%'");
  Http bob, alice, otto, kim, anonymous;
  LogInTheReaders(kind, url, bob, alice, otto, kim);
  if (::testing::Test::HasFatalFailure()) return;
  const QByteArray image = QByteArray::fromHex(kImage);
  ASSERT_EQ(PngSize(image), QSize(16, 8));

  // A page is no image: refused, and nothing is stored.
  bob.Get(url("/SecNotes/Create"));
  Response r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with blobs, refused"}}, {{"Pic_Upload", "page.html", "<script>1</script>"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("png, gif")) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM sec_notes WHERE body = 'with blobs, refused'"), "0");

  bob.Get(url("/SecNotes/Create"));
  r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with blobs of bob"}},
                    {{"Pic_Upload", "red.png", image}, {"Shot_Upload", "red.png", image}, {"Doc_Upload", "words.txt", "plain words"},
                     {"Seal_Upload", "seal.bin", kSeal}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString id = Value(kind, "SELECT id FROM sec_notes WHERE body = 'with blobs of bob'");
  ASSERT_FALSE(id.isEmpty());
  // The columns hold the files themselves.
  EXPECT_EQ(Hex(kind, "pic", id), QString(kImage));
  EXPECT_EQ(Hex(kind, "shot", id), QString(kImage));
  EXPECT_EQ(Hex(kind, "doc", id), QString(QByteArray("plain words").toHex()));
  EXPECT_EQ(Hex(kind, "seal", id), QString(kSeal.toHex())) << "the file's bytes, not its name";

  const QString file = "/Files?o=SecNotes&f=%1&k0=" + id;
  const auto encoded = [](QString s) { return s.replace("&", "&amp;"); };
  const Response view = bob.Get(url("/SecNotes/Details?k0=" + id));
  ASSERT_EQ(view.status, 200);
  // "Resize image" on: the site fits the image, the page draws it at the size it gets; off: the
  // image as stored, drawn at the tag's size.
  EXPECT_TRUE(view.body.contains("<img src=\"" + encoded(file.arg("Pic") + "&s=1") + "\" alt=\"\" />")) << view.body.toStdString();
  EXPECT_TRUE(view.body.contains("<img src=\"" + encoded(file.arg("Shot")) + "\" alt=\"\" width=\"4\" height=\"4\" />")) << view.body.toStdString();
  EXPECT_TRUE(view.body.contains("<a href=\"" + encoded(file.arg("Doc")) + "\" download>11 bytes</a>")) << view.body.toStdString();
  EXPECT_TRUE(view.body.contains("<a href=\"" + encoded(file.arg("Seal")) + "\" download>8 bytes</a>")) << view.body.toStdString();
  const Response list = bob.Get(url("/SecNotes"));
  EXPECT_TRUE(list.body.contains("<a href=\"" + encoded(file.arg("Doc")) + "\" download>")) << list.body.toStdString();

  for (Http* who : {&bob, &alice}) {
    const Answer fitted = GetBytes(*who, url(file.arg("Pic") + "&s=1"));
    EXPECT_EQ(fitted.status, "200");
    EXPECT_EQ(fitted.headers.value("content-type"), "image/png");
    EXPECT_EQ(PngSize(fitted.body), QSize(4, 2));
    const Answer whole = GetBytes(*who, url(file.arg("Shot") + "&s=1"));
    EXPECT_EQ(whole.status, "200");
    EXPECT_EQ(whole.body, image) << "not made to fit: its view tag does not resize";
    const Answer doc = GetAs(*who, url(file.arg("Doc")));
    EXPECT_EQ(doc.status, "200");
    EXPECT_EQ(doc.body, QByteArray("plain words"));
    EXPECT_EQ(doc.headers.value("content-type"), "application/octet-stream");
    EXPECT_TRUE(doc.headers.value("content-disposition").startsWith("attachment; filename=doc")) << doc.headers.value("content-disposition").toStdString();
    EXPECT_EQ(doc.headers.value("x-content-type-options"), "nosniff");
    EXPECT_TRUE(doc.headers.value("content-security-policy").contains("sandbox"));
    const Answer seal = GetBytes(*who, url(file.arg("Seal")));
    EXPECT_EQ(seal.status, "200");
    EXPECT_EQ(seal.body, kSeal);
  }
  // otto (not its owner) finds no such file, kim (no right on the notes) is refused, a visitor is
  // sent to log in; a row that is not there has no file.
  for (const QString& f : {"Pic", "Doc"}) {
    SCOPED_TRACE(f.toStdString());
    EXPECT_EQ(GetAs(otto, url(file.arg(f))).status, "404");
    EXPECT_EQ(GetAs(kim, url(file.arg(f))).status, "403");
    EXPECT_EQ(GetAs(anonymous, url(file.arg(f))).status, "302");
  }
  EXPECT_EQ(GetAs(bob, url("/Files?o=SecNotes&f=Doc&k0=999999")).status, "404");

  // An edit that uploads nothing keeps the files; one that uploads a file replaces that one only.
  r = Submit(alice, url("/SecNotes/Edit?k0=" + id), {{"Item.Body", "with blobs of bob, edited"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Hex(kind, "pic", id), QString(kImage));
  EXPECT_EQ(Hex(kind, "doc", id), QString(QByteArray("plain words").toHex()));
  EXPECT_EQ(Hex(kind, "seal", id), QString(kSeal.toHex()));
  alice.Get(url("/SecNotes/Edit?k0=" + id));
  r = alice.PostFiles(url("/SecNotes/Edit?k0=" + id), {{"Item.Body", "with blobs of bob, edited"}}, {{"Doc_Upload", "new.txt", "new words"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Hex(kind, "doc", id), QString(QByteArray("new words").toHex()));
  EXPECT_EQ(Hex(kind, "pic", id), QString(kImage));
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with blobs%'");
}

}  // namespace

TEST_F(SiteSqlite, SecurityServesAnUploadedFileOnlyToThoseWhoMayViewItsRow) {
  ServesFilesOnlyToThoseWhoMayViewTheirRow("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityServesAnUploadedFileOnlyToThoseWhoMayViewItsRow) {
  ServesFilesOnlyToThoseWhoMayViewTheirRow("postgresql", [](const QString& p) { return Url(p); });
}

TEST_F(SiteSqlite, SecurityKeepsFilesInBinaryColumnsWithTheRowsRights) {
  KeepsFilesInBinaryColumns("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityKeepsFilesInBinaryColumnsWithTheRowsRights) {
  KeepsFilesInBinaryColumns("postgresql", [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SecurityKeepsFilesInBinaryColumnsWithTheRowsRights) {
  KeepsFilesInBinaryColumns("mysql", [](const QString& p) { return Url(p); });
}

}  // namespace sitetest
