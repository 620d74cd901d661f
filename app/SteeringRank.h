#pragma once
// The beam's ranking: the next plans' scores best first, placed only as far as they are read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace app {

// A plan's score beside its place in the beam being ranked.
struct SteerRank {
  float score = 0.0f;
  uint32_t index = 0;
};

// Orders ranks best first, only as far as `at` has been asked. A frame ranks hundreds of plans
// and keeps about ten, so most of a full sort is wasted. On the GNU library the places are those
// std::sort gives, ties included (its quicksort and insertion steps, made lazily), so the
// planner's choices stay what they were; elsewhere they are a valid best-first order.
class SteerRanking {
 public:
  // Ranks `ranks` in place; they are reordered as `at` is asked. Holds the reference: one
  // ranking lives for one pass over them.
  explicit SteerRanking(std::vector<SteerRank>& ranks);
  size_t size() const { return ranks_.size(); }
  // The i-th best (i < size()); those before it are placed too.
  const SteerRank& at(size_t i);

 private:
  struct Span {
    uint32_t first, last;
    int depth;
  };
  void placeNext();  // orders the leftmost unordered span, or splits it

  std::vector<SteerRank>& ranks_;
  // Unordered spans, the leftmost last. Each split is one level deeper and the depth is capped
  // at twice the log of the size, so a 32-bit count never holds more than 64.
  std::array<Span, 66> pending_{};
  size_t pendingCount_ = 0;
  size_t placed_ = 0;  // ranks before this are in their final places
};

}  // namespace app
