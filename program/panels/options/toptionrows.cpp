/*
 * Fills three option pages of a property grid (general, page and email) with rows bound to the
 * project's properties. A row reads its value through one function and stores an edit through
 * another; for rows made by the row maker, an accepted edit is then read back into the row. Rules
 * that cross rows find them by name and do nothing when a row is absent, so the names must stay
 * the same in all places. The bindings keep the address of the application state and the grid, so
 * both must outlive the rows.
 */
#include "program/panels/options/toptionrows.h"

#include <QLineEdit>

#include "program/core/cleanpath.h"
#include "program/core/tappstate.h"
#include "program/dialogs/tlanguages.h"
#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"

namespace {

using TRows = std::vector<std::unique_ptr<TPropertyBinding>>;

// Shows a stored password as eight bullets whatever its length, so the cell does not give the
// length away, and shows nothing when none is stored. CreateInput has to run before Value or Show,
// since both use the line edit it makes.
class TPasswordEditor : public TPropValueEditor {
 public:
  bool LeavesUpDownToGrid() const override { return true; }
  void ShowInCell(const TPropertyRow& ARow, TPropCell& ACell) const override {
    ACell.Text = ARow.Text().isEmpty() ? QString() : QString(8, QChar(0x2022));
  }
  QWidget* CreateInput(TPropGridEditor& AHost) override {
    FEdit = new QLineEdit(&AHost);
    FEdit->setFrame(false);
    FEdit->setEchoMode(QLineEdit::Password);
    FEdit->setReadOnly(AHost.ReadOnly());
    // textEdited fires for the user's typing only, not for setText, so Show can load a value
    // without posting it back.
    QObject::connect(FEdit, &QLineEdit::textEdited, &AHost, [&AHost](const QString& AText) { AHost.Post(AText, false); });
    return FEdit;
  }
  QVariant Value() const override { return FEdit->text(); }
  void Show(const QVariant& AValue) override { FEdit->setText(AValue.toString()); }

 private:
  // The host is its Qt parent and deletes it; this is only a pointer to it.
  QLineEdit* FEdit = nullptr;
};

// "Default language": the row shows a language's name and stores its file; its items are the
// default-language box's, kept here so that a name can be turned back into its file.
class TDefaultLanguageBinding : public TPropertyBinding {
 public:
  explicit TDefaultLanguageBinding(TAppState& AState) : S(AState) {}
  QString Name() const override { return QStringLiteral("cbDefLang"); }
  QString Caption() const override { return QObject::tr("Default language"); }
  TPropEditorKind Kind() const override { return ekList; }
  // The stored file is looked up among the held items, ignoring case. While the items are empty,
  // or when the file is not among them, the value is null and the row shows no language.
  QVariant Read() const override {
    const QString file = S.Project.DefaultLanguage();
    for (const TLanguageItem& item : FItems)
      if (item.XmlFile.compare(file, Qt::CaseInsensitive) == 0) return item.Name;
    return {};
  }
  // Turns the shown name back into its item, this time with an exact comparison; if two items
  // share a name, the first is taken. The result is true even when nothing matched, so an unknown
  // name is dropped without an error.
  bool Write(const QVariant& AValue, QString&) override {
    // No item chosen, or a name no longer listed: nothing is written.
    for (const TLanguageItem& item : FItems)
      if (!AValue.isNull() && item.Name == AValue.toString()) {
        TLanguages(S).cbDefLangChange(&item);
        break;
      }
    return true;
  }
  // Renews the choices each time the list opens and leaves the row's value alone.
  void DropDown(TPropertyRow& ARow) {
    FItems = TLanguages(S).cbDefLangDropDown();
    ShowItems(ARow);
  }
  // The value is set last because Read can only find a name among the held items, and the row
  // should have its choices before it gets one of them.
  void Select(TPropertyRow& ARow) {
    TLanguages(S).SelectDefaultLanguage(FItems);
    ShowItems(ARow);
    ARow.SetValue(Read());
  }

 private:
  void ShowItems(TPropertyRow& ARow) const {
    QStringList names;
    for (const TLanguageItem& item : FItems) names << item.Name;
    ARow.SetItems(names);
  }
  TAppState& S;
  QList<TLanguageItem> FItems;
};

// Gives null for a missing row as well as for a row with another kind of binding, so callers need
// a single test.
TDefaultLanguageBinding* DefaultLanguageOf(TPropertyRow* ARow) {
  return ARow ? dynamic_cast<TDefaultLanguageBinding*>(ARow->Binding()) : nullptr;
}

// The rows of one page, made against the state's project.
class TRowMaker {
 public:
  // The maker lives only while a page is being filled, but its rows are edited long after. The
  // functions given to a row must therefore capture the state's address and never the maker
  // itself.
  TRowMaker(TAppState& AState, TPropertyGrid& AGrid) : S(AState), G(AGrid) {}

