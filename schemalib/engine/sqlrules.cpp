#include "schemalib/engine/sqlrules.h"

#include <QRegularExpression>

#include "schemalib/engine/adotypes.h"

namespace {

bool IsBlankChar(QChar c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Walks the text, calling Out for each piece: literals, quoted names and block comments
// whole, other characters one by one; line comments ("--", and "#" in MySQL text) to the end
// of the line are reported as one blank.
template <typename F>
void Scan(const QString& s, bool BackslashEscapes, F&& Out) {
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      int j = i + 1;
      while (j < n) {
        if (BackslashEscapes && c != '[' && c != '`' && s[j] == '\\' && j + 1 < n) {
          j += 2;
          continue;
        }
        if (s[j] == close) {
          if (j + 1 < n && s[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const int end = j < n ? j + 1 : n;
      Out(s.mid(i, end - i), true);
      i = end;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // A block comment stays as written; a "--" or ";" inside it is no syntax.
      int j = s.indexOf(QLatin1String("*/"), i + 2);
      const int end = j < 0 ? n : j + 2;
      Out(s.mid(i, end - i), true);
      i = end;
    } else if ((c == '-' && i + 1 < n && s[i + 1] == '-') || (BackslashEscapes && c == '#')) {
      int j = s.indexOf('\n', i);
      if (j < 0) j = n;
      Out(QStringLiteral(" "), false);
      i = j;
    } else {
      Out(QString(c), false);
      ++i;
    }
  }
}

}  // namespace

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
      if (!out.endsWith(' ') || out.isEmpty()) out += ' ';
    } else {
      out += c;
    }
  });
  out = out.trimmed();
  while (out.endsWith(';')) out = out.left(out.size() - 1).trimmed();
  return out;
}

bool IsSingleStatement(const QString& NormalizedSql, bool BackslashEscapes) {
  bool single = true;
  Scan(NormalizedSql, BackslashEscapes, [&](const QString& piece, bool literal) {
    if (!literal && piece == ";") single = false;
  });
  return single;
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

QString UnquoteSingle(const QString& d) {
  QString s = d.mid(1, d.size() - 2);
  s.replace("''", "'");
  return s;
}

}  // namespace

QString NormalizeDefault(const QString& D, int AdoType, const QString& ServerType,
                         bool IsSqlServer) {
  QString d = D;
  if (ServerType.compare("POSTGRESQL", Qt::CaseInsensitive) == 0) {
    if (!d.startsWith("nextval(", Qt::CaseInsensitive) && d.contains("::")) {
      d = d.left(d.indexOf("::"));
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
      return QuoteDefault(d.mid(2, d.size() - 3), adVarChar);
    }
    return QuoteDefault(d, AdoType);
  }
  if (IsSqlServer) {
    while (d.size() >= 2 && d.startsWith('(') && d.endsWith(')')) d = d.mid(1, d.size() - 2);
    if (d.size() >= 3 && d.startsWith("N'") && d.endsWith('\'')) {
      d = d.mid(2, d.size() - 3);
      d.replace("''", "'");
    } else if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
      d = UnquoteSingle(d);
    }
    return QuoteDefault(d, AdoType);
  }
  return d;
}

QString EnumTagValues(const QString& List) {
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
  QString out;
  for (const QString& raw : values) {
    QString v = raw.trimmed();
    QString q;
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
      q = v;
    } else {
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
