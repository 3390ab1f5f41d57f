// The program's resource table, where the framework finds templates, icons and help by number.

#include "platform/afx/resources.h"

extern const afx::DialogTemplate kDialog102;
extern const afx::IconResource kIcon128;
extern const afx::HelpTopic kHelp102;

const afx::ResourceTable& AfxResources() {
    static const afx::ResourceTable table{{&kDialog102}, {&kIcon128}, {&kHelp102}};
    return table;
}