  // After a write the row shows what was stored (a cleaned folder, sizes without blanks),
  // and the rules that follow from the value are applied.
  TPropertyRow* Add(const char* AName, const char* ACaption, TPropEditorKind AKind, TFunctionBinding::TRead ARead,
                    TFunctionBinding::TWrite AWrite) {
    const QString name = QLatin1String(AName);
    TPropertyGrid* grid = &G;
    // Looks the row up by name at each write, because the row does not exist yet when this
    // function is made. ARead is captured as a copy, so moving the original into the binding below
    // does not empty it.
    auto write = [grid, name, ARead, AWrite](const QVariant& V, QString& AError) {
      // A refused value ends here: the row is not read back and no rule is applied.
      if (!AWrite(V, AError)) return false;
      // Typing "10, 20" in a sizes row stores "10,20", and this line makes the row show "10,20"
      // too.
      if (TPropertyRow* row = grid->RowByName(name)) row->SetValue(ARead());
      // Comes after the row has its new value, since the rule reads the check state from the row
      // and not from the project.
      if (name == QLatin1String("chkAuditTrailToDb")) ApplyAuditTrailRule(*grid);
      return true;
    };
    return G.AddBoundRow(
        std::make_unique<TFunctionBinding>(name, QObject::tr(ACaption), AKind, std::move(ARead), std::move(write)),
        FCategory);
  }
  // A check box of a Boolean project property.
  template <class Get, class Set>
  TPropertyRow* Check(const char* AName, const char* ACaption, Get AGet, Set ASet) {
    // The getter and setter are member pointers applied to the state's project at the moment of
    // the call, so the row follows whatever project the state holds then.
    TPropertyRow* row = Add(
        AName, ACaption, ekCheck, [st = &S, AGet] { return QVariant((st->Project.*AGet)()); },
        [st = &S, ASet](const QVariant& V, QString&) {
          (st->Project.*ASet)(V.toBool());
          return true;
        });
    row->SetCheckValues(true, false);
    return row;
  }
  template <class Get, class Set>
  TPropertyRow* Text(const char* AName, const char* ACaption, Get AGet, Set ASet) {
    // Stores the text exactly as typed; a property that needs trimming or checking takes its own
    // write function instead.
    return Add(
        AName, ACaption, ekText, [st = &S, AGet] { return QVariant((st->Project.*AGet)()); },
        [st = &S, ASet](const QVariant& V, QString&) {
          (st->Project.*ASet)(V.toString());
          return true;
        });
  }
  // A folder below wwwroot: stored cleaned, shown as stored.
  template <class Get, class Set>
  TPropertyRow* Folder(const char* AName, const char* ACaption, Get AGet, Set ASet) {
    // Blanks at both ends are cut before the path is cleaned, and blanks inside a folder name are
    // passed on.
    return Add(
        AName, ACaption, ekText, [st = &S, AGet] { return QVariant((st->Project.*AGet)()); },
        [st = &S, ASet](const QVariant& V, QString&) {
          (st->Project.*ASet)(CleanPath(V.toString().trimmed(), "/"));
          return true;
        });
  }
  // A list of sizes: stored without blanks.
  template <class Get, class Set>
  TPropertyRow* Sizes(const char* AName, const char* ACaption, Get AGet, Set ASet) {
    return Add(
        AName, ACaption, ekText, [st = &S, AGet] { return QVariant((st->Project.*AGet)()); },
        [st = &S, ASet](const QVariant& V, QString&) {
          QString t = V.toString();
          // Only the space character is removed: "10, 20, ALL" becomes "10,20,ALL". The entries
          // themselves are not checked.
          t.remove(' ');
          (st->Project.*ASet)(t);
          return true;
        });
  }
  // A count of at least 1; a stored count below 1 is written back as 1 when the page is
  // filled, as the spin edit shows it.
  template <class Get, class Set>
  TPropertyRow* Count(const char* AName, const char* ACaption, Get AGet, Set ASet) {
    // Writes straight to the project while the page is built, before the row exists, so merely
    // opening the page can change a stored 0 to 1.
    if ((S.Project.*AGet)() < 1) (S.Project.*ASet)(1);
    // The write repeats the lower bound and does not rely on the editor: -5 is stored as 1, and so
    // is text that is no number, which toInt turns into 0.
    TPropertyRow* row = Add(
        AName, ACaption, ekSpin, [st = &S, AGet] { return QVariant((st->Project.*AGet)()); },
        [st = &S, ASet](const QVariant& V, QString&) {
          (st->Project.*ASet)(qMax(1, V.toInt()));
          return true;
        });
    row->SetMin(1);
    return row;
  }
  // A fixed list whose item stands for a stored code; no item for another code.
  TPropertyRow* Coded(const char* AName, const char* ACaption, const QStringList& AItems,
                      std::function<int()> AIndexOfStored, std::function<void(int)> AStore) {
    // The two functions work with positions in AItems, and each caller maps positions to its own
    // codes. Changing the order of the items therefore changes what is stored.
    TPropertyRow* row = Add(
        AName, ACaption, ekList,
        [AItems, AIndexOfStored] {
          // A position outside the list, such as -1 for an unknown code, is read as null and
          // leaves the row without an item.
          const int i = AIndexOfStored();
          return i >= 0 && i < AItems.size() ? QVariant(AItems[i]) : QVariant();
        },
        [AItems, AStore](const QVariant& V, QString&) {
          // No choice and a text not in the list both arrive as -1, so every AStore must be able
          // to take -1.
          AStore(V.isNull() ? -1 : int(AItems.indexOf(V.toString())));
          return true;
        });
    row->SetItems(AItems);
    return row;
  }
  void Category(const char* AName, const char* ACaption) {
    // Rows added from here on go below this category, until the next call.
    FCategory = G.AddCategory(QLatin1String(AName), QObject::tr(ACaption));
  }

