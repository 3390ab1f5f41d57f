#pragma once
// The position of an up-down control that steps an integer shown in its buddy field, shared
// by every backend so that the arrows and the arrow keys behave alike everywhere.
//
// The program sets no range, so the control's own range applies: 0 to 255, the whole range
// the timeout field accepts, with Up increasing and the ends holding. The buddy's text is read
// before each step, so what was typed is the starting point (brought into range first); text
// that is not a number starts from the last position written.

#include <string_view>

namespace afx {

class UpDownPosition {
  public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 255;

    // Moves one step (+1 up, -1 down) from the buddy's text; returns the text to write back.
    std::string Step(std::string_view buddyText, int direction);

    int Value() const { return value_; }

  private:
    int value_ = kMinimum;
};

}  // namespace afx
