/*
 * Turns a project into XML and back. Write walks the project from the top, puts the properties of
 * an object into attributes through WriteProps and nests what the object contains as child
 * elements. Read runs a TReader over the data, which checks the root element and the format
 * version, then descends element by element and builds the objects on the caller's state; an error
 * gives null and a message with the line. Element names, attribute names and variant types are
 * spelled out in both halves, so a change in one needs its match in the other.
 */
#include "projectmodel/core/tvnxfile.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "projectmodel/core/tescapingxmlwriter.h"

const QString TVnxFile::RootElement = QStringLiteral("corvane-project");

namespace {

// Attribute names of ours that are no property; the hyphen keeps them apart from every
// property name.
const QString AttrFormat = QStringLiteral("format");
// These names go to ReadProps as the caller's own, which passes over them instead of refusing
// them; the caller reads them with Attr.
const QString AttrCurrentTable = QStringLiteral("current-table");
const QString AttrCurrentField = QStringLiteral("current-field");
const QString AttrCurrentChart = QStringLiteral("current-chart");

// Writes the properties in table order, which lets ReadProps find most of them without a look-up
// by name.
void WriteProps(TEscapingXmlWriter& W, const TModelObject& O) {
  const TModelPropTable& P = O.Props();
  for (int I = 0; I < P.Count(); ++I) {
    const TModelPropDef& D = P.At(I);
    if ((D.Flags & (PmSecret | PmNoFile)) || !O.IsSet(I)) continue;
    const QVariant V = O.Value(I);
    // A value equal to the default is left out and comes back through the default. Changing a
    // default in the table therefore changes what existing files mean.
    if (V == P.DefaultValue(I)) continue;
    W.Attr(P.Name(I), PmToFileText(D.Type, V));
  }
}

// Variants keep their type: the element's "type" attribute and its text.
void WriteVariant(TEscapingXmlWriter& W, const QVariant& V) {
  QString Type;
  QString Text;
  switch (V.metaType().id()) {
    case QMetaType::Bool: Type = QStringLiteral("bool"); Text = V.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      // The width is not kept: ReadVariant gives an int when the number fits one and a 64-bit
      // integer otherwise.
      Type = QStringLiteral("int");
      Text = V.toString();
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      Type = QStringLiteral("float");
      // Seventeen significant digits bring back the same double; 0.1 is written as
      // 0.10000000000000001.
      Text = QString::number(V.toDouble(), 'g', 17);
      break;
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
      // An invalid variant and a null pointer value are both written as null, with empty text, and
      // both read back as PmNull().
      Type = QStringLiteral("null");
      break;
    default:
      // A type without a case of its own loses its type here and comes back as text.
      Type = QStringLiteral("text");
      Text = V.toString();
  }
  // The type has to come before the text, as attributes belong to the start tag.
  W.Attr(QStringLiteral("type"), Type);
  W.Text(Text);
}

// The attributes written after Empty still belong to that element, so WriteProps follows it and no
// End is needed.
void WriteFileList(TEscapingXmlWriter& W, const TModelFileList& L) {
  for (const auto& F : L.Items()) {
    W.Empty(QStringLiteral("fileitem"));
    WriteProps(W, *F);
  }
}

// Reads one document in a single forward pass. A method that reads an element is entered on its
// start tag and, unless there is an error, leaves the stream on its end tag. Errors are raised on
// R, where they stop the loops on the way out, so the methods can simply return and Run reports
// the error once.
class TReader {
 public:
  TReader(const QByteArray& AData, const TModelStatePtr& AState) : R(AData), FState(AState) {}

  std::shared_ptr<TModelProject> Run(QString& AError) {
    auto Project = std::make_shared<TModelProject>(FState);
    if (!FirstElement()) {
      // A parse error already set is kept, since it says more than this message.
      if (!R.hasError()) R.raiseError(QStringLiteral("the file holds no XML element"));
    } else if (R.name() != TVnxFile::RootElement) {
      R.raiseError(QStringLiteral("not a Corvane project file (its root element is <%1>)").arg(R.name().toString()));
    } else {
      ReadProject(*Project);
      // Whatever follows the root element must be nothing but comments and blanks.
      while (!R.hasError() && !R.atEnd()) R.readNext();
    }
    // The one place where errors come out, both the parser's and those raised here. A partly
    // filled project is dropped.
    if (R.hasError()) {
      AError = QStringLiteral("line %1: %2").arg(R.lineNumber()).arg(R.errorString());
      return nullptr;
    }
    return Project;
  }

