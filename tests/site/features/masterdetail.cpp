// Master/detail pages on the shared sites: the setup step and the tests.
//
// md_teams (key league + code) is the master of md_players, joined on both key columns
// (integrity, cascade update), and of md_notes, joined on the code alone (integrity, cascade
// delete). A trigger keeps the team named "Kept" from being deleted, so that a cascade can fail
// after its details are gone.
//
// md_leagues -> md_clubs (on the league code) -> md_members (on league and club) carry deletes and
// key changes down both levels; md_trophies guard their club (integrity), so a cascade that reaches
// them is refused as a whole. md_units is a tree of its own (cascade delete by parent), with a loop.
// md_reader (level Default) may do everything with leagues, only list clubs, list, view and add
// members, and nothing with trophies.
#include <QRegularExpression>
#include <functional>

#include "projectmodel/core/tmodelproject.h"
#include "projectmodel/core/tpasswordhash.h"
#include "site/sitefixture.h"

namespace sitetest {

namespace {

const QStringList kTables = {"md_teams", "md_players", "md_notes", "md_leagues", "md_clubs", "md_members", "md_trophies", "md_units"};
const char* const kReader = "md_reader";
const char* const kReaderPassword = "Md-Reader-9";

void CreateTables(const QString& kind) {
  const QString serial = kind == "sqlite" ? "INTEGER PRIMARY KEY" : kind == "postgresql" ? "SERIAL PRIMARY KEY"
                                                                                          : "INT AUTO_INCREMENT PRIMARY KEY";
  if (kind == "postgresql") Exec(kind, "DROP FUNCTION IF EXISTS md_keep() CASCADE");
  for (const QString& t : kTables) Exec(kind, "DROP TABLE IF EXISTS " + t);
  Exec(kind, "CREATE TABLE md_teams (league VARCHAR(10) NOT NULL, code VARCHAR(10) NOT NULL, name VARCHAR(40) NOT NULL, "
             "PRIMARY KEY (league, code))");
  Exec(kind, "CREATE TABLE md_players (player_id " + serial + ", league VARCHAR(10), team VARCHAR(10), name VARCHAR(40) NOT NULL)");
  Exec(kind, "CREATE TABLE md_notes (note_id " + serial + ", team_code VARCHAR(10), body VARCHAR(80) NOT NULL)");
  Exec(kind, "INSERT INTO md_teams VALUES ('L1', 'A', 'Alpha'), ('L1', 'B', 'Bravo'), ('L1', 'C', 'Kept'), "
             "('L1', 'D', 'Delta'), ('L1', 'F', 'Foxtrot'), ('L2', 'A', 'Other Alpha')");
  // Lee plays for A of the other league: the two-column join keeps him off L1's A.
  Exec(kind, "INSERT INTO md_players (league, team, name) VALUES ('L1', 'A', 'Ann'), ('L1', 'A', 'Abe'), "
             "('L2', 'A', 'Lee'), ('L1', 'D', 'Dan')");
  Exec(kind, "INSERT INTO md_notes (team_code, body) VALUES ('A', 'alpha note'), ('B', 'b one'), ('B', 'b two'), "
             "('C', 'kept note')");
  Exec(kind, "CREATE TABLE md_leagues (code VARCHAR(10) PRIMARY KEY, name VARCHAR(40) NOT NULL)");
  Exec(kind, "CREATE TABLE md_clubs (league VARCHAR(10) NOT NULL, code VARCHAR(10) NOT NULL, name VARCHAR(40) NOT NULL, "
             "PRIMARY KEY (league, code))");
  Exec(kind, "CREATE TABLE md_members (member_id " + serial + ", league VARCHAR(10), club VARCHAR(10), name VARCHAR(40) NOT NULL)");
  Exec(kind, "CREATE TABLE md_trophies (trophy_id " + serial + ", league VARCHAR(10), club VARCHAR(10), title VARCHAR(40) NOT NULL)");
  Exec(kind, "CREATE TABLE md_units (unit_id INT PRIMARY KEY, parent_id INT, name VARCHAR(40) NOT NULL)");
  Exec(kind, "INSERT INTO md_leagues VALUES ('N', 'North'), ('S', 'South'), ('W', 'West')");
  Exec(kind, "INSERT INTO md_clubs VALUES ('N', 'A', 'Ajax'), ('N', 'B', 'Bears'), ('S', 'A', 'Sharks'), ('W', 'A', 'Wolves'), "
             "('W', 'B', 'Wasps')");
  Exec(kind, "INSERT INTO md_members (league, club, name) VALUES ('N', 'A', 'Ann'), ('N', 'A', 'Abe'), ('N', 'B', 'Bo'), "
             "('S', 'A', 'Sam'), ('W', 'A', 'Will')");
  Exec(kind, "INSERT INTO md_trophies (league, club, title) VALUES ('S', 'A', 'Cup'), ('W', 'B', 'Shield')");
  // 1 > 2 > 3 > 4 is a chain; 10 and 11 are each other's parent, 12 hangs below 11; 20 stands alone.
  Exec(kind, "INSERT INTO md_units VALUES (1, NULL, 'root'), (2, 1, 'two'), (3, 2, 'three'), (4, 3, 'four'), "
             "(10, 11, 'ten'), (11, 10, 'eleven'), (12, 11, 'twelve'), (20, NULL, 'alone')");
  Exec(kind, QString("DELETE FROM sec_users WHERE login = '%1'").arg(kReader));
  Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, active) VALUES (21, '%1', '%2', 0, 1)")
                 .arg(kReader, passwordhash::Hash(kReaderPassword)));
  if (kind == "sqlite")
    Exec(kind, "CREATE TRIGGER md_keep BEFORE DELETE ON md_teams WHEN OLD.name = 'Kept' BEGIN SELECT RAISE(ABORT, 'kept'); END");
  else if (kind == "postgresql") {
    Exec(kind, "CREATE FUNCTION md_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF OLD.name = 'Kept' THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$");
    Exec(kind, "CREATE TRIGGER md_keep BEFORE DELETE ON md_teams FOR EACH ROW EXECUTE FUNCTION md_keep()");
  } else
    Exec(kind, "CREATE TRIGGER md_keep BEFORE DELETE ON md_teams FOR EACH ROW BEGIN "
               "IF OLD.name = 'Kept' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'; END IF; END");
}

