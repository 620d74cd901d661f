#pragma once
// A target frame rate on a loop that may run faster (a display at 60 or 120 Hz, the browser's
// animation frames): says whether a frame is due and how long to wait for the next one. The
// deadline moves by whole periods, so 40 frames a second on a 60 Hz display steps two frames
// of every three rather than falling to 30.
#include <algorithm>

namespace pf {

class FramePacer {
public:
  // fps <= 0: no cap, every frame is due.
  void setTargetFps(int fps) {
    periodMs_ = fps > 0 ? 1000.0 / fps : 0.0;
    started_ = false;
  }
  int targetFps() const { return periodMs_ > 0.0 ? static_cast<int>(1000.0 / periodMs_ + 0.5) : 0; }

  // True when a frame should be stepped at nowMs (and counts it). A frame may come up to a
  // millisecond early: the loop's own timer is not exact.
  bool due(double nowMs) {
    if (periodMs_ <= 0.0) return true;
    if (!started_ || nowMs - next_ > periodMs_) {  // the first frame, or a long stall: restart
      started_ = true;
      next_ = nowMs + periodMs_;
      return true;
    }
    if (nowMs < next_ - kSlackMs) return false;
    next_ += periodMs_;
    return true;
  }
  // Milliseconds until the next frame is due (0: now).
  double waitMs(double nowMs) const {
    return periodMs_ <= 0.0 || !started_ ? 0.0 : std::max(0.0, next_ - kSlackMs - nowMs);
  }

private:
  static constexpr double kSlackMs = 1.0;
  double periodMs_ = 0.0;
  double next_ = 0.0;
  bool started_ = false;
};

}  // namespace pf
