#include "platform/afx/resources.h"

#include <map>

#include "platform/basics/translation.h"

namespace afx {
namespace {

// A resource's texts in the user's language, as the framework loads the resources of the
// language the program runs in. Made once, on first use, after the program has set its
// language; the program's own table stays as written.
DialogTemplate Localized(const DialogTemplate& dialog) {
    DialogTemplate shown = dialog;
    shown.caption = basics::Translated(dialog.caption.c_str());
    for (ControlTemplate& control : shown.controls) control.text = basics::Translated(control.text.c_str());
    return shown;
}

HelpTopic Localized(const HelpTopic& topic) {
    return {topic.context, basics::Translated(topic.title.c_str()), basics::Translated(topic.text.c_str())};
}

template <typename Resource, typename Key>
const Resource* LocalizedOnce(std::map<Key, Resource>& made, Key key, const Resource* resource) {
    if (resource == nullptr) return nullptr;
    auto found = made.find(key);
    if (found == made.end()) found = made.emplace(key, Localized(*resource)).first;
    return &found->second;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    static std::map<int, DialogTemplate> made;
    for (const DialogTemplate* dialog : AfxResources().dialogs) {
        if (dialog != nullptr && dialog->id == id) return LocalizedOnce(made, id, dialog);
    }
    return nullptr;
}

const IconResource* FindIcon(int id) {
    for (const IconResource* icon : AfxResources().icons) {
        if (icon != nullptr && icon->id == id) return icon;
    }
    return nullptr;
}

const HelpTopic* FindHelpTopic(unsigned long context) {
    static std::map<unsigned long, HelpTopic> made;
    for (const HelpTopic* topic : AfxResources().helpTopics) {
        if (topic != nullptr && topic->context == context) return LocalizedOnce(made, context, topic);
    }
    return nullptr;
}

}  // namespace afx
