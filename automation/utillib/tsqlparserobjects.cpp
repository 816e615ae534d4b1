/*
 * Answers questions about a SELECT statement from a stored parse, so ParseSQL comes first.
 * TSQLParser then walks the join links of the first SELECT with a cursor: FirstRel, then get_EOF,
 * the link getters and NextRel in a loop. TSQLParser2 instead looks up one item of the select list
 * or hands out the clause texts. A syntax error raises nothing but empties the stored parse;
 * TSQLParser2 reports it through Result, while TSQLParser shows it only by empty answers.
 */
#include "automation/utillib/tsqlparserobjects.h"

#include "automation/utillib/qzutilslibrary.h"

namespace {
// The old string is freed first, so a caller must hand in null or a valid BSTR; an uninitialised
// pointer would be freed as if it were one.
void SetBstr(BSTR* ATarget, const QString& AText) {
  SysFreeString(*ATarget);
  *ATarget = SysAllocQString(AText);
}
}  // namespace

// ---- TSQLParser

TSQLParser::TSQLParser() : TComObject(QzUtilsLibrary().Class(CLSID_SQLParser)) {}

// The cursor is not moved: FIndex keeps its place from the previous statement, so FirstRel has to
// follow each parse.
HRESULT TSQLParser::ParseSQL(BSTR ASQL) {
  return Guard([&] {
    const QString text = BstrToQString(ASQL);
    // Judged from the text before parsing, so it is set even for a statement the parser rejects.
    FUpdatable = GuessSqlUpdatable(PrepareSqlText(text));
    try {
      // The text itself is parsed: with its line breaks made blanks, a "--" comment would
      // swallow the rest of the statement.
      const TSqlStatement s = ParseSqlSelect(text, SqlDialectFromKind(FDbType));
      FFromClause = s.Selects.first();
    } catch (const ESqlParseError&) {
      // Silent by contract; what an earlier statement had must not pass for this one's.
      FFromClause.reset();
    }
  });
}

const TSqlJoinLink* TSQLParser::CurrentLink() const {
  if (!FFromClause || FIndex < 0) return nullptr;
  const LONG count = RelCount();
  if (count == 0) return nullptr;
  // With 2 links, positions 0 and 1 can be read and 2 raises. A cursor still at -1, or a statement
  // without links, has already answered null above.
  if (FIndex >= count) throw EComError(QStringLiteral("No relation at position %1: there are %2").arg(FIndex).arg(count));
  return &FFromClause->Links[FIndex];
}

// APart is a plain function pointer, so the lambdas given here cannot capture and must get
// everything from the two arguments. It is not called when there is no link.
QString TSQLParser::LinkText(QString (*APart)(const TSqlSelect&, const TSqlJoinLink&)) const {
  const TSqlJoinLink* link = CurrentLink();
  return link ? APart(*FFromClause, *link) : QString();
}

LONG TSQLParser::RelCount() const {
  return FFromClause && FFromClause->Sources.size() > 1 ? LONG(FFromClause->Links.size()) : 0;
}

HRESULT TSQLParser::get_RelCount(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = RelCount();
  });
}

HRESULT TSQLParser::FirstRel() {
  FIndex = 0;
  return S_OK;
}

HRESULT TSQLParser::NextRel() {
  // Stops at the largest value, as one more step would overflow a signed LONG. From the initial
  // -1, one step reaches the first link.
  if (FIndex < INT32_MAX) ++FIndex;
  return S_OK;
}

// Meant to be asked after FirstRel: with no links, cursor 0 against count 0 ends the client's loop
// before it reads anything.
HRESULT TSQLParser::get_EOF(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = !FFromClause || FIndex >= RelCount() ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TSQLParser::get_LeftTbl(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(LinkText([](const TSqlSelect& s, const TSqlJoinLink& l) { return s.Sources[l.Left].Name(); }));
  });
}

HRESULT TSQLParser::get_LeftCol(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(LinkText([](const TSqlSelect&, const TSqlJoinLink& l) { return l.LeftColumn.Text(); }));
  });
}

HRESULT TSQLParser::get_RightTbl(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(LinkText([](const TSqlSelect& s, const TSqlJoinLink& l) { return s.Sources[l.Right].Name(); }));
  });
}

HRESULT TSQLParser::get_RightCol(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(LinkText([](const TSqlSelect&, const TSqlJoinLink& l) { return l.RightColumn.Text(); }));
  });
}

HRESULT TSQLParser::get_JoinType(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(LinkText([](const TSqlSelect&, const TSqlJoinLink& l) { return l.JoinType(); }));
  });
}

HRESULT TSQLParser::get_Updatable(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FUpdatable ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TSQLParser::get_Tables(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    QStringList names;
    if (FFromClause) {
      // Names are listed in source order and repeated ones are not merged.
      for (const TSqlDataSource& s : FFromClause->Sources) names << s.Name();
    }
    *Value = SysAllocQString(names.join(u','));
  });
}

