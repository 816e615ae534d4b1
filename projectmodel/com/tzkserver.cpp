// The server side of the component: one object per interface over the core, and the type
// description that drives IDispatch, the class factory and the registration.
#include "projectmodel/com/tzkserver.h"

#include "platform/com/comserver.h"
#include "projectmodel/com/tzkobjects.h"

namespace {

QString Q(BSTR V) { return BstrToQString(V); }
QVariant QV(const VARIANT& V) { return TOleVariant(V).ToQVariant(); }
QStringList ScriptKey(BSTR A, BSTR B, BSTR C, BSTR D, BSTR E, BSTR F, BSTR G) {
  return {Q(A), Q(B), Q(C), Q(D), Q(E), Q(F), Q(G)};
}
#define TZK_KEY_ARGS ScriptType, SectionType, ScriptName, Language, ScriptId, TableName, FieldName

// A position given as a number, else a name.
bool IsPosition(const VARIANT& V) {
  switch (V.vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
      return true;
    default:
      return false;
  }
}

class TZKFileItemObj : public TZKPropObject<_TZKFileItem, TModelFileItem> {
 public:
  TZKFileItemObj(TModelPtr M, std::shared_ptr<TModelFileItem> C) : TZKPropObject(CLSID_TZKFileItem, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, FilP_##N)
#include "projectmodel/core/props_fileitem.def"
#undef PM_PROP
};

class TZKFileListObj : public TZKBase<_TZKFileList> {
 public:
  TZKFileListObj(TModelPtr M, std::shared_ptr<void> AOwner, TModelFileList* L)
      : TZKBase(CLSID_TZKFileList, std::move(M)), FOwner(std::move(AOwner)), FList(L) {}
  HRESULT STDMETHODCALLTYPE Item(VARIANT PositionOrId, _TZKFileItem** Result) override {
    return Read([&] {
      CheckPointer(Result);
      *Result = nullptr;
      const auto F = IsPosition(PositionOrId) ? FList->At(QV(PositionOrId).toInt() - 1) : FList->Find(QV(PositionOrId).toString());
      if (F) *Result = TZKNewRef<TZKFileItemObj>(FModel, F);
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FList->Count();
    });
  }

 private:
  std::shared_ptr<void> FOwner;  // keeps the list's owner alive
  TModelFileList* FList;
};

class TZKDashboardItemObj : public TZKPropObject<_TZKDashboardItem, TModelDashboardItem> {
 public:
  TZKDashboardItemObj(TModelPtr M, std::shared_ptr<TModelDashboardItem> C)
      : TZKPropObject(CLSID_TZKDashboardItem, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, DshP_##N)
#include "projectmodel/core/props_dashboarditem.def"
#undef PM_PROP
};

class TZKFieldObj : public TZKPropObject<_TZKField, TModelField> {
 public:
  TZKFieldObj(TModelPtr M, std::shared_ptr<TModelField> C) : TZKPropObject(CLSID_TZKField, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, FldP_##N)
#include "projectmodel/core/props_field.def"
#undef PM_PROP
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) override { return GetPropertyOf(Name, Result); }
  HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) override {
    return SetPropertyOf(Name, Value, Result);
  }
};

class TZKFieldsObj : public TZKBase<_TZKFields> {
 public:
  TZKFieldsObj(TModelPtr M, std::shared_ptr<TModelTable> T) : TZKBase(CLSID_TZKFields, std::move(M)), FTable(std::move(T)) {}
  HRESULT STDMETHODCALLTYPE Item(VARIANT NameOrPosition, _TZKField** Result) override {
    return Read([&] {
      CheckPointer(Result);
      *Result = nullptr;
      const auto F = IsPosition(NameOrPosition) ? FTable->Fields().At(QV(NameOrPosition).toInt() - 1)
                                                : FTable->Fields().Find(QV(NameOrPosition).toString());
      if (F) *Result = TZKNewRef<TZKFieldObj>(FModel, F);
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FTable->Fields().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE get_CurrentFieldName(BSTR* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FTable->CurrentFieldName());
    });
  }
  HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKField** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto F = FTable->Fields().At(Index - 1);
      *Result = F ? TZKNewRef<TZKFieldObj>(FModel, F) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE SetCurrent(BSTR Name) override { return Op([&] { FTable->SetCurrentField(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FTable->Fields().Contains(Q(Name)), Result); });
  }

 private:
  std::shared_ptr<TModelTable> FTable;
};

class TZKChartObj : public TZKPropObject<_TZKChart, TModelChart> {
 public:
  TZKChartObj(TModelPtr M, std::shared_ptr<TModelChart> C) : TZKPropObject(CLSID_TZKChart, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ChtP_##N)
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
  HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKFileListObj>(FModel, FCore, &FCore->FileList()), Value); });
  }
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) override { return GetPropertyOf(Name, Result); }
  HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) override {
    return SetPropertyOf(Name, Value, Result);
  }
};

