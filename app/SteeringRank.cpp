#include "app/SteeringRank.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace app {

namespace {

// Spans this short are finished by insertion.
constexpr uint32_t kSmall = 16;

bool before(const SteerRank& a, const SteerRank& b) { return a.score > b.score; }

// The median of a, b and c moved to `to`, then the rest split about it: the quicksort step of
// the GNU library's sort, comparison for comparison, so equal scores land where they did.
SteerRank* split(SteerRank* first, SteerRank* last) {
  SteerRank* a = first + 1;
  SteerRank* b = first + (last - first) / 2;
  SteerRank* c = last - 1;
  SteerRank* median;
  if (before(*a, *b)) median = before(*b, *c) ? b : (before(*a, *c) ? c : a);
  else median = before(*a, *c) ? a : (before(*b, *c) ? c : b);
  std::iter_swap(first, median);
  SteerRank* lo = first + 1;
  SteerRank* hi = last;
  while (true) {
    while (before(*lo, *first)) ++lo;
    --hi;
    while (before(*first, *hi)) --hi;
    if (!(lo < hi)) return lo;
    std::iter_swap(lo, hi);
    ++lo;
  }
}

// A plain insertion sort: stable, and what the library's last pass does within each span.
void insertionSort(SteerRank* first, SteerRank* last) {
  for (SteerRank* i = first + 1; i < last; ++i) {
    const SteerRank v = *i;
    SteerRank* j = i;
    for (; j > first && before(v, *(j - 1)); --j) *j = *(j - 1);
    *j = v;
  }
}

}  // namespace

SteerRanking::SteerRanking(std::vector<SteerRank>& ranks) : ranks_(ranks) {
  const auto n = static_cast<uint32_t>(ranks.size());
  if (n > 0) pending_[pendingCount_++] = {0, n, 2 * (static_cast<int>(std::bit_width(n)) - 1)};
}

const SteerRank& SteerRanking::at(size_t i) {
  while (placed_ <= i) placeNext();
  return ranks_[i];
}

void SteerRanking::placeNext() {
  SteerRank* const base = ranks_.data();
  const Span s = pending_[--pendingCount_];
  if (s.last - s.first <= kSmall) {
    insertionSort(base + s.first, base + s.last);
    placed_ = s.last;
    return;
  }
  if (s.depth == 0) {
    // Too many uneven splits: the library falls back to a heap sort here.
    std::partial_sort(base + s.first, base + s.last, base + s.last, before);
    placed_ = s.last;
    return;
  }
  // Every score left of the cut is at least every score right of it, so the spans are ordered
  // apart and the insertion pass never carries a rank across the cut.
  const auto cut = static_cast<uint32_t>(split(base + s.first, base + s.last) - base);
  pending_[pendingCount_++] = {cut, s.last, s.depth - 1};
  pending_[pendingCount_++] = {s.first, cut, s.depth - 1};
}

}  // namespace app
