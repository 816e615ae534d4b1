/*
 * Declares the identifiers and abstract interfaces through which clients call the library's
 * objects. An early-bound client calls by position in the vtable, after the slots inherited from
 * IDispatch, while a late-bound one calls by dispatch id. Both are therefore a binary contract:
 * reordering, inserting or retyping a member breaks clients already built, even if everything here
 * still compiles. Methods return an HRESULT and hand results back through trailing pointer
 * parameters.
 */
#pragma once
// The interfaces of the utility library qzUtils, shared by the library and its clients
// (early binding). Members stand in vtable order; the dispatch ids are in the comments.
#include "libs/platform/com/cominterfaces.h"

// A CLSID names a class that can be created, the IID after it the interface to ask that object
// for, and the LIBID the type library. Changing a value cuts off clients and registrations that
// hold the old one. As inline constexpr they can be included in many sources without duplicate
// definitions.
inline constexpr GUID LIBID_qzUtils = {0x754d2475, 0x6f8b, 0x46c6, {0x86, 0x6c, 0x57, 0xdd, 0xa6, 0x37, 0xf1, 0x11}};
inline constexpr GUID CLSID_SQLParser = {0x652549f7, 0x352d, 0x429b, {0xb6, 0x5b, 0xd9, 0x3d, 0x09, 0x4d, 0xb8, 0xe3}};
inline constexpr GUID IID_ISQLParser = {0x4b1a3214, 0xaacb, 0x45b3, {0x80, 0x1d, 0x55, 0xd8, 0x8e, 0xb5, 0x31, 0xbe}};
inline constexpr GUID CLSID_Encrypt = {0x69c6e465, 0x4318, 0x4948, {0xb5, 0xa5, 0xea, 0xaa, 0xa4, 0xd0, 0xdf, 0xdc}};
inline constexpr GUID IID_IEncrypt = {0xd0af68fc, 0xee60, 0x4232, {0xa2, 0x43, 0x35, 0xb4, 0x47, 0xff, 0xee, 0x3e}};
inline constexpr GUID CLSID_Unzip = {0x99c3adf2, 0x7508, 0x49fc, {0x90, 0x8f, 0x69, 0x6d, 0xb9, 0x45, 0x56, 0x85}};
inline constexpr GUID IID_IUnzip = {0xaad0e9ae, 0xa270, 0x4ecf, {0xba, 0x38, 0x3e, 0x04, 0x79, 0x6c, 0xec, 0x3b}};
inline constexpr GUID CLSID_SQLParser2 = {0xda547b1a, 0x48cb, 0x4224, {0x90, 0x55, 0x11, 0x66, 0x15, 0x28, 0x40, 0xe3}};
inline constexpr GUID IID_ISQLParser2 = {0xaa6e5ffb, 0xbb98, 0x4e06, {0xa1, 0x6e, 0x43, 0x50, 0x5b, 0x4a, 0xba, 0x7d}};
inline constexpr GUID CLSID_MappingForm = {0xf71a5599, 0x9613, 0x490e, {0xa2, 0x02, 0x20, 0x94, 0x9f, 0x12, 0xb4, 0xb8}};
inline constexpr GUID IID_IMappingForm = {0x81533dd5, 0x3ef8, 0x4c26, {0xaa, 0x3b, 0x24, 0xb6, 0x86, 0xa8, 0x0e, 0x88}};
inline constexpr GUID CLSID_Send = {0x2abfa83f, 0xb60d, 0x417d, {0x87, 0xe7, 0xc3, 0x4e, 0x70, 0x90, 0xa7, 0xcc}};
inline constexpr GUID IID_ISend = {0xba067cd6, 0x5316, 0x4ac6, {0xb4, 0x46, 0xd5, 0x0a, 0x51, 0x03, 0xaa, 0xe3}};
inline constexpr GUID CLSID_ImageResize = {0xe301962d, 0x4e18, 0x476a, {0x8b, 0xa9, 0xb5, 0x02, 0x9a, 0xbb, 0x36, 0x7a}};
inline constexpr GUID IID_IImageResize = {0x8ef0002f, 0x7bd3, 0x4cd8, {0xb8, 0xb6, 0xa8, 0x14, 0x4c, 0xef, 0x4c, 0x34}};
inline constexpr GUID CLSID_Progress = {0xf4380ca9, 0xc4a6, 0x4002, {0xa5, 0x7e, 0xba, 0x00, 0x95, 0x35, 0x24, 0x91}};
inline constexpr GUID IID_IProgress = {0x6ee7f4ab, 0x9bbc, 0x47ed, {0xb6, 0x45, 0x26, 0xcb, 0xde, 0xad, 0x87, 0x23}};