class TZKChartsObj : public TZKBase<_TZKCharts> {
 public:
  TZKChartsObj(TModelPtr M, std::shared_ptr<TModelTable> T) : TZKBase(CLSID_TZKCharts, std::move(M)), FTable(std::move(T)) {}
  // Fetching a chart by name makes it current.
  HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKChart** Result) override {
    return Read([&] {
      CheckPointer(Result);
      *Result = nullptr;
      const auto C = FTable->Charts().Find(Q(Name));
      if (!C) return;
      FTable->SetCurrentChart(C->Name());
      *Result = TZKNewRef<TZKChartObj>(FModel, C);
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FTable->Charts().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE get_CurrentChartName(BSTR* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FTable->CurrentChartName());
    });
  }
  HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKChart** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto C = FTable->Charts().At(Index - 1);
      *Result = C ? TZKNewRef<TZKChartObj>(FModel, C) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FTable->Charts().Contains(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE Remove(BSTR TableName, BSTR Name, VARIANT_BOOL* Result) override {
    return Op([&] {
      const auto T = TableOf(Q(TableName));
      Answer(T && T->RemoveChart(Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE Rename(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* Result) override {
    return Op([&] {
      const auto T = TableOf(Q(TableName));
      Answer(T && T->RenameChart(Q(OldName), Q(NewName)), Result);
    });
  }

 private:
  // The table a caller names, this collection's own when it names none.
  std::shared_ptr<TModelTable> TableOf(const QString& AName) const {
    if (AName.isEmpty() || AName.compare(FTable->Name(), Qt::CaseInsensitive) == 0) return FTable;
    const auto D = FModel->Project()->Database();
    auto T = D ? D->Tables().Find(AName) : nullptr;
    if (!T) FModel->State()->Fail(QStringLiteral("Object %1 not found").arg(AName));
    return T;
  }
  std::shared_ptr<TModelTable> FTable;
};

class TZKTableObj : public TZKPropObject<_TZKTable, TModelTable> {
 public:
  TZKTableObj(TModelPtr M, std::shared_ptr<TModelTable> C) : TZKPropObject(CLSID_TZKTable, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, TblP_##N)
#include "projectmodel/core/props_table.def"
#undef PM_PROP
  HRESULT STDMETHODCALLTYPE get_Fields(_TZKFields** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKFieldsObj>(FModel, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_Charts(_TZKCharts** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKChartsObj>(FModel, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKFileListObj>(FModel, FCore, &FCore->FileList()), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_DashboardItemCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = LONG(FCore->DashboardItems().size());
    });
  }
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) override { return GetPropertyOf(Name, Result); }
  HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) override {
    return SetPropertyOf(Name, Value, Result);
  }
  HRESULT STDMETHODCALLTYPE DashboardItem(LONG Index, _TZKDashboardItem** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto& Items = FCore->DashboardItems();
      *Result = Index >= 1 && size_t(Index) <= Items.size() ? TZKNewRef<TZKDashboardItemObj>(FModel, Items[Index - 1]) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE AddDashboardItem(BSTR Name, BSTR Kind, BSTR TableName, BSTR ChartName, LONG Width,
                                             LONG Height, VARIANT_BOOL* Result) override {
    return Op([&] {
      FCore->AddDashboardItem(Q(Name), Q(Kind), Q(TableName), Q(ChartName), Width, Height);
      Answer(true, Result);
    });
  }
  HRESULT STDMETHODCALLTYPE DeleteDashboardItem(LONG Index, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->DeleteDashboardItem(Index), Result); });
  }
};

class TZKTablesObj : public TZKBase<_TZKTables> {
 public:
  TZKTablesObj(TModelPtr M, std::shared_ptr<TModelProject> P, std::shared_ptr<TModelDatabase> D)
      : TZKBase(CLSID_TZKTables, std::move(M)), FProject(std::move(P)), FDatabase(std::move(D)) {}
  HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKTable** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto T = FDatabase->Tables().Find(Q(Name));
      *Result = T ? TZKNewRef<TZKTableObj>(FModel, T) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FDatabase->Tables().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE get_CurrentTableName(BSTR* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FDatabase->CurrentTableName());
    });
  }
  HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKTable** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto T = FDatabase->TableByIndex(Index);
      *Result = T ? TZKNewRef<TZKTableObj>(FModel, T) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE SetCurrent(BSTR Name) override { return Op([&] { FDatabase->SetCurrent(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE Remove(BSTR Name, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FProject->RemoveTable(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE Rename(BSTR OldName, BSTR NewName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FProject->RenameTable(Q(OldName), Q(NewName)), Result); });
  }

 private:
  std::shared_ptr<TModelProject> FProject;
  std::shared_ptr<TModelDatabase> FDatabase;
};

class TZKDatabaseObj : public TZKPropObject<_TZKDatabase, TModelDatabase> {
 public:
  TZKDatabaseObj(TModelPtr M, std::shared_ptr<TModelProject> P, std::shared_ptr<TModelDatabase> C)
      : TZKPropObject(CLSID_TZKDatabase, std::move(M), std::move(C)), FProject(std::move(P)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, DbP_##N)
#include "projectmodel/core/props_database.def"
#undef PM_PROP
  HRESULT STDMETHODCALLTYPE get_Tables(_TZKTables** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKTablesObj>(FModel, FProject, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_TableCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FCore->Tables().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE Table(VARIANT NameOrPosition, _TZKTable** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const QVariant K = QV(NameOrPosition);
      const auto T = FCore->Table(IsPosition(NameOrPosition) ? QVariant(K.toInt()) : QVariant(K.toString()));
      *Result = T ? TZKNewRef<TZKTableObj>(FModel, T) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE TableByIndex(LONG Index, _TZKTable** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto T = FCore->TableByIndex(Index);
      *Result = T ? TZKNewRef<TZKTableObj>(FModel, T) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE IsLoaded(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] {
      const auto T = FCore->Tables().Find(Q(Name));
      Answer(T && T->Bool(TblP_Loaded), Result);
    });
  }

 private:
  std::shared_ptr<TModelProject> FProject;
};

class TZKMenuItemObj : public TZKPropObject<_TZKMenuItem, TModelMenuItem> {
 public:
  TZKMenuItemObj(TModelPtr M, std::shared_ptr<TModelMenuItem> C) : TZKPropObject(CLSID_TZKMenuItem, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, MnuP_##N)
#include "projectmodel/core/props_menuitem.def"
#undef PM_PROP
};

class TZKMenusObj : public TZKBase<_TZKMenus> {
 public:
  TZKMenusObj(TModelPtr M, std::shared_ptr<TModelProject> P) : TZKBase(CLSID_TZKMenus, std::move(M)), FProject(std::move(P)) {}
  HRESULT STDMETHODCALLTYPE Item(LONG Index, _TZKMenuItem** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto I = FProject->Menus().At(Index - 1);
      *Result = I ? TZKNewRef<TZKMenuItemObj>(FModel, I) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FProject->Menus().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE Remove(LONG Id, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FProject->RemoveMenuItem(Id), Result); });
  }
  HRESULT STDMETHODCALLTYPE RemoveImported(BSTR Source, LONG* Result) override {
    return Op([&] {
      const int N = FProject->RemoveImportedMenuItems(Q(Source));
      if (Result) *Result = N;
    });
  }

 private:
  std::shared_ptr<TModelProject> FProject;
};

class TZKLinkDatabaseObj : public TZKPropObject<_TZKLinkDatabase, TModelLinkDatabase> {
 public:
  TZKLinkDatabaseObj(TModelPtr M, std::shared_ptr<TModelLinkDatabase> C)
      : TZKPropObject(CLSID_TZKLinkDatabase, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, LdbP_##N)
#include "projectmodel/core/props_linkdatabase.def"
#undef PM_PROP
};

class TZKDatabasesObj : public TZKBase<_TZKDatabases> {
 public:
  TZKDatabasesObj(TModelPtr M, std::shared_ptr<TModelProject> P)
      : TZKBase(CLSID_TZKDatabases, std::move(M)), FProject(std::move(P)) {}
  HRESULT STDMETHODCALLTYPE Item(LONG Index, _TZKLinkDatabase** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto L = FProject->LinkDatabases().At(Index - 1);
      *Result = L ? TZKNewRef<TZKLinkDatabaseObj>(FModel, L) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FProject->LinkDatabases().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE ItemById(BSTR Id, _TZKLinkDatabase** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto L = FProject->LinkDatabases().Find(Q(Id));
      *Result = L ? TZKNewRef<TZKLinkDatabaseObj>(FModel, L) : nullptr;
    });
  }

 private:
  std::shared_ptr<TModelProject> FProject;
};

class TZKRelationshipObj : public TZKPropObject<_TZKRelationship, TModelRelationship> {
 public:
  TZKRelationshipObj(TModelPtr M, std::shared_ptr<TModelRelationship> C)
      : TZKPropObject(CLSID_TZKRelationship, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, RelP_##N)
#include "projectmodel/core/props_relationship.def"
#undef PM_PROP
  HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FCore->FieldCount();
    });
  }
  HRESULT STDMETHODCALLTYPE get_MasterField(LONG Index, BSTR* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FCore->MasterField(Index));
    });
  }
  HRESULT STDMETHODCALLTYPE get_DetailField(LONG Index, BSTR* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FCore->DetailField(Index));
    });
  }
  HRESULT STDMETHODCALLTYPE AddFieldPair(BSTR MasterField, BSTR DetailField, VARIANT_BOOL* Result) override {
    return Op([&] {
      FCore->AddFieldPair(Q(MasterField), Q(DetailField));
      if (Result) *Result = VARIANT_TRUE;
    });
  }
};

class TZKScriptObj : public TZKPropObject<_TZKScript, TModelScript> {
 public:
  TZKScriptObj(TModelPtr M, std::shared_ptr<TModelScript> C) : TZKPropObject(CLSID_TZKScript, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ScrP_##N)
#include "projectmodel/core/props_script.def"
#undef PM_PROP
};

class TZKBackupObj : public TZKBase<_TZKBackup> {
 public:
  TZKBackupObj(TModelPtr M, TModelBackupInfo B) : TZKBase(CLSID_TZKBackup, std::move(M)), FBackup(std::move(B)) {}
  HRESULT STDMETHODCALLTYPE get_Id(BSTR* Value) override { return Text(FBackup.Id, Value); }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override { return Text(FBackup.Name, Value); }
  HRESULT STDMETHODCALLTYPE get_Date(BSTR* Value) override { return Text(FBackup.Date, Value); }

