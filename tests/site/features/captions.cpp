// Captions and languages on the shared sites: the setup step and the tests.
#include "projectmodel/core/tmodellanguage.h"
#include "site/sitefixture.h"

namespace sitetest {

QStringList CaptionsTables(const QString&) { return {}; }

void SetUpCaptions(const QString& kind, TModel& model) {
  if (kind != "sqlite") {
    model.Project()->Store(PrjP_HtmlTitle, QStringLiteral("Awkward names"));
    SetObject(model, ServerTable(kind), TblP_Caption, "Order lines");
    Set(model, ServerTable(kind), QString::fromUtf8("größe"), FldP_Caption, QString::fromUtf8("Größe"));
    return;
  }
  // Two languages, English the default, with German captions for some objects, fields and
  // menu items; the rest fall back to their own settings.
  model.Project()->Store(PrjP_MultiLanguage, true);
  model.Project()->Store(PrjP_Languages, "english.xml,german.xml");
  model.Project()->Store(PrjP_DefaultLanguage, "english.xml");
  TModelLanguage& captions = model.Project()->Language();
  captions.SetTableCaption("de-DE", "customers", "TblCaption", "Kunden");
  captions.SetFieldCaption("de-DE", "customers", "company", "FldCaption", "Firma");
  captions.SetTableCaption("de-DE", "Partner suppliers", "TblCaption", "Lieferanten");
  captions.SetFieldCaption("de-DE", "PARTNER SUPPLIERS", "name", "FldCaption", "Name (de)");
  captions.SetMenuCaption("de-DE", "1", "MenuText", "Unsere Kunden");
  captions.SetMenuCaption("de-DE", "2", "MenuText", "Laden");
  captions.SetProjectCaption("de-DE", "BodyTitle", "Demo-Laden");
  captions.SetProjectCaption("de-DE", "FooterText", "Erzeugt von Corvane");
  SetObject(model, "orders", TblP_Caption, "Orders <&> \"all\"");
  SetObject(model, "select", TblP_Caption, "Select");
  SetObject(model, "customer cities", TblP_Caption, "Customer cities");
  SetObject(model, "order details", TblP_Caption, "Order details (notes)");
  SetObject(model, kOddTable, TblP_Caption, "Odd names");
  Set(model, "customer cities", "city", FldP_Caption, "City");
  Set(model, "customer cities", "customers", FldP_Caption, "Customers");
}

}  // namespace sitetest
