#include "platform/afx/wx/toolkit_language.h"

#include <libintl.h>
#include <wx/arrstr.h>
#include <wx/translation.h>

#include <string>

#include "platform/basics/translation.h"

namespace afx::wx {
namespace {

// The toolkit's catalog in the one language the program speaks. The toolkit's own loader would
// first look through every language the system has.
class OneLanguageLoader : public wxTranslationsLoader {
  public:
    explicit OneLanguageLoader(const wxString& language) : language_(language) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
        return files_.LoadCatalog(domain, language);
    }

    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add(language_);
        return languages;
    }

  private:
    wxString language_;
    wxFileTranslationsLoader files_;
};

}  // namespace

void SpeakProgramLanguage() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string language = basics::CatalogLanguage();
    if (language.empty()) return;
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLoader(new OneLanguageLoader(wxString::FromUTF8(language)));
    translations->SetLanguage(wxString::FromUTF8(language));
    translations->AddStdCatalog();
}

void KeepToolkitPropertyNamesUntranslated() {
    // A folder that holds no catalog: each lookup then ends at once with the English text.
    // The toolkit's own words (its menus, its file chooser) keep their catalog.
    ::bindtextdomain("gtk30-properties", "/nonexistent");
}

}  // namespace afx::wx
