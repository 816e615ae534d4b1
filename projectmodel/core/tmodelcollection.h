#pragma once
// The collections the component hands out: one list of the model, the object that owns it
// and the project they belong to. One template serves every collection (Item, Count,
// ItemByIndex, Exists and the items in order); the few members of one collection alone are
// added below. Positions are 1-based; keys ignore letter case.
#include "projectmodel/core/tmodelproject.h"

template <class T, class Owner = void>
class TModelCollection {
 public:
  using Ptr = std::shared_ptr<T>;
  TModelCollection(std::shared_ptr<TModelProject> AProject, std::shared_ptr<Owner> AOwner, TModelList<T>& AList)
      : FProject(std::move(AProject)), FOwner(std::move(AOwner)), FList(&AList) {}

  int Count() const { return FList->Count(); }
  // Null when nothing answers.
  Ptr Item(const QString& AKey) const { return FList->Find(AKey); }
  Ptr Item(int APosition) const { return FList->At(APosition - 1); }
  // A whole number is a position, anything else a key.
  Ptr Item(const QVariant& AKeyOrPosition) const {
    return AKeyOrPosition.typeId() == QMetaType::Int ? Item(AKeyOrPosition.toInt()) : Item(AKeyOrPosition.toString());
  }
  Ptr ItemByIndex(int APosition) const { return FList->At(APosition - 1); }
  bool Exists(const QString& AKey) const { return FList->Contains(AKey); }
  // In display order.
  const std::vector<Ptr>& Items() const { return FList->Items(); }

 protected:
  std::shared_ptr<TModelProject> FProject;
  std::shared_ptr<Owner> FOwner;
  TModelList<T>* FList;
};

// The objects of the database, with the current one.
class TModelTables : public TModelCollection<TModelTable, TModelDatabase> {
 public:
  using TModelCollection::TModelCollection;
  QString CurrentTableName() const { return FOwner->CurrentTableName(); }
  void SetCurrent(const QString& AName) { FOwner->SetCurrent(AName); }
  bool Remove(const QString& AName) { return FProject->RemoveTable(AName); }
  bool Rename(const QString& AOld, const QString& ANew) { return FProject->RenameTable(AOld, ANew); }
};

// The fields of an object, with the current one.
class TModelFields : public TModelCollection<TModelField, TModelTable> {
 public:
  using TModelCollection::TModelCollection;
  QString CurrentFieldName() const { return FOwner->CurrentFieldName(); }
  void SetCurrent(const QString& AName) { FOwner->SetCurrentField(AName); }
};

// The charts of an object; fetching one by name makes it current.
class TModelCharts : public TModelCollection<TModelChart, TModelTable> {
 public:
  using TModelCollection::TModelCollection;
  using TModelCollection::Item;
  Ptr Item(const QString& AName);
  QString CurrentChartName() const { return FOwner->CurrentChartName(); }
  // The table the chart belongs to comes first; empty means this collection's own.
  bool Remove(const QString& ATable, const QString& AName);
  bool Rename(const QString& ATable, const QString& AOld, const QString& ANew);

 private:
  // Null (with LastError) when the project has no object of that name.
  std::shared_ptr<TModelTable> TableOf(const QString& AName) const;
};

// The site menu's items.
class TModelMenus : public TModelCollection<TModelMenuItem> {
 public:
  using TModelCollection::TModelCollection;
  bool Remove(int AId) { return FProject->RemoveMenuItem(AId); }
  // The items imported from the related project ASource; answers how many went.
  int RemoveImported(const QString& ASource) { return FProject->RemoveImportedMenuItems(ASource); }
};

// The linked databases, also by id.
class TModelLinkDatabases : public TModelCollection<TModelLinkDatabase> {
 public:
  using TModelCollection::TModelCollection;
  Ptr ItemById(const QString& AId) const { return Item(AId); }
};

using TModelExtensions = TModelCollection<TModelExtension>;
// By 1-based position or by FileId.
using TModelFileItems = TModelCollection<TModelFileItem>;