  // Up to the root element; a DTD is refused (no entity of a file of ours needs one).
  bool FirstElement() {
    while (!R.atEnd()) {
      const auto T = R.readNext();
      if (T == QXmlStreamReader::StartElement) return true;
      if (T == QXmlStreamReader::DTD) {
        R.raiseError(QStringLiteral("a document type declaration is not allowed"));
        return false;
      }
    }
    return false;
  }

 private:
  // Attributes in table order are matched without a hash look-up.
  bool ReadProps(TModelObject& O, std::initializer_list<QString> AOwn = {}) {
    const TModelPropTable& P = O.Props();
    const QXmlStreamAttributes Attributes = R.attributes();
    // One pass ahead of the values: the object's texts go into one buffer, grown once for all
    // of them, and the list of escaped values (written last) is known before the first one.
    qsizetype Chars = 0;
    QStringView EscapedList;
    for (const QXmlStreamAttribute& A : Attributes) {
      // The sum takes in all attributes, whether they hold text or not.
      Chars += A.value().size();
      if (A.qualifiedName() == TEscapingXmlWriter::EscapedValuesAttribute) EscapedList = A.value();
    }
    const QStringList Escaped = Escapes(EscapedList);
    O.ReserveText(Chars);
    int Next = 0;
    for (const QXmlStreamAttribute& A : Attributes) {
      const QStringView Name = A.name();
      // In a file of version 1 the name has no special meaning and goes through the look-up like
      // any other.
      if (FVersion >= 2 && Name == TEscapingXmlWriter::EscapedValuesAttribute) continue;
      // For a table A, B, C, D and a file with A and C, A is found at 0 and Next becomes 1; C is
      // tried at 1, found at 2, and Next becomes 3.
      int I = -1;
      // Written in table order: the attribute is the next property or one further on.
      for (int J = Next; J < P.Count(); ++J)
        if (P.Name(J) == Name) {
          I = J;
          break;
        }
      // Either one of the caller's own attributes or a property out of table order, which only the
      // look-up by name finds.
      if (I < 0) {
        bool Own = false;
        for (const QString& S : AOwn)
          if (S == Name) Own = true;
        if (Own) continue;
        I = P.IndexOfName(Name.toString());
        // The second test demands the table's exact spelling, so a name that the look-up matches
        // in another spelling is unknown too.
        if (I < 0 || P.Name(I) != Name) {
          R.raiseError(QStringLiteral("unknown attribute %1 of <%2>").arg(Name.toString(), R.name().toString()));
          return false;
        }
      }
      // After a property out of order the scan goes on from its place in the table.
      Next = I + 1;
      const TModelPropDef& D = P.At(I);
      // A secret found in a file (one written before it was kept in the secret store) is
      // read, so nothing is lost; the next save moves it out of the file.
      if (D.Flags & PmNoFile) continue;
      QStringView Text = A.value();
      // Declared outside the block below because Text becomes a view of it and is used until the
      // end of this round.
      QString Decoded;
      if (!Escaped.isEmpty() && Escaped.contains(P.Name(I))) {
        Decoded = Text.toString();
        if (!Decode(Decoded, P.Name(I))) return false;
        Text = Decoded;
      }
      // Text is loaded straight from the view, without a QVariant in between. A variant property
      // has no type in its attribute, so it is loaded as text as well.
      if (D.Type == PmText || D.Type == PmVariant) {
        O.LoadText(I, Text);
        continue;
      }
      QVariant V;
      if (!Convert(D.Type, Text, V)) {
        R.raiseError(QStringLiteral("%1 of <%2> is not %3: \"%4\"")
                         .arg(P.Name(I), R.name().toString(), PmTypeValueText(D.Type), Text.toString()));
        return false;
      }
      // Load rather than Put or Store: filling an object from a file is no edit.
      O.Load(I, V);
    }
    return true;
  }

