// corvdisp: a small automation client for trying a COM server from the shell.
//
//   corvdisp [-e STATEMENT]... [SCRIPT | -]
//
// One statement per line (or per -e); "#" starts a comment line.
//   o = new corvtest.TestObject          create by ProgID (or new "{class id}")
//   o.Name = "Ann"                       put a property (an object value is put by reference)
//   n = o.Add(2, 3)                      get a property or call a method, keep the result
//   print o.Join("a", Last:="b")         print a value (named arguments with :=)
//   o.Items.Add("x")                     a call; its result, if any, is printed
//   print o.Items(0).Name                a member's default member (Item) with arguments
//   for item in o.Items                  walk a collection through _NewEnum ...
//     print item.Name
//   next                                 ... up to the matching next
// Values: numbers, "text" (with \" and \\), true, false, null, empty, missing, variables and
// member chains (a.b.c(1)). The exit status is 0, or 1 after the first failing statement.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <optional>

#include "libs/platform/com/comapi.h"
#include "libs/platform/com/comclient.h"
#include "libs/platform/com/tcomptr.h"
#include "libs/platform/com/tolevariant.h"
#include "libs/platform/shell/shellroutines.h"

namespace {
// One lexical unit. A text token holds its content without quotes and with escapes resolved, and a
// default-constructed token marks the end of the line.
struct TToken {
  enum TKind { tkEnd, tkIdent, tkNumber, tkString, tkPunct } Kind = tkEnd;
  QString Text;
};

// Any failure of a statement, from bad syntax to a failed COM call. Execute catches it and prints
// it with the line number, so the parsing functions just throw.
class EScript : public std::runtime_error {
public:
  explicit EScript(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
  QString FMessage;
};

// Splits one line into tokens, dropping white space: o.Add(2, -3) gives o . Add ( 2 , -3 ) as
// eight tokens. The end gets no token of its own; Peek and Take supply it.
QList<TToken> Tokenize(const QString& line) {
  QList<TToken> tokens;
  int i = 0;
  const int n = int(line.size());
  while (i < n) {
    const QChar c = line[i];
    if (c.isSpace()) {
      ++i;
    } else if (c.isLetter() || c == u'_') {
      int j = i;
      while (j < n && (line[j].isLetterOrNumber() || line[j] == u'_')) ++j;
      tokens.append({TToken::tkIdent, line.mid(i, j - i)});
      i = j;
    } else if (c.isDigit() || (c == u'-' && i + 1 < n && (line[i + 1].isDigit() || line[i + 1] == u'.'))) {
      // A minus belongs to the number when a digit or point follows it; the language has no
      // arithmetic, so it cannot mean subtraction.
      int j = i + 1;
      // A sign is accepted only right after an exponent letter: 1e-5 is one token, while 1-5
      // splits into 1 and -5. Malformed forms such as 1.2.3 are taken whole here and refused as a
      // bad number in Primary.
      while (j < n && (line[j].isDigit() || line[j] == u'.' || line[j] == u'e' || line[j] == u'E' ||
                       ((line[j] == u'-' || line[j] == u'+') && (line[j - 1] == u'e' || line[j - 1] == u'E'))))
        ++j;
      tokens.append({TToken::tkNumber, line.mid(i, j - i)});
      i = j;
    } else if (c == u'"') {
      QString text;
      int j = i + 1;
      for (; j < n && line[j] != u'"'; ++j) {
        // A backslash makes the next character literal, whichever it is, so \" does not end the
        // text and \n yields a plain n.
        if (line[j] == u'\\' && j + 1 < n) ++j;
        text += line[j];
      }
      if (j >= n) throw EScript(QStringLiteral("unterminated text"));
      tokens.append({TToken::tkString, text});
      i = j + 1;
    } else if (c == u':' && i + 1 < n && line[i + 1] == u'=') {
      // The pair is one token so that a named argument cannot be mistaken for an assignment; a
      // colon on its own is an error.
      tokens.append({TToken::tkPunct, QStringLiteral(":=")});
      i += 2;
    } else if (QStringLiteral(".(),=").contains(c)) {
      tokens.append({TToken::tkPunct, QString(c)});
      ++i;
    } else {
      throw EScript(QStringLiteral("unexpected character '%1'").arg(c));
    }
  }
  return tokens;
}

// Runs the script line by line without building a syntax tree. Execute loads the tokens of one
// line, and the parsing functions evaluate while they advance FPos, so calls made early in a
// statement have taken effect even when its end turns out to be wrong. Variables belong to the
// whole run: loop bodies share them with the lines around them.
class TInterpreter {
public:
  int Run(const QStringList& lines);

private:
  // Executes lines [from, to); returns false after a failure.
  bool Execute(const QStringList& lines, int from, int to);
  void Statement(const QString& line);
  int MatchingNext(const QStringList& lines, int forLine, int to) const;