  TAppState& S;
  TPropertyGrid& G;
  // Null until the first Category call; rows added before that belong to no category.
  TPropertyRow* FCategory = nullptr;
};

}  // namespace

void RegisterPasswordEditor() {
  TPropEditorFactory& f = TPropEditorFactory::Instance();
  // The factory is one shared instance and the email page calls this each time it is filled, so a
  // second registration is skipped.
  if (!f.IsRegistered(ekPassword)) f.Register(ekPassword, [] { return std::make_unique<TPasswordEditor>(); });
}

void FillGeneralOptions(TAppState& AState, TPropertyGrid& AGrid) {
  TRowMaker m(AState, AGrid);
  using P = TZKProject;
  // The row is the reverse of the property: a checked box stores AllowCache as false.
  m.Add(
       "ChkBxNoCache", "No cache", ekCheck, [&AState] { return QVariant(!AState.Project.AllowCache()); },
       [&AState](const QVariant& V, QString&) {
         AState.Project.SetAllowCache(!V.toBool());
         return true;
       })
      ->SetCheckValues(true, false);
  // Filled without the switch's handler, so that loading neither changes the charset nor
  // shows its message.
  m.Add(
       "chkMultiLang", "Multi-language", ekCheck, [&AState] { return QVariant(AState.Project.MultiLanguage()); },
       [&AState, &AGrid](const QVariant& V, QString&) {
         TLanguages languages(AState);
         // The hook is set before the switch is handled, so that the handler can have the language
         // row of this grid selected again.
         languages.RefreshDefaultLanguage = [&AGrid] { SelectDefaultLanguage(AGrid); };
         languages.chkMultiLangPropertiesChange(V.toBool());
         return true;
       })
      ->SetCheckValues(true, false);
  // Added to the grid directly, not through the maker, so its writes are not followed by a
  // read-back.
  AGrid.AddBoundRow(std::make_unique<TDefaultLanguageBinding>(AState))->SetButtonCount(1);
  // Has to follow the line that adds the row; earlier it would find no row and do nothing, leaving
  // the language blank.
  SelectDefaultLanguage(AGrid);
  m.Category("grpFileUpload", "File Upload");
  m.Add(
      "edMaxFileSize", "Max file size (bytes)", ekText,
      [&AState] {
        // The limit belongs to the database, not the project, so the database is fetched anew at
        // each read and write. With none loaded the row is empty.
        TZKDatabase db = AState.LoadedDatabase();
        return db ? QVariant(QString::number(db.MaxFileSize())) : QVariant();
      },
      [&AState](const QVariant& V, QString& AError) {
        TZKDatabase db = AState.LoadedDatabase();
        // Reporting success without a database also makes the maker read the row back, so the
        // typed number gives way to an empty cell.
        if (!db) return true;  // nothing to write it to
        bool ok = false;
        // The whole text must be an int: "2000000" passes, while an empty text, "2 MB" and numbers
        // above 2147483647 are refused and the old limit stays.
        const int size = V.toString().trimmed().toInt(&ok);
        if (!ok) {
          AError = QObject::tr("Max file size is not a valid integer");
          return false;
        }
        db.SetMaxFileSize(size);
        return true;
      });
  m.Folder("edUploadPath", "Upload folder", &P::UploadPath, &P::SetUploadPath)
      ->SetHint(QObject::tr("This path should be relative to wwwroot, e.g. \"uploads/\""));
  m.Text("edAllowedFileType", "Allowed file types", &P::AllowedFileType, &P::SetAllowedFileType)
      ->SetHint(QObject::tr("(e.g. gif,jpg,png)"));
  m.Check("chkDeleteUploadedFile", "Delete file on update/delete", &P::DeleteUploadedFile, &P::SetDeleteUploadedFile);
  m.Category("grpAuditTrail", "Audit Trail");
  m.Check("chkLogInOutAuditTrail", "Track login/logout activities", &P::LogInOutAuditTrail, &P::SetLogInOutAuditTrail);
  m.Folder("edAuditTrailFolder", "Log file folder", &P::AuditTrailFolder, &P::SetAuditTrailFolder)
      ->SetHint(QObject::tr("This path should be a subfolder relative to wwwroot, e.g. \"logs/\""));
  m.Check("chkAuditTrailToDb", "Use database table", &P::AuditTrailToDb, &P::SetAuditTrailToDb);
  // Typed, or made by "Create Table" (the second button); the first edits its field names.
  TPropertyRow* auditTable = m.Add(
      "cbAuditTrailTable", "Audit trail table", ekButtonText,
      [&AState] { return QVariant(AState.Project.AuditTrailTable()); },
      [&AState](const QVariant& V, QString&) {
        AState.Project.SetAuditTrailTable(V.toString().trimmed());
        return true;
      });
  auditTable->SetButtonCount(2);
  auditTable->SetHint(QObject::tr("The first button edits the table's field names; the second creates the table"));
  m.Category("grpValidation", "Validation");
  m.Check("chkClientSideValidate", "Client-side (JavaScript)", &P::ClientSideValidate, &P::SetClientSideValidate);
  m.Check("chkServerSideValidate", "Server-side", &P::ServerSideValidate, &P::SetServerSideValidate);
  // Runs once all the rows it touches exist. Later changes of the check box reach the rule through
  // the maker's write.
  ApplyAuditTrailRule(AGrid);
}

