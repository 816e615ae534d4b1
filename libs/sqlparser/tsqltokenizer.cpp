/*
 * Cuts one SQL text into tokens by the rules of a single dialect. Tokens() alternates
 * SkipSpaceAndComments() and Next(), which share the read position FPos: the first moves it past
 * blanks and comments, the second reads one token there and leaves it just behind. Next() hands
 * literals and quoted names to Quoted() when their closing character may be doubled inside, and to
 * Delimited() when the content is taken as it stands. An error leaves through Fail(), which turns
 * an offset into the line and column of the exception.
 */
#include "libs/sqlparser/tsqltokenizer.h"

#include "libs/sqlparser/esqlparseerror.h"

#include <utility>

TSqlDialect SqlDialectFromKind(int AKind) {
  switch (AKind) {
    case 1: return TSqlDialect::Access;
    case 2: return TSqlDialect::SqlServer;
    case 3: return TSqlDialect::MySql;
    case 4: return TSqlDialect::Oracle;
    case 5: return TSqlDialect::PostgreSql;
    default: return TSqlDialect::Sql2003;
  }
}

QChar SqlOpenQuote(TSqlDialect ADialect) {
  switch (ADialect) {
    case TSqlDialect::Access:
    case TSqlDialect::SqlServer: return u'[';
    case TSqlDialect::MySql: return u'`';
    // This is one quote form per dialect; Next() may read more, such as names in double quotes for
    // SQL Server.
    default: return u'"';
  }
}

QChar SqlCloseQuote(TSqlDialect ADialect) {
  const QChar open = SqlOpenQuote(ADialect);
  // The bracket alone has a different partner; a backquote or double quote closes itself.
  return open == u'[' ? QChar(u']') : open;
}

TSqlTokenizer::TSqlTokenizer(const QString& AText, TSqlDialect ADialect) : FText(AText), FDialect(ADialect) {}

void TSqlTokenizer::Position(const QString& AText, int AOffset, int& ALine, int& AColumn) {
  ALine = 1;
  AColumn = 1;
  for (int i = 0; i < AOffset && i < AText.size(); ++i) {
    if (AText[i] == u'\n') {
      ++ALine;
      AColumn = 1;
    } else {
      ++AColumn;
    }
  }
}

void TSqlTokenizer::Fail(const QString& AMessage, int AOffset) const {
  int line, column;
  Position(FText, AOffset, line, column);
  throw ESqlParseError(AMessage, line, column);
}

QList<TSqlToken> TSqlTokenizer::Tokens() {
  QList<TSqlToken> tokens;
  FPos = 0;
  for (;;) {
    const bool space = SkipSpaceAndComments();
    TSqlToken t = Next();
    t.SpaceBefore = space;
    // The kind is read before the token is moved into the list, as t must not be relied on
    // afterwards.
    const bool end = t.Kind == TSqlToken::tkEnd;
    tokens.append(std::move(t));
    if (end) break;
  }
  return tokens;
}

bool TSqlTokenizer::SkipSpaceAndComments() {
  const int n = int(FText.size());
  const bool nestedBlocks = FDialect == TSqlDialect::PostgreSql || FDialect == TSqlDialect::SqlServer;
  const int from = FPos;
  while (FPos < n) {
    const QChar c = FText[FPos];
    if (c.isSpace()) {
      ++FPos;
    } else if (FDialect != TSqlDialect::Access && c == u'-' && FPos + 1 < n && FText[FPos + 1] == u'-' &&
               (FDialect != TSqlDialect::MySql || FPos + 2 >= n || FText[FPos + 2].isSpace() ||
                FText[FPos + 2].unicode() < 32)) {
      // MySQL takes "--" as a comment only when a blank or control character follows.
      while (FPos < n && FText[FPos] != u'\n') ++FPos;
    } else if (FDialect == TSqlDialect::MySql && c == u'#') {
      while (FPos < n && FText[FPos] != u'\n') ++FPos;
    } else if (FDialect != TSqlDialect::Access && c == u'/' && FPos + 1 < n && FText[FPos + 1] == u'*') {
      const int start = FPos;
      int depth = 1;
      FPos += 2;
      while (depth > 0) {
        // A close needs two characters, so with fewer left the comment cannot end. The error
        // points to where the comment began, not to the end of the text.
        if (FPos + 1 >= n) Fail(QStringLiteral("unterminated comment"), start);
        if (FText[FPos] == u'*' && FText[FPos + 1] == u'/') {
          --depth;
          FPos += 2;
        } else if (nestedBlocks && FText[FPos] == u'/' && FText[FPos + 1] == u'*') {
          ++depth;
          FPos += 2;
        } else {
          ++FPos;
        }
      }
    } else {
      break;
    }
  }
  return FPos > from;
}