  // Past the last token Peek and Take both give FEnd, so callers can look ahead without checking
  // the length. Peek returns a reference into FTokens, which the next tokenized line replaces.
  const TToken& Peek() const { return FPos < FTokens.size() ? FTokens[FPos] : FEnd; }
  TToken Take() { return FPos < FTokens.size() ? FTokens[FPos++] : FEnd; }
  bool IsPunct(const QString& p) const { return Peek().Kind == TToken::tkPunct && Peek().Text == p; }
  bool IsWord(const QString& w) const {
    return Peek().Kind == TToken::tkIdent && Peek().Text.compare(w, Qt::CaseInsensitive) == 0;
  }
  void Expect(const QString& p) {
    if (!IsPunct(p)) throw EScript(QStringLiteral("'%1' expected").arg(p));
    ++FPos;
  }

  TOleVariant Expression();
  TOleVariant Primary();
  TOleVariant CreateObject();
  TOleVariant CreateObjectFromText(const QString& progIdOrClsid);
  // Member steps after a value: .Name, .Name(args); stops before the last one when keepLast.
  TOleVariant Members(TOleVariant value, bool keepLast, QString* lastName, QList<TOleVariant>* lastArgs);
  void Arguments(QList<TOleVariant>* args, TNamedArgs* named);
  TOleVariant Call(const TOleVariant& object, const QString& name, const QList<TOleVariant>& args,
                   const TNamedArgs& named);

