/*
 * Keeps the description of a COM library (its interfaces, classes, ids and versions) and derives
 * from it new objects, registry entries and IDL text. The describe callback fills the library
 * during construction; an interface must be added before a class that names it, and FOrder
 * remembers the sequence for the IDL. A request for a class goes from GetClassObject to that
 * class's factory, while TComClassInfo::CreateInstance runs the class's creator and asks the new
 * object for the wanted interface. Register and Unregister work on the same registry keys, so a
 * change to one needs the matching change in the other.
 */
#include "libs/platform/com/tcomtypelibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <exception>

#include "libs/platform/com/tcomclassfactory.h"
#include "libs/platform/registry/tregistry.h"

// ---- TComClassInfo ------------------------------------------------------------------------------

TComClassInfo::TComClassInfo(const TComTypeLibrary* library, const QString& name, REFCLSID clsid,
                             const TComInterfaceInfo* defaultInterface,
                             const QString& helpString, TComCreator creator)
    : FLibrary(library),
      FName(name),
      FProgId(library->Name() + u'.' + name),
      FClsid(clsid),
      FDefaultInterface(defaultInterface),
      FHelpString(helpString),
      FCreator(std::move(creator)),
      FFactory(std::make_unique<TComClassFactory>(*this)) {}

// Defined here, where tcomclassfactory.h is included, because destroying FFactory needs the
// complete TComClassFactory type.
TComClassInfo::~TComClassInfo() = default;

// Runs the creator and returns interface riid of the new object with one reference for the caller.
// On each failure after the null check *ppv has already been set to null.
HRESULT TComClassInfo::CreateInstance(REFIID riid, void** ppv) const {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!FCreator) return CLASS_E_CLASSNOTAVAILABLE;
  IUnknown* object = nullptr;
  // An exception must not cross the COM boundary, so each kind becomes a code. bad_alloc is caught
  // first because it derives from std::exception. Only a std::exception carries a text, so only
  // that branch sets error information.
  try {
    object = FCreator();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    ComSetErrorInfo(QString::fromUtf8(e.what()), ProgId(), FDefaultInterface->Iid());
    return E_UNEXPECTED;
  } catch (...) {
    return E_UNEXPECTED;
  }
  if (!object) return E_OUTOFMEMORY;
  // A TComObject starts with a count of 0, so this reference keeps it alive through
  // QueryInterface. On success the count goes 0, 1, 2 and back to 1, which is the caller's
  // reference; without the interface it goes 0, 1, 0.
  object->AddRef();
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();  // frees the object when it lacks the interface
  return hr;
}

IClassFactory* TComClassInfo::Factory() const { return FFactory.get(); }

// ---- TComTypeLibrary ---------------------------------------------------------------------------

TComTypeLibrary::TComTypeLibrary(const QString& name, REFGUID libid, WORD majorVersion,
                                 WORD minorVersion, const QString& helpString)
    : FName(name),
      FLibId(libid),
      FMajor(majorVersion),
      FMinor(minorVersion),
      FElementMajor(majorVersion),
      FElementMinor(minorVersion),
      FHelpString(helpString) {}

// The delegated constructor finishes first, so describe gets a library whose name, ids and
// versions are set; the class descriptions made in it already read the name for their ProgIDs.
TComTypeLibrary::TComTypeLibrary(const QString& name, REFGUID libid, WORD majorVersion,
                                 WORD minorVersion, const QString& helpString,
                                 const std::function<void(TComTypeLibrary&)>& describe)
    : TComTypeLibrary(name, libid, majorVersion, minorVersion, helpString) {
  if (describe) describe(*this);
  // Members are added to an interface after AddInterfaceInfo has returned it, so the lists are
  // known to be complete only once describe is done.
  for (const auto& info : FInterfaces) info->IndexDispIds();
}

TComTypeLibrary::~TComTypeLibrary() = default;

QString TComTypeLibrary::VersionText() const { return QStringLiteral("%1.%2").arg(FMajor).arg(FMinor); }

