#pragma once
// The static type description of one server library: its id, name and version, its dual
// interfaces (members in vtable order) and its classes. One object per library drives the
// library's generic IDispatch, its class factories, its exports (DllGetClassObject, ...),
// its registration and its IDL text.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "libs/platform/com/tcominterfaceinfo.h"

class TComTypeLibrary;
class TComClassFactory;

// Makes a new object of a class, holding no reference yet; null when it cannot.
typedef std::function<IUnknown*()> TComCreator;

class TComClassInfo {
public:
  TComClassInfo(const TComTypeLibrary* library, const QString& name, REFCLSID clsid,
                const TComInterfaceInfo* defaultInterface, const QString& helpString,
                TComCreator creator);
  ~TComClassInfo();
  TComClassInfo(const TComClassInfo&) = delete;
  TComClassInfo& operator=(const TComClassInfo&) = delete;

  const QString& Name() const { return FName; }
  const CLSID& Clsid() const { return FClsid; }
  // The class's help string, also its description in the registry ("<Name> Object").
  const QString& HelpString() const { return FHelpString; }
  // "<library name>.<class name>"
  const QString& ProgId() const { return FProgId; }
  const TComInterfaceInfo& DefaultInterface() const { return *FDefaultInterface; }
  const TComTypeLibrary& Library() const { return *FLibrary; }
  bool Creatable() const { return bool(FCreator); }

  // A new object (multiple instances: one per call).
  HRESULT CreateInstance(REFIID riid, void** ppv) const;
  // The class's one factory; it holds a lock on the library while it is referenced.
  IClassFactory* Factory() const;

private:
  const TComTypeLibrary* FLibrary;
  QString FName;
  QString FProgId;
  CLSID FClsid;
  const TComInterfaceInfo* FDefaultInterface;
  QString FHelpString;
  TComCreator FCreator;
  std::unique_ptr<TComClassFactory> FFactory;
};

class TComTypeLibrary {
public:
  TComTypeLibrary(const QString& name, REFGUID libid, WORD majorVersion, WORD minorVersion,
                  const QString& helpString);
  // The same, then `describe` adds the interfaces and classes; for a function-local static:
  //   static const TComTypeLibrary lib("corvtest", LIBID_CorvTest, 17, 0, "...",
  //                                    [](TComTypeLibrary& l) { l.AddInterface<...>(...)...; });
  TComTypeLibrary(const QString& name, REFGUID libid, WORD majorVersion, WORD minorVersion,
                  const QString& helpString, const std::function<void(TComTypeLibrary&)>& describe);
  ~TComTypeLibrary();
  TComTypeLibrary(const TComTypeLibrary&) = delete;
  TComTypeLibrary& operator=(const TComTypeLibrary&) = delete;

  const QString& Name() const { return FName; }
  const GUID& LibId() const { return FLibId; }
  const QString& HelpString() const { return FHelpString; }
  WORD MajorVersion() const { return FMajor; }
  WORD MinorVersion() const { return FMinor; }
  QString VersionText() const;  // "17.0"
  // The version attribute of the interfaces and classes (the library's own by default).
  void SetElementVersion(WORD major, WORD minor);
  QString ElementVersionText() const;

  // Entries stand in the order they are added (the IDL keeps it).
  template <class Itf>
  TComInterfaceBuilder<Itf> AddInterface(const QString& name, const QString& helpString = {}) {
    return TComInterfaceBuilder<Itf>(AddInterfaceInfo(name, TComIid<Itf>::Value(), helpString));
  }
  // A creatable class whose objects are `new TImpl()`. An empty help string becomes
  // "<name> Object", and an interface without one gets "Dispatch interface for <name> Object".
  template <class TImpl>
  TComClassInfo& AddClass(const QString& name, REFCLSID clsid, const QString& interfaceName,
                          const QString& helpString = {}) {
    return AddClassInfo(name, clsid, interfaceName, helpString,
                        []() -> IUnknown* { return (new TImpl())->GetUnknown(); });
  }
  TComClassInfo& AddClassInfo(const QString& name, REFCLSID clsid, const QString& interfaceName,
                              const QString& helpString, TComCreator creator);

  const std::vector<std::unique_ptr<TComInterfaceInfo>>& Interfaces() const { return FInterfaces; }
  const std::vector<std::unique_ptr<TComClassInfo>>& Classes() const { return FClasses; }
  const TComClassInfo* FindClass(REFCLSID clsid) const;
  const TComClassInfo* FindClassByName(const QString& name) const;
  const TComInterfaceInfo* FindInterface(REFIID iid) const;
  const TComInterfaceInfo* FindInterfaceByName(const QString& name) const;
  // The class of that id; a class id the library does not describe is a program error.
  const TComClassInfo& Class(REFCLSID clsid) const;

  // ---- server side (what the exports of comserver.h call) ----
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const;
  HRESULT CanUnloadNow() const;
  // Writes the class, ProgID and type library keys under HKCU\Software\Classes, or
  // HKLM\Software\Classes when perMachine. S_OK, or E_FAIL when any write fails.
  HRESULT Register(bool perMachine, const QString& modulePath) const;
  HRESULT Unregister(bool perMachine) const;
  QString Idl() const;

  // Objects and factory references alive, plus LockServer locks.
  void Lock() const { ++FLocks; }
  void Unlock() const { --FLocks; }
  LONG LockCount() const { return FLocks.load(); }

private:
  TComInterfaceInfo* AddInterfaceInfo(const QString& name, REFIID iid, const QString& helpString);

  QString FName;
  GUID FLibId;
  WORD FMajor;
  WORD FMinor;
  WORD FElementMajor;
  WORD FElementMinor;
  QString FHelpString;
  std::vector<std::unique_ptr<TComInterfaceInfo>> FInterfaces;
  std::vector<std::unique_ptr<TComClassInfo>> FClasses;
  std::vector<std::pair<bool, size_t>> FOrder;  // (is a class, index)
  mutable std::atomic<LONG> FLocks{0};
};
