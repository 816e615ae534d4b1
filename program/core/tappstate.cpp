/*
 * Holds the state the program shares: the project model, the open project with its names, the
 * choice lists for dialogs, and the flags of messages that can be silenced. The constructor fills
 * the lists, with AddChartType sorting the chart types into groups. FetchProject takes the project
 * from the model, and it and the two name setters announce changes through ProjectChanged.
 * LoadedDatabase reads the Project fetched there, so FetchProject has to run after the model's
 * project changes.
 */
#include "program/core/tappstate.h"

#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tqzmessageboxdlg.h"

TAppState::TAppState() : CreateProjectModel([] { return CoTZK::Create(); }), Current(*this), DbKind(*this) {
  ShowAgainFlags.fill(true);

  // Codes and names are parallel arrays: a position means the same rule in both. The blank entries
  // at 5 and 6 hold their places so that "TIME" and "Time" both stay at 7.
  const char* codes[15] = {"",        "INTEGER", "FLOAT", "RANGE",  "DATE",
                           "",        "",        "TIME",  "CREDITCARD", "GUID",
                           "USPHONE", "USZIP",   "EMAIL", "USSSN",  "REGEX"};
  const char* names[15] = {"(None)", "Integer", "Float", "Range", "Date",
                           "", "", "Time", "Credit Card", "GUID", "US Phone Number",
                           "US Zip Code", "Email", "US SSN", "Regular Expression"};
  for (int i = 0; i < 15; ++i) {
    ValidationCodes[i] = QString::fromLatin1(codes[i]);
    ValidationNames[i] = QString::fromLatin1(names[i]);
  }

  // The keys from 109 up are 100 above the format that also has seconds: 9 is "YmdHis" and 109 is
  // "YmdHi".
  DateFormats = {{0, "Default"},  {1, "DateTime"}, {2, "Date"},    {3, "Time(AM/PM)"},
                 {4, "Time"},     {5, "Ymd"},      {6, "mdY"},     {7, "dmY"},
                 {8, ""},         {9, "YmdHis"},   {10, "mdYHis"}, {11, "dmYHis"},
                 {12, "ymd"},     {13, "mdy"},     {14, "dmy"},    {15, "ymdHis"},
                 {16, "mdyHis"},  {17, "dmyHis"},  {109, "YmdHi"}, {110, "mdYHi"},
                 {111, "dmYHi"},  {115, "ymdHi"},  {116, "mdyHi"}, {117, "dmyHi"}};

  // Chart types, in this order.
  AddChartType(1001, "Column 2D Chart");
  AddChartType(1004, "Bar 2D Chart");
  AddChartType(1005, "Pie 2D Chart");
  AddChartType(1002, "Line 2D Chart");
  AddChartType(1003, "Area 2D Chart");
  AddChartType(1006, "Doughnut 2D Chart");
  AddChartType(2001, "Multi-series Column 2D Chart");
  AddChartType(2002, "Multi-series Line 2D Chart");
  AddChartType(2003, "Multi-series Area 2D Chart");
  AddChartType(2004, "Multi-series Bar 2D Chart");
  AddChartType(3001, "Stacked Column 2D Chart");
  AddChartType(3003, "Stacked Area 2D Chart");
  AddChartType(3004, "Stacked Bar 2D Chart");
  AddChartType(4001, "Multi-series 2D Single Y Combination Chart (Column/Line/Area)");
  AddChartType(4021, "Stacked Column 2D + Line Single Y Axis Chart");
  AddChartType(4031, "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)");

  VersionText = QStringLiteral("2020.0.9");
  TemplateZipName = QStringLiteral("aspnet20200.zip");
  TemplateBaseUrl = QStringLiteral("http://www.corvane.example/corvane/template/");
  UpdateServiceUrl = QStringLiteral("http://www.corvane.example/check2020.php");
  HomePageUrl = QStringLiteral("https://www.corvane.example/");
  VersionNumber = QString::number(LeadingInteger(VersionText));

  // These texts are spelled as in the list behind ReturnPageCode; one that differed would pass
  // through it unchanged instead of becoming a code.
  const QStringList pages = {"Add Page", "Delete Page", "Edit Page", "List Page", "View Page"};
  for (const char* row : {"After add", "After edit", "After registration"})
    ReturnPageChoices.insert(QString::fromLatin1(row), pages);
  const QStringList gridPages = {"List Page", "List Page (Grid-Add)", "List Page (Grid-Edit)"};
  for (const char* row : {"After Grid-Add", "After Grid-Edit"})
    ReturnPageChoices.insert(QString::fromLatin1(row), gridPages);
}