// Both versions start out equal. Idl() prints this one on interfaces and classes, while the
// library header and the registry keys keep VersionText().
void TComTypeLibrary::SetElementVersion(WORD major, WORD minor) {
  FElementMajor = major;
  FElementMinor = minor;
}

QString TComTypeLibrary::ElementVersionText() const {
  return QStringLiteral("%1.%2").arg(FElementMajor).arg(FElementMinor);
}

// The interface is held through a unique_ptr, so the returned pointer stays valid when FInterfaces
// grows; builders and class descriptions keep it. FOrder stores an index with false for an
// interface and true for a class.
TComInterfaceInfo* TComTypeLibrary::AddInterfaceInfo(const QString& name, REFIID iid,
                                                     const QString& helpString) {
  FInterfaces.push_back(std::make_unique<TComInterfaceInfo>(name, iid, helpString));
  FOrder.push_back({false, FInterfaces.size() - 1});
  return FInterfaces.back().get();
}

// Adds a class whose default interface is looked up by name in any letter case.
TComClassInfo& TComTypeLibrary::AddClassInfo(const QString& name, REFCLSID clsid,
                                             const QString& interfaceName,
                                             const QString& helpString, TComCreator creator) {
  const TComInterfaceInfo* itf = FindInterfaceByName(interfaceName);
  // A wrong name is a mistake in the description itself, so the process ends here instead of
  // running with a class that has no interface.
  if (!itf) qFatal("COM type library %s: class %s names unknown interface %s", qPrintable(FName),
                   qPrintable(name), qPrintable(interfaceName));
  const QString help = helpString.isEmpty() ? name + QStringLiteral(" Object") : helpString;
  // The lookup returns a const pointer, but the object is owned non-const by FInterfaces, so
  // writing through the cast is defined.
  TComInterfaceInfo* mutableItf = const_cast<TComInterfaceInfo*>(itf);
  // The first class that names an interface without a help text supplies it: class TestObject
  // without its own text gives "TestObject Object" and "Dispatch interface for TestObject Object".
  // Later classes find the text filled in and leave it.
  if (mutableItf->HelpString().isEmpty())
    mutableItf->SetHelpString(QStringLiteral("Dispatch interface for ") + help);
  FClasses.push_back(std::make_unique<TComClassInfo>(this, name, clsid, itf, help, std::move(creator)));
  FOrder.push_back({true, FClasses.size() - 1});
  return *FClasses.back();
}

const TComClassInfo* TComTypeLibrary::FindClass(REFCLSID clsid) const {
  for (const auto& c : FClasses)
    if (c->Clsid() == clsid) return c.get();
  return nullptr;
}

const TComClassInfo* TComTypeLibrary::FindClassByName(const QString& name) const {
  for (const auto& c : FClasses)
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

const TComInterfaceInfo* TComTypeLibrary::FindInterface(REFIID iid) const {
  for (const auto& i : FInterfaces)
    if (i->Iid() == iid) return i.get();
  return nullptr;
}

const TComInterfaceInfo* TComTypeLibrary::FindInterfaceByName(const QString& name) const {
  for (const auto& i : FInterfaces)
    if (i->Name().compare(name, Qt::CaseInsensitive) == 0) return i.get();
  return nullptr;
}

// For callers that need a reference, such as the constructor of a server object: an unknown id
// ends the process, where FindClass would return null.
const TComClassInfo& TComTypeLibrary::Class(REFCLSID clsid) const {
  const TComClassInfo* c = FindClass(clsid);
  if (!c) qFatal("COM type library %s has no class %s", qPrintable(FName),
                 qPrintable(GuidToString(clsid)));
  return *c;
}

// Class objects are handed out only for creatable classes; one that is merely described gives the
// same code as an unknown id. The factory belongs to the class description, so repeated calls
// reach the same one.
HRESULT TComTypeLibrary::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const TComClassInfo* c = FindClass(rclsid);
  if (!c || !c->Creatable()) return CLASS_E_CLASSNOTAVAILABLE;
  return c->Factory()->QueryInterface(riid, ppv);
}

