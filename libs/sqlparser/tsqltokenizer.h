#pragma once
// The tokens of one SQL text in one dialect: identifiers (quoted ones unquoted), string
// literals, numbers, parameters and operators, with their places in the text. Comments and
// whitespace separate tokens and are dropped.
#include <QList>
#include <QString>

// The dialects, chosen by the database-kind codes of the utility library's SQL objects:
// 1 Access, 2 SQL Server, 3 MySQL, 4 Oracle, 5 PostgreSQL, anything else SQL:2003.
// Sqlite has no kind code: the project model picks it for SQLite databases ("", [] and
// backquotes all quote names there).
enum class TSqlDialect { Sql2003, Access, SqlServer, MySql, Oracle, PostgreSql, Sqlite };
TSqlDialect SqlDialectFromKind(int AKind);
// The identifier quote characters of a dialect: opening and closing.
QChar SqlOpenQuote(TSqlDialect ADialect);
QChar SqlCloseQuote(TSqlDialect ADialect);

struct TSqlToken {
  enum TKind { tkEnd, tkWord, tkQuotedName, tkString, tkNumber, tkParam, tkOperator };
  TKind Kind = tkEnd;
  QString Text;   // as written
  QString Value;  // a name without its quotes, a literal's content; upper case for a word
  int Start = 0;  // offset in the text
  int End = 0;    // one past the last character
  bool SpaceBefore = false;  // whitespace or a comment stands between this token and the last

  bool IsWord(const char* AUpper) const { return Kind == tkWord && Value == QLatin1String(AUpper); }
  bool IsOp(const char* AOp) const { return Kind == tkOperator && Text == QLatin1String(AOp); }
  bool IsName() const { return Kind == tkWord || Kind == tkQuotedName; }
};
// Its strings move with it: a long statement's list of tokens grows without copying them.
Q_DECLARE_TYPEINFO(TSqlToken, Q_RELOCATABLE_TYPE);

class TSqlTokenizer {
 public:
  TSqlTokenizer(const QString& AText, TSqlDialect ADialect);
  // The tokens, ending with one tkEnd; raises ESqlParseError on an unterminated literal,
  // quoted name or comment, or a character no token starts with.
  QList<TSqlToken> Tokens();

  // Line and column (both from 1) of an offset.
  static void Position(const QString& AText, int AOffset, int& ALine, int& AColumn);

 private:
  [[noreturn]] void Fail(const QString& AMessage, int AOffset) const;
  bool SkipSpaceAndComments();  // true when anything was skipped
  TSqlToken Next();
  TSqlToken Delimited(int AStart, int ABody, int ABodyEnd, int AEnd);
  TSqlToken Quoted(TSqlToken::TKind AKind, QChar AClose, bool ABackslash, int AStart, int ABodyStart);

  const QString FText;
  const TSqlDialect FDialect;
  int FPos = 0;
};
