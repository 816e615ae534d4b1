/*
 * Passes caption reads, writes, custom tests and resets to the automation interface for five kinds
 * of owner: project, menu, table, field and chart. Getters and setters send the language first,
 * then the keys that locate the owner, then the caption name; setters add the text last. The
 * custom tests and resets send a name alone.
 */
#include "projectmodel/wrappers/tzklanguage.h"

#include "projectmodel/wrappers/tzkcalls.h"

QString TZKLanguage::GetProjectCaption(const QString& L, const QString& N) const ZK_STR(I()->GetProjectCaption(ZK_ARG(L), ZK_ARG(N), &R))
void TZKLanguage::SetProjectCaption(const QString& L, const QString& N, const QString& T) const {
  // The interface call yields only a status, so ZKCheck is what makes a failed write visible to
  // the caller.
  ZKCheck(I()->SetProjectCaption(ZK_ARG(L), ZK_ARG(N), ZK_ARG(T)));
}
// No language is passed, so a caller cannot ask about one language through this method.
bool TZKLanguage::IsProjectCaptionCustom(const QString& N) const ZK_BOOL(I()->IsProjectCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetProjectCaption(const QString& N) const { ZKCheck(I()->ResetProjectCaption(ZK_ARG(N))); }
QString TZKLanguage::GetMenuCaption(const QString& L, const QString& Id, const QString& N) const
    ZK_STR(I()->GetMenuCaption(ZK_ARG(L), ZK_ARG(Id), ZK_ARG(N), &R))
void TZKLanguage::SetMenuCaption(const QString& L, const QString& Id, const QString& N, const QString& T) const {
  // All four arguments are strings, so the compiler accepts them in any order; language, id, name,
  // text must be kept by hand.
  ZKCheck(I()->SetMenuCaption(ZK_ARG(L), ZK_ARG(Id), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsMenuCaptionCustom(const QString& N) const ZK_BOOL(I()->IsMenuCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetMenuCaption(const QString& N) const { ZKCheck(I()->ResetMenuCaption(ZK_ARG(N))); }
QString TZKLanguage::GetTableCaption(const QString& L, const QString& Tb, const QString& N) const
    ZK_STR(I()->GetTableCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(N), &R))
void TZKLanguage::SetTableCaption(const QString& L, const QString& Tb, const QString& N, const QString& T) const {
  ZKCheck(I()->SetTableCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsTableCaptionCustom(const QString& N) const ZK_BOOL(I()->IsTableCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetTableCaption(const QString& N) const { ZKCheck(I()->ResetTableCaption(ZK_ARG(N))); }
// A field is located by table and field together, so Tb has to come before F in the call.
QString TZKLanguage::GetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& N) const
    ZK_STR(I()->GetFieldCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(F), ZK_ARG(N), &R))
void TZKLanguage::SetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& N,
                                  const QString& T) const {
  ZKCheck(I()->SetFieldCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(F), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsFieldCaptionCustom(const QString& N) const ZK_BOOL(I()->IsFieldCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetFieldCaption(const QString& N) const { ZKCheck(I()->ResetFieldCaption(ZK_ARG(N))); }
QString TZKLanguage::GetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& N) const
    ZK_STR(I()->GetChartCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(C), ZK_ARG(N), &R))
void TZKLanguage::SetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& N,
                                  const QString& T) const {
  // The same order as for fields, with the chart C in the place of F; swapping the two methods
  // still compiles, since their parameter types are identical.
  ZKCheck(I()->SetChartCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(C), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsChartCaptionCustom(const QString& N) const ZK_BOOL(I()->IsChartCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetChartCaption(const QString& N) const { ZKCheck(I()->ResetChartCaption(ZK_ARG(N))); }
