// Handles on a dialog's controls for code that has no bound member for them.

#include "platform/afx/dialog.h"

CWnd* CDialog::GetDlgItem(int nID) {
    if (Peer() == nullptr) return nullptr;
    auto& item = items_[nID];
    if (!item) item = std::make_unique<CWnd>();
    item->Attach(Peer(), nID);
    return item.get();
}

CWnd* CDialog::GetFocus() {
    if (Peer() == nullptr) return nullptr;
    const int id = Peer()->FocusedControl();
    return id != 0 ? GetDlgItem(id) : nullptr;
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    return window_ != nullptr ? static_cast<UINT>(window_->GetCheck(nIDButton)) : 0;
}