void DefaultLanguageDropDown(TPropertyGrid& AGrid) {
  TPropertyRow* row = AGrid.RowByName(QStringLiteral("cbDefLang"));
  // Only the choices are renewed here; SelectDefaultLanguage is the one that also sets the value.
  if (TDefaultLanguageBinding* binding = DefaultLanguageOf(row)) binding->DropDown(*row);
}

void SelectDefaultLanguage(TPropertyGrid& AGrid) {
  TPropertyRow* row = AGrid.RowByName(QStringLiteral("cbDefLang"));
  if (TDefaultLanguageBinding* binding = DefaultLanguageOf(row)) binding->Select(*row);
}

void ApplyAuditTrailRule(TPropertyGrid& AGrid) {
  // The grid may show another page without this row, and then there is nothing to apply.
  TPropertyRow* box = AGrid.RowByName("chkAuditTrailToDb");
  if (!box) return;
  // Exactly one of the two targets can be edited: checked enables the table row and disables the
  // log folder, unchecked does the opposite. Their stored values are kept either way.
  const bool toDb = box->IsChecked();
  if (TPropertyRow* folder = AGrid.RowByName("edAuditTrailFolder")) folder->SetEnabled(!toDb);
  if (TPropertyRow* table = AGrid.RowByName("cbAuditTrailTable")) table->SetEnabled(toDb);
}

