// The library as a COM server: its classes, member order and dispatch ids, registration.
#include <QFileInfo>
#include <dlfcn.h>

#include "libs/platform/com/comserver.h"
#include "libs/platform/registry/tregistry.h"
#include "utiltesthelpers.h"

namespace {

// The static keeps one handle for the whole run and nothing here closes it, so pointers taken from
// the library stay valid from test to test. RTLD_NOW binds all symbols at once, so an unresolved
// one fails here and dlerror tells why.
void* Handle() {
  static void* handle = dlopen(QZUTILS_LIBRARY, RTLD_NOW);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle;
}

const TComTypeLibrary& Library() {
  auto description = reinterpret_cast<TCorvComTypeLibrary>(dlsym(Handle(), "CorvComTypeLibrary"));
  return *description();
}

TEST(UtilLibrary, MembersInVtableOrderWithTheirDispatchIds) {
  const TComTypeLibrary& lib = Library();
  EXPECT_EQ(lib.Name(), "qzUtils");
  EXPECT_EQ(lib.VersionText(), "17.0");
  EXPECT_EQ(lib.HelpString(), "Quenta Utilities DLL");
  struct TCase {
    const char* Interface;
    const char* Members;  // name:id in vtable order; a property's put follows its get
  };
  // The order counts for callers through the vtable and the id for late-bound ones, so both are
  // pinned. They differ: LeftTbl has id 1 but stands after EOF with id 5. A name given twice, such
  // as "Caption:204 Caption:204", is a property's get and put sharing one id.
  const TCase cases[] = {
      {"ISQLParser", "RelCount:2 FirstRel:3 NextRel:4 EOF:5 LeftTbl:1 LeftCol:7 RightTbl:8 RightCol:9 Updatable:10 "
                     "Tables:11 JoinType:12 ParseSQL:201 DbType:202 DbType:202"},
      {"IEncrypt", "SHA1Encrypt:201 MD5Encrypt:202"},
      {"IUnzip", "DestDir:202 DestDir:202 OverwriteMode:203 OverwriteMode:203 RecreateDirs:204 RecreateDirs:204 "
                 "RetainAttributes:205 RetainAttributes:205 Password:206 Password:206 Unzip:207 ZipName:201 ZipName:201 "
                 "UnzipFile:208"},
      {"ISQLParser2", "ParseSQL:201 GetScript:202 GetClause:203"},
      {"IMappingForm", "Execute:201 Caption:204 Caption:204 Title:205 Title:205 LeftColumnCaption:206 "
                       "LeftColumnCaption:206 RightColumnCaption:207 RightColumnCaption:207 AddItem:208 GetItem:209 "
                       "AddOption:210"},
      {"ISend", "SendMessage:202 SaveUtf8File:201 Execute:204 ExecuteSend:205 FormatXml:203"},
      {"IImageResize", "GetImageWidth:201 GetImageHeight:202 Resize:203 Crop:204"},
      {"IProgress", "ShowProgress:201 ShowProgress2:202 ShowProgress3:203 ShowProgress4:204 CloseProgress:205 "
                    "SetProgress:206 SetInfo:207 IsCancelled:208 BringToFront:209 ShowProgress5:210 Prompt:211"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Interface);
    const TComInterfaceInfo* itf = lib.FindInterfaceByName(c.Interface);
    ASSERT_NE(itf, nullptr);
    EXPECT_TRUE(itf->VtableOrderKnown());
    QStringList members;
    for (const TComMemberInfo& m : itf->Members()) members << m.Name + u':' + QString::number(m.DispId);
    EXPECT_EQ(members.join(u' ').toStdString(), c.Members);
    const QString className = QString::fromLatin1(c.Interface).mid(1);
    EXPECT_EQ(itf->HelpString(), "Dispatch interface for " + className + " Object");
    const TComClassInfo* cls = lib.FindClassByName(className);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ProgId(), "qzUtils." + className);
    EXPECT_EQ(cls->HelpString(), className + " Object");
    EXPECT_EQ(&cls->DefaultInterface(), itf);
  }
  // One class for each of the eight rows above, so a class added to the library without a row
  // fails here.
  EXPECT_EQ(lib.Classes().size(), 8u);
}

// A progress window the client leaves open keeps the library loaded: its code is there.
TEST(UtilLibrary, OpenWindowsKeepTheLibraryLoaded) {
  auto canUnload = reinterpret_cast<TDllCanUnloadNow>(dlsym(Handle(), "DllCanUnloadNow"));
  LONG ref = 0;
  {
    TComPtr<IProgress> p = utiltest::Create<IProgress>("qzUtils.Progress");
    ASSERT_TRUE(p);
    // The inner block releases p before the checks while ref lives on, so the open window alone
    // must hold the library.
    ASSERT_EQ(p->ShowProgress(0, TBStr(QStringLiteral("Open")).Get(), &ref), S_OK);
  }
  EXPECT_EQ(canUnload(), S_FALSE);
  CoFreeUnusedLibraries();
  TComPtr<IProgress> p = utiltest::Create<IProgress>("qzUtils.Progress");
  ASSERT_TRUE(p);
  // A new object drives a window that a released one opened, so references belong to the library
  // and not to the object.
  ASSERT_EQ(p->SetInfo(ref, TBStr(QStringLiteral("still here")).Get()), S_OK);
  ASSERT_EQ(p->CloseProgress(ref), S_OK);
  // A live object would hold the library too, so p is let go before S_OK can be expected.
  p = nullptr;
  EXPECT_EQ(canUnload(), S_OK);
}

TEST(UtilLibrary, RegisteredForTheUser) {
  utiltest::RegisterLibrary();
  TRegistry reg(HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKeyReadOnly("qzUtils.Progress\\Clsid"));
  const QString clsid = reg.ReadString(QString());
  EXPECT_EQ(clsid, GuidToString(CLSID_Progress));
  // The leading backslash makes the path start at the root again instead of under the key opened
  // just before.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\CLSID\\" + clsid + "\\InprocServer32"));
  // Both paths are brought to their canonical form, so a link or a relative part cannot make one
  // file look like two.
  EXPECT_EQ(QFileInfo(reg.ReadString(QString())).canonicalFilePath(), QFileInfo(QZUTILS_LIBRARY).canonicalFilePath());
  EXPECT_EQ(reg.ReadString("ThreadingModel"), "Apartment");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\CLSID\\" + clsid + "\\Version"));
  EXPECT_EQ(reg.ReadString(QString()), "17.0");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\CLSID\\" + clsid + "\\TypeLib"));
  EXPECT_EQ(reg.ReadString(QString()), GuidToString(LIBID_qzUtils));
}

}  // namespace
