/*
 * Holds the text rules for SQL statements, quoted names, column defaults, enum lists and server
 * versions. Scan is the base of the statement work: it cuts text into whole literals and single
 * characters, NormalizeSql rebuilds the text from these pieces, and IsSingleStatement and
 * AddRowLimit expect that normalized form. NormalizeDefault chooses its branch by server and
 * passes the PostgreSQL, MySQL and SQL Server values it keeps through QuoteDefault. The functions
 * share no changing state, so apart from normalizing first, the order of calls is free.
 */
#include "schemalib/engine/sqlrules.h"

#include <QRegularExpression>

#include "schemalib/engine/adotypes.h"

namespace {

// Covers the ASCII blanks only; a non-breaking space, for example, is kept by NormalizeSql.
bool IsBlankChar(QChar c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The dollar sign counts as part of a name, so the one in a$b$ does not open a dollar quote.
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// The end (one past) of a quoted piece opened at Open, or the text's end when it is not
// closed. A doubled closing character stands for one; with Escapes a backslash escapes the
// next character.
int QuotedEnd(const QString& s, int Open, QChar Close, bool Escapes) {
  const int n = s.size();
  int j = Open + 1;
  while (j < n) {
    // A backslash as the very last character escapes nothing and is stepped over like any other.
    if (Escapes && s[j] == '\\' && j + 1 < n) {
      j += 2;
      continue;
    }
    // In 'it''s' the quote at index 3 is followed by another, so both are skipped; the one at
    // index 6 closes and the result is 7.
    if (s[j] == Close) {
      if (j + 1 < n && s[j + 1] == Close) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return n;
}

// PostgreSQL's dollar quote ($$...$$ or $tag$...$tag$) opened at I: its end, or -1 when
// there is none (a parameter such as $1, or an unclosed tag).
int DollarQuoteEnd(const QString& s, int I) {
  // Right after a name character the dollar belongs to that name.
  if (I > 0 && IsIdentChar(s[I - 1])) return -1;
  const int n = s.size();
  int j = I + 1;
  if (j < n && s[j].isDigit()) return -1;
  while (j < n && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
  if (j >= n || s[j] != '$') return -1;
  // The tag includes both dollar signs. In $a$x$a$ it is "$a$", found again at index 4, which
  // gives the end 7.
  const QString tag = s.mid(I, j - I + 1);
  const int close = s.indexOf(tag, j + 1);
  return close < 0 ? -1 : close + tag.size();
}

// Oracle's q-quote (q'[...]', q'!...!') opened at I (at the "q"): its end, or -1.
int QQuoteEnd(const QString& s, int I) {
  const int n = s.size();
  if (I + 2 >= n || s[I + 1] != '\'' || (I > 0 && IsIdentChar(s[I - 1]))) return -1;
  const QChar open = s[I + 2];
  if (open.isSpace()) return -1;
  // The four bracket kinds close with their partner, any other character with itself.
  const QChar close = open == '[' ? QChar(']') : open == '{' ? QChar('}')
                      : open == '(' ? QChar(')') : open == '<' ? QChar('>') : open;
  // Only the closing character directly before a quote ends the literal: in q'[it's]' the inner
  // quote is passed over and "]'" at index 7 gives the end 9.
  const int end = s.indexOf(QString(close) + '\'', I + 3);
  return end < 0 ? -1 : end + 2;
}

// Walks the text, calling Out for each piece: literals, quoted names and block comments
// whole, other characters one by one; line comments ("--", and "#" in MySQL text) to the end
// of the line are reported as one blank. MySQL text (BackslashEscapes): a backslash escapes
// inside quotes, and "--" starts a comment only before a blank or a control character.
// Other text: PostgreSQL's E'...' strings escape with a backslash, and its dollar quotes
// and Oracle's q'[...]' quotes are literals.
template <typename F>
void Scan(const QString& s, bool BackslashEscapes, F&& Out) {
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    // A square bracket opens a quoted name whatever the server, so a subscript such as a[1] is
    // also reported whole.
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      // Backslashes have no special meaning inside brackets and backticks, even in MySQL text.
      const int end = QuotedEnd(s, i, close, BackslashEscapes && c != '[' && c != '`');
      Out(s.mid(i, end - i), true);
      i = end;
    } else if (!BackslashEscapes && (c == 'E' || c == 'e') && i + 1 < n && s[i + 1] == '\'' &&
               (i == 0 || !IsIdentChar(s[i - 1]))) {
      // The prefix must be met before its quote, or the string would be read without backslash
      // escapes. The E may not end a longer name.
      const int end = QuotedEnd(s, i + 1, '\'', true);
      Out(s.mid(i, end - i), true);
      i = end;
    } else if (!BackslashEscapes && (c == 'q' || c == 'Q') && QQuoteEnd(s, i) > 0) {
      // Tested before the quote itself is reached, since a plain quote scan would stop at the
      // first quote inside the literal.
      const int end = QQuoteEnd(s, i);
      Out(s.mid(i, end - i), true);
      i = end;
    } else if (!BackslashEscapes && c == '$' && DollarQuoteEnd(s, i) > 0) {
      const int end = DollarQuoteEnd(s, i);
      Out(s.mid(i, end - i), true);
      i = end;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // A block comment stays as written; a "--" or ";" inside it is no syntax.
      int j = s.indexOf(QLatin1String("*/"), i + 2);
      // An unclosed comment runs to the end of the text.
      const int end = j < 0 ? n : j + 2;
      Out(s.mid(i, end - i), true);
      i = end;
    } else if ((c == '-' && i + 1 < n && s[i + 1] == '-' &&
                (!BackslashEscapes || i + 2 >= n || s[i + 2].unicode() <= ' ')) ||
               (BackslashEscapes && c == '#')) {
      int j = i;
      while (j < n && s[j] != '\n' && s[j] != '\r') ++j;  // a line may end in CR alone
      // The blank keeps the words on both sides apart. The line break is not consumed and follows
      // as a piece of its own.
      Out(QStringLiteral(" "), false);
      i = j;
    } else {
      Out(QString(c), false);
      ++i;
    }
  }
}

}  // namespace

// Collapses blanks outside literals, drops line comments and strips closing semicolons: "SELECT  1
// -- x" with "; ;" on the next line becomes "SELECT 1". Literals and block comments keep their
// inner blanks.
QString NormalizeSql(const QString& Sql, bool BackslashEscapes) {
  QString out;
  out.reserve(Sql.size());
  Scan(Sql, BackslashEscapes, [&](const QString& piece, bool literal) {
    if (literal) {
      out += piece;
      return;
    }
    const QChar c = piece[0];
    if (IsBlankChar(c)) {
      // A run of blanks adds one space; a leading one is removed by the trim below.
      if (!out.endsWith(' ') || out.isEmpty()) out += ' ';
    } else {
      out += c;
    }
  });
  out = out.trimmed();
  while (out.endsWith(';')) out = out.left(out.size() - 1).trimmed();
  return out;
}

// Needs normalized text, because a closing semicolon would count as a second statement. One inside
// a literal or a block comment does not count.
bool IsSingleStatement(const QString& NormalizedSql, bool BackslashEscapes) {
  bool single = true;
  Scan(NormalizedSql, BackslashEscapes, [&](const QString& piece, bool literal) {
    if (!literal && piece == ";") single = false;
  });
  return single;
}

// Makes a plain SELECT return no rows, which suffices when only its columns matter. The tests rely
// on the single spaces NormalizeSql leaves. A statement with a UNION or its own LIMIT, or one that
// does not begin with SELECT, comes back unchanged.
QString AddRowLimit(const QString& NormalizedSql) {
  if (NormalizedSql.startsWith("SELECT ", Qt::CaseInsensitive) &&
      !NormalizedSql.contains(" UNION ", Qt::CaseInsensitive) &&
      !NormalizedSql.contains(" LIMIT ", Qt::CaseInsensitive)) {
    return NormalizedSql + " LIMIT 0";
  }
  return NormalizedSql;
}

// Quotes a name so that quoting it again changes nothing: [a] stays [a], and "a" stays "a". A null
// quote character means names are left bare.
QString QuoteName(const QString& Name, QChar Q) {
  if (Q.isNull()) return Name;
  if (Q == '[' || Q == ']') {
    if (Name.size() >= 2 && Name.startsWith('[') && Name.endsWith(']')) {
      // Well-formed only when every "]" inside is doubled.
      const QString inner = Name.mid(1, Name.size() - 2);
      bool ok = true;
      for (int i = 0; i < inner.size(); ++i) {
        if (inner[i] == ']') {
          if (i + 1 < inner.size() && inner[i + 1] == ']') {
            ++i;
          } else {
            // A lone bracket inside means the outer ones belong to the name: [a]b] is quoted as a
            // raw name and becomes [[a]]b]]].
            ok = false;
            break;
          }
        }
      }
      if (ok) return Name;
    }
    QString s = Name;
    s.replace("]", "]]");
    return "[" + s + "]";
  }
  QString s = Name;
  if (s.size() >= 2 && s.startsWith(Q) && s.endsWith(Q)) {
    const QString inner = s.mid(1, s.size() - 2);
    bool ok = true;
    for (int i = 0; i < inner.size(); ++i) {
      if (inner[i] == Q) {
        if (i + 1 < inner.size() && inner[i + 1] == Q) {
          ++i;
        } else {
          ok = false;
          break;
        }
      }
    }
    if (ok) {
      // The quoted form is undone first, so the doubling below starts from the bare name: "a""b"
      // becomes a"b and then "a""b" again.
      s = inner;
      s.replace(QString(Q) + Q, QString(Q));
    }
  }
  s.replace(QString(Q), QString(Q) + Q);
  return Q + s + Q;
}

QString QuoteString(const QString& Value) {
  QString s = Value;
  s.replace("'", "''");
  return "'" + s + "'";
}

// Decides which defaults QuoteDefault puts in quotes.
bool IsTextType(int t) {
  switch (t) {
    case 8: case 72: case 129: case 130: case 200: case 201: case 202: case 203: return true;
    default: return false;
  }
}

// Also tells NormalizeDefault when a default may be a call for the current time.
bool IsDateTimeType(int t) { return t == 7 || t == 133 || t == 134 || t == 135; }

QString QuoteDefault(const QString& V, int AdoType) {
  // No default stays empty text; it must not turn into a pair of quotes, which would mean an empty
  // string.
  if (V.isEmpty()) return {};
  if (IsTextType(AdoType) || IsDateTimeType(AdoType)) {
    QString s = V;
    // A quote inside is escaped with a backslash here, not doubled: a"b becomes "a\"b".
    s.replace("\"", "\\\"");
    return "\"" + s + "\"";
  }
  return V;
}

namespace {

bool StartsWithAny(const QString& d, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes) {
    if (d.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The first "::" cast outside a string literal, or -1: in '::1'::inet the cast is the
// second one.
int CastAt(const QString& d) {
  bool quoted = false;
  for (int i = 0; i + 1 < d.size(); ++i) {
    if (d[i] == '\'') {
      // A doubled quote inside a literal flips the state twice and so leaves it as it was.
      quoted = !quoted;
    } else if (!quoted && d[i] == ':' && d[i + 1] == ':') {
      return i;
    }
  }
  return -1;
}

// Callers check first that the text has a quote at both ends and at least two characters.
QString UnquoteSingle(const QString& d) {
  QString s = d.mid(1, d.size() - 2);
  s.replace("''", "'");
  return s;
}

}  // namespace

// Turns the server's text for a default into the form stored with a field: 'abc'::character
// varying becomes "abc" with double quotes, and (-1)::numeric becomes -1 for a number column.
QString NormalizeDefault(const QString& D, int AdoType, const QString& ServerType,
                         bool IsSqlServer) {
  QString d = D;
  if (ServerType.compare("POSTGRESQL", Qt::CaseInsensitive) == 0) {
    const int cast = CastAt(d);
    // A nextval call is kept whole, since its argument often holds a cast, as in
    // nextval('s'::regclass), where the cut would break it.
    if (!d.startsWith("nextval(", Qt::CaseInsensitive) && cast >= 0) {
      d = d.left(cast);
      // Only a NULL with a cast gets here, such as NULL::character varying; it means no default.
      if (d == "NULL") {
        d.clear();
      } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
        d = UnquoteSingle(d);
      } else if (d.size() >= 2 && d.startsWith('(') && d.endsWith(')')) {
        d = d.mid(1, d.size() - 2);
      }
    }
    if (IsDateTimeType(AdoType) &&
        StartsWithAny(d, {"current_date", "current_time", "current_timestamp", "localtime",
                          "localtimestamp", "now()", "timeofday()"})) {
      // The server computes such a value on insert, so there is no constant to give. This holds
      // for date and time columns only.
      return {};
    }
    return QuoteDefault(d, AdoType);
  }
  if (ServerType.compare("MYSQL", Qt::CaseInsensitive) == 0) {
    if (IsDateTimeType(AdoType) &&
        StartsWithAny(d, {"current_date", "current_time", "localtime", "curdate", "curtime",
                          "date", "time", "year", "now", "timestamp", "unix_timestamp",
                          "utc_"})) {
      return {};
    }
    if (d.size() >= 3 && d.startsWith("b'") && d.endsWith('\'')) {
      // A bit default is passed on as text whatever the column's type: b'101' becomes "101" with
      // double quotes.
      return QuoteDefault(d.mid(2, d.size() - 3), adVarChar);
    }
    return QuoteDefault(d, AdoType);
  }
  if (IsSqlServer) {
    while (d.size() >= 2 && d.startsWith('(') && d.endsWith(')')) d = d.mid(1, d.size() - 2);
    // By now the outer parentheses are gone: ((1)) has become 1, and (N'x') has become N'x'.
    if (d.size() >= 3 && d.startsWith("N'") && d.endsWith('\'')) {
      d = d.mid(2, d.size() - 3);
      d.replace("''", "'");
    } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
      d = UnquoteSingle(d);
    }
    return QuoteDefault(d, AdoType);
  }
  // For other servers the text goes back as it came, without quotes added.
  return d;
}

// Undoes MySQL quoting and backslash escapes. Text that does not begin with a quote, or goes on
// after the closing one as in 'a'+1, comes back unchanged.
QString UnquoteMySqlLiteral(const QString& Text) {
  const int n = Text.size();
  if (n < 2 || Text[0] != '\'' || QuotedEnd(Text, 0, '\'', true) != n) return Text;
  QString v;
  for (int i = 1; i < n - 1; ++i) {
    const QChar c = Text[i];
    if (c == '\'') {
      v += c;
      ++i;  // '' stands for one quote
    } else if (c == '\\' && i + 1 < n - 1) {
      const QChar e = Text[++i];
      switch (e.unicode()) {
        case 'n': v += '\n'; break;
        case 't': v += '\t'; break;
        case 'r': v += '\r'; break;
        case '0': v += QChar(0); break;
        case 'b': v += '\b'; break;
        case 'Z': v += QChar(26); break;
        default: v += e; break;  // \' \" \\ and the rest stand for themselves
      }
    } else {
      v += c;
    }
  }
  return v;
}

// Turns an enum's list into lines holding the value twice, as stored value and shown text: 'a','b'
// gives "a","a" and "b","b", each ended by CR LF. A malformed list gives empty text, not a partial
// result.
QString EnumTagValues(const QString& List) {
  QStringList values;
  const int n = List.size();
  int i = 0;
  QString cur;
  bool ok = true;
  // The loop runs one step past the last character so that the final value, which has no comma
  // after it, is added too.
  while (i <= n) {
    if (i == n) {
      values << cur;
      break;
    }
    const QChar c = List[i];
    // A quote opens a value only at its start; later ones are ordinary characters.
    if (c == '\'' && cur.isEmpty()) {
      // A quoted value runs to its closing quote; '' inside stands for one quote.
      int j = i + 1;
      QString v;
      bool closed = false;
      while (j < n) {
        if (List[j] == '\'') {
          if (j + 1 < n && List[j + 1] == '\'') {
            v += '\'';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        v += List[j++];
      }
      if (!closed) {
        ok = false;
        break;
      }
      cur = v;
      i = j;
      // Only a comma or the end may follow a closing quote, so 'a'b makes the whole list fail.
      if (i < n && List[i] != ',') {
        ok = false;
        break;
      }
      continue;
    }
    if (c == ',') {
      values << cur;
      cur.clear();
      ++i;
      continue;
    }
    cur += c;
    ++i;
  }
  if (!ok) return {};
  QString out;
  for (const QString& raw : values) {
    QString v = raw.trimmed();
    QString q;
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
      q = v;
    } else {
      // Reached by values with a blank before the quote: in 'a', 'b' the second is collected with
      // its quotes and is unquoted only here, after the trim.
      if (v.size() >= 2 && v.startsWith('\'') && v.endsWith('\'')) v = UnquoteSingle(v);
      QString s = v;
      s.replace("\"", "\"\"");
      q = "\"" + s + "\"";
    }
    out += q + "," + q + "\r\n";
  }
  return out;
}

namespace {

int LeadingNumber(const QString& part) {
  int v = 0;
  bool any = false;
  for (QChar c : part) {
    if (c < '0' || c > '9') break;
    // Stops before the int can overflow: the largest result is 1000000009.
    if (v > 100000000) break;
    v = v * 10 + (c.unicode() - '0');
    any = true;
  }
  return any ? v : 0;
}

}  // namespace

// Folds a version into one comparable number: 8.0.36-log gives 80036, and 10.4 is padded with a
// zero release and gives 100400. Minor and release take two digits each, so numbers compare in
// version order while both stay below 100.
int VersionNumber(const QString& VersionText) {
  static const QRegularExpression sep(QStringLiteral("[. ]"));
  QStringList parts = VersionText.split(sep);
  while (parts.size() < 3) parts << "0";
  const int major = LeadingNumber(parts[0]);
  const int minor = LeadingNumber(parts[1]);
  const int release = LeadingNumber(parts[2]);
  // The text "%d%.2d%.2d" read back as a number.
  return QString::asprintf("%d%.2d%.2d", major, minor, release).toInt();
}

// Reads the whole first part, so "8beta" sets Ok to false and gives 0, where VersionNumber would
// take the 8.
int VersionFirstPart(const QString& VersionText, bool* Ok) {
  static const QRegularExpression sep(QStringLiteral("[. ]"));
  const QString first = VersionText.split(sep).value(0);
  return first.toInt(Ok);
}

QString CommaText(const QStringList& Names) {
  QStringList out;
  for (const QString& n : Names) {
    // Only names holding a blank, a comma or a double quote are quoted, with inner quotes doubled:
    // a"b becomes "a""b".
    if (n.contains(' ') || n.contains(',') || n.contains('"')) {
      QString s = n;
      s.replace("\"", "\"\"");
      out << "\"" + s + "\"";
    } else {
      out << n;
    }
  }
  return out.join(',');
}

// The first flag that is set decides. The opening bracket stands for the pair, which QuoteName
// closes itself; with no flag set the null result makes QuoteName leave names bare.
QChar DefaultQuoteChr(bool IsMySql, bool IsPostgreSql, bool IsOracle, bool IsSqlite,
                      bool IsAccess, bool IsSqlServer) {
  if (IsMySql) return QChar('`');
  if (IsPostgreSql || IsOracle || IsSqlite) return QChar('"');
  if (IsAccess || IsSqlServer) return QChar('[');
  return QChar();
}