  QHash<QString, TOleVariant> FVariables;  // names in lower case
  QList<TToken> FTokens;
  qsizetype FPos = 0;
  TToken FEnd;
  // One-based number of the line being executed, for error messages. A loop body moves it on.
  int FLine = 0;
};

int TInterpreter::Run(const QStringList& lines) { return Execute(lines, 0, int(lines.size())) ? 0 : 1; }

// Returns the index of the "next" that closes the loop at forLine, or -1. Nested loops are skipped
// by depth: for the lines for, for, next, next, the inner "for" raises depth to 1, the first
// "next" lowers it to 0 and the second, index 3, is the match.
int TInterpreter::MatchingNext(const QStringList& lines, int forLine, int to) const {
  int depth = 0;
  for (int i = forLine + 1; i < to; ++i) {
    const QString t = lines[i].trimmed().toLower();
    if (t.startsWith(QLatin1String("for "))) ++depth;
    if (t == QLatin1String("next")) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return -1;
}

// A loop body is run by a nested call on the lines between "for" and "next". That call overwrites
// FTokens, FPos and FLine, so whatever the loop still needs afterwards is kept in locals.
bool TInterpreter::Execute(const QStringList& lines, int from, int to) {
  for (int i = from; i < to; ++i) {
    const QString line = lines[i].trimmed();
    FLine = i + 1;
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    try {
      FTokens = Tokenize(line);
      FPos = 0;
      if (IsWord(QStringLiteral("for"))) {
        ++FPos;
        const TToken var = Take();
        if (var.Kind != TToken::tkIdent || !IsWord(QStringLiteral("in")))
          throw EScript(QStringLiteral("for NAME in COLLECTION expected"));
        ++FPos;
        const TOleVariant collection = Expression();
        // The end is looked up before the walk begins, so a missing "next" is reported before the
        // body runs even once.
        const int end = MatchingNext(lines, i, to);
        if (end < 0) throw EScript(QStringLiteral("for without next"));
        QString error;
        bool ok = true;
        const HRESULT hr = DispatchForEach(
            collection.Dispatch(),
            [&](const TOleVariant& item) {
              // The loop variable is an ordinary one: it replaces an earlier variable of that name
              // and keeps the last item after the loop.
              FVariables.insert(var.Text.toLower(), item);
              ok = Execute(lines, i + 1, end);
              // False ends the walk at the first failing statement.
              return ok;
            },
            &error);
        // The nested call has already printed its error, so this must come before the check of hr,
        // or a second message could follow.
        if (!ok) return false;
        // The body has moved FLine on; a failure of the enumeration itself belongs to the "for"
        // line.
        FLine = i + 1;
        if (FAILED(hr)) throw EScript(error);
        // Execution resumes after the matching "next", as the loop's increment steps over it.
        i = end;
        continue;
      }
      // Matched ones are skipped above and lie outside the range of a nested call, so one that is
      // reached here has no loop.
      if (IsWord(QStringLiteral("next"))) throw EScript(QStringLiteral("next without for"));
      Statement(line);
    } catch (const EScript& e) {
      std::fprintf(stderr, "corvdisp: line %d: %s\n", FLine, qPrintable(e.FMessage));
      return false;
    }
  }
  return true;
}

// Tells the statement forms apart by their first tokens: the word print, then a name directly
// followed by "=", then a member chain. As print is tested first, a variable of that name cannot
// be assigned.
void TInterpreter::Statement(const QString&) {
  if (IsWord(QStringLiteral("print"))) {
    ++FPos;
    const TOleVariant value = Expression();
    // Trailing text is refused only after the value has been computed, but before anything is
    // printed.
    if (Peek().Kind != TToken::tkEnd) throw EScript(QStringLiteral("end of statement expected"));
    std::printf("%s\n", value.DisplayText().toUtf8().constData());
    std::fflush(stdout);
    return;
  }
  // NAME = value
  if (Peek().Kind == TToken::tkIdent && FPos + 1 < FTokens.size() &&
      FTokens[FPos + 1].Kind == TToken::tkPunct && FTokens[FPos + 1].Text == u'=') {
    const QString name = Take().Text.toLower();
    ++FPos;
    TOleVariant value = Expression();
    if (Peek().Kind != TToken::tkEnd) throw EScript(QStringLiteral("end of statement expected"));
    FVariables.insert(name, value);
    return;
  }
  // a.b.c = value (a put), or a call whose result is printed
  const TToken first = Take();
  if (first.Kind != TToken::tkIdent) throw EScript(QStringLiteral("statement expected"));
  if (!FVariables.contains(first.Text.toLower()))
    throw EScript(QStringLiteral("unknown variable \"%1\"").arg(first.Text));
  QString lastName;
  QList<TOleVariant> lastArgs;
  // Whether the last member is put or called depends on the token after it, so it is left
  // unevaluated. For o.Items(0).Name = "x" the owner is the result of o.Items(0) and lastName is
  // Name.
  const TOleVariant owner = Members(FVariables.value(first.Text.toLower()), true, &lastName, &lastArgs);
  if (lastName.isEmpty()) throw EScript(QStringLiteral("member expected"));
  if (IsPunct(QStringLiteral("="))) {
    ++FPos;
    const TOleVariant value = Expression();
    if (Peek().Kind != TToken::tkEnd) throw EScript(QStringLiteral("end of statement expected"));
    QList<TOleVariant> args = lastArgs;
    // The new value goes after the index arguments: o.Item(2) = 5 passes 2, then 5.
    args.append(value);
    const bool isObject = value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN;
    QString error;
    HRESULT hr = DispatchInvoke(owner.Dispatch(), lastName,
                                isObject ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, args,
                                nullptr, &error);
    // A server may offer only a plain put for an object property. It is tried just for this code,
    // so other failures of the first attempt are reported as they are.
    if (hr == DISP_E_MEMBERNOTFOUND && isObject)
      hr = DispatchInvoke(owner.Dispatch(), lastName, DISPATCH_PROPERTYPUT, args, nullptr, &error);
    if (FAILED(hr)) throw EScript(QStringLiteral("%1 = ...: %2").arg(lastName, error));
    return;
  }
  if (Peek().Kind != TToken::tkEnd) throw EScript(QStringLiteral("end of statement expected"));
  const TOleVariant result = Call(owner, lastName, lastArgs, {});
  // A call that yields nothing prints nothing, whereas print would show "(Empty)".
  if (!result.IsEmpty()) std::printf("%s\n", result.DisplayText().toUtf8().constData());
  std::fflush(stdout);
}

// A value followed by any number of member steps; there are no operators. Every step is evaluated
// here, so the two output pointers are not touched and may be null.
TOleVariant TInterpreter::Expression() {
  TOleVariant value = Primary();
  return Members(value, false, nullptr, nullptr);
}

TOleVariant TInterpreter::CreateObject() {
  // The ProgID runs up to the end of the name chain: letters, digits, "_" and ".".
  QString progId;
  // Numbers are accepted for versioned names such as corvtest.TestObject.1. Every dotted part is
  // taken as ProgID, so a member cannot follow directly; the object has to go into a variable
  // first, or the ProgID into quotes.
  while (Peek().Kind == TToken::tkIdent || Peek().Kind == TToken::tkNumber) {
    progId += Take().Text;
    if (!IsPunct(QStringLiteral("."))) break;
    ++FPos;
    progId += u'.';
  }
  if (progId.isEmpty()) throw EScript(QStringLiteral("ProgID expected after new"));
  return CreateObjectFromText(progId);
}

TOleVariant TInterpreter::CreateObjectFromText(const QString& progId) {
  TComPtr<IDispatch> object;
  const HRESULT hr = object.CreateInstance(progId);
  if (FAILED(hr)) {
    const QString why = ComTakeErrorDescription();
    // The server's own description is put before the bracketed error text when there is one.
    throw EScript(QStringLiteral("cannot create \"%1\": %2%3")
                      .arg(progId, why.isEmpty() ? QString() : why + QStringLiteral(" "),
                           u'[' + ComErrorText(hr) + u']'));
  }
  // The variant adds its own reference, so the object does not depend on the local pointer.
  return TOleVariant(object.Get());
}

TOleVariant TInterpreter::Primary() {
  const TToken t = Take();
  switch (t.Kind) {
    case TToken::tkString: return TOleVariant(t.Text);
    case TToken::tkNumber: {
      bool ok = false;
      // The integer reading comes first and the smallest fitting type wins: 12 becomes VT_I4,
      // 3000000000 becomes VT_I8, and 1.5 or 1e3 fail as integers and become VT_R8.
      const qlonglong i = t.Text.toLongLong(&ok);
      if (ok) return (i >= INT32_MIN && i <= INT32_MAX) ? TOleVariant(int(i)) : TOleVariant(i);
      const double d = t.Text.toDouble(&ok);
      if (!ok) throw EScript(QStringLiteral("bad number %1").arg(t.Text));
      return TOleVariant(d);
    }
    case TToken::tkIdent: {
      // These words are tested before the variables, so they win over a variable of the same name.
      const QString word = t.Text.toLower();
      if (word == QLatin1String("new")) {
        if (Peek().Kind == TToken::tkString) return CreateObjectFromText(Take().Text);
        return CreateObject();
      }
      if (word == QLatin1String("true")) return TOleVariant(true);
      if (word == QLatin1String("false")) return TOleVariant(false);
      if (word == QLatin1String("null")) return TOleVariant::Null();
      if (word == QLatin1String("empty")) return TOleVariant();
      if (word == QLatin1String("missing")) return TOleVariant::Missing();
      // QHash::value would return an empty variant for an unknown name, and a misspelling would
      // pass unnoticed.
      if (!FVariables.contains(word)) throw EScript(QStringLiteral("unknown variable \"%1\"").arg(t.Text));
      return FVariables.value(word);
    }
    default: throw EScript(QStringLiteral("value expected"));
  }
}

TOleVariant TInterpreter::Members(TOleVariant value, bool keepLast, QString* lastName,
                                  QList<TOleVariant>* lastArgs) {
  // Works from left to right, each result becoming the object of the next step: a.b(1).c calls b
  // on a, then c on what b returned.
  while (IsPunct(QStringLiteral("."))) {
    ++FPos;
    const TToken member = Take();
    if (member.Kind != TToken::tkIdent) throw EScript(QStringLiteral("member name expected"));
    QList<TOleVariant> args;
    TNamedArgs named;
    if (IsPunct(QStringLiteral("("))) Arguments(&args, &named);
    // The arguments have been read by now, so a member with no point after it is the last one.
    if (keepLast && !IsPunct(QStringLiteral("."))) {
      if (!named.isEmpty() && IsPunct(QStringLiteral("=")))
        throw EScript(QStringLiteral("named arguments in a put are not supported"));
      if (!named.isEmpty()) return Call(value, member.Text, args, named);
      *lastName = member.Text;
      *lastArgs = args;
      return value;
    }
    value = Call(value, member.Text, args, named);
  }
  return value;
}

// Reads a parenthesised list into positional and named arguments. Each is a full expression, so
// calls can be nested.
void TInterpreter::Arguments(QList<TOleVariant>* args, TNamedArgs* named) {
  Expect(QStringLiteral("("));
  // The empty list is handled here only; after a comma a value must follow, so f(1,) fails.
  if (IsPunct(QStringLiteral(")"))) {
    ++FPos;
    return;
  }
  for (;;) {
    // Two tokens decide it: Last:="b" is a named argument, while Last alone reads a variable.
    if (Peek().Kind == TToken::tkIdent && FPos + 1 < FTokens.size() &&
        FTokens[FPos + 1].Kind == TToken::tkPunct && FTokens[FPos + 1].Text == QLatin1String(":=")) {
      const QString name = Take().Text;
      ++FPos;
      named->append({name, Expression()});
    } else {
      if (!named->isEmpty()) throw EScript(QStringLiteral("a positional argument after a named one"));
      args->append(Expression());
    }
    if (IsPunct(QStringLiteral(")"))) {
      ++FPos;
      return;
    }
    Expect(QStringLiteral(","));
  }
}

TOleVariant TInterpreter::Call(const TOleVariant& object, const QString& name,
                               const QList<TOleVariant>& args, const TNamedArgs& named) {
  // The pointer is borrowed from `object`, which must stay alive during the call. Numbers, texts
  // and null objects give null here.
  IDispatch* disp = object.Dispatch();
  if (!disp) throw EScript(QStringLiteral("%1: not an object").arg(name));
  TOleVariant result;
  QString error;
  // The syntax does not show whether a name is a method or a property, so both flags are passed
  // and the server chooses.
  HRESULT hr = DispatchInvoke(disp, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result,
                              &error, named);
  // For o.Items(0), where Items takes no parameters, the first call fails on the count; Items is
  // then fetched without arguments and 0 goes to its default member. Named arguments rule this
  // out.
  if (hr == DISP_E_BADPARAMCOUNT && !args.isEmpty() && named.isEmpty()) {
    // o.Items(0): a member without parameters, then its default member with them.
    TOleVariant owner;
    QString ownerError;
    // If this gives no object, hr and `error` still hold the first failure, which is the one
    // reported; that is why ownerError is separate.
    if (SUCCEEDED(DispatchInvoke(disp, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &owner,
                                 &ownerError)) &&
        owner.Dispatch()) {
      hr = DispatchInvokeId(owner.Dispatch(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                            args, &result, &error);
    }
  }
  if (FAILED(hr)) throw EScript(QStringLiteral("%1: %2").arg(name, error));
  return result;
}
}  // namespace

// Returns the exit status 2, which sets a usage problem or unreadable script apart from a failing
// statement's 1.
int Usage() {
  std::fprintf(stderr,
               "usage: corvdisp [-e STATEMENT]... [SCRIPT | -]\n"
               "statements, one per line:\n"
               "  o = new ProgID | new \"{class id}\"   create an object\n"
               "  o.Prop = value                     put a property\n"
               "  v = o.Member(args)                 get a property or call a method\n"
               "  print value                        print a value\n"
               "  o.Method(args)                     call; a result is printed\n"
               "  for x in collection ... next       walk a collection\n"
               "values: 12, 1.5, \"text\", true, false, null, empty, missing, variables,\n"
               "member chains a.b(1).c, named arguments Name:=value\n");
  return 2;
}

int main(int argc, char** argv) {
  // A widget application where windows can be shown, so that servers with windows (the
  // utility library's forms) work from here as from a desktop client; a plain one elsewhere.
  std::unique_ptr<QCoreApplication> application;
  if (WindowPlatformAvailable())
    application = std::make_unique<QApplication>(argc, argv);
  else
    application = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  QStringList lines;
  bool fromFile = false;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("-e") && i + 1 < args.size()) {
      // Statements and script lines are joined in command line order, so an -e before the script
      // can set variables for it. Error line numbers count them all together.
      lines << args[++i];
    } else if (args[i] == QLatin1String("-h") || args[i] == QLatin1String("--help")) {
      return Usage();
    } else if (!fromFile) {
      // Only one script, or "-" for standard input, is accepted; a second name shows the usage.
      fromFile = true;
      QFile file;
      const bool ok = args[i] == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
                                                    : (file.setFileName(args[i]), file.open(QIODevice::ReadOnly | QIODevice::Text));
      if (!ok) {
        std::fprintf(stderr, "corvdisp: cannot read %s\n", qPrintable(args[i]));
        return 2;
      }
      // A final line break leaves an empty last line, which Execute skips.
      lines << QString::fromUtf8(file.readAll()).split(u'\n');
    } else {
      return Usage();
    }
  }
  if (lines.isEmpty()) return Usage();
  CoInitialize(nullptr);
  int rc;
  {
    // The inner block destroys the interpreter, and with it the objects its variables hold, before
    // CoUninitialize; releasing them later would call into COM after it was shut down.
    TInterpreter interpreter;
    rc = interpreter.Run(lines);
  }
  CoUninitialize();
  return rc;
}