  // Strict on purpose of the format: a bool is exactly True or False, so "true" or "1" is an
  // error, and an empty number is one too.
  static bool Convert(TModelType T, QStringView S, QVariant& V) {
    bool Ok = true;
    switch (T) {
      case PmText:
      case PmVariant: V = S.toString(); break;
      case PmBool:
        if (S == u"True") V = true;
        else if (S == u"False") V = false;
        else Ok = false;
        break;
      case PmInt:
        // Plain digits, what the file holds, without the locale-aware parser.
        if (S.size() > 0 && S.size() < 10) {
          int N = 0;
          qsizetype I = S.front() == u'-' ? 1 : 0;
          for (; I < S.size() && S[I] >= u'0' && S[I] <= u'9'; ++I) N = N * 10 + (S[I].unicode() - u'0');
          // There must be at least one digit and nothing after the digits. A lone "-" or "12a"
          // fails this and goes on to toInt, which refuses it.
          if (I == S.size() && I > (S.front() == u'-' ? 1 : 0)) {
            V = S.front() == u'-' ? -N : N;
            break;
          }
        }
        // Longer texts come here too, and toInt checks their range.
        V = S.toInt(&Ok);
        break;
      case PmInt64: V = S.toLongLong(&Ok); break;
      case PmFloat: V = S.toDouble(&Ok); break;
    }
    return Ok;
  }

  // Keys are unique ignoring case; a second object of the same key is a damaged file.
  template <class L, class O>
  bool Unique(const L& AList, const O& AObject, const char* AWhat) {
    // The key is made of properties, so the object must have been through ReadProps, and it must
    // not be in the list yet.
    if (!AList.Contains(AObject.ListKey())) return true;
    R.raiseError(QStringLiteral("%1 %2 appears twice").arg(QString::fromLatin1(AWhat), AObject.ListKey()));
    return false;
  }

  // The names of the current element's escaped values; files before version 2 have none, so
  // whatever looks like an escape there is text.
  QStringList Escapes() { return Escapes(R.attributes().value(TEscapingXmlWriter::EscapedValuesAttribute)); }
  QStringList Escapes(QStringView AList) const {
    // The list holds names parted by blanks: "Caption Title" marks two values. A name missing from
    // it has its value taken as it stands.
    if (FVersion < 2 || AList.isEmpty()) return {};
    return AList.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }

  // Replaces AText only when the whole text could be decoded; otherwise it raises the error and
  // leaves the text alone.
  bool Decode(QString& AText, const QString& AWhat) {
    QString Plain;
    if (TEscapingXmlWriter::Unescape(AText, Plain)) {
      AText = Plain;
      return true;
    }
    R.raiseError(QStringLiteral("%1 of <%2> holds a broken escape").arg(AWhat, R.name().toString()));
    return false;
  }

  // Works only while the stream is on the element's start tag, so it must be called before Text,
  // ReadVariant or a step to a child. A missing attribute gives an empty text.
  QString Attr(const QString& AName) {
    QString V = R.attributes().value(AName).toString();
    if (Escapes().contains(AName)) Decode(V, AName);
    return V;
  }

  // The element's text, read to its end tag.
  QString Text() {
    // The escape mark and the name are taken first, because readElementText moves on to the end
    // tag, where the attributes are gone. It also raises an error when it meets a child element.
    const bool Escaped = Escapes().contains(TEscapingXmlWriter::TextToken);
    const QString Element = R.name().toString();
    QString T = R.readElementText();
    // The copy keeps the input apart from T, which receives the result.
    if (Escaped && !TEscapingXmlWriter::Unescape(QString(T), T))
      R.raiseError(QStringLiteral("the text of <%1> holds a broken escape").arg(Element));
    return T;
  }

  bool Unexpected() {
    R.raiseError(QStringLiteral("unexpected element <%1>").arg(R.name().toString()));
    return false;
  }

  QVariant ReadVariant() {
    // Before the text, which moves the stream off the start tag.
    const QString Type = Attr(QStringLiteral("type"));
    const QString Text = this->Text();
    if (Type == QLatin1String("null")) return PmNull();
    if (Type == QLatin1String("bool")) return Text == QLatin1String("True");
    if (Type == QLatin1String("int")) {
      const qlonglong N = Text.toLongLong();
      // 5 fits and becomes an int; 3000000000 changes when cast to int, so it stays a 64-bit
      // integer.
      return N == int(N) ? QVariant(int(N)) : QVariant(N);
    }
    if (Type == QLatin1String("float")) return Text.toDouble();
    if (Type != QLatin1String("text")) R.raiseError(QStringLiteral("unknown value type \"%1\"").arg(Type));
    return Text;
  }

