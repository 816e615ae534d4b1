#include "libs/schemaengine/sqlrules.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <vector>

#include "libs/schemaengine/adotypes.h"

namespace {

bool IsBlankChar(QChar c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

bool IsTagChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// The end (one past) of a quoted piece opened at Open, or the text's end when it is not
// closed. A doubled closing character stands for one; with Escapes a backslash escapes the
// next character.
int QuotedEnd(const QString& s, int Open, QChar Close, bool Escapes) {
  const int n = s.size();
  int j = Open + 1;
  while (j < n) {
    if (Escapes && s[j] == '\\' && j + 1 < n) {
      j += 2;
      continue;
    }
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

// How a text is read. MySQL: a backslash escapes inside quotes, "#" starts a line comment,
// "--" starts one only before a blank, a control character or the end, and block comments
// do not nest. Other servers: PostgreSQL's E'...' strings and dollar quotes and Oracle's
// q-quotes are literals; block comments nest on PostgreSQL and SQL Server (Nested) but not
// on SQLite and Oracle (Flat). Either is the reading that normalising takes for them: Flat
// up to a block comment that the two end in different places, and the rest of the text,
// which they read differently, as one piece kept as written.
enum class TReading { MySql, Flat, Nested, Either };

enum class TPiece {
  Code,         // one character
  Literal,      // a string, quoted name or block comment, kept as written
  LineComment,  // up to (not including) the line break
};

// Where the closing texts of dollar quotes and q-quotes stand, indexed in one pass when first
// asked, so that openers that never close do not each send the reader through the rest of
// the text.
class TClosings {
 public:
  explicit TClosings(const QString& s) : FText(s) {}

  // The first position at or after From where Tag ("$tag$") starts, or -1.
  int Tag(QStringView Tag, int From) {
    if (!FTagsBuilt) {
      FTagsBuilt = true;
      const int n = FText.size();
      for (int p = 0; p < n; ++p) {
        if (FText[p] != '$') continue;
        int j = p + 1;
        while (j < n && IsTagChar(FText[j])) ++j;
        if (j < n && FText[j] == '$') FTags[QStringView(FText).mid(p, j - p + 1)].push_back(p);
      }
    }
    const auto it = FTags.constFind(Tag);
    return it == FTags.cend() ? -1 : First(*it, From);
  }

  // The first position at or after From holding Close followed by "'", or -1.
  int QClose(QChar Close, int From) {
    if (!FQuotesBuilt) {
      FQuotesBuilt = true;
      for (int p = 0; p + 1 < FText.size(); ++p) {
        if (FText[p + 1] == '\'') FQuotes[FText[p].unicode()].push_back(p);
      }
    }
    const auto it = FQuotes.constFind(Close.unicode());
    return it == FQuotes.cend() ? -1 : First(*it, From);
  }

 private:
  static int First(const std::vector<int>& Positions, int From) {
    const auto it = std::lower_bound(Positions.begin(), Positions.end(), From);
    return it == Positions.end() ? -1 : *it;
  }

  const QString& FText;
  bool FTagsBuilt = false;
  bool FQuotesBuilt = false;
  QHash<QStringView, std::vector<int>> FTags;
  QHash<char16_t, std::vector<int>> FQuotes;
};

// PostgreSQL's dollar quote ($$...$$ or $tag$...$tag$) opened at I: its end, or -1 when
// there is none (a parameter such as $1, or an unclosed tag).
int DollarQuoteEnd(const QString& s, int I, TClosings& Closings) {
  if (I > 0 && IsIdentChar(s[I - 1])) return -1;
  const int n = s.size();
  int j = I + 1;
  if (j < n && s[j].isDigit()) return -1;
  while (j < n && IsTagChar(s[j])) ++j;
  if (j >= n || s[j] != '$') return -1;
  const QStringView tag = QStringView(s).mid(I, j - I + 1);
  const int close = Closings.Tag(tag, j + 1);
  return close < 0 ? -1 : close + int(tag.size());
}

// Oracle's q-quote (q'[...]', q'!...!') opened at I (at the "q"): its end, or -1.
int QQuoteEnd(const QString& s, int I, TClosings& Closings) {
  const int n = s.size();
  if (I + 2 >= n || s[I + 1] != '\'' || (I > 0 && IsIdentChar(s[I - 1]))) return -1;
  const QChar open = s[I + 2];
  if (open.isSpace()) return -1;
  const QChar close = open == '[' ? QChar(']') : open == '{' ? QChar('}')
                      : open == '(' ? QChar(')') : open == '<' ? QChar('>') : open;
  const int end = Closings.QClose(close, I + 3);
  return end < 0 ? -1 : end + 2;
}

// The end (one past) of the block comment opened at I, or the text's end when it stays open;
// -1 in the Either reading when an inner "/*" makes the nesting and the flat readings part.
int BlockCommentEnd(const QString& s, int I, TReading R) {
  const int n = s.size();
  int depth = 1;
  int j = I + 2;
  while (j + 1 < n) {
    if (s[j] == '*' && s[j + 1] == '/') {
      j += 2;
      if (--depth == 0) return j;
    } else if (s[j] == '/' && s[j + 1] == '*' && (R == TReading::Nested || R == TReading::Either)) {
      if (R == TReading::Either) return -1;
      j += 2;
      ++depth;
    } else {
      ++j;
    }
  }
  return n;
}

// Walks the text in the reading R, calling Out(begin, end, kind) for each piece in order.
template <typename F>
void Scan(const QString& s, TReading R, TClosings& Closings, F&& Out) {
  const bool mySql = R == TReading::MySql;
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    int end = -1;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      end = QuotedEnd(s, i, close, mySql && c != '[' && c != '`');
    } else if (!mySql && (c == 'E' || c == 'e') && i + 1 < n && s[i + 1] == '\'' &&
               (i == 0 || !IsIdentChar(s[i - 1]))) {
      end = QuotedEnd(s, i + 1, '\'', true);
    } else if (!mySql && (c == 'q' || c == 'Q')) {
      end = QQuoteEnd(s, i, Closings);
    } else if (!mySql && c == '$') {
      end = DollarQuoteEnd(s, i, Closings);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // A "--" or ";" inside a block comment is no syntax.
      end = BlockCommentEnd(s, i, R);
      if (end < 0) end = n;
    } else if ((c == '-' && i + 1 < n && s[i + 1] == '-' &&
                (!mySql || i + 2 >= n || s[i + 2].unicode() <= ' ')) ||
               (mySql && c == '#')) {
      int j = i;
      while (j < n && s[j] != '\n' && s[j] != '\r') ++j;  // a line may end in CR alone
      Out(i, j, TPiece::LineComment);
      i = j;
      continue;
    }
    if (end > 0) {
      Out(i, end, TPiece::Literal);
      i = end;
    } else {
      Out(i, i + 1, TPiece::Code);
      ++i;
    }
  }
}

// Where the trailing run of blanks, ";" and line comments starts in the reading R.
int TailStart(const QString& s, TReading R, TClosings& Closings) {
  int tail = 0;
  Scan(s, R, Closings, [&](int Begin, int End, TPiece Kind) {
    const bool trailing = Kind == TPiece::LineComment ||
                          (Kind == TPiece::Code && (s[Begin] == ';' || s[Begin].isSpace()));
    if (!trailing) tail = End;
  });
  return tail;
}

bool HasCodeSemicolon(const QString& s, TReading R, TClosings& Closings) {
  bool found = false;
  Scan(s, R, Closings, [&](int Begin, int, TPiece Kind) {
    if (Kind == TPiece::Code && s[Begin] == ';') found = true;
  });
  return found;
}

}  // namespace

QString NormalizeSql(const QString& Sql, bool BackslashEscapes) {
  TClosings closings(Sql);
  // The statement ends where every reading of the text sees only blanks, ";" and line
  // comments to the end.
  const int end = BackslashEscapes ? TailStart(Sql, TReading::MySql, closings)
                                   : std::max(TailStart(Sql, TReading::Flat, closings),
                                              TailStart(Sql, TReading::Nested, closings));
  QString out;
  out.reserve(end);
  qsizetype codeFrom = 0;  // out before this is literal text
  bool blankDue = false;   // blanks, line breaks or line comments stand before the next piece
  // In MySQL a "--" that is no comment becomes one before a blank or at the end: an empty
  // block comment parts it from what follows instead.
  const auto dashesEnd = [&] {
    return BackslashEscapes && out.size() - codeFrom >= 2 && out.endsWith(u"--");
  };
  const auto separate = [&] {
    if (dashesEnd()) {
      out += u"/**/";
      codeFrom = out.size();
    } else {
      out += ' ';
    }
  };
  Scan(Sql, BackslashEscapes ? TReading::MySql : TReading::Either, closings,
       [&](int Begin, int End, TPiece Kind) {
         if (Begin >= end) return;
         if (Kind == TPiece::LineComment || (Kind == TPiece::Code && IsBlankChar(Sql[Begin]))) {
           blankDue = true;
           return;
         }
         if (out.isEmpty()) {
           if (Kind == TPiece::Code && Sql[Begin].isSpace()) return;  // leading space of any kind
         } else if (blankDue) {
           separate();
         }
         blankDue = false;
         out += QStringView(Sql).mid(Begin, std::min(End, end) - Begin);
         if (Kind == TPiece::Literal) codeFrom = out.size();
       });
  if (dashesEnd()) out += u"/**/";
  return out;
}

bool IsSingleStatement(const QString& NormalizedSql, bool BackslashEscapes) {
  TClosings closings(NormalizedSql);
  if (BackslashEscapes) return !HasCodeSemicolon(NormalizedSql, TReading::MySql, closings);
  // A ";" that either reading of nested comments sees outside them ends a statement.
  return !HasCodeSemicolon(NormalizedSql, TReading::Flat, closings) &&
         !HasCodeSemicolon(NormalizedSql, TReading::Nested, closings);
}

QString AddRowLimit(const QString& NormalizedSql) {
  if (NormalizedSql.startsWith("SELECT ", Qt::CaseInsensitive) &&
      !NormalizedSql.contains(" UNION ", Qt::CaseInsensitive) &&
      !NormalizedSql.contains(" LIMIT ", Qt::CaseInsensitive)) {
    return NormalizedSql + " LIMIT 0";
  }
  return NormalizedSql;
}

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

bool IsTextType(int t) {
  switch (t) {
    case 8: case 72: case 129: case 130: case 200: case 201: case 202: case 203: return true;
    default: return false;
  }
}

bool IsDateTimeType(int t) { return t == 7 || t == 133 || t == 134 || t == 135; }

QString QuoteDefault(const QString& V, int AdoType) {
  if (V.isEmpty()) return {};
  if (IsTextType(AdoType) || IsDateTimeType(AdoType)) {
    QString s = V;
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

// The position of the bracket that closes the one at AOpen, outside string literals; -1 when
// it is not closed.
int ClosingBracket(const QString& d, int AOpen) {
  int depth = 0;
  bool quoted = false;
  for (int i = AOpen; i < d.size(); ++i) {
    if (d[i] == '\'') quoted = !quoted;
    if (quoted) continue;
    if (d[i] == '(') ++depth;
    if (d[i] == ')' && --depth == 0) return i;
  }
  return -1;
}

// The first "::" cast outside a string literal, or -1: in '::1'::inet the cast is the
// second one.
int CastAt(const QString& d) {
  bool quoted = false;
  for (int i = 0; i + 1 < d.size(); ++i) {
    if (d[i] == '\'') {
      quoted = !quoted;
    } else if (!quoted && d[i] == ':' && d[i + 1] == ':') {
      return i;
    }
  }
  return -1;
}

QString UnquoteSingle(const QString& d) {
  QString s = d.mid(1, d.size() - 2);
  s.replace("''", "'");
  return s;
}

}  // namespace

QString NormalizeDefault(const QString& D, int AdoType, const QString& ServerType,
                         bool IsSqlServer, bool Expression) {
  QString d = D;
  if (ServerType.compare("POSTGRESQL", Qt::CaseInsensitive) == 0) {
    const int cast = CastAt(d);
    // The server writes every text or date literal in single quotes: anything else is an
    // expression (gen_random_uuid(), now()) and stays one, unquoted.
    bool literal = false;
    if (!d.startsWith("nextval(", Qt::CaseInsensitive) && cast >= 0) {
      d = d.left(cast);
      if (d == "NULL") {
        d.clear();
      } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
        d = UnquoteSingle(d);
        literal = true;
      } else if (d.size() >= 2 && d.startsWith('(') && d.endsWith(')')) {
        d = d.mid(1, d.size() - 2);
      }
    } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
      d = UnquoteSingle(d);
      literal = true;
    }
    if (IsDateTimeType(AdoType) && !literal &&
        StartsWithAny(d, {"current_date", "current_time", "current_timestamp", "localtime",
                          "localtimestamp", "now()", "timeofday()"})) {
      return {};
    }
    return literal ? QuoteDefault(d, AdoType) : d;
  }
  if (ServerType.compare("MYSQL", Qt::CaseInsensitive) == 0) {
    if (IsDateTimeType(AdoType) &&
        StartsWithAny(d, {"current_date", "current_time", "localtime", "curdate", "curtime",
                          "date", "time", "year", "now", "timestamp", "unix_timestamp",
                          "utc_"})) {
      return {};
    }
    if (Expression) return d;
    if (d.size() >= 3 && d.startsWith("b'") && d.endsWith('\'')) {
      return QuoteDefault(d.mid(2, d.size() - 3), adVarChar);
    }
    return QuoteDefault(d, AdoType);
  }
  if (IsSqlServer) {
    // The catalog wraps every default in brackets, "((0))" or "(getdate())"; only a pair
    // that encloses the whole text is taken off ("(1)+(2)" keeps its own).
    while (d.size() >= 2 && d.startsWith('(') && ClosingBracket(d, 0) == d.size() - 1) d = d.mid(1, d.size() - 2);
    bool literal = true;
    if (d.size() >= 3 && d.startsWith("N'") && d.endsWith('\'')) {
      d = d.mid(2, d.size() - 3);
      d.replace("''", "'");
    } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
      d = UnquoteSingle(d);
    } else {
      literal = false;
    }
    if (literal) return QuoteDefault(d, AdoType);
    // A function call (newid(), getdate()) stays an expression; the date/time ones are the
    // database's to fill, as on the other servers.
    if (IsDateTimeType(AdoType) && StartsWithAny(d, {"getdate()", "getutcdate()", "sysdatetime()", "sysutcdatetime()",
                                                     "sysdatetimeoffset()", "current_timestamp"}))
      return {};
    return d;
  }
  return d;
}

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

