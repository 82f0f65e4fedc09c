#pragma once
// A spin (up-down) control: two arrow buttons that report a step up or down. It keeps a range
// like the platform's control, but its owner decides what a step does. GUI thread only.
#include <QWidget>
#include <functional>

namespace orv {

class CUpDown : public QWidget {
  public:
    explicit CUpDown(QWidget* parent = nullptr);

    void SetRange(int lower, int upper) {
        lower_ = lower;
        upper_ = upper;
    }
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }
    // Called with +1 for the up arrow, -1 for the down arrow.
    std::function<void(int delta)> onDelta;

  private:
    int lower_ = 0;
    int upper_ = 100;
};

}  // namespace orv
