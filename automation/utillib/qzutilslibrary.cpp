// The utility library as a COM server: its type description (members in vtable order with
// their dispatch ids) and the exports.
#include "automation/utillib/qzutilslibrary.h"

#include "libs/platform/com/comserver.h"
#include "automation/utillib/tencrypt.h"
#include "automation/utillib/timageresize.h"
#include "automation/utillib/tmappingform.h"
#include "automation/utillib/tprogress.h"
#include "automation/utillib/tsend.h"
#include "automation/utillib/tsqlparserobjects.h"
#include "automation/utillib/tunzip.h"

// The library is built on the first call and shared from then on; the language guards the
// initialisation of a local static, so two threads calling at once still get one object. The
// constructors of the classes look up their entry here by CLSID, as TEncrypt does with
// Class(CLSID_Encrypt).
const TComTypeLibrary& QzUtilsLibrary() {
  static const TComTypeLibrary lib(
      QStringLiteral("qzUtils"), LIBID_qzUtils, 17, 0, QStringLiteral("Quenta Utilities DLL"), [](TComTypeLibrary& l) {
        // The order of these calls must follow the declaration of the interface, while the ids are
        // independent of it: LeftTbl comes fifth yet has id 1, and 6 is unused. Early-bound
        // clients depend on the slots, late-bound ones on names and ids, so neither may shift once
        // clients exist.
        l.AddInterface<ISQLParser>("ISQLParser")
            .PropertyGet("RelCount", 2, &ISQLParser::get_RelCount)
            .Method("FirstRel", 3, &ISQLParser::FirstRel)
            .Method("NextRel", 4, &ISQLParser::NextRel)
            .PropertyGet("EOF", 5, &ISQLParser::get_EOF)
            .PropertyGet("LeftTbl", 1, &ISQLParser::get_LeftTbl)
            .PropertyGet("LeftCol", 7, &ISQLParser::get_LeftCol)
            .PropertyGet("RightTbl", 8, &ISQLParser::get_RightTbl)
            .PropertyGet("RightCol", 9, &ISQLParser::get_RightCol)
            .PropertyGet("Updatable", 10, &ISQLParser::get_Updatable)
            .PropertyGet("Tables", 11, &ISQLParser::get_Tables)
            .PropertyGet("JoinType", 12, &ISQLParser::get_JoinType)
            .Method("ParseSQL", 201, &ISQLParser::ParseSQL, {"ASQL"})
            .Property("DbType", 202, &ISQLParser::get_DbType, &ISQLParser::put_DbType);
        // Just the incoming argument is named. The BSTR* Result that ends both C++ signatures is
        // left out of the list, as are the results of GetImageWidth and Prompt further down.
        l.AddInterface<IEncrypt>("IEncrypt")
            .Method("SHA1Encrypt", 201, &IEncrypt::SHA1Encrypt, {"AString"})
            .Method("MD5Encrypt", 202, &IEncrypt::MD5Encrypt, {"AString"});
        // ZipName stands next to last although it has the lowest id, 201. Property takes a getter
        // and a putter under one dispatch id, so each pair fills two vtable slots.
        l.AddInterface<IUnzip>("IUnzip")
            .Property("DestDir", 202, &IUnzip::get_DestDir, &IUnzip::put_DestDir)
            .Property("OverwriteMode", 203, &IUnzip::get_OverwriteMode, &IUnzip::put_OverwriteMode)
            .Property("RecreateDirs", 204, &IUnzip::get_RecreateDirs, &IUnzip::put_RecreateDirs)
            .Property("RetainAttributes", 205, &IUnzip::get_RetainAttributes, &IUnzip::put_RetainAttributes)
            .Property("Password", 206, &IUnzip::get_Password, &IUnzip::put_Password)
            .Method("Unzip", 207, &IUnzip::Unzip)
            .Property("ZipName", 201, &IUnzip::get_ZipName, &IUnzip::put_ZipName)
            .Method("UnzipFile", 208, &IUnzip::UnzipFile, {"AFilename"});
        // A client may call ParseSQL with the statement alone, and AType is then 0. GetScript and
        // GetClause are the two members in this library that carry moNoRetval, so the flag has to
        // stay with them when lines are moved.
        l.AddInterface<ISQLParser2>("ISQLParser2")
            .Method("ParseSQL", 201, &ISQLParser2::ParseSQL, {"ASQL", ComOptional("AType", TOleVariant(0))})
            .Method("GetScript", 202, &ISQLParser2::GetScript, {"AnAlias", "Expression", "Table", "Field", "IsAlias"},
                    moNoRetval)
            .Method("GetClause", 203, &ISQLParser2::GetClause,
                    {"sSelect", "sWhere", "sGroupBy", "sHaving", "sOrderBy", "sFrom"}, moNoRetval);
        // Ids 202 and 203 are unused. Since the dialog reloads its options whenever it is shown, a
        // client may mix AddOption and AddItem in any order before Execute.
        l.AddInterface<IMappingForm>("IMappingForm")
            .Method("Execute", 201, &IMappingForm::Execute)
            .Property("Caption", 204, &IMappingForm::get_Caption, &IMappingForm::put_Caption)
            .Property("Title", 205, &IMappingForm::get_Title, &IMappingForm::put_Title)
            .Property("LeftColumnCaption", 206, &IMappingForm::get_LeftColumnCaption, &IMappingForm::put_LeftColumnCaption)
            .Property("RightColumnCaption", 207, &IMappingForm::get_RightColumnCaption,
                      &IMappingForm::put_RightColumnCaption)
            .Method("AddItem", 208, &IMappingForm::AddItem, {"AName"})
            .Method("GetItem", 209, &IMappingForm::GetItem, {"AName"})
            .Method("AddOption", 210, &IMappingForm::AddOption, {"AnOption"});
        // The ids run 202, 201, 204, 205, 203, so sorting these lines by id would move the slots.
        // When IsUnix is left out, SaveUtf8File gets false.
        l.AddInterface<ISend>("ISend")
            .Method("SendMessage", 202, &ISend::SendMessage, {"AHandle", "AMessage", "IsError"})
            .Method("SaveUtf8File", 201, &ISend::SaveUtf8File,
                    {"APath", "AStr", ComOptional("IsUnix", TOleVariant(false))})
            .Method("Execute", 204, &ISend::Execute, {"ACmd", "ADir"})
            .Method("ExecuteSend", 205, &ISend::ExecuteSend, {"ACmd", "ADir", "AHandle"})
            .Method("FormatXml", 203, &ISend::FormatXml, {"AStr"});
        // Resize ends with a size in pixels, Crop with two corners: a piece of 100 x 50 at (10,
        // 10) is asked for as 10, 10, 110, 60.
        l.AddInterface<IImageResize>("IImageResize")
            .Method("GetImageWidth", 201, &IImageResize::GetImageWidth, {"FileName"})
            .Method("GetImageHeight", 202, &IImageResize::GetImageHeight, {"FileName"})
            .Method("Resize", 203, &IImageResize::Resize,
                    {"InputFileName", "OutputFileName", "TargetWidth", "TargetHeight"})
            .Method("Crop", 204, &IImageResize::Crop, {"InputFile", "OutputFile", "x1", "y1", "x2", "y2"});
        // AHandle belongs to the signature, but the implementation ignores it. The members with
        // AFormRef act on a window named by a LONG.
        l.AddInterface<IProgress>("IProgress")
            .Method("ShowProgress", 201, &IProgress::ShowProgress, {"AHandle", "ACaption"})
            .Method("ShowProgress2", 202, &IProgress::ShowProgress2, {"AHandle", "ACaption"})
            .Method("ShowProgress3", 203, &IProgress::ShowProgress3, {"ACaption", "AMessage", "Buttons"})
            .Method("ShowProgress4", 204, &IProgress::ShowProgress4, {"AHandle", "ACaption"})
            .Method("CloseProgress", 205, &IProgress::CloseProgress, {"AFormRef"})
            .Method("SetProgress", 206, &IProgress::SetProgress, {"AFormRef", "APercent"})
            .Method("SetInfo", 207, &IProgress::SetInfo, {"AFormRef", "AInfo"})
            .Method("IsCancelled", 208, &IProgress::IsCancelled, {"AFormRef"})
            .Method("BringToFront", 209, &IProgress::BringToFront, {"AFormRef"})
            .Method("ShowProgress5", 210, &IProgress::ShowProgress5, {"ACaption", "AMessage", "APeriod"})
            .Method("Prompt", 211, &IProgress::Prompt, {"ACaption", "AMessage", "ADefault"});

        // An entry binds a C++ class and a CLSID to an interface by name, and the string must
        // match one given to AddInterface above. A new class needs a line here and the same CLSID
        // in its constructor.
        l.AddClass<TSQLParser>("SQLParser", CLSID_SQLParser, "ISQLParser");
        l.AddClass<TEncrypt>("Encrypt", CLSID_Encrypt, "IEncrypt");
        l.AddClass<TUnzip>("Unzip", CLSID_Unzip, "IUnzip");
        // A class of its own with its own CLSID, not a second interface on SQLParser: the client
        // chooses by the class it creates.
        l.AddClass<TSQLParser2>("SQLParser2", CLSID_SQLParser2, "ISQLParser2");
        l.AddClass<TMappingForm>("MappingForm", CLSID_MappingForm, "IMappingForm");
        l.AddClass<TSend>("Send", CLSID_Send, "ISend");
        l.AddClass<TImageResize>("ImageResize", CLSID_ImageResize, "IImageResize");
        l.AddClass<TProgress>("Progress", CLSID_Progress, "IProgress");
      });
  return lib;
}

// Takes the function, not the object it returns; the server and the constructors of the classes
// thus share the one static description.
CORVANE_COM_SERVER(QzUtilsLibrary)