 private:
  HRESULT Text(const QString& T, BSTR* Value) {
    return Read([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(T);
    });
  }
  TModelBackupInfo FBackup;
};

class TZKExtensionObj : public TZKPropObject<_TZKExtension, TModelExtension> {
 public:
  TZKExtensionObj(TModelPtr M, std::shared_ptr<TModelExtension> C) : TZKPropObject(CLSID_TZKExtension, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ExtP_##N)
#include "projectmodel/core/props_extension.def"
#undef PM_PROP
};

class TZKExtensionsObj : public TZKBase<_TZKExtensions> {
 public:
  TZKExtensionsObj(TModelPtr M, std::shared_ptr<TModelProject> P)
      : TZKBase(CLSID_TZKExtensions, std::move(M)), FProject(std::move(P)) {}
  HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKExtension** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto E = FProject->Extensions().Find(Q(Name));
      *Result = E ? TZKNewRef<TZKExtensionObj>(FModel, E) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FProject->Extensions().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FProject->Extensions().Contains(Q(Name)), Result); });
  }

 private:
  std::shared_ptr<TModelProject> FProject;
};

class TZKLanguageObj : public TZKBase<_TZKLanguage> {
 public:
  TZKLanguageObj(TModelPtr M, std::shared_ptr<TModelProject> P) : TZKBase(CLSID_TZKLanguage, std::move(M)), FProject(std::move(P)) {}
  TModelLanguage& L() { return FProject->Language(); }
  HRESULT Text(const QString& T, BSTR* R) {
    CheckPointer(R);
    *R = SysAllocQString(T);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProjectCaption(BSTR Lang, BSTR Name, BSTR* Result) override {
    return Read([&] { return Text(L().GetProjectCaption(Q(Lang), Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE SetProjectCaption(BSTR Lang, BSTR Name, BSTR T) override {
    return Op([&] { L().SetProjectCaption(Q(Lang), Q(Name), Q(T)); });
  }
  HRESULT STDMETHODCALLTYPE IsProjectCaptionCustom(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(L().IsProjectCaptionCustom(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ResetProjectCaption(BSTR Name) override { return Op([&] { L().ResetProjectCaption(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE GetMenuCaption(BSTR Lang, BSTR Id, BSTR Name, BSTR* Result) override {
    return Read([&] { return Text(L().GetMenuCaption(Q(Lang), Q(Id), Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE SetMenuCaption(BSTR Lang, BSTR Id, BSTR Name, BSTR T) override {
    return Op([&] { L().SetMenuCaption(Q(Lang), Q(Id), Q(Name), Q(T)); });
  }
  HRESULT STDMETHODCALLTYPE IsMenuCaptionCustom(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(L().IsMenuCaptionCustom(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ResetMenuCaption(BSTR Name) override { return Op([&] { L().ResetMenuCaption(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE GetTableCaption(BSTR Lang, BSTR TableName, BSTR Name, BSTR* Result) override {
    return Read([&] { return Text(L().GetTableCaption(Q(Lang), Q(TableName), Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE SetTableCaption(BSTR Lang, BSTR TableName, BSTR Name, BSTR T) override {
    return Op([&] { L().SetTableCaption(Q(Lang), Q(TableName), Q(Name), Q(T)); });
  }
  HRESULT STDMETHODCALLTYPE IsTableCaptionCustom(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(L().IsTableCaptionCustom(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ResetTableCaption(BSTR Name) override { return Op([&] { L().ResetTableCaption(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE GetFieldCaption(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Name, BSTR* Result) override {
    return Read([&] { return Text(L().GetFieldCaption(Q(Lang), Q(TableName), Q(FieldName), Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE SetFieldCaption(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Name, BSTR T) override {
    return Op([&] { L().SetFieldCaption(Q(Lang), Q(TableName), Q(FieldName), Q(Name), Q(T)); });
  }
  HRESULT STDMETHODCALLTYPE IsFieldCaptionCustom(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(L().IsFieldCaptionCustom(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ResetFieldCaption(BSTR Name) override { return Op([&] { L().ResetFieldCaption(Q(Name)); }); }
  HRESULT STDMETHODCALLTYPE GetChartCaption(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Name, BSTR* Result) override {
    return Read([&] { return Text(L().GetChartCaption(Q(Lang), Q(TableName), Q(ChartName), Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE SetChartCaption(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Name, BSTR T) override {
    return Op([&] { L().SetChartCaption(Q(Lang), Q(TableName), Q(ChartName), Q(Name), Q(T)); });
  }
  HRESULT STDMETHODCALLTYPE IsChartCaptionCustom(BSTR Name, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(L().IsChartCaptionCustom(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ResetChartCaption(BSTR Name) override { return Op([&] { L().ResetChartCaption(Q(Name)); }); }

 private:
  std::shared_ptr<TModelProject> FProject;
};

TModelMenuItemValues MenuValues(LONG Id, BSTR Text, LONG ParentId, VARIANT_BOOL Group, BSTR Source, BSTR ExtUrl,
                                LONG Anonymous, BSTR Security, BSTR Url, VARIANT_BOOL CustomUrl, LONG Level,
                                VARIANT_BOOL Show, LONG DisplayOrder, BSTR IconClass, VARIANT_BOOL Navbar) {
  TModelMenuItemValues V;
  V.Id = Id;
  V.Text = Q(Text);
  V.ParentId = ParentId;
  V.Group = Group != VARIANT_FALSE;
  V.Source = Q(Source);
  V.ExtUrl = Q(ExtUrl);
  V.Anonymous = Anonymous;
  V.Security = Q(Security);
  V.Url = Q(Url);
  V.CustomUrl = CustomUrl != VARIANT_FALSE;
  V.Level = Level;
  V.Show = Show != VARIANT_FALSE;
  V.DisplayOrder = DisplayOrder;
  V.IconClass = Q(IconClass);
  V.Navbar = Navbar != VARIANT_FALSE;
  return V;
}
#define TZK_MENU_ARGS Id, Text, ParentId, Group, Source, ExtUrl, Anonymous, Security, Url, CustomUrl, Level, Show, \
                      DisplayOrder, IconClass, Navbar

class TZKProjectObj : public TZKPropObject<_TZKProject, TModelProject> {
 public:
  TZKProjectObj(TModelPtr M, std::shared_ptr<TModelProject> C) : TZKPropObject(CLSID_TZKProject, std::move(M), std::move(C)) {}
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, PrjP_##N)
#include "projectmodel/core/props_project.def"
#undef PM_PROP
  // The texts of the last operation; reading them is no operation of its own.
  HRESULT STDMETHODCALLTYPE get_LastError(BSTR* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FModel->LastError());
    });
  }
  HRESULT STDMETHODCALLTYPE get_LastWarning(BSTR* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FModel->LastWarning());
    });
  }
  HRESULT STDMETHODCALLTYPE get_Database(_TZKDatabase** Value) override {
    return Read([&] {
      CheckPointer(Value);
      const auto D = FCore->Database();
      *Value = D ? TZKNewRef<TZKDatabaseObj>(FModel, FCore, D) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE get_LinkDatabases(_TZKDatabases** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKDatabasesObj>(FModel, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_Extensions(_TZKExtensions** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKExtensionsObj>(FModel, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKFileListObj>(FModel, FCore, &FCore->FileList()), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_Language(_TZKLanguage** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKLanguageObj>(FModel, FCore), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_RelationshipCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FCore->Relationships().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE get_MenuItemCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FCore->Menus().Count();
    });
  }
  HRESULT STDMETHODCALLTYPE Backup(LONG Index, _TZKBackup** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const TModelBackupInfo* B = FModel->Backup(Index);
      *Result = B ? TZKNewRef<TZKBackupObj>(FModel, *B) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE Relationship(LONG Index, _TZKRelationship** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto R = FCore->Relationships().At(Index - 1);
      *Result = R ? TZKNewRef<TZKRelationshipObj>(FModel, R) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE AddRelationship(BSTR MasterTable, BSTR DetailTable, _TZKRelationship** Result) override {
    return Op([&] {
      CheckPointer(Result);
      const auto R = FCore->AddRelationship(Q(MasterTable), Q(DetailTable));
      *Result = R ? TZKNewRef<TZKRelationshipObj>(FModel, R) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE HasRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FCore->HasRelationship(Q(MasterTable), Q(DetailTable)), Result); });
  }
  HRESULT STDMETHODCALLTYPE DeleteRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->DeleteRelationship(Q(MasterTable), Q(DetailTable)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ClearRelationships() override { return Op([&] { FCore->ClearRelationships(); }); }
  HRESULT STDMETHODCALLTYPE MenuItem(LONG Index, _TZKMenuItem** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto I = FCore->Menus().At(Index - 1);
      *Result = I ? TZKNewRef<TZKMenuItemObj>(FModel, I) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE HasMenuItem(LONG Id, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FCore->HasMenuItem(Id), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddMenuItem(TZK_MENU_VALUES, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->AddMenuItem(MenuValues(TZK_MENU_ARGS)) != nullptr, Result); });
  }
  HRESULT STDMETHODCALLTYPE UpdateMenuItem(TZK_MENU_VALUES, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->UpdateMenuItem(MenuValues(TZK_MENU_ARGS)), Result); });
  }
  HRESULT STDMETHODCALLTYPE HasCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) override {
    return Read([&] { Answer(FCore->HasCustomScript(ScriptKey(TZK_KEY_ARGS)), Result); });
  }
  HRESULT STDMETHODCALLTYPE CustomScriptItem(TZK_SCRIPT_KEY, _TZKScript** Result) override {
    return Read([&] {
      CheckPointer(Result);
      const auto S = FCore->CustomScriptItem(ScriptKey(TZK_KEY_ARGS));
      *Result = S ? TZKNewRef<TZKScriptObj>(FModel, S) : nullptr;
    });
  }
  HRESULT STDMETHODCALLTYPE AddCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->AddCustomScript(ScriptKey(TZK_KEY_ARGS)), Result); });
  }
  HRESULT STDMETHODCALLTYPE DeleteCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FCore->DeleteCustomScript(ScriptKey(TZK_KEY_ARGS)), Result); });
  }
};

TZKConnectionValues ConnectionValues(VARIANT DbName, VARIANT DbType, VARIANT DbPath, VARIANT DbPhyPath,
                                        VARIANT UseServerMappath, VARIANT DbConnStr, VARIANT DbSchema,
                                        VARIANT DbHost, VARIANT DbPort, VARIANT DbUID, VARIANT DbPWD,
                                        VARIANT DbSID, VARIANT DbConnectMethod, VARIANT Url, VARIANT Encoding) {
  TZKConnectionValues V;
  V.DbName = QV(DbName).toString();
  V.DbType = QV(DbType).toString();
  V.DbPath = QV(DbPath).toString();
  V.DbPhyPath = QV(DbPhyPath).toString();
  V.UseServerMappath = TOleVariant(UseServerMappath).ToBool();
  V.DbConnStr = QV(DbConnStr).toString();
  V.DbSchema = QV(DbSchema).toString();
  V.DbHost = QV(DbHost).toString();
  V.DbPort = QV(DbPort).toString();
  V.DbUID = QV(DbUID).toString();
  V.DbPWD = QV(DbPWD).toString();
  V.DbSID = QV(DbSID).toString();
  V.DbConnectMethod = QV(DbConnectMethod).toString();
  V.Url = QV(Url).toString();
  V.Encoding = QV(Encoding).toString();
  return V;
}
#define TZK_CONNECTION_ARGS DbName, DbType, DbPath, DbPhyPath, UseServerMappath, DbConnStr, DbSchema, DbHost, DbPort, \
                            DbUID, DbPWD, DbSID, DbConnectMethod, Url, Encoding

// The root object: the class TZK that CoTZK creates.
class TZKObj : public TZKBase<_TZK> {
 public:
  TZKObj() : TZKBase(CLSID_CoTZK, std::make_shared<TModel>()) {}
  HRESULT STDMETHODCALLTYPE get_Project(_TZKProject** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKProjectObj>(FModel, FModel->Project()), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_Menus(_TZKMenus** Value) override {
    return Read([&] { Hand(TZKNewRef<TZKMenusObj>(FModel, FModel->Project()), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_DatabaseCount(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FModel->DatabaseCount();
    });
  }
  HRESULT STDMETHODCALLTYPE get_IsProjectOpen(VARIANT_BOOL* Value) override {
    return Read([&] { Answer(FModel->IsProjectOpen(), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_Modified(VARIANT_BOOL* Value) override {
    return Read([&] { Answer(FModel->Modified(), Value); });
  }
  HRESULT STDMETHODCALLTYPE get_LastError(BSTR* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FModel->LastError());
    });
  }
  HRESULT STDMETHODCALLTYPE get_Aborted(VARIANT_BOOL* Value) override {
    return Read([&] { Answer(FModel->Aborted(), Value); });
  }
  HRESULT STDMETHODCALLTYPE put_Aborted(VARIANT_BOOL Value) override {
    return Op([&] { FModel->SetAborted(Value != VARIANT_FALSE); });
  }
  HRESULT STDMETHODCALLTYPE get_OwnerWindow(LONG* Value) override {
    return Read([&] {
      CheckPointer(Value);
      *Value = FModel->OwnerWindow();
    });
  }
  HRESULT STDMETHODCALLTYPE put_OwnerWindow(LONG Value) override { return Op([&] { FModel->SetOwnerWindow(Value); }); }
  HRESULT STDMETHODCALLTYPE NewProject(BSTR Name, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->NewProject(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE Open(BSTR FileName, VARIANT_BOOL Sync, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->Open(Q(FileName), Sync != VARIANT_FALSE), Result); });
  }
  HRESULT STDMETHODCALLTYPE Save(BSTR FileName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->Save(Q(FileName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ClearProject() override { return Op([&] { FModel->ClearProject(); }); }
  HRESULT STDMETHODCALLTYPE GetSetting(BSTR Name, VARIANT* Result) override {
    return Read([&] {
      CheckPointer(Result);
      TZKConv<PmVariant>::Out(FModel->GetSetting(Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE SetSetting(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->SetSetting(Q(Name), QV(Value)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ListBackups(BSTR FileName, LONG MaxCount, LONG* Result) override {
    return Op([&] {
      CheckPointer(Result);
      *Result = FModel->ListBackups(Q(FileName), MaxCount);
    });
  }
  HRESULT STDMETHODCALLTYPE RevertToBackup(BSTR FileName, BSTR Id, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->RevertToBackup(Q(FileName), Q(Id)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ImportCaptions(BSTR FileName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->ImportCaptions(Q(FileName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ExportCaptions(BSTR FileName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->ExportCaptions(Q(FileName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddChart(BSTR ChartName, BSTR TableName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->AddChart(Q(ChartName), Q(TableName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE CopyChart(BSTR SourceName, BSTR NewName, BSTR TableName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->CopyChart(Q(SourceName), Q(NewName), Q(TableName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddReport(BSTR Name, BSTR SourceTable, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->AddReport(Q(Name), Q(SourceTable)), Result); });
  }
  HRESULT STDMETHODCALLTYPE RefreshReport(BSTR Name, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->RefreshReport(Q(Name)), Result); });
  }
  HRESULT STDMETHODCALLTYPE CopyTableSettings(BSTR SourceTable, BSTR TargetTable, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->CopyTableSettings(Q(SourceTable), Q(TargetTable)), Result); });
  }
  HRESULT STDMETHODCALLTYPE CopyFieldSettings(BSTR SourceTable, BSTR SourceField, BSTR TargetTable, BSTR TargetField,
                                              VARIANT_BOOL* Result) override {
    return Op([&] {
      Answer(FModel->CopyFieldSettings(Q(SourceTable), Q(SourceField), Q(TargetTable), Q(TargetField)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE DeleteRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->DeleteRelationship(Q(MasterTable), Q(DetailTable)), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddLinkDatabase(TZK_CONNECTION_VALUES, BSTR* Id) override {
    return Op([&] {
      CheckPointer(Id);
      *Id = SysAllocQString(FModel->AddLinkDatabase(ConnectionValues(TZK_CONNECTION_ARGS)));
    });
  }
  HRESULT STDMETHODCALLTYPE UpdateLinkDatabase(BSTR Id, TZK_CONNECTION_VALUES, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->UpdateLinkDatabase(Q(Id), ConnectionValues(TZK_CONNECTION_ARGS)), Result); });
  }
  HRESULT STDMETHODCALLTYPE RemoveLinkDatabase(BSTR Id, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->RemoveLinkDatabase(Q(Id)), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddExtension(BSTR Name, BSTR File, BSTR Descriptor, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->AddExtension(Q(Name), Q(File), Q(Descriptor)), Result); });
  }
  HRESULT STDMETHODCALLTYPE GetExtensionProperty(BSTR Extension, BSTR Name, VARIANT* Result) override {
    return Read([&] {
      CheckPointer(Result);
      TZKConv<PmVariant>::Out(FModel->GetExtensionProperty(Q(Extension), Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE SetExtensionProperty(BSTR Extension, BSTR Name, VARIANT Value, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->SetExtensionProperty(Q(Extension), Q(Name), QV(Value)), Result); });
  }
  HRESULT STDMETHODCALLTYPE GetExtensionTableProperty(BSTR Extension, BSTR TableName, BSTR Name, VARIANT* Result) override {
    return Read([&] {
      CheckPointer(Result);
      TZKConv<PmVariant>::Out(FModel->GetExtensionTableProperty(Q(Extension), Q(TableName), Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE SetExtensionTableProperty(BSTR Extension, BSTR TableName, BSTR Name, VARIANT Value,
                                                      VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->SetExtensionTableProperty(Q(Extension), Q(TableName), Q(Name), QV(Value)), Result); });
  }
  HRESULT STDMETHODCALLTYPE GetExtensionFieldProperty(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Name,
                                                      VARIANT* Result) override {
    return Read([&] {
      CheckPointer(Result);
      TZKConv<PmVariant>::Out(FModel->GetExtensionFieldProperty(Q(Extension), Q(TableName), Q(FieldName), Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE SetExtensionFieldProperty(BSTR Extension, BSTR TableName, BSTR FieldName, BSTR Name,
                                                      VARIANT Value, VARIANT_BOOL* Result) override {
    return Op([&] {
      Answer(FModel->SetExtensionFieldProperty(Q(Extension), Q(TableName), Q(FieldName), Q(Name), QV(Value)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE GetExtensionChartProperty(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Name,
                                                      VARIANT* Result) override {
    return Read([&] {
      CheckPointer(Result);
      TZKConv<PmVariant>::Out(FModel->GetExtensionChartProperty(Q(Extension), Q(TableName), Q(ChartName), Q(Name)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE SetExtensionChartProperty(BSTR Extension, BSTR TableName, BSTR ChartName, BSTR Name,
                                                      VARIANT Value, VARIANT_BOOL* Result) override {
    return Op([&] {
      Answer(FModel->SetExtensionChartProperty(Q(Extension), Q(TableName), Q(ChartName), Q(Name), QV(Value)), Result);
    });
  }
  HRESULT STDMETHODCALLTYPE GetCodeTemplate(TZK_SCRIPT_KEY, BSTR* Result) override {
    return Read([&] {
      CheckPointer(Result);
      *Result = SysAllocQString(FModel->GetCodeTemplate(ScriptKey(TZK_KEY_ARGS)));
    });
  }
  HRESULT STDMETHODCALLTYPE SetCodeTemplate(TZK_SCRIPT_KEY, BSTR Code, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->SetCodeTemplate(ScriptKey(TZK_KEY_ARGS), Q(Code)), Result); });
  }
  HRESULT STDMETHODCALLTYPE AddCustomField(BSTR TableName, BSTR FieldName, BSTR Expression, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->AddCustomField(Q(TableName), Q(FieldName), Q(Expression)), Result); });
  }
  HRESULT STDMETHODCALLTYPE EditCustomField(BSTR TableName, BSTR FieldName, BSTR Expression, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->EditCustomField(Q(TableName), Q(FieldName), Q(Expression)), Result); });
  }
  HRESULT STDMETHODCALLTYPE DeleteCustomField(BSTR TableName, BSTR FieldName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->DeleteCustomField(Q(TableName), Q(FieldName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE LoadTable(BSTR TableName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->LoadTable(Q(TableName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return Op([&] { FModel->Reload(); }); }
  HRESULT STDMETHODCALLTYPE ImportProject(BSTR FileName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->ImportProject(Q(FileName)), Result); });
  }
  HRESULT STDMETHODCALLTYPE ImportRelatedMenu(BSTR FileName, VARIANT_BOOL* Result) override {
    return Op([&] { Answer(FModel->ImportRelatedMenu(Q(FileName)), Result); });
  }
};

// ---- the type description ---------------------------------------------------------------
// Properties take dispatch ids from 100 on in table order, members of their own from 1000.
#define TZK_DISPID(I) DISPID(100 + (I))
#define TZK_DESC_RW(N, T, I) B.Property(QStringLiteral(#N), TZK_DISPID(I), &TZK_ITF::get_##N, &TZK_ITF::put_##N);
#define TZK_DESC_RO(N, T, I) B.PropertyGet(QStringLiteral(#N), TZK_DISPID(I), &TZK_ITF::get_##N);
#define TZK_DESC_PmRW TZK_DESC_RW
#define TZK_DESC_PmSecret TZK_DESC_RW
#define TZK_DESC_PmNoFile TZK_DESC_RW
#define TZK_DESC_PmRO TZK_DESC_RO
#define TZK_DESC_PmKeyOnly(N, T, I)

const QList<TComParamSpec> KeyNames = {"ScriptType", "SectionType", "ScriptName", "Language",
                                       "ScriptId", "TableName", "FieldName"};
const QList<TComParamSpec> ConnectionNames = {"DbName", "DbType", "DbPath", "DbPhyPath", "UseServerMappath",
                                              "DbConnStr", "DbSchema", "DbHost", "DbPort", "DbUID", "DbPWD",
                                              "DbSID", "DbConnectMethod", "Url", "Encoding"};
const QList<TComParamSpec> MenuNames = {"Id", "Text", "ParentId", "Group", "Source", "ExtUrl", "Anonymous", "Security",
                                        "Url", "CustomUrl", "Level", "Show", "DisplayOrder", "IconClass", "Navbar"};

QList<TComParamSpec> Joined(QList<TComParamSpec> A, const QList<TComParamSpec>& B) {
  A.append(B);
  return A;
}

void Describe(TComTypeLibrary& L) {
  {
    auto B = L.AddInterface<_TZK>(QStringLiteral("_TZK"));
    B.PropertyGet("Project", 1, &_TZK::get_Project)
        .PropertyGet("Menus", 2, &_TZK::get_Menus)
        .PropertyGet("DatabaseCount", 3, &_TZK::get_DatabaseCount)
        .PropertyGet("IsProjectOpen", 4, &_TZK::get_IsProjectOpen)
        .PropertyGet("Modified", 5, &_TZK::get_Modified)
        .PropertyGet("LastError", 6, &_TZK::get_LastError)
        .Property("Aborted", 7, &_TZK::get_Aborted, &_TZK::put_Aborted)
        .Property("OwnerWindow", 8, &_TZK::get_OwnerWindow, &_TZK::put_OwnerWindow)
        .Method("NewProject", 1000, &_TZK::NewProject, {"Name"})
        .Method("Open", 1001, &_TZK::Open, {"FileName", "Sync"})
        .Method("Save", 1002, &_TZK::Save, {"FileName"})
        .Method("ClearProject", 1003, &_TZK::ClearProject)
        .Method("GetSetting", 1004, &_TZK::GetSetting, {"Name"})
        .Method("SetSetting", 1005, &_TZK::SetSetting, {"Name", "Value"})
        .Method("ListBackups", 1006, &_TZK::ListBackups, {"FileName", "MaxCount"})
        .Method("RevertToBackup", 1007, &_TZK::RevertToBackup, {"FileName", "Id"})
        .Method("ImportCaptions", 1008, &_TZK::ImportCaptions, {"FileName"})
        .Method("ExportCaptions", 1009, &_TZK::ExportCaptions, {"FileName"})
        .Method("AddChart", 1010, &_TZK::AddChart, {"ChartName", "TableName"})
        .Method("CopyChart", 1011, &_TZK::CopyChart, {"SourceName", "NewName", "TableName"})
        .Method("AddReport", 1012, &_TZK::AddReport, {"Name", "SourceTable"})
        .Method("RefreshReport", 1013, &_TZK::RefreshReport, {"Name"})
        .Method("CopyTableSettings", 1014, &_TZK::CopyTableSettings, {"SourceTable", "TargetTable"})
        .Method("CopyFieldSettings", 1015, &_TZK::CopyFieldSettings, {"SourceTable", "SourceField", "TargetTable", "TargetField"})
        .Method("DeleteRelationship", 1016, &_TZK::DeleteRelationship, {"MasterTable", "DetailTable"})
        .Method("AddLinkDatabase", 1017, &_TZK::AddLinkDatabase, ConnectionNames)
        .Method("UpdateLinkDatabase", 1018, &_TZK::UpdateLinkDatabase, Joined({"Id"}, ConnectionNames))
        .Method("RemoveLinkDatabase", 1019, &_TZK::RemoveLinkDatabase, {"Id"})
        .Method("AddExtension", 1020, &_TZK::AddExtension, {"Name", "File", "Descriptor"})
        .Method("GetExtensionProperty", 1021, &_TZK::GetExtensionProperty, {"Extension", "Name"})
        .Method("SetExtensionProperty", 1022, &_TZK::SetExtensionProperty, {"Extension", "Name", "Value"})
        .Method("GetExtensionTableProperty", 1023, &_TZK::GetExtensionTableProperty, {"Extension", "TableName", "Name"})
        .Method("SetExtensionTableProperty", 1024, &_TZK::SetExtensionTableProperty, {"Extension", "TableName", "Name", "Value"})
        .Method("GetExtensionFieldProperty", 1025, &_TZK::GetExtensionFieldProperty, {"Extension", "TableName", "FieldName", "Name"})
        .Method("SetExtensionFieldProperty", 1026, &_TZK::SetExtensionFieldProperty,
                {"Extension", "TableName", "FieldName", "Name", "Value"})
        .Method("GetExtensionChartProperty", 1027, &_TZK::GetExtensionChartProperty, {"Extension", "TableName", "ChartName", "Name"})
        .Method("SetExtensionChartProperty", 1028, &_TZK::SetExtensionChartProperty,
                {"Extension", "TableName", "ChartName", "Name", "Value"})
        .Method("GetCodeTemplate", 1029, &_TZK::GetCodeTemplate, KeyNames)
        .Method("SetCodeTemplate", 1030, &_TZK::SetCodeTemplate, Joined(KeyNames, {"Code"}))
        .Method("AddCustomField", 1031, &_TZK::AddCustomField, {"TableName", "FieldName", "Expression"})
        .Method("EditCustomField", 1032, &_TZK::EditCustomField, {"TableName", "FieldName", "Expression"})
        .Method("DeleteCustomField", 1033, &_TZK::DeleteCustomField, {"TableName", "FieldName"})
        .Method("LoadTable", 1034, &_TZK::LoadTable, {"TableName"})
        .Method("Reload", 1035, &_TZK::Reload)
        .Method("ImportProject", 1036, &_TZK::ImportProject, {"FileName"})
        .Method("ImportRelatedMenu", 1037, &_TZK::ImportRelatedMenu, {"FileName"});
  }
  {
#define TZK_ITF _TZKProject
    auto B = L.AddInterface<_TZKProject>(QStringLiteral("_TZKProject"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, PrjP_##N)
#include "projectmodel/core/props_project.def"
#undef PM_PROP
    B.PropertyGet("LastError", 1, &_TZKProject::get_LastError)
        .PropertyGet("LastWarning", 2, &_TZKProject::get_LastWarning)
        .PropertyGet("Database", 3, &_TZKProject::get_Database)
        .PropertyGet("LinkDatabases", 4, &_TZKProject::get_LinkDatabases)
        .PropertyGet("Extensions", 5, &_TZKProject::get_Extensions)
        .PropertyGet("FileList", 6, &_TZKProject::get_FileList)
        .PropertyGet("Language", 7, &_TZKProject::get_Language)
        .PropertyGet("RelationshipCount", 8, &_TZKProject::get_RelationshipCount)
        .PropertyGet("MenuItemCount", 9, &_TZKProject::get_MenuItemCount)
        .Method("Backup", 1000, &_TZKProject::Backup, {"Index"})
        .Method("Relationship", 1001, &_TZKProject::Relationship, {"Index"})
        .Method("AddRelationship", 1002, &_TZKProject::AddRelationship, {"MasterTable", "DetailTable"})
        .Method("HasRelationship", 1003, &_TZKProject::HasRelationship, {"MasterTable", "DetailTable"})
        .Method("DeleteRelationship", 1004, &_TZKProject::DeleteRelationship, {"MasterTable", "DetailTable"})
        .Method("ClearRelationships", 1005, &_TZKProject::ClearRelationships)
        .Method("MenuItem", 1006, &_TZKProject::MenuItem, {"Index"})
        .Method("HasMenuItem", 1007, &_TZKProject::HasMenuItem, {"Id"})
        .Method("AddMenuItem", 1008, &_TZKProject::AddMenuItem, MenuNames)
        .Method("UpdateMenuItem", 1009, &_TZKProject::UpdateMenuItem, MenuNames)
        .Method("HasCustomScript", 1010, &_TZKProject::HasCustomScript, KeyNames)
        .Method("CustomScriptItem", 1011, &_TZKProject::CustomScriptItem, KeyNames)
        .Method("AddCustomScript", 1012, &_TZKProject::AddCustomScript, KeyNames)
        .Method("DeleteCustomScript", 1013, &_TZKProject::DeleteCustomScript, KeyNames);
#undef TZK_ITF
  }
  {
#define TZK_ITF _TZKDatabase
    auto B = L.AddInterface<_TZKDatabase>(QStringLiteral("_TZKDatabase"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, DbP_##N)
#include "projectmodel/core/props_database.def"
#undef PM_PROP
    B.PropertyGet("Tables", 1, &_TZKDatabase::get_Tables)
        .PropertyGet("TableCount", 2, &_TZKDatabase::get_TableCount)
        .Method("Table", 1000, &_TZKDatabase::Table, {"NameOrPosition"})
        .Method("TableByIndex", 1001, &_TZKDatabase::TableByIndex, {"Index"})
        .Method("IsLoaded", 1002, &_TZKDatabase::IsLoaded, {"Name"});
#undef TZK_ITF
  }
  L.AddInterface<_TZKTables>(QStringLiteral("_TZKTables"))
      .Method("Item", DISPID_VALUE, &_TZKTables::Item, {"Name"})
      .PropertyGet("Count", 1, &_TZKTables::get_Count)
      .PropertyGet("CurrentTableName", 2, &_TZKTables::get_CurrentTableName)
      .Method("ItemByIndex", 1000, &_TZKTables::ItemByIndex, {"Index"})
      .Method("SetCurrent", 1001, &_TZKTables::SetCurrent, {"Name"})
      .Method("Remove", 1002, &_TZKTables::Remove, {"Name"})
      .Method("Rename", 1003, &_TZKTables::Rename, {"OldName", "NewName"});
  {
#define TZK_ITF _TZKTable
    auto B = L.AddInterface<_TZKTable>(QStringLiteral("_TZKTable"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, TblP_##N)
#include "projectmodel/core/props_table.def"
#undef PM_PROP
    B.PropertyGet("Fields", 1, &_TZKTable::get_Fields)
        .PropertyGet("Charts", 2, &_TZKTable::get_Charts)
        .PropertyGet("FileList", 3, &_TZKTable::get_FileList)
        .PropertyGet("DashboardItemCount", 4, &_TZKTable::get_DashboardItemCount)
        .Method("GetProperty", 1000, &_TZKTable::GetProperty, {"Name"})
        .Method("SetProperty", 1001, &_TZKTable::SetProperty, {"Name", "Value"})
        .Method("DashboardItem", 1002, &_TZKTable::DashboardItem, {"Index"})
        .Method("AddDashboardItem", 1003, &_TZKTable::AddDashboardItem, {"Name", "Kind", "TableName", "ChartName", "Width", "Height"})
        .Method("DeleteDashboardItem", 1004, &_TZKTable::DeleteDashboardItem, {"Index"});
#undef TZK_ITF
  }
  L.AddInterface<_TZKFields>(QStringLiteral("_TZKFields"))
      .Method("Item", DISPID_VALUE, &_TZKFields::Item, {"NameOrPosition"})
      .PropertyGet("Count", 1, &_TZKFields::get_Count)
      .PropertyGet("CurrentFieldName", 2, &_TZKFields::get_CurrentFieldName)
      .Method("ItemByIndex", 1000, &_TZKFields::ItemByIndex, {"Index"})
      .Method("SetCurrent", 1001, &_TZKFields::SetCurrent, {"Name"})
      .Method("Exists", 1002, &_TZKFields::Exists, {"Name"});
  {
#define TZK_ITF _TZKField
    auto B = L.AddInterface<_TZKField>(QStringLiteral("_TZKField"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, FldP_##N)
#include "projectmodel/core/props_field.def"
#undef PM_PROP
    B.Method("GetProperty", 1000, &_TZKField::GetProperty, {"Name"})
        .Method("SetProperty", 1001, &_TZKField::SetProperty, {"Name", "Value"});
#undef TZK_ITF
  }
  L.AddInterface<_TZKCharts>(QStringLiteral("_TZKCharts"))
      .Method("Item", DISPID_VALUE, &_TZKCharts::Item, {"Name"})
      .PropertyGet("Count", 1, &_TZKCharts::get_Count)
      .PropertyGet("CurrentChartName", 2, &_TZKCharts::get_CurrentChartName)
      .Method("ItemByIndex", 1000, &_TZKCharts::ItemByIndex, {"Index"})
      .Method("Exists", 1001, &_TZKCharts::Exists, {"Name"})
      .Method("Remove", 1002, &_TZKCharts::Remove, {"TableName", "Name"})
      .Method("Rename", 1003, &_TZKCharts::Rename, {"TableName", "OldName", "NewName"});
  {
#define TZK_ITF _TZKChart
    auto B = L.AddInterface<_TZKChart>(QStringLiteral("_TZKChart"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, ChtP_##N)
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
    B.PropertyGet("FileList", 1, &_TZKChart::get_FileList)
        .Method("GetProperty", 1000, &_TZKChart::GetProperty, {"Name"})
        .Method("SetProperty", 1001, &_TZKChart::SetProperty, {"Name", "Value"});
#undef TZK_ITF
  }
  L.AddInterface<_TZKMenus>(QStringLiteral("_TZKMenus"))
      .Method("Item", DISPID_VALUE, &_TZKMenus::Item, {"Index"})
      .PropertyGet("Count", 1, &_TZKMenus::get_Count)
      .Method("Remove", 1000, &_TZKMenus::Remove, {"Id"})
      .Method("RemoveImported", 1001, &_TZKMenus::RemoveImported, {"Source"});
  {
#define TZK_ITF _TZKMenuItem
    auto B = L.AddInterface<_TZKMenuItem>(QStringLiteral("_TZKMenuItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, MnuP_##N)
#include "projectmodel/core/props_menuitem.def"
#undef PM_PROP
#undef TZK_ITF
  }
  L.AddInterface<_TZKLanguage>(QStringLiteral("_TZKLanguage"))
      .Method("GetProjectCaption", 1000, &_TZKLanguage::GetProjectCaption, {"Lang", "Name"})
      .Method("SetProjectCaption", 1001, &_TZKLanguage::SetProjectCaption, {"Lang", "Name", "Text"})
      .Method("IsProjectCaptionCustom", 1002, &_TZKLanguage::IsProjectCaptionCustom, {"Name"})
      .Method("ResetProjectCaption", 1003, &_TZKLanguage::ResetProjectCaption, {"Name"})
      .Method("GetMenuCaption", 1004, &_TZKLanguage::GetMenuCaption, {"Lang", "Id", "Name"})
      .Method("SetMenuCaption", 1005, &_TZKLanguage::SetMenuCaption, {"Lang", "Id", "Name", "Text"})
      .Method("IsMenuCaptionCustom", 1006, &_TZKLanguage::IsMenuCaptionCustom, {"Name"})
      .Method("ResetMenuCaption", 1007, &_TZKLanguage::ResetMenuCaption, {"Name"})
      .Method("GetTableCaption", 1008, &_TZKLanguage::GetTableCaption, {"Lang", "TableName", "Name"})
      .Method("SetTableCaption", 1009, &_TZKLanguage::SetTableCaption, {"Lang", "TableName", "Name", "Text"})
      .Method("IsTableCaptionCustom", 1010, &_TZKLanguage::IsTableCaptionCustom, {"Name"})
      .Method("ResetTableCaption", 1011, &_TZKLanguage::ResetTableCaption, {"Name"})
      .Method("GetFieldCaption", 1012, &_TZKLanguage::GetFieldCaption, {"Lang", "TableName", "FieldName", "Name"})
      .Method("SetFieldCaption", 1013, &_TZKLanguage::SetFieldCaption, {"Lang", "TableName", "FieldName", "Name", "Text"})
      .Method("IsFieldCaptionCustom", 1014, &_TZKLanguage::IsFieldCaptionCustom, {"Name"})
      .Method("ResetFieldCaption", 1015, &_TZKLanguage::ResetFieldCaption, {"Name"})
      .Method("GetChartCaption", 1016, &_TZKLanguage::GetChartCaption, {"Lang", "TableName", "ChartName", "Name"})
      .Method("SetChartCaption", 1017, &_TZKLanguage::SetChartCaption, {"Lang", "TableName", "ChartName", "Name", "Text"})
      .Method("IsChartCaptionCustom", 1018, &_TZKLanguage::IsChartCaptionCustom, {"Name"})
      .Method("ResetChartCaption", 1019, &_TZKLanguage::ResetChartCaption, {"Name"});
  L.AddInterface<_TZKDatabases>(QStringLiteral("_TZKDatabases"))
      .Method("Item", DISPID_VALUE, &_TZKDatabases::Item, {"Index"})
      .PropertyGet("Count", 1, &_TZKDatabases::get_Count)
      .Method("ItemById", 1000, &_TZKDatabases::ItemById, {"Id"});
  {
#define TZK_ITF _TZKLinkDatabase
    auto B = L.AddInterface<_TZKLinkDatabase>(QStringLiteral("_TZKLinkDatabase"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, LdbP_##N)
#include "projectmodel/core/props_linkdatabase.def"
#undef PM_PROP
#undef TZK_ITF
  }
  {
#define TZK_ITF _TZKRelationship
    auto B = L.AddInterface<_TZKRelationship>(QStringLiteral("_TZKRelationship"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, RelP_##N)
#include "projectmodel/core/props_relationship.def"
#undef PM_PROP
    B.PropertyGet("FieldCount", 1, &_TZKRelationship::get_FieldCount)
        .PropertyGet("MasterField", 2, &_TZKRelationship::get_MasterField, {"Index"})
        .PropertyGet("DetailField", 3, &_TZKRelationship::get_DetailField, {"Index"})
        .Method("AddFieldPair", 1000, &_TZKRelationship::AddFieldPair, {"MasterField", "DetailField"});
#undef TZK_ITF
  }
  {
#define TZK_ITF _TZKScript
    auto B = L.AddInterface<_TZKScript>(QStringLiteral("_TZKScript"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, ScrP_##N)
#include "projectmodel/core/props_script.def"
#undef PM_PROP
#undef TZK_ITF
  }
  L.AddInterface<_TZKBackup>(QStringLiteral("_TZKBackup"))
      .PropertyGet("Id", 1, &_TZKBackup::get_Id)
      .PropertyGet("Name", 2, &_TZKBackup::get_Name)
      .PropertyGet("Date", 3, &_TZKBackup::get_Date);
  L.AddInterface<_TZKExtensions>(QStringLiteral("_TZKExtensions"))
      .Method("Item", DISPID_VALUE, &_TZKExtensions::Item, {"Name"})
      .PropertyGet("Count", 1, &_TZKExtensions::get_Count)
      .Method("Exists", 1000, &_TZKExtensions::Exists, {"Name"});
  {
#define TZK_ITF _TZKExtension
    auto B = L.AddInterface<_TZKExtension>(QStringLiteral("_TZKExtension"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, ExtP_##N)
#include "projectmodel/core/props_extension.def"
#undef PM_PROP
#undef TZK_ITF
  }
  L.AddInterface<_TZKFileList>(QStringLiteral("_TZKFileList"))
      .Method("Item", DISPID_VALUE, &_TZKFileList::Item, {"PositionOrId"})
      .PropertyGet("Count", 1, &_TZKFileList::get_Count);
  {
#define TZK_ITF _TZKFileItem
    auto B = L.AddInterface<_TZKFileItem>(QStringLiteral("_TZKFileItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, FilP_##N)
#include "projectmodel/core/props_fileitem.def"
#undef PM_PROP
#undef TZK_ITF
  }
  {
#define TZK_ITF _TZKDashboardItem
    auto B = L.AddInterface<_TZKDashboardItem>(QStringLiteral("_TZKDashboardItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(N, T, DshP_##N)
#include "projectmodel/core/props_dashboarditem.def"
#undef PM_PROP
#undef TZK_ITF
  }

  L.AddClass<TZKObj>(QStringLiteral("TZK"), CLSID_CoTZK, QStringLiteral("_TZK"), QStringLiteral("Corvane project model"));
  struct Inner {
    const char* Name;
    const CLSID* Clsid;
    const char* Itf;
  };
  const Inner Classes[] = {
      {"TZKProject", &CLSID_TZKProject, "_TZKProject"}, {"TZKDatabase", &CLSID_TZKDatabase, "_TZKDatabase"},
      {"TZKTables", &CLSID_TZKTables, "_TZKTables"}, {"TZKTable", &CLSID_TZKTable, "_TZKTable"},
      {"TZKFields", &CLSID_TZKFields, "_TZKFields"}, {"TZKField", &CLSID_TZKField, "_TZKField"},
      {"TZKCharts", &CLSID_TZKCharts, "_TZKCharts"}, {"TZKChart", &CLSID_TZKChart, "_TZKChart"},
      {"TZKMenus", &CLSID_TZKMenus, "_TZKMenus"}, {"TZKMenuItem", &CLSID_TZKMenuItem, "_TZKMenuItem"},
      {"TZKLanguage", &CLSID_TZKLanguage, "_TZKLanguage"}, {"TZKDatabases", &CLSID_TZKDatabases, "_TZKDatabases"},
      {"TZKLinkDatabase", &CLSID_TZKLinkDatabase, "_TZKLinkDatabase"},
      {"TZKRelationship", &CLSID_TZKRelationship, "_TZKRelationship"}, {"TZKScript", &CLSID_TZKScript, "_TZKScript"},
      {"TZKBackup", &CLSID_TZKBackup, "_TZKBackup"}, {"TZKExtensions", &CLSID_TZKExtensions, "_TZKExtensions"},
      {"TZKExtension", &CLSID_TZKExtension, "_TZKExtension"}, {"TZKFileList", &CLSID_TZKFileList, "_TZKFileList"},
      {"TZKFileItem", &CLSID_TZKFileItem, "_TZKFileItem"},
      {"TZKDashboardItem", &CLSID_TZKDashboardItem, "_TZKDashboardItem"},
  };
  for (const Inner& C : Classes)
    L.AddClassInfo(QString::fromLatin1(C.Name), *C.Clsid, QString::fromLatin1(C.Itf), QString(), TComCreator());
}

}  // namespace

const TComTypeLibrary& Corvn17Library() {
  static const TComTypeLibrary Library(QStringLiteral("corvn17"), LIBID_Corvn17, 17, 0,
                                       QStringLiteral("Corvane project model"), Describe);
  return Library;
}

CORVANE_COM_SERVER(Corvn17Library)