void FillPageOptions(TAppState& AState, TPropertyGrid& AGrid) {
  TRowMaker m(AState, AGrid);
  using P = TZKProject;
  // A reference to the state's own project, not a copy, so the functions below may keep using it
  // after this one returns.
  TZKProject& prj = AState.Project;
  m.Count("edRecPerPageGlobal", "Records per page", &P::RecPerPage, &P::SetRecPerPage);
  m.Sizes("edPageSizesGlobal", "Page sizes (records)", &P::PageSizes, &P::SetPageSizes)
      ->SetHint(QObject::tr("(comma separated values, e.g. 10,20,50,ALL)"));
  // Stored styles count from 1 and positions from 0: a stored 2 shows "NextPrev", and choosing
  // "NumericPage" stores 1. A stored 0 gives position -1 and so no item, and having no item stores
  // 0 again.
  m.Coded(
      "cbPagerStyleGlobal", "Paging section style", {"NumericPage", "NextPrev"}, [&prj] { return prj.PagerStyle() - 1; },
      [&prj](int I) { prj.SetPagerStyle(I + 1); });
  // Here the code is the position itself, so a stored 1 shows "Single column".
  m.Coded(
      "cbSortTypeGlobal", "Sort type", {"None", "Single column", "Multiple column"}, [&prj] { return prj.SortType(); },
      [&prj](int I) { prj.SetSortType(I); });
  m.Check("chkPageLinkAtTopGlobal", "Paging section at top", &P::PageLinkAtTop, &P::SetPageLinkAtTop);
  m.Check("chkPageLinkAtBottomGlobal", "Paging section at bottom", &P::PageLinkAtBottom, &P::SetPageLinkAtBottom);
  m.Check("chkViewPaging", "Paging section in View page", &P::ViewPaging, &P::SetViewPaging);
  m.Check("chkEditPaging", "Paging section in Edit page", &P::EditPaging, &P::SetEditPaging);
  m.Check("chkMultipleDelGlobal", "Multiple delete", &P::MultipleDel, &P::SetMultipleDel);
  m.Check("chkLinkOnLeftGlobal", "Links on left side", &P::LinkOnLeft, &P::SetLinkOnLeft);
  m.Check("chkLinkButton", "Use buttons as links", &P::LinkButton, &P::SetLinkButton);
  m.Check("chkListOptionBtnDropdown", "Use button dropdown for links", &P::ListOptionBtnDropdown,
          &P::SetListOptionBtnDropdown);
  m.Check("chkPagerBtnDropdown", "Use button dropdown in paging section", &P::PagerBtnDropdown,
          &P::SetPagerBtnDropdown);
  // Static because the functions below use the list without capturing it and run after this
  // function has returned.
  static const QStringList multiPage = {"Tabs", "Pills", "Accordion"};
  m.Coded(
      "cbMultiPageType", "Multi-Page type", multiPage,
      [&prj] {
        // Case is ignored when reading, so a stored "tabs" shows as "Tabs"; a new choice is stored
        // in the spelling of the list, and no choice as an empty text.
        for (int i = 0; i < multiPage.size(); ++i)
          if (multiPage[i].compare(prj.MultiPageType(), Qt::CaseInsensitive) == 0) return i;
        return -1;
      },
      [&prj](int I) { prj.SetMultiPageType(I >= 0 ? multiPage[I] : QString()); });
  m.Add(
       "edRecPerRowGlobal", "Multi-Column", ekEditList, [&prj] { return QVariant(QString::number(prj.RecPerRow())); },
       [&prj](const QVariant& V, QString&) {
         // The items are only suggestions: a typed 5 is stored as well.
         prj.SetRecPerRow(V.toString().trimmed().toInt());  // 0 when it is no number
         return true;
       })
      ->SetItems({"0", "1", "2", "3", "4", "6", "12"});
  m.Count("edGroupsPerPage", "Groups per page", &P::GroupsPerPage, &P::SetGroupsPerPage)
      ->SetHint(QObject::tr("(for reports)"));
  m.Sizes("edGroupPageSizes", "Page sizes (groups)", &P::GroupPageSizes, &P::SetGroupPageSizes)
      ->SetHint(QObject::tr("(for reports, comma separated values, e.g. 1,2,5)"));
  m.Category("grpExport", "Export");
  m.Check("chkExportPrintGlobal", "Print", &P::ExportPrint, &P::SetExportPrint);
  m.Check("chkExportHTMLGlobal", "HTML", &P::ExportHTML, &P::SetExportHTML);
  m.Check("chkExportWordGlobal", "Word", &P::ExportWord, &P::SetExportWord);
  m.Check("chkExportExcelGlobal", "Excel", &P::ExportExcel, &P::SetExportExcel);
  m.Check("chkExportXmlGlobal", "XML", &P::ExportXml, &P::SetExportXml);
  m.Check("chkExportCsvGlobal", "CSV", &P::ExportCsv, &P::SetExportCsv);
  m.Check("chkExportEmailGlobal", "Email", &P::ExportEmail, &P::SetExportEmail);
  m.Add(
       "chkExportPdfGlobal", "PDF", ekCheck, [&prj] { return QVariant(prj.ExportPdf()); },
       [&AState](const QVariant& V, QString&) {
         // The note belongs to the write, so loading a project with PDF export on does not show
         // it. It does not stop the change; the value is stored afterwards.
         if (V.toBool())
           AState.ShowAgainMessage(41, mtWarning,
                                   QObject::tr("Note that this feature requires PDF Export extension, click "
                                               "Tools->Extensions from the main menu to enable."));
         AState.Project.SetExportPdf(V.toBool());
         return true;
       })
      ->SetCheckValues(true, false);
  // Runs parallel to the captions below, position by position: "Current page" is item 1 and stores
  // "PAGE". Both lists must keep the same order, and so must the test for item 2, which stands for
  // "Selected records". Unlike the multi-page type, a stored code is matched with its exact case.
  static const QStringList exportCodes = {"ALL", "PAGE", "SELECTED"};
  m.Coded(
      "cbExportType", "Export type", {"All pages", "Current page", "Selected records"},
      [&prj] { return int(exportCodes.indexOf(prj.ExportType())); },
      [&AState](int I) {
        if (I == 2)
          AState.ShowAgainMessage(40, mtWarning,
                                  QObject::tr("Note that 'Selected records' export type is not applicable to tables "
                                              "without primary key. Export type for those tables\r\nwill be changed "
                                              "to 'Current page' automatically."));
        AState.Project.SetExportType(I >= 0 ? exportCodes[I] : QString());
      });
  m.Check("chkViewExport", "Enable in View page", &P::ViewExport, &P::SetViewExport);
  m.Check("chkListExport", "Enable in List/Report page", &P::ListExport, &P::SetListExport);
  m.Check("chkExportBtnDropdown", "Use button dropdown", &P::ExportBtnDropdown, &P::SetExportBtnDropdown);
}