// S_FALSE keeps the library loaded. Each TComObject calls Lock() when constructed and Unlock()
// when destroyed, so a living object holds the count above zero.
HRESULT TComTypeLibrary::CanUnloadNow() const { return FLocks.load() > 0 ? S_FALSE : S_OK; }

namespace {
QString ClassesRoot() { return QStringLiteral("\\Software\\Classes\\"); }

// Opens (creating) a key below the classes root and writes its default value; raises on failure.
void WriteKey(TRegistry& reg, const QString& path, const QString& defaultValue,
              const QString& valueName = QString(), const QString& value = QString()) {
  if (!reg.OpenKey(ClassesRoot() + path, true))
    throw std::runtime_error(("cannot create key " + path).toStdString());
  // Tests for null, not for empty: an empty text is still written, while a null QString leaves the
  // key's default value alone.
  if (!defaultValue.isNull()) reg.WriteString(QString(), defaultValue);
  if (!valueName.isEmpty()) reg.WriteString(valueName, value);
  reg.CloseKey();
}
}  // namespace

// Writes the keys for all users or for the current one. A failure gives E_FAIL and rolls nothing
// back; a repeated call writes the same keys again.
HRESULT TComTypeLibrary::Register(bool perMachine, const QString& modulePath) const {
  // The registry is read by processes with other current directories, so a relative path would not
  // lead them to the module.
  const QString path = QFileInfo(modulePath).absoluteFilePath();
  const QString libid = GuidToString(FLibId);
  try {
    TRegistry reg(perMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    WriteKey(reg, QStringLiteral("TypeLib\\%1\\%2").arg(libid, VersionText()), FHelpString);
    // Follows the usual TypeLib layout of library id, version, locale id and platform; 0 is the
    // neutral locale.
    WriteKey(reg, QStringLiteral("TypeLib\\%1\\%2\\0\\linux").arg(libid, VersionText()), path);
    WriteKey(reg, QStringLiteral("TypeLib\\%1\\%2\\FLAGS").arg(libid, VersionText()),
             QStringLiteral("0"));
    WriteKey(reg, QStringLiteral("TypeLib\\%1\\%2\\HELPDIR").arg(libid, VersionText()),
             QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    for (const auto& c : FClasses) {
      // Clients cannot create such a class, so it gets no CLSID or ProgID keys; Unregister skips
      // it by the same test.
      if (!c->Creatable()) continue;
      const QString key = QStringLiteral("CLSID\\") + GuidToString(c->Clsid());
      WriteKey(reg, key, c->HelpString());
      WriteKey(reg, key + QStringLiteral("\\InprocServer32"), path, QStringLiteral("ThreadingModel"),
               QStringLiteral("Apartment"));
      WriteKey(reg, key + QStringLiteral("\\ProgID"), c->ProgId());
      WriteKey(reg, key + QStringLiteral("\\TypeLib"), libid);
      WriteKey(reg, key + QStringLiteral("\\Version"), VersionText());
      // The link is written in both directions: the CLSID key names the ProgID, and the ProgID key
      // leads back to the class id. Unregister relies on this Clsid subkey to tell whose ProgID it
      // is.
      WriteKey(reg, c->ProgId(), c->HelpString());
      WriteKey(reg, c->ProgId() + QStringLiteral("\\Clsid"), GuidToString(c->Clsid()));
    }
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT TComTypeLibrary::Unregister(bool perMachine) const {
  const QString libid = GuidToString(FLibId);
  try {
    TRegistry reg(perMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
    for (const auto& c : FClasses) {
      if (!c->Creatable()) continue;
      const QString key = ClassesRoot() + QStringLiteral("CLSID\\") + GuidToString(c->Clsid());
      if (reg.KeyExists(key)) reg.DeleteKey(key);
      // The ProgID key goes only while it still names this class.
      const QString progKey = ClassesRoot() + c->ProgId();
      if (reg.OpenKeyReadOnly(progKey + QStringLiteral("\\Clsid"))) {
        GUID named = GUID_NULL;
        // Text that is not a GUID, or that names another class, leaves the ProgID key in place.
        // The key is closed before its parent is deleted.
        const bool ours = GuidFromString(reg.ReadString(QString()), &named) && named == c->Clsid();
        reg.CloseKey();
        if (ours) reg.DeleteKey(progKey);
      } else if (reg.KeyExists(progKey)) {
        // No Clsid subkey could be opened, so the ProgID key names no other class that would still
        // need it.
        reg.DeleteKey(progKey);
      }
    }
    const QString libKey = ClassesRoot() + QStringLiteral("TypeLib\\") + libid;
    const QString versionKey = libKey + u'\\' + VersionText();
    if (reg.KeyExists(versionKey)) reg.DeleteKey(versionKey);
    // The library key is shared by all versions: removing 1.0 while 2.0 is registered leaves a
    // subkey, and the key stays.
    if (reg.OpenKeyReadOnly(libKey)) {
      const bool empty = reg.GetKeyNames().isEmpty() && reg.GetValueNames().isEmpty();
      reg.CloseKey();
      if (empty) reg.DeleteKey(libKey);
    }
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}

namespace {
// Gives the IDL name of a parameter type. An interface id takes precedence over the VARTYPE; an
// interface that this library does not describe is written as IDispatch*. VT_BYREF adds one more
// star, so VT_I4 with it gives "long*" and an out ITestObject gives "ITestObject**".
QString IdlType(VARTYPE vt, const GUID* iid, const TComTypeLibrary& lib) {
  const bool byRef = (vt & VT_BYREF) != 0;
  QString name;
  if (iid) {
    const TComInterfaceInfo* itf = lib.FindInterface(*iid);
    name = itf ? itf->Name() + u'*' : QStringLiteral("IDispatch*");
  } else {
    switch (vt & ~VT_BYREF) {
      case VT_I2: name = QStringLiteral("short"); break;
      case VT_I4: name = QStringLiteral("long"); break;
      case VT_R4: name = QStringLiteral("single"); break;
      case VT_R8: name = QStringLiteral("double"); break;
      case VT_CY: name = QStringLiteral("CURRENCY"); break;
      case VT_DATE: name = QStringLiteral("DATE"); break;
      case VT_BSTR: name = QStringLiteral("BSTR"); break;
      case VT_DISPATCH: name = QStringLiteral("IDispatch*"); break;
      case VT_BOOL: name = QStringLiteral("VARIANT_BOOL"); break;
      case VT_VARIANT: name = QStringLiteral("VARIANT"); break;
      case VT_UNKNOWN: name = QStringLiteral("IUnknown*"); break;
      case VT_I1: name = QStringLiteral("char"); break;
      case VT_UI1: name = QStringLiteral("unsigned char"); break;
      case VT_UI4: name = QStringLiteral("unsigned long"); break;
      case VT_I8: name = QStringLiteral("int64"); break;
      case VT_UI8: name = QStringLiteral("uint64"); break;
      default: name = QStringLiteral("VARIANT"); break;
    }
  }
  return byRef ? name + u'*' : name;
}

QString IdlValue(const TOleVariant& v) {
  if (v.vt == VT_BSTR) return u'"' + v.ToString() + u'"';
  // VARIANT_TRUE is -1, so a true default is written as that number.
  if (v.vt == VT_BOOL) return v.boolVal ? QStringLiteral("-1") : QStringLiteral("0");
  return v.ToString();
}

// Negative ids stay decimal; others become eight hex digits, so 201 gives 0x000000C9. toUpper also
// raises the x of the prefix, which the replace turns back.
QString DispIdText(DISPID id) {
  if (id < 0) return QString::number(id);
  return QStringLiteral("0x%1").arg(uint32_t(id), 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}
}  // namespace

// Builds the text line by line. GuidToString puts braces around the id and uuid() takes none, so
// mid(1, 36) cuts out the 36 characters between them.
QString TComTypeLibrary::Idl() const {
  QStringList out;
  out << QStringLiteral("[")
      << QStringLiteral("  uuid(%1),").arg(GuidToString(FLibId).mid(1, 36))
      << QStringLiteral("  version(%1),").arg(VersionText())
      << QStringLiteral("  helpstring(\"%1\")").arg(FHelpString)
      << QStringLiteral("]") << QStringLiteral("library %1").arg(FName) << QStringLiteral("{")
      << QStringLiteral("  importlib(\"stdole2.tlb\");") << QString();
  // Follows the order of the description. AddClassInfo accepts only interfaces already present, so
  // each interface is printed before a class that refers to it.
  for (const auto& [isClass, index] : FOrder) {
    if (!isClass) {
      const TComInterfaceInfo& itf = *FInterfaces[index];
      out << QStringLiteral("  [")
          << QStringLiteral("    uuid(%1),").arg(GuidToString(itf.Iid()).mid(1, 36))
          << QStringLiteral("    version(%1),").arg(ElementVersionText());
      if (!itf.HelpString().isEmpty())
        out << QStringLiteral("    helpstring(\"%1\"),").arg(itf.HelpString());
      out << QStringLiteral("    dual,") << QStringLiteral("    oleautomation")
          << QStringLiteral("  ]") << QStringLiteral("  interface %1: IDispatch").arg(itf.Name())
          << QStringLiteral("  {");
      // Members are printed in the order they were added, which has to be vtable order for the
      // text to match the binary interface.
      for (const TComMemberInfo& m : itf.Members()) {
        QString attributes;
        switch (m.Kind) {
          case mkPropertyGet: attributes = QStringLiteral("propget, "); break;
          case mkPropertyPut: attributes = QStringLiteral("propput, "); break;
          case mkPropertyPutRef: attributes = QStringLiteral("propputref, "); break;
          default: break;
        }
        QStringList params;
        // A plain parameter prints [in], an out parameter that is not the result [in, out], and
        // the result [out, retval].
        for (const TComParamInfo& p : m.Params) {
          QStringList flags;
          if (p.Flags & pfIn) flags << QStringLiteral("in");
          if (p.Flags & pfOut) flags << QStringLiteral("out");
          if (p.Flags & pfRetval) flags << QStringLiteral("retval");
          if (p.Flags & pfOptional) flags << QStringLiteral("optional");
          if (p.Flags & pfHasDefault) flags << QStringLiteral("defaultvalue(%1)").arg(IdlValue(p.Default));
          // One arg() call fills all three places in a single pass, so a "%1" inside a default
          // value is not taken for a placeholder.
          params << QStringLiteral("[%1] %2 %3").arg(flags.join(QStringLiteral(", ")),
                                                     IdlType(p.Type, p.InterfaceId, *this), p.Name);
        }
        // A getter Name with id 201 gives "[propget, id(0x000000C9)]" and then "HRESULT Name([out,
        // retval] BSTR* Value);".
        out << QStringLiteral("    [%1id(%2)]").arg(attributes, DispIdText(m.DispId))
            << QStringLiteral("    HRESULT %1(%2);").arg(m.Name, params.join(QStringLiteral(", ")));
      }
      out << QStringLiteral("  };") << QString();
    } else {
      const TComClassInfo& c = *FClasses[index];
      out << QStringLiteral("  [")
          << QStringLiteral("    uuid(%1),").arg(GuidToString(c.Clsid()).mid(1, 36))
          << QStringLiteral("    version(%1),").arg(ElementVersionText())
          << QStringLiteral("    helpstring(\"%1\")%2").arg(c.HelpString(),
                                                           c.Creatable() ? QString() : QStringLiteral(","));
      // The helpstring line ends in a comma only when this attribute follows, which keeps the list
      // well formed in both cases.
      if (!c.Creatable()) out << QStringLiteral("    noncreatable");
      out << QStringLiteral("  ]") << QStringLiteral("  coclass %1").arg(c.Name())
          << QStringLiteral("  {")
          << QStringLiteral("    [default] interface %1;").arg(c.DefaultInterface().Name())
          << QStringLiteral("  };") << QString();
    }
  }
  out << QStringLiteral("};");
  return out.join(u'\n') + u'\n';
}