namespace {

// The trimmed entries of a comma list; one in single quotes comes without them.
QStringList EnumEntries(const QString& List) {
  QStringList values;
  const int n = List.size();
  int i = 0;
  QString cur;
  bool ok = true;
  while (i <= n) {
    if (i == n) {
      values << cur;
      break;
    }
    const QChar c = List[i];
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
  for (QString& v : values) v = v.trimmed();
  return values;
}

bool SingleQuoted(const QString& v) { return v.size() >= 2 && v.startsWith('\'') && v.endsWith('\''); }

}  // namespace

QStringList EnumValues(const QString& List) {
  QStringList out;
  for (const QString& v : EnumEntries(List)) out << (SingleQuoted(v) ? UnquoteSingle(v) : v);
  return out;
}

QString EnumTagValues(const QString& List) {
  QString out;
  for (const QString& raw : EnumEntries(List)) {
    QString q;
    if (raw.size() >= 2 && raw.startsWith('"') && raw.endsWith('"')) {
      q = raw;
    } else {
      QString s = SingleQuoted(raw) ? UnquoteSingle(raw) : raw;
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
    if (v > 100000000) break;
    v = v * 10 + (c.unicode() - '0');
    any = true;
  }
  return any ? v : 0;
}

}  // namespace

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

int VersionFirstPart(const QString& VersionText, bool* Ok) {
  static const QRegularExpression sep(QStringLiteral("[. ]"));
  const QString first = VersionText.split(sep).value(0);
  return first.toInt(Ok);
}

QString CommaText(const QStringList& Names) {
  QStringList out;
  for (const QString& n : Names) {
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

QChar DefaultQuoteChr(bool IsMySql, bool IsPostgreSql, bool IsOracle, bool IsSqlite,
                      bool IsAccess, bool IsSqlServer) {
  if (IsMySql) return QChar('`');
  if (IsPostgreSql || IsOracle || IsSqlite) return QChar('"');
  if (IsAccess || IsSqlServer) return QChar('[');
  return QChar();
}

std::pair<qint64, int> DeclaredSizeAndScale(const QString& DeclType) {
  static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)(?:\\s*,\\s*(\\d+))?"));
  const auto m = re.match(DeclType);
  if (!m.hasMatch()) return {0, 0};
  return {m.captured(1).toLongLong(), m.captured(2).toInt()};
}