HRESULT TSQLParser::get_DbType(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FDbType;
  });
}

HRESULT TSQLParser::put_DbType(LONG Value) {
  // Takes effect at the next ParseSQL; the stored parse is not redone.
  FDbType = Value;
  return S_OK;
}

// ---- TSQLParser2

TSQLParser2::TSQLParser2() : TComObject(QzUtilsLibrary().Class(CLSID_SQLParser2)) {}

HRESULT TSQLParser2::ParseSQL(BSTR ASQL, LONG AType, VARIANT_BOOL* Result) {
  return Guard([&] {
    CheckPointer(Result);
    FDbType = AType;
    try {
      FStatement = ParseSqlSelect(BstrToQString(ASQL), SqlDialectFromKind(AType));
    } catch (const ESqlParseError&) {
      FStatement.reset();
    }
    *Result = FStatement ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

// Searches in two passes, aliases over the whole list first, so an alias wins even over a matching
// column that stands earlier. The outputs are written only at the end; without a match, or when
// the statement is not a single SELECT, they become empty strings and false.
HRESULT TSQLParser2::GetScript(BSTR AnAlias, BSTR* Expression, BSTR* Table, BSTR* Field, VARIANT_BOOL* IsAlias) {
  return Guard([&] {
    CheckPointer(Expression);
    CheckPointer(Table);
    CheckPointer(Field);
    CheckPointer(IsAlias);
    QString expression, table, field;
    bool isAlias = false;
    const QString alias = BstrToQString(AnAlias);
    if (FStatement && FStatement->IsSingleSelect()) {
      const TSqlSelect& sel = FStatement->Selects[0];
      const TSqlSelectItem* found = nullptr;
      for (const TSqlSelectItem& item : sel.Items) {
        if (item.HasAlias && item.Alias == alias) {
          found = &item;
          break;
        }
      }
      if (!found) {
        for (const TSqlSelectItem& item : sel.Items) {
          // An empty name finds the first item without an alias; otherwise only a qualified
          // column ending in ".name" counts.
          if (item.HasAlias) continue;
          // The dot belongs to the match: "id" finds o.id but not o.order_id.
          if (alias.isEmpty() || (!item.IsAggregate && item.IsColumn && !item.Column.Qualifier.isEmpty() &&
                                  item.Column.Text().endsWith(u'.' + alias))) {
            found = &item;
            break;
          }
        }
      }
      if (found) {
        isAlias = found->HasAlias;
        if (found->IsAggregate) {
          // Put together again from its parts: COUNT, the distinct flag and x give COUNT(DISTINCT
          // x).
          expression = found->Aggregate + u'(' + (found->AggregateDistinct ? QStringLiteral("DISTINCT ") : QString()) +
                       found->AggregateArgument + u')';
        } else {
          expression = found->Expression;
        }
        if (found->IsColumn) {
          const int source = sel.SourceOf(found->Column);
          if (source >= 0) {
            table = sel.Sources[source].Name();
            field = found->Column.Column;  // already without its quotes
          }
        } else {
          // An expression over columns of one data source refers to that one.
          int source = -1;
          // Two columns of one source keep its number; a.x + b.y meets a second number and falls
          // back to -1, as does a column that cannot be placed. No references at all also leave
          // -1, and then the table stays empty.
          for (const TSqlColumnRef& ref : found->References) {
            const int s = sel.SourceOf(ref);
            if (s < 0 || (source >= 0 && s != source)) {
              source = -1;
              break;
            }
            source = s;
          }
          if (source >= 0) table = sel.Sources[source].Name();
        }
      }
    }
    SetBstr(Expression, expression);
    SetBstr(Table, table);
    SetBstr(Field, field);
    *IsAlias = isAlias ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TSQLParser2::GetClause(BSTR* sSelect, BSTR* sWhere, BSTR* sGroupBy, BSTR* sHaving, BSTR* sOrderBy, BSTR* sFrom) {
  return Guard([&] {
    // Target i receives Clauses[i], so the order of this array, not the parameter names, decides
    // which text goes where.
    BSTR* targets[] = {sSelect, sWhere, sGroupBy, sHaving, sOrderBy, sFrom};
    for (BSTR* t : targets) CheckPointer(t);
    // Unlike GetScript, this leaves the caller's strings untouched when there is nothing to hand
    // out.
    if (!FStatement || !FStatement->IsSingleSelect()) return;
    // By position: select list, FROM, WHERE, GROUP BY, HAVING, ORDER BY.
    const TSqlSelect& sel = FStatement->Selects[0];
    for (int i = 0; i < scClauseCount; ++i) SetBstr(targets[i], sel.Clauses[i]);
  });
}