  // Serves the lists of the project, a table and a chart. A key must be unique only within the
  // list it is read into.
  void ReadFileItem(TModelFileList& L) {
    auto F = std::make_shared<TModelFileItem>(FState);
    if (!ReadProps(*F)) return;
    if (L.Contains(F->ListKey())) {
      R.raiseError(QStringLiteral("file item %1 appears twice").arg(F->ListKey()));
      return;
    }
    L.Append(F, true);
    R.skipCurrentElement();
  }

  void ReadProject(TModelProject& P) {
    const QString Format = R.attributes().value(AttrFormat).toString();
    bool Ok = false;
    // Set before anything else is read, since Escapes depends on it. For the same reason the
    // format itself is read directly and not through Attr.
    FVersion = Format.toInt(&Ok);
    // A version above the one this code writes is refused as well, not read as far as it is
    // understood.
    if (!Ok || FVersion < TVnxFile::OldestFormatVersion || FVersion > TVnxFile::FormatVersion) {
      R.raiseError(QStringLiteral("unsupported format version \"%1\"").arg(Format));
      return;
    }
    if (!ReadProps(P, {AttrFormat})) return;
    while (!R.hasError() && R.readNextStartElement()) {
      const QStringView N = R.name();
      if (N == u"setting") {
        const QString Name = Attr(QStringLiteral("name"));
        const QVariant V = ReadVariant();
        P.LoadSetting(Name, V);
      } else if (N == u"database") {
        auto D = std::make_shared<TModelDatabase>(FState);
        if (!ReadProps(*D, {AttrCurrentTable})) return;
        // Kept as a name only, because the tables are not read until ReadDatabase below.
        D->LoadCurrent(Attr(AttrCurrentTable));
        P.SetDatabase(D);
        ReadDatabase(*D);
      } else if (N == u"linkdatabase") {
        auto L = std::make_shared<TModelLinkDatabase>(FState);
        if (!ReadProps(*L) || !Unique(P.LinkDatabases(), *L, "linked database")) return;
        P.LinkDatabases().Append(L, true);
        R.skipCurrentElement();
      } else if (N == u"relationship") {
        auto Rel = std::make_shared<TModelRelationship>(FState);
        if (!ReadProps(*Rel) || !Unique(P.Relationships(), *Rel, "relationship")) return;
        while (!R.hasError() && R.readNextStartElement()) {
          if (R.name() != u"pair") {
            Unexpected();
            return;
          }
          // Both names are read before the skip, which leaves the start tag.
          Rel->LoadFieldPair(Attr(QStringLiteral("master")), Attr(QStringLiteral("detail")));
          R.skipCurrentElement();
        }
        P.Relationships().Append(Rel, true);
      } else if (N == u"menuitem") {
        auto M = std::make_shared<TModelMenuItem>(FState);
        if (!ReadProps(*M)) return;
        if (P.Menus().Contains(M->ListKey())) {
          R.raiseError(QStringLiteral("menu item %1 appears twice").arg(M->Id()));
          return;
        }
        P.Menus().Append(M, true);
        R.skipCurrentElement();
      } else if (N == u"fileitem") {
        ReadFileItem(P.FileList());
      } else if (N == u"extension") {
        auto E = std::make_shared<TModelExtension>(FState);
        if (!ReadProps(*E) || !Unique(P.Extensions(), *E, "extension")) return;
        while (!R.hasError() && R.readNextStartElement()) {
          if (R.name() != u"value") {
            Unexpected();
            return;
          }
          // The four names that place the value come first, as ReadVariant ends on the closing
          // tag.
          const QString Scope = Attr(QStringLiteral("scope")), Table = Attr(QStringLiteral("table")),
                        Item = Attr(QStringLiteral("item")), A = Attr(QStringLiteral("attribute"));
          const QVariant V = ReadVariant();
          E->Set(Scope, Table, Item, A, V);
        }
        P.Extensions().Append(E, true);
      } else if (N == u"script") {
        // The parts must stand in the same order as in Write. A missing attribute adds an empty
        // part, so the key has seven parts in any case.
        QStringList Key;
        for (const char* K : {"type", "section", "name", "language", "id", "table", "field"})
          Key.append(Attr(QString::fromLatin1(K)));
        auto S = std::make_shared<TModelScript>(FState, Key);
        S->Load(ScrP_Code, Text());
        P.LoadScript(S);
      } else if (N == u"caption") {
        // The text is left empty here and filled in the next step, once the attributes are taken.
        TModelCaption C{Attr(QStringLiteral("scope")), Attr(QStringLiteral("language")), Attr(QStringLiteral("table")),
                     Attr(QStringLiteral("item")), Attr(QStringLiteral("property")), QString()};
        C.Text = Text();
        P.Language().Set(C);
      } else {
        // An unknown element is an error; skipping it would lose its content at the next save.
        Unexpected();
        return;
      }
    }
  }

