#pragma once
// The backend that shows real windows, on wxWidgets. Needs a running wx application.

#include "platform/afx/backend.h"

namespace afx::wx {

class WxBackend : public Backend {
  public:
    std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& dialog,
                                                 DialogSink& sink) override;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    void ShowHelp(const HelpTopic& topic) override;
    std::optional<std::string> ChooseFile(const FileChoice& choice) override;
    int IconMetric() const override;
    bool CloseRequested() const override;
};

}  // namespace afx::wx