void FillEmailSettings(TAppState& AState, TPropertyGrid& AGrid) {
  TRowMaker m(AState, AGrid);
  using P = TZKProject;
  TZKProject& prj = AState.Project;
  m.Text("edFromEmail", "Sender (email address)", &P::FromEmail, &P::SetFromEmail);
  m.Text("edSMTPServer", "SMTP server", &P::SMTPServer, &P::SetSMTPServer)
      ->SetHint(QObject::tr("(Default = \"localhost\")"));
  m.Add(
       "edSMTPServerPort", "SMTP server port", ekText, [&prj] { return QVariant(QString::number(prj.SMTPServerPort())); },
       [&prj](const QVariant& V, QString& AError) {
         const QString text = V.toString();
         // An empty port is a valid entry: it is stored as 0, and the row then shows 0.
         if (text.trimmed().isEmpty()) {
           prj.SetSMTPServerPort(0);
           return true;
         }
         bool ok = false;
         // Text such as "25a" is refused with the message, and the stored port stays as it was.
         const int port = text.toInt(&ok);
         if (!ok) {
           AError = QObject::tr("Port is not a valid integer.");
           return false;
         }
         prj.SetSMTPServerPort(qint64(port));
         return true;
       })
      ->SetHint(QObject::tr("(Default = 25)"));
  m.Text("edSMTPServerUsername", "SMTP server username", &P::SMTPServerUsername, &P::SetSMTPServerUsername);
  // Must come before the password row, so that the factory knows the editor for its kind by the
  // time the grid asks for one.
  RegisterPasswordEditor();
  m.Add(
      "edSMTPServerPassword", "SMTP server password", ekPassword, [&prj] { return QVariant(prj.SMTPServerPassword()); },
      [&prj](const QVariant& V, QString&) {
        // Not trimmed, since blanks at the ends may be part of the password.
        prj.SetSMTPServerPassword(V.toString());
        return true;
      });
  m.Text("edToEmail", "Recipient (email address)", &P::ToEmail, &P::SetToEmail);
  // A list of one item: "SSL" stored in any case selects it, and any other stored text shows no
  // choice. Choosing it writes "ssl" in lower case, and clearing the row writes an empty text.
  m.Coded(
      "cbSMTPSecure", "Security", {"SSL"},
      [&prj] { return prj.SMTPSecure().compare("SSL", Qt::CaseInsensitive) == 0 ? 0 : -1; },
      [&prj](int I) { prj.SetSMTPSecure(I == 0 ? "ssl" : QString()); });
}