// A literal or quoted name whose closing character is doubled inside it (and, where the
// dialect has them, escaped with a backslash).
TSqlToken TSqlTokenizer::Quoted(TSqlToken::TKind AKind, QChar AClose, bool ABackslash, int AStart, int ABodyStart) {
  const int n = int(FText.size());
  QString value;
  int i = ABodyStart;
  for (;;) {
    if (i >= n) {
      Fail(AKind == TSqlToken::tkString ? QStringLiteral("unterminated string literal")
                                        : QStringLiteral("unterminated quoted name"),
           AStart);
    }
    const QChar c = FText[i];
    // Escapes are tested before the closing character, so \' stays inside the literal. An escape
    // without a case of its own loses its backslash: \% gives %. A backslash that ends the text
    // counts as an ordinary character, and the next round reports the missing quote.
    if (ABackslash && c == u'\\' && i + 1 < n) {
      const QChar e = FText[i + 1];
      switch (e.unicode()) {
        case 'n': value += u'\n'; break;
        case 't': value += u'\t'; break;
        case 'r': value += u'\r'; break;
        case '0': value += QChar(0); break;
        default: value += e; break;
      }
      i += 2;
    } else if (c == AClose) {
      // A doubled closing character stands for one: 'it''s' has the value it's. A single one ends
      // the token.
      if (i + 1 < n && FText[i + 1] == AClose) {
        value += c;
        i += 2;
      } else {
        ++i;
        break;
      }
    } else {
      value += c;
      ++i;
    }
  }
  // An empty string literal is valid, but a name needs at least one character.
  if (AKind == TSqlToken::tkQuotedName && value.isEmpty()) Fail(QStringLiteral("empty quoted name"), AStart);
  FPos = i;
  TSqlToken t;
  t.Kind = AKind;
  t.Start = AStart;
  t.End = i;
  // Cut from AStart, so the text keeps the quotes and a prefix such as N, which the value does not
  // have.
  t.Text = FText.mid(AStart, i - AStart);
  t.Value = value;
  return t;
}

// A literal whose content [ABody, ABodyEnd) is taken as it stands; the token ends at AEnd.
TSqlToken TSqlTokenizer::Delimited(int AStart, int ABody, int ABodyEnd, int AEnd) {
  TSqlToken t;
  t.Kind = TSqlToken::tkString;
  t.Start = AStart;
  t.Value = FText.mid(ABody, ABodyEnd - ABody);
  FPos = t.End = AEnd;
  t.Text = FText.mid(AStart, AEnd - AStart);
  return t;
}

