#pragma once
// The state the main window's unit shares with every panel: the project-model component and
// its project, the open project's name and file, the fixed tables and values of start-up, the
// folders. One object, made by the program's main (or by a test, fresh for each case) and
// handed to the window and its panels; nothing reaches for it through a global.
#include <QMap>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "program/core/tcurrentobjects.h"
#include "program/core/tdatabasekind.h"
#include "program/core/tobjectnames.h"
#include "libs/descriptors/pellumcodebase.h"
#include "libs/platform/winmsg/winmsg.h"
#include "projectmodel/api/tzkclient.h"
#include "libs/ui/tdialogservice.h"

class TdmUniDac;
class TqzMessageBoxDlg;

// The window message the object tree posts to the main window to ask for a grid page
// (WParam: the page index).
inline constexpr UINT WM_RESTOREPAGE = WM_USER + 104;

class TAppState : public QObject {
  Q_OBJECT
 public:
  // Sets up the fixed tables and values; the component is created by the main window.
  TAppState();
  ~TAppState() override;

  // The component and its project: null wrappers when the component could not be created.
  TZK ProjectModel;
  TZKProject Project;
  // How the component is created (through its class registration); a test may wrap it to
  // watch what start-up has done by then.
  std::function<TZK()> CreateProjectModel;
  // The component, or an error saying it is missing.
  const TZK& Model() const;
  // Project fetched again (after NewProject, Open, ClearProject); tells ProjectChanged.
  void FetchProject();

  // The open project: an empty name means none is open. Every change tells ProjectChanged.
  const QString& ProjectName() const { return FProjectName; }
  void SetProjectName(const QString& AName);
  const QString& ProjectFileName() const { return FProjectFileName; }
  void SetProjectFileName(const QString& AFileName);
  bool HasProject() const { return !FProjectName.isEmpty(); }
  // The component has a project open (false without the component).
  bool IsProjectOpen() const;
  // The project's database; a null wrapper without one (or without the component).
  TZKDatabase LoadedDatabase() const;

  QString DatabaseName;   // the connected database's name, empty without one
  TObjectNames ObjectNames;
  // The entry chosen in the Database tab's type box, which the kind predicates read.
  QString DbTypeChoice;

  // Fixed tables.
  std::array<bool, 51> ShowAgainFlags{};  // ids 1..50; index 0 unused
  std::array<QString, 15> ValidationCodes;
  std::array<QString, 15> ValidationNames;
  QMap<int, QString> DateFormats;
  // The number of the named date format of this text; 0 when none has it.
  int DateFormatKey(const QString& AName) const;
  QMap<int, QString> ChartTypeNames;
  QList<int> ChartTypes;
  QList<int> MultiSeriesChartTypes;
  QList<int> CombinationChartTypes;
  QList<int> DualYChartTypes;
  QMap<QString, QStringList> ReturnPageChoices;  // table-option row -> choices
  static const QStringList& ScrollbarModes();

  // Values set up at start.
  QString VersionText, VersionNumber, TemplateZipName, TemplateBaseUrl, HomePageUrl;
  // The update check's own address; the setting "UpdateServiceUrl" overrides it.
  QString UpdateServiceUrl;
  QString BaseFolder;  // with a trailing "/"
  QString NodeFolder;
  QStringList PreviewHtml;
  QStringList ThemeScss;
  bool PreviewReady = false;
  IXMLPellumcodebaseType CodeBase;  // the code base the Code tab shows
  int ScrollbarMode = 0;            // position in ScrollbarModes()
  int NewId = 0;                    // the next row id of the menu editor
  QString SqlServerProvider;        // the ODBC driver SQL Server is reached through

  // The data module through which the program runs its own statements on the user's
  // database; created by the program's start after the main window, living until the end.
  std::unique_ptr<TdmUniDac> dmUniDac;

  // The main window's message box and handle; set by the window, cleared when it goes.
  TqzMessageBoxDlg* MessageBoxDlg = nullptr;
  HWND MainWindowHandle = 0;

  TCurrentObjects Current;
  TDatabaseKind DbKind;

  // Appends Id to ChartTypes and names it; files it under the multi-series ("Multi-series" or
  // "Stacked" in the name), combination (id starting with "4") and dual-Y ("Dual Y") lists.
  void AddChartType(int Id, const QString& Name);

  // Shows a message with a "Don't show again" box, unless the user ticked it before.
  void ShowAgainMessage(int AId, TMsgDlgType AType, const QString& AMessage);
  // A passing text for the status bar's message panel; AOwner identifies the writer.
  void ShowPassingStatus(const QString& AText, quintptr AOwner) { emit PassingStatus(AText, AOwner); }
  // A panel changed the current table or field.
  void CurrentObjectMoved() { emit CurrentObjectChanged(); }

 signals:
  void ProjectChanged();
  void CurrentObjectChanged();
  void PassingStatus(const QString& AText, quintptr AOwner);

 private:
  QString FProjectName;
  QString FProjectFileName;
};