  void ReadDatabase(TModelDatabase& D) {
    while (!R.hasError() && R.readNextStartElement()) {
      if (R.name() != u"table") {
        Unexpected();
        return;
      }
      auto T = std::make_shared<TModelTable>(FState);
      if (!ReadProps(*T, {AttrCurrentField, AttrCurrentChart})) return;
      // The name is the key of the table, so it must be present and new. Fields and charts are
      // checked in the same way below.
      if (T->Name().isEmpty() || D.Tables().Contains(T->Name())) {
        R.raiseError(T->Name().isEmpty() ? QStringLiteral("a table without a name")
                                         : QStringLiteral("table %1 appears twice").arg(T->Name()));
        return;
      }
      // Taken from the table's own tag before ReadTable moves on to its children, so the field and
      // chart named here are not read yet.
      T->LoadCurrent(Attr(AttrCurrentField), Attr(AttrCurrentChart));
      D.Tables().Append(T, true);
      ReadTable(*T);
    }
  }

  void ReadTable(TModelTable& T) {
    while (!R.hasError() && R.readNextStartElement()) {
      const QStringView N = R.name();
      if (N == u"field") {
        auto F = std::make_shared<TModelField>(FState);
        if (!ReadProps(*F)) return;
        if (F->Name().isEmpty() || T.Fields().Contains(F->Name())) {
          R.raiseError(F->Name().isEmpty() ? QStringLiteral("a field without a name")
                                           : QStringLiteral("field %1 appears twice").arg(F->Name()));
          return;
        }
        T.AttachField(F, true);
        R.skipCurrentElement();
      } else if (N == u"chart") {
        auto C = std::make_shared<TModelChart>(FState);
        if (!ReadProps(*C)) return;
        if (C->Name().isEmpty() || T.Charts().Contains(C->Name())) {
          R.raiseError(C->Name().isEmpty() ? QStringLiteral("a chart without a name")
                                           : QStringLiteral("chart %1 appears twice").arg(C->Name()));
          return;
        }
        T.Charts().Append(C, true);
        while (!R.hasError() && R.readNextStartElement()) {
          if (R.name() != u"fileitem") {
            Unexpected();
            return;
          }
          ReadFileItem(C->FileList());
        }
      } else if (N == u"dashboarditem") {
        auto Item = std::make_shared<TModelDashboardItem>(FState);
        if (!ReadProps(*Item)) return;
        // No check for duplicates here, unlike the other children of a table: equal items may
        // stand side by side.
        T.DashboardItems().push_back(Item);
        R.skipCurrentElement();
      } else if (N == u"fileitem") {
        ReadFileItem(T.FileList());
      } else {
        Unexpected();
        return;
      }
    }
  }

  QXmlStreamReader R;
  TModelStatePtr FState;
  // Zero until ReadProject has read the format; anything below 2 means no escapes.
  int FVersion = 0;
};

}  // namespace

// Collects the output of the device version in AData. After a failure AData may hold a part of the
// document.
bool TVnxFile::Write(const TModelProject& AProject, QByteArray& AData, QString& AError) {
  AData.clear();
  QBuffer Out(&AData);
  Out.open(QIODevice::WriteOnly);
  return Write(AProject, Out, AError);
}