// A stateful parser: ParseSQL takes the text and returns nothing but the HRESULT, so results are
// fetched afterwards through the getters. Relations are read like a cursor, with FirstRel and
// NextRel moving and the left, right and join getters taking no index. One object thus cannot
// serve two independent walks at once.
class ISQLParser : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_RelCount(LONG* Value) = 0;         // 2
  virtual HRESULT STDMETHODCALLTYPE FirstRel() = 0;                        // 3
  virtual HRESULT STDMETHODCALLTYPE NextRel() = 0;                         // 4
  // VARIANT_BOOL is a 16-bit type whose true value is -1, so test it against VARIANT_FALSE rather
  // than comparing it with 1.
  virtual HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* Value) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE get_LeftTbl(BSTR* Value) = 0;          // 1
  virtual HRESULT STDMETHODCALLTYPE get_LeftCol(BSTR* Value) = 0;          // 7
  virtual HRESULT STDMETHODCALLTYPE get_RightTbl(BSTR* Value) = 0;         // 8
  virtual HRESULT STDMETHODCALLTYPE get_RightCol(BSTR* Value) = 0;         // 9
  virtual HRESULT STDMETHODCALLTYPE get_Updatable(VARIANT_BOOL* Value) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE get_Tables(BSTR* Value) = 0;           // 11
  virtual HRESULT STDMETHODCALLTYPE get_JoinType(BSTR* Value) = 0;         // 12
  virtual HRESULT STDMETHODCALLTYPE ParseSQL(BSTR ASQL) = 0;               // 201
  virtual HRESULT STDMETHODCALLTYPE get_DbType(LONG* Value) = 0;           // 202
  // The setter has a vtable slot of its own but no id comment: a COM property uses one dispatch id
  // for reading and writing, told apart by the call's flags.
  virtual HRESULT STDMETHODCALLTYPE put_DbType(LONG Value) = 0;
};
COM_DECLARE_IID(ISQLParser, IID_ISQLParser);

// SHA-1 and MD5 are one-way digests, so there is no counterpart here that turns a result back into
// the text.
class IEncrypt : public IDispatch {
 public:
  // By COM's rules the input string stays the caller's, while a returned BSTR is allocated by the
  // callee and freed by the caller with SysFreeString. The same holds for the other BSTR
  // parameters in these interfaces.
  virtual HRESULT STDMETHODCALLTYPE SHA1Encrypt(BSTR AString, BSTR* Result) = 0;  // 201
  virtual HRESULT STDMETHODCALLTYPE MD5Encrypt(BSTR AString, BSTR* Result) = 0;   // 202
};
COM_DECLARE_IID(IEncrypt, IID_IEncrypt);