// The order of the tests matters: prefixed literals come before words, or N'abc' would become the
// word N and a separate literal.
TSqlToken TSqlTokenizer::Next() {
  const int n = int(FText.size());
  TSqlToken t;
  t.Start = t.End = FPos;
  // At the end of the text the token goes back with its default kind, tkEnd, which stops the loop
  // in Tokens().
  if (FPos >= n) return t;
  const int start = FPos;
  const QChar c = FText[FPos];
  // A null character stands in at the end of the text, so the tests on c1 need no bounds check.
  const QChar c1 = FPos + 1 < n ? FText[FPos + 1] : QChar();
  const bool mysql = FDialect == TSqlDialect::MySql;
  const bool pg = FDialect == TSqlDialect::PostgreSql;

  // String literals and their prefixes.
  if (c == u'\'') return Quoted(TSqlToken::tkString, u'\'', mysql, start, start + 1);
  if ((c == u'N' || c == u'n') && c1 == u'\'' && FDialect != TSqlDialect::Access)
    return Quoted(TSqlToken::tkString, u'\'', mysql, start, start + 2);
  // In PostgreSQL the E prefix switches backslash escapes on; a plain literal there keeps its
  // backslashes.
  if (pg && (c == u'E' || c == u'e') && c1 == u'\'') return Quoted(TSqlToken::tkString, u'\'', true, start, start + 2);
  if (FDialect == TSqlDialect::Oracle && (c == u'q' || c == u'Q') && c1 == u'\'' && FPos + 2 < n) {
    // q'[...]': the text up to the closing partner of the delimiter and a quote.
    const QChar open = FText[FPos + 2];
    const QChar close = open == u'[' ? QChar(u']') : open == u'(' ? QChar(u')') : open == u'{' ? QChar(u'}')
                        : open == u'<' ? QChar(u'>') : open;
    // For q'[it's]' the content starts at offset 3 and "]'" is found at 7, so the value is it's
    // and the token ends at 9. The inner quote does not close it because no "]" stands before it.
    const int end = int(FText.indexOf(QString(close) + u'\'', FPos + 3));
    if (end < 0) Fail(QStringLiteral("unterminated string literal"), start);
    return Delimited(start, FPos + 3, end, end + 2);
  }
  if (pg && c == u'$' && (c1 == u'$' || c1.isLetter() || c1 == u'_')) {
    int j = FPos + 1;
    while (j < n && (FText[j].isLetterOrNumber() || FText[j] == u'_')) ++j;
    // Without a second "$" this is no dollar quote, and the "$" ends below as an unexpected
    // character.
    if (j < n && FText[j] == u'$') {
      const QString tag = FText.mid(FPos, j - FPos + 1);
      // The whole tag has to come again, so in $a$x$$y$a$ the inner "$$" belongs to the value
      // x$$y.
      const int end = int(FText.indexOf(tag, j + 1));
      if (end < 0) Fail(QStringLiteral("unterminated string literal"), start);
      return Delimited(start, j + 1, end, end + int(tag.size()));
    }
  }
  if (c == u'"') {
    if (mysql || FDialect == TSqlDialect::Access) return Quoted(TSqlToken::tkString, u'"', mysql, start, start + 1);
    return Quoted(TSqlToken::tkQuotedName, u'"', false, start, start + 1);
  }
  if (c == u'[' && (FDialect == TSqlDialect::Access || FDialect == TSqlDialect::SqlServer || FDialect == TSqlDialect::Sqlite))
    return Quoted(TSqlToken::tkQuotedName, u']', false, start, start + 1);
  if (c == u'`' && (mysql || FDialect == TSqlDialect::Sqlite)) return Quoted(TSqlToken::tkQuotedName, u'`', false, start, start + 1);
  if (c == u'#' && FDialect == TSqlDialect::Access) {
    const int end = int(FText.indexOf(u'#', FPos + 1));
    if (end < 0) Fail(QStringLiteral("unterminated date literal"), start);
    return Delimited(start, FPos + 1, end, end + 1);
  }

  // Numbers.
  if (c.isDigit() || (c == u'.' && c1.isDigit())) {
    int j = FPos;
    if (c == u'0' && (c1 == u'x' || c1 == u'X')) {
      // isxdigit() takes single-byte values only, so a character beyond ASCII is replaced by 'g',
      // which is no hex digit and ends the run.
      j += 2;
      while (j < n && isxdigit(FText[j].unicode() < 128 ? char(FText[j].unicode()) : 'g')) ++j;
    } else {
      while (j < n && FText[j].isDigit()) ++j;
      if (j < n && FText[j] == u'.') {
        ++j;
        while (j < n && FText[j].isDigit()) ++j;
      }
      // The exponent is taken only when a digit follows the optional sign: 2.5e-3 is one number.
      // In "1e+" j stays on the "e", and the check below rejects it.
      if (j < n && (FText[j] == u'e' || FText[j] == u'E')) {
        int k = j + 1;
        if (k < n && (FText[k] == u'+' || FText[k] == u'-')) ++k;
        if (k < n && FText[k].isDigit()) {
          while (k < n && FText[k].isDigit()) ++k;
          j = k;
        }
      }
    }
    // A letter right behind a number is an error, so "12ab" is not split into a number and a word.
    if (j < n && (FText[j].isLetter() || FText[j] == u'_')) Fail(QStringLiteral("malformed number"), start);
    t.Kind = TSqlToken::tkNumber;
    FPos = j;
  } else if (c.isLetter() || c == u'_' || (c == u'@' && FDialect == TSqlDialect::SqlServer && c1 == u'@')) {
    int j = FPos + (c == u'@' ? 2 : 1);
    while (j < n && (FText[j].isLetterOrNumber() || FText[j] == u'_' || FText[j] == u'$' ||
                     (FText[j] == u'#' && FDialect == TSqlDialect::SqlServer)))
      ++j;
    t.Kind = TSqlToken::tkWord;
    FPos = j;
  } else if (c == u'?' || ((c == u':' || c == u'@') && (c1.isLetter() || c1 == u'_')) || (c == u'$' && c1.isDigit())) {
    int j = FPos + 1;
    while (j < n && (FText[j].isLetterOrNumber() || FText[j] == u'_')) ++j;
    t.Kind = TSqlToken::tkParam;
    FPos = j;
  } else {
    static const char* const twoChar[] = {"<=", ">=", "<>", "!=", "||", "::", "->", "<<", ">>", "!<", "!>"};
    t.Kind = TSqlToken::tkOperator;
    // Pairs are tried before single characters, or "<=" would come out as "<" and "=". Two of them
    // may grow to three characters: "->>" and, in MySQL, "<=>".
    for (const char* op : twoChar) {
      if (c == QLatin1Char(op[0]) && c1 == QLatin1Char(op[1])) {
        FPos += 2;
        if (QLatin1String(op) == QLatin1String("->") && FPos < n && FText[FPos] == u'>') ++FPos;
        if (mysql && QLatin1String(op) == QLatin1String("<=") && FPos < n && FText[FPos] == u'>') ++FPos;  // <=>
        break;
      }
    }
    // An unmoved FPos means that no pair matched.
    if (FPos == start) {
      if (!QStringLiteral("+-*/%=<>!~&|^,().;").contains(c)) Fail(QStringLiteral("unexpected character '%1'").arg(c), start);
      ++FPos;
    }
  }
  t.End = FPos;
  t.Text = FText.mid(start, FPos - start);
  // Words are compared through the upper-case value, so IsWord("SELECT") matches any letter case
  // while the text keeps the spelling.
  t.Value = t.Kind == TSqlToken::tkWord ? t.Text.toUpper() : t.Text;
  return t;
}