using UrlOf = std::function<QString(const QString&)>;

// The cells of the rows of one detail section of a view page.
QList<QStringList> SectionRows(const QString& html, const QString& id) {
  const int start = html.indexOf("id=\"" + id + "\"");
  if (start < 0) return {};
  const int end = html.indexOf("</section>", start);
  return TableRows(html.mid(start, end - start));
}

QString Count(const QString& kind, const QString& sql) { return Value(kind, "SELECT COUNT(*) FROM " + sql); }

void ShowsEachDetailTableOfTheMaster(const QString& kind, const UrlOf& url) {
  Http http;
  const Response view = http.Get(url("/MdTeams/Details?k0=L1&k1=A"));
  ASSERT_EQ(view.status, 200);
  const auto players = SectionRows(view.body, "detail-MdPlayers");
  ASSERT_EQ(players.size(), 2) << "the players of L1's A only";
  EXPECT_EQ(players[0].mid(1, 3), (QStringList{"L1", "A", "Ann"}));
  EXPECT_EQ(players[1][3], "Abe");
  const auto notes = SectionRows(view.body, "detail-MdNotes");
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0][2], "alpha note");
  // Edit links for the players (DetailEdit), none for the notes; the add link names the master.
  EXPECT_TRUE(view.body.contains(QRegularExpression(R"(href="/MdPlayers/Edit\?k0=\d+")")));
  EXPECT_FALSE(view.body.contains("/MdNotes/Edit"));
  EXPECT_TRUE(view.body.contains(R"(href="/MdPlayers/Create?master=MdTeams&amp;mk0=L1&amp;mk1=A")")) << view.body.toStdString();
  EXPECT_FALSE(view.body.contains("/MdNotes/Create"));

  // The list counts each row's details and links to them.
  const Response list = http.Get(url("/MdTeams"));
  ASSERT_EQ(list.status, 200);
  QStringList alpha, other;
  for (const QStringList& row : TableRows(list.body)) {
    if (row.value(2) == "Alpha") alpha = row;
    if (row.value(2) == "Other Alpha") other = row;
  }
  EXPECT_EQ(alpha.mid(3, 2), (QStringList{"Players (2)", "Notes (1)"}));
  EXPECT_EQ(other.mid(3, 2), (QStringList{"Players (1)", "Notes (1)"}));
  EXPECT_TRUE(list.body.contains(R"(href="/MdTeams/Details?k0=L2&amp;k1=A#detail-MdPlayers")"));
  (void)kind;
}

void AddsADetailWithTheMastersKey(const QString& kind, const UrlOf& url) {
  Http http;
  const Response form = http.Get(url("/MdPlayers/Create?master=MdTeams&mk0=L1&mk1=F"));
  ASSERT_EQ(form.status, 200);
  EXPECT_TRUE(form.body.contains(R"(value="F")")) << "the form starts with the master's values";
  // The post forges another team: the server takes the master's.
  Response r = http.Post(url("/MdPlayers/Create?master=MdTeams&mk0=L1&mk1=F"),
                         {{"Item.League", "L2"}, {"Item.Team", "A"}, {"Item.Name", "Fay"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT league FROM md_players WHERE name = 'Fay'"), "L1");
  EXPECT_EQ(Value(kind, "SELECT team FROM md_players WHERE name = 'Fay'"), "F");
  // A master that is not there, or no master of this table, adds nothing.
  for (const char* query : {"master=MdTeams&mk0=L1&mk1=Q", "master=MdTeams&mk0=L1", "master=MdNotes&mk0=1"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(http.Get(url(QString("/MdPlayers/Create?") + query)).status, 404);
    r = http.Post(url(QString("/MdPlayers/Create?") + query), {{"Item.League", "L1"}, {"Item.Team", "F"}, {"Item.Name", "Gil"}});
    EXPECT_EQ(r.status, 404);
  }
  EXPECT_EQ(Count(kind, "md_players WHERE name = 'Gil'"), "0");
}

void RefusesDetailsWithoutTheirMaster(const QString& kind, const UrlOf& url) {
  Http http;
  // On both columns: L2 has no team D.
  Response r = Submit(http, url("/MdPlayers/Create"), {{"Item.League", "L2"}, {"Item.Team", "D"}, {"Item.Name", "Ivo"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not added: no record of Teams has these values.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_players WHERE name = 'Ivo'"), "0");
  // No values for the relationship: a player of no team.
  r = Submit(http, url("/MdPlayers/Create"), {{"Item.League", ""}, {"Item.Team", ""}, {"Item.Name", "Jo"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString dan = Value(kind, "SELECT player_id FROM md_players WHERE name = 'Dan'");
  r = Submit(http, url("/MdPlayers/Edit?k0=" + dan), {{"Item.League", "L1"}, {"Item.Team", "Z"}, {"Item.Name", "Dan"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not saved: no record of Teams has these values."));
  EXPECT_EQ(Count(kind, "md_players WHERE team = 'Z'"), "0");
  r = Submit(http, url("/MdNotes/Create"), {{"Item.TeamCode", "Q"}, {"Item.Body", "lost"}});
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not added: no record of Teams has these values."));
}

void DeletesAMasterWithItsDetailsOrNotAtAll(const QString& kind, const UrlOf& url) {
  Http http;
  // Players guard their team (integrity).
  Response r = Submit(http, url("/MdTeams/Delete?k0=L1&k1=A"), {});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not deleted: it has records in Players.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_teams WHERE league = 'L1' AND code = 'A'"), "1");
  EXPECT_EQ(Count(kind, "md_notes WHERE team_code = 'A'"), "1");
  // Notes go with their team (cascade).
  r = Submit(http, url("/MdTeams/Delete?k0=L1&k1=B"), {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_teams WHERE code = 'B'"), "0");
  EXPECT_EQ(Count(kind, "md_notes WHERE team_code = 'B'"), "0");
  // The team itself cannot go after its notes went: the notes are back.
  r = Submit(http, url("/MdTeams/Delete?k0=L1&k1=C"), {});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not deleted:"));
  EXPECT_EQ(Count(kind, "md_teams WHERE code = 'C'"), "1");
  EXPECT_EQ(Count(kind, "md_notes WHERE team_code = 'C'"), "1");
}

void CarriesAMastersNewKeyToItsDetails(const QString& kind, const UrlOf& url) {
  Http http;
  Response r = Submit(http, url("/MdTeams/Edit?k0=L1&k1=D"), {{"Item.League", "L1"}, {"Item.Code", "E"}, {"Item.Name", "Echo"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT team FROM md_players WHERE name = 'Dan'"), "E");
  // A's notes hold on to its code (integrity): the players' cascade is undone with the change.
  r = Submit(http, url("/MdTeams/Edit?k0=L1&k1=A"), {{"Item.League", "L1"}, {"Item.Code", "Y"}, {"Item.Name", "Alpha"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not saved: its records in Notes would lose it.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_players WHERE league = 'L1' AND team = 'A'"), "2");
  EXPECT_EQ(Count(kind, "md_teams WHERE code = 'Y'"), "0");
}


void CarriesDeletesAndKeyChangesDownEveryLevel(const QString& kind, const UrlOf& url) {
  Http http;
  // North's new code reaches its clubs and, through their new keys, their members.
  Response r = Submit(http, url("/MdLeagues/Edit?k0=N"), {{"Item.Code", "M"}, {"Item.Name", "North"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_clubs WHERE league = 'M'"), "2");
  EXPECT_EQ(Count(kind, "md_members WHERE league = 'M' AND club = 'A'"), "2");
  EXPECT_EQ(Count(kind, "md_members WHERE league = 'N'"), "0");
  // South's club has a trophy, two levels down: nothing changes.
  r = Submit(http, url("/MdLeagues/Edit?k0=S"), {{"Item.Code", "T"}, {"Item.Name", "South"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not saved: its records in Trophies would lose it.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_leagues WHERE code = 'T'") + Count(kind, "md_clubs WHERE league = 'T'") +
                Count(kind, "md_members WHERE league = 'T'"),
            "000");
  // A delete takes both levels along, or (a trophy below) leaves every row.
  r = Submit(http, url("/MdLeagues/Delete?k0=M"), {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_clubs WHERE league = 'M'") + Count(kind, "md_members WHERE league = 'M'"), "00");
  r = Submit(http, url("/MdLeagues/Delete?k0=S"), {});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not deleted: it has records in Trophies.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_leagues WHERE code = 'S'") + Count(kind, "md_clubs WHERE league = 'S'") +
                Count(kind, "md_members WHERE name = 'Sam'"),
            "111");

  // A tree by its parent: the whole branch goes, and a loop of parents ends.
  r = Submit(http, url("/MdUnits/Delete?k0=1"), {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  r = Submit(http, url("/MdUnits/Delete?k0=10"), {});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT name FROM md_units"), "alone");
  EXPECT_EQ(Count(kind, "md_units"), "1");
}

void ShowsAndChangesDetailsByTheVisitorsRights(const QString& kind, const UrlOf& url) {
  Http anonymous, reader;
  Response r = Submit(reader, url("/Login"), {{"UserName", kReader}, {"Password", kReaderPassword}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  // West's view page: clubs listed without links for him, trophies not at all.
  for (Http* who : {&anonymous, &reader}) {
    const bool all = who == &anonymous;
    SCOPED_TRACE(all ? "anonymous" : "reader");
    const Response view = who->Get(url("/MdLeagues/Details?k0=W"));
    ASSERT_EQ(view.status, 200);
    const auto clubs = SectionRows(view.body, "detail-MdClubs");
    ASSERT_EQ(clubs.size(), 2);
    EXPECT_EQ(clubs[0][2], "Wolves");
    EXPECT_EQ(view.body.contains("/MdClubs/Details?"), all);
    EXPECT_EQ(view.body.contains("/MdClubs/Edit?"), all);
    EXPECT_EQ(SectionRows(view.body, "detail-MdTrophies").size(), all ? 1 : 0);
    EXPECT_EQ(view.body.contains("Shield"), all);
    // The clubs' list counts the members for both, the trophies only for who may list them.
    QStringList wolves;
    for (const QStringList& row : TableRows(who->Get(url("/MdClubs")).body))
      if (row.contains("Wolves")) wolves = row;
    EXPECT_TRUE(wolves.contains("Members (1)")) << wolves.join('|').toStdString();
    EXPECT_EQ(wolves.contains("Trophies (0)"), all) << wolves.join('|').toStdString();
    // Adding a member from a club he may not view answers 404, whatever he may do with members.
    EXPECT_EQ(who->Get(url("/MdMembers/Create?master=MdClubs&mk0=W&mk1=A")).status, all ? 200 : 404);
  }
  // A cascade into a table he may not change refuses the whole change.
  r = Submit(reader, url("/MdLeagues/Delete?k0=W"), {});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not deleted: you may not delete its records in Clubs.")) << r.body.toStdString();
  r = Submit(reader, url("/MdLeagues/Edit?k0=W"), {{"Item.Code", "X"}, {"Item.Name", "West"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The record was not saved: you may not change its records in Clubs.")) << r.body.toStdString();
  EXPECT_EQ(Count(kind, "md_leagues WHERE code = 'W'") + Count(kind, "md_clubs WHERE league = 'W'") +
                Count(kind, "md_members WHERE league = 'W'"),
            "121");
  // A league without clubs is his to change.
  r = Submit(reader, url("/MdLeagues/Create"), {{"Item.Code", "E"}, {"Item.Name", "East"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  r = Submit(reader, url("/MdLeagues/Delete?k0=E"), {});
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  reader.Get(url("/Logout"));
  reader.Post(url("/Logout"), {});
}

}  // namespace

QStringList MasterDetailTables(const QString& kind) {
  CreateTables(kind);
  return kTables;
}

void SetUpMasterDetail(const QString&, TModel& model) {
  SetObject(model, "md_teams", TblP_Caption, "Teams");
  SetObject(model, "md_players", TblP_Caption, "Players");
  SetObject(model, "md_notes", TblP_Caption, "Notes");
  SetObject(model, "md_teams", TblP_MultipleDetailTables, true);
  SetObject(model, "md_teams", TblP_DetailRecordCount, true);
  for (const int p : {TblP_DetailView, TblP_DetailAdd, TblP_DetailEdit}) SetObject(model, "md_players", p, true);
  SetObject(model, "md_notes", TblP_DetailView, true);
  const auto players = model.Project()->AddRelationship("md_teams", "md_players");
  ASSERT_TRUE(players);
  players->AddFieldPair("league", "league");
  players->AddFieldPair("code", "team");
  players->Put(RelP_Integrity, true);
  players->Put(RelP_CascadeUpdate, true);
  const auto notes = model.Project()->AddRelationship("md_teams", "md_notes");
  ASSERT_TRUE(notes);
  notes->AddFieldPair("code", "team_code");
  notes->Put(RelP_Integrity, true);
  notes->Put(RelP_CascadeDelete, true);

  const QList<QPair<const char*, const char*>> captions = {
      {"md_leagues", "Leagues"}, {"md_clubs", "Clubs"}, {"md_members", "Members"}, {"md_trophies", "Trophies"}};
  for (const auto& [t, caption] : captions) SetObject(model, t, TblP_Caption, QString(caption));
  for (const char* t : {"md_leagues", "md_clubs"}) SetObject(model, t, TblP_MultipleDetailTables, true);
  SetObject(model, "md_clubs", TblP_DetailRecordCount, true);
  for (const char* t : {"md_clubs", "md_members", "md_trophies"}) SetObject(model, t, TblP_DetailView, true);
  SetObject(model, "md_clubs", TblP_DetailEdit, true);
  SetObject(model, "md_members", TblP_DetailAdd, true);
  const auto relate = [&](const char* master, const char* detail, const QList<QPair<QString, QString>>& pairs,
                          QList<int> flags) {
    const auto rel = model.Project()->AddRelationship(master, detail);
    ASSERT_TRUE(rel);
    for (const auto& [m, d] : pairs) rel->AddFieldPair(m, d);
    for (const int flag : flags) rel->Put(flag, true);
  };
  relate("md_leagues", "md_clubs", {{"code", "league"}}, {RelP_CascadeDelete, RelP_CascadeUpdate});
  relate("md_clubs", "md_members", {{"league", "league"}, {"code", "club"}}, {RelP_CascadeDelete, RelP_CascadeUpdate});
  relate("md_clubs", "md_trophies", {{"league", "league"}, {"code", "club"}}, {RelP_Integrity});
  // Shown under the league as well, guarding nothing.
  relate("md_leagues", "md_trophies", {{"code", "league"}}, {});
  relate("md_units", "md_units", {{"unit_id", "parent_id"}}, {RelP_CascadeDelete});
  // What md_reader's level (Default) may do: all, list, list + view + add, nothing.
  const QList<QPair<const char*, int>> rights = {{"md_leagues", 495}, {"md_clubs", 8}, {"md_members", 41}, {"md_trophies", 0}};
  for (const auto& [t, right] : rights) SetObject(model, t, TblP_UserLevelPermissions, QString("0,\"Default\",%1").arg(right));
}

#define MASTER_DETAIL_TESTS(Suite)                                                                    \
  TEST_F(Suite, MasterPagesShowEachDetailTableByItsFieldPairs) { ShowsEachDetailTableOfTheMaster(Kind, Url); } \
  TEST_F(Suite, ADetailAddedFromItsMasterTakesTheMastersKey) { AddsADetailWithTheMastersKey(Kind, Url); }      \
  TEST_F(Suite, IntegrityRefusesDetailsWithoutTheirMaster) { RefusesDetailsWithoutTheirMaster(Kind, Url); }     \
  TEST_F(Suite, DeletesAMasterWithItsDetailsInOneTransactionOrRefusesIt) {                            \
    DeletesAMasterWithItsDetailsOrNotAtAll(Kind, Url);                                                \
  }                                                                                                   \
  TEST_F(Suite, CarriesAMastersNewKeyToItsDetailsInOneTransaction) { CarriesAMastersNewKeyToItsDetails(Kind, Url); } \
  TEST_F(Suite, CarriesDeletesAndKeyChangesDownEveryLevel) { CarriesDeletesAndKeyChangesDownEveryLevel(Kind, Url); } \
  TEST_F(Suite, ShowsAndChangesDetailsByTheVisitorsRights) { ShowsAndChangesDetailsByTheVisitorsRights(Kind, Url); }

MASTER_DETAIL_TESTS(SiteSqlite)
MASTER_DETAIL_TESTS(SitePostgreSQL)
MASTER_DETAIL_TESTS(SiteMariaDB)

}  // namespace sitetest