TAppState::~TAppState() = default;

const QStringList& TAppState::ScrollbarModes() {
  static const QStringList modes = {"Default", "Touch", "Classic", "Hybrid"};
  return modes;
}

const TZK& TAppState::Model() const {
  // For callers that cannot go on without a model; FetchProject, IsProjectOpen and LoadedDatabase
  // accept its absence and answer with an empty or false result.
  if (!ProjectModel) throw ECorvaneError(QStringLiteral("The project-model component is not available."));
  return ProjectModel;
}

void TAppState::FetchProject() {
  // Without a model an empty project replaces the old one, and the signal goes out either way.
  Project = ProjectModel ? ProjectModel.Project() : TZKProject();
  emit ProjectChanged();
}

void TAppState::SetProjectName(const QString& AName) {
  // An unchanged name sends no signal, so a listener that sets the same name again does not start
  // a loop.
  if (AName == FProjectName) return;
  FProjectName = AName;
  emit ProjectChanged();
}

void TAppState::SetProjectFileName(const QString& AFileName) {
  if (AFileName == FProjectFileName) return;
  FProjectFileName = AFileName;
  emit ProjectChanged();
}

bool TAppState::IsProjectOpen() const { return ProjectModel && ProjectModel.IsProjectOpen(); }

int TAppState::DateFormatKey(const QString& AName) const {
  for (auto It = DateFormats.cbegin(); It != DateFormats.cend(); ++It)
    if (It.value() == AName) return It.key();
  // 0 is also the key of "Default", so an unknown name ends up as that format.
  return 0;
}

TZKDatabase TAppState::LoadedDatabase() const {
  // The model is tested before it is asked for its count, and the project before its database is
  // read; a failed test gives a null database.
  if (!ProjectModel || ProjectModel.DatabaseCount() < 1 || !Project) return {};
  return Project.Database();
}

void TAppState::AddChartType(int Id, const QString& Name) {
  ChartTypes.append(Id);
  ChartTypeNames.insert(Id, Name);
  // The groups follow from the name and the id, so the wording of a name matters: 4031 has
  // "Multi-series", a leading 4 and "Dual Y" and joins three groups, 4021 joins two through
  // "Stacked" and its 4, and 1001 joins none.
  if (Name.contains("Multi-series", Qt::CaseInsensitive) || Name.contains("Stacked", Qt::CaseInsensitive))
    MultiSeriesChartTypes.append(Id);
  if (QString::number(Id).startsWith('4')) CombinationChartTypes.append(Id);
  if (Name.contains("Dual Y", Qt::CaseInsensitive)) DualYChartTypes.append(Id);
}

void TAppState::ShowAgainMessage(int AId, TMsgDlgType AType, const QString& AMessage) {
  // The range is tested before the flag is read. Without a dialog the message is dropped and its
  // flag stays as it was.
  if (AId < 1 || AId > 50 || !ShowAgainFlags[AId] || !MessageBoxDlg) return;
  MessageBoxDlg->ShowAgain = true;
  MessageBoxDlg->DlgType = AType;
  MessageBoxDlg->ShowMessage(AMessage);
  // The dialog is shared between messages, so its ShowAgain is set to true before showing and read
  // back for this id afterwards; a false here silences later calls with the same id.
  ShowAgainFlags[AId] = MessageBoxDlg->ShowAgain;
}