bool TVnxFile::Write(const TModelProject& AProject, QIODevice& ADevice, QString& AError) {
  TEscapingXmlWriter W(&ADevice);
  W.Start(RootElement);
  // ReadProject needs the version to make sense of all that follows it.
  W.Attr(AttrFormat, QString::number(FormatVersion));
  WriteProps(W, AProject);
  for (const TModelSetting& S : AProject.Settings()) {
    W.Start(QStringLiteral("setting"));
    W.Attr(QStringLiteral("name"), S.Name);
    WriteVariant(W, S.Value);
    W.End();
  }
  // A project without a database gets no element, so it also reads back without one.
  if (const auto D = AProject.Database()) {
    W.Start(QStringLiteral("database"));
    WriteProps(W, *D);
    // Left out when empty, which Attr gives back as an empty name.
    if (!D->CurrentTableName().isEmpty()) W.Attr(AttrCurrentTable, D->CurrentTableName());
    for (const auto& T : D->Tables().Items()) {
      W.Start(QStringLiteral("table"));
      WriteProps(W, *T);
      if (!T->CurrentFieldName().isEmpty()) W.Attr(AttrCurrentField, T->CurrentFieldName());
      if (!T->CurrentChartName().isEmpty()) W.Attr(AttrCurrentChart, T->CurrentChartName());
      for (const auto& F : T->Fields().Items()) {
        W.Empty(QStringLiteral("field"));
        WriteProps(W, *F);
      }
      for (const auto& C : T->Charts().Items()) {
        W.Start(QStringLiteral("chart"));
        WriteProps(W, *C);
        WriteFileList(W, C->FileList());
        W.End();
      }
      for (const auto& Item : T->DashboardItems()) {
        W.Empty(QStringLiteral("dashboarditem"));
        WriteProps(W, *Item);
      }
      WriteFileList(W, T->FileList());
      W.End();
    }
    W.End();
  }
  for (const auto& L : AProject.LinkDatabases().Items()) {
    W.Empty(QStringLiteral("linkdatabase"));
    WriteProps(W, *L);
  }
  for (const auto& Rel : AProject.Relationships().Items()) {
    W.Start(QStringLiteral("relationship"));
    WriteProps(W, *Rel);
    for (const auto& Pair : Rel->Pairs()) {
      W.Empty(QStringLiteral("pair"));
      W.Attr(QStringLiteral("master"), Pair.first);
      W.Attr(QStringLiteral("detail"), Pair.second);
    }
    W.End();
  }
  for (const auto& M : AProject.Menus().Items()) {
    W.Empty(QStringLiteral("menuitem"));
    WriteProps(W, *M);
  }
  WriteFileList(W, AProject.FileList());
  for (const auto& E : AProject.Extensions().Items()) {
    W.Start(QStringLiteral("extension"));
    WriteProps(W, *E);
    for (const TModelExtensionValue& V : E->Values()) {
      // Unlike a pair or a field, the value has text, so it needs a start and an end.
      W.Start(QStringLiteral("value"));
      W.Attr(QStringLiteral("scope"), V.Scope);
      W.Attr(QStringLiteral("table"), V.Table);
      W.Attr(QStringLiteral("item"), V.Item);
      W.Attr(QStringLiteral("attribute"), V.Attribute);
      WriteVariant(W, V.Value);
      W.End();
    }
    W.End();
  }
  for (const auto& [Key, S] : AProject.Scripts()) {
    W.Start(QStringLiteral("script"));
    const QStringList& K = S->ScriptKey();
    // Counts along with the names below, in the order ReadProject expects. A part the key lacks is
    // written as an empty attribute.
    int I = 0;
    for (const char* Name : {"type", "section", "name", "language", "id", "table", "field"})
      W.Attr(QString::fromLatin1(Name), K.value(I++));
    W.Text(S->Code());
    W.End();
  }
  for (const TModelCaption& C : AProject.Language().Entries()) {
    W.Start(QStringLiteral("caption"));
    W.Attr(QStringLiteral("scope"), C.Scope);
    W.Attr(QStringLiteral("language"), C.Language);
    W.Attr(QStringLiteral("table"), C.Table);
    W.Attr(QStringLiteral("item"), C.Item);
    W.Attr(QStringLiteral("property"), C.Property);
    W.Text(C.Text);
    W.End();
  }
  W.End();
  // The single writes above are not checked; Finish answers for the whole document.
  if (W.Finish()) return true;
  AError = QStringLiteral("the project could not be written as XML");
  // A device that failed says why; one that did not still answers its default text.
  if (ADevice.errorString() != QBuffer().errorString()) AError += QStringLiteral(": ") + ADevice.errorString();
  return false;
}

std::shared_ptr<TModelProject> TVnxFile::Read(const QByteArray& AData, const TModelStatePtr& AState, QString& AError) {
  // What the reader fills shares the open project's state; reading is no change of it.
  const bool Modified = AState->Modified;
  TReader Reader(AData, AState);
  auto Result = Reader.Run(AError);
  // Put back after a failure too, since objects may have been built before the error.
  AState->Modified = Modified;
  return Result;
}
