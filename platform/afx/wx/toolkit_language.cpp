#include "platform/afx/wx/toolkit_language.h"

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

}  // namespace afx::wx