// The archive, target folder, password and modes are properties, and the two extracting methods
// take none of them as arguments. Set them before calling Unzip or UnzipFile.
class IUnzip : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_DestDir(BSTR* Value) = 0;  // 202
  virtual HRESULT STDMETHODCALLTYPE put_DestDir(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OverwriteMode(LONG* Value) = 0;  // 203
  virtual HRESULT STDMETHODCALLTYPE put_OverwriteMode(LONG Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecreateDirs(VARIANT_BOOL* Value) = 0;  // 204
  virtual HRESULT STDMETHODCALLTYPE put_RecreateDirs(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RetainAttributes(VARIANT_BOOL* Value) = 0;  // 205
  virtual HRESULT STDMETHODCALLTYPE put_RetainAttributes(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Password(BSTR* Value) = 0;  // 206
  virtual HRESULT STDMETHODCALLTYPE put_Password(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unzip(LONG* Result) = 0;  // 207
  // Stands after the member with id 207 although its own id is 201. The vtable follows the order
  // of declaration, so sorting the members by id would move the slots.
  virtual HRESULT STDMETHODCALLTYPE get_ZipName(BSTR* Value) = 0;  // 201
  virtual HRESULT STDMETHODCALLTYPE put_ZipName(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnzipFile(BSTR AFilename, LONG* Result) = 0;  // 208
};
COM_DECLARE_IID(IUnzip, IID_IUnzip);

// Derives from IDispatch and not from ISQLParser, so a pointer to one cannot be used as the other.
// Its ParseSQL also has another signature, with a type argument and a separate success flag.
class ISQLParser2 : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE ParseSQL(BSTR ASQL, LONG AType, VARIANT_BOOL* Result) = 0;  // 201
  virtual HRESULT STDMETHODCALLTYPE GetScript(BSTR AnAlias, BSTR* Expression, BSTR* Table, BSTR* Field,
                                              VARIANT_BOOL* IsAlias) = 0;  // 202
  // All six outputs have the same type, so swapped arguments compile without complaint. Note that
  // sFrom comes last, not after sSelect as in a statement.
  virtual HRESULT STDMETHODCALLTYPE GetClause(BSTR* sSelect, BSTR* sWhere, BSTR* sGroupBy, BSTR* sHaving,
                                              BSTR* sOrderBy, BSTR* sFrom) = 0;  // 203
};
COM_DECLARE_IID(ISQLParser2, IID_ISQLParser2);

// Items are addressed by name: AddItem returns no index, and GetItem takes a name to give back its
// text. Execute takes no input, so captions, items and options have to be supplied through the
// other members first.
class IMappingForm : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Execute(VARIANT_BOOL* Result) = 0;  // 201
  virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) = 0;      // 204
  virtual HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* Value) = 0;        // 205
  virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LeftColumnCaption(BSTR* Value) = 0;  // 206
  virtual HRESULT STDMETHODCALLTYPE put_LeftColumnCaption(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RightColumnCaption(BSTR* Value) = 0;  // 207
  virtual HRESULT STDMETHODCALLTYPE put_RightColumnCaption(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddItem(BSTR AName) = 0;                 // 208
  virtual HRESULT STDMETHODCALLTYPE GetItem(BSTR AName, BSTR* Result) = 0;   // 209
  virtual HRESULT STDMETHODCALLTYPE AddOption(BSTR AnOption) = 0;            // 210
};
COM_DECLARE_IID(IMappingForm, IID_IMappingForm);

// Execute hands text back to its caller, whereas ExecuteSend has no output parameter and takes a
// handle instead. Handles are passed as LONG, which is 32 bits wide in COM, so a wider value does
// not fit.
class ISend : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE SendMessage(LONG AHandle, BSTR AMessage, VARIANT_BOOL IsError, LONG* Result) = 0;  // 202
  virtual HRESULT STDMETHODCALLTYPE SaveUtf8File(BSTR APath, BSTR AStr, VARIANT_BOOL IsUnix) = 0;  // 201
  virtual HRESULT STDMETHODCALLTYPE Execute(BSTR ACmd, BSTR ADir, BSTR* Result) = 0;              // 204
  virtual HRESULT STDMETHODCALLTYPE ExecuteSend(BSTR ACmd, BSTR ADir, LONG AHandle) = 0;          // 205
  virtual HRESULT STDMETHODCALLTYPE FormatXml(BSTR AStr, BSTR* Result) = 0;                       // 203
};
COM_DECLARE_IID(ISend, IID_ISend);

// Works on file names rather than image objects, so no pixel data crosses the interface. Resize
// has a success flag besides its HRESULT and a caller should look at both; Crop has the HRESULT
// alone.
class IImageResize : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetImageWidth(BSTR FileName, LONG* Result) = 0;   // 201
  virtual HRESULT STDMETHODCALLTYPE GetImageHeight(BSTR FileName, LONG* Result) = 0;  // 202
  virtual HRESULT STDMETHODCALLTYPE Resize(BSTR InputFileName, BSTR OutputFileName, LONG TargetWidth,
                                           LONG TargetHeight, VARIANT_BOOL* Result) = 0;  // 203
  virtual HRESULT STDMETHODCALLTYPE Crop(BSTR InputFile, BSTR OutputFile, LONG x1, LONG y1, LONG x2, LONG y2) = 0;  // 204
};
COM_DECLARE_IID(IImageResize, IID_IImageResize);

// The LONG reference is the link between calls: the later methods name their window by AFormRef,
// so a client keeps the number it got when showing it. The type matches the 32-bit references of
// the progress window functions, where 0 and negative numbers name no window.
class IProgress : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE ShowProgress(ULONG AHandle, BSTR ACaption, LONG* Result) = 0;   // 201
  virtual HRESULT STDMETHODCALLTYPE ShowProgress2(ULONG AHandle, BSTR ACaption, LONG* Result) = 0;  // 202
  virtual HRESULT STDMETHODCALLTYPE ShowProgress3(BSTR ACaption, BSTR AMessage, BSTR Buttons, LONG* Result) = 0;  // 203
  virtual HRESULT STDMETHODCALLTYPE ShowProgress4(ULONG AHandle, BSTR ACaption, LONG* Result) = 0;  // 204
  virtual HRESULT STDMETHODCALLTYPE CloseProgress(LONG AFormRef) = 0;                               // 205
  virtual HRESULT STDMETHODCALLTYPE SetProgress(LONG AFormRef, LONG APercent) = 0;                  // 206
  virtual HRESULT STDMETHODCALLTYPE SetInfo(LONG AFormRef, BSTR AInfo) = 0;                         // 207
  // Cancelling is polled: the interface has no event for it, so a client has to ask between the
  // steps of its work.
  virtual HRESULT STDMETHODCALLTYPE IsCancelled(LONG AFormRef, VARIANT_BOOL* Result) = 0;           // 208
  virtual HRESULT STDMETHODCALLTYPE BringToFront(LONG AFormRef) = 0;                                // 209
  virtual HRESULT STDMETHODCALLTYPE ShowProgress5(BSTR ACaption, BSTR AMessage, LONG APeriod, LONG* Result) = 0;  // 210
  virtual HRESULT STDMETHODCALLTYPE Prompt(BSTR ACaption, BSTR AMessage, BSTR ADefault, BSTR* Result) = 0;  // 211
};
COM_DECLARE_IID(IProgress, IID_IProgress);
