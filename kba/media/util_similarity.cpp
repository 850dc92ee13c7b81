// SPDX-License-Identifier: GPL-3.0-or-later
// How alike two texts are: the fuzzy comparison of GNU gettext. The deletions and insertions
// that turn one text into the other are counted with Myers' O(ND) difference algorithm,
// which splits the texts at the middle snake of a shortest edit path and recurses; past a
// cost limit it stops looking for the shortest path and splits at the best point found.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "kba/media/util.h"

namespace {

class EditCounter {
 public:
  EditCounter(std::string_view a, std::string_view b)
      : a_(a),
        b_(b),
        offset_(static_cast<long>(b.size()) + 1),
        forward_(a.size() + b.size() + 3),
        backward_(a.size() + b.size() + 3),
        cost_limit_(CostLimit(a.size() + b.size())) {}

  // Characters of a deleted plus characters of b inserted.
  size_t Count() {
    Compare(0, Length(a_), 0, Length(b_), false);
    return deletions_ + insertions_;
  }

 private:
  // Where a subproblem is split, and whether each half must be solved exactly.
  struct Split {
    long x;
    long y;
    bool low_minimal;
    bool high_minimal;
  };

  // The diagonals a search has reached: every other one from low to high.
  struct Range {
    long low;
    long high;
  };

  static long Length(std::string_view text) { return static_cast<long>(text.size()); }

  // About the square root of the total length, and at least 256.
  static long CostLimit(size_t total) {
    long limit = 1;
    for (size_t i = total; i != 0; i >>= 2) limit <<= 1;
    return std::max(limit, 256L);
  }

  long& Forward(long diagonal) { return forward_[static_cast<size_t>(diagonal + offset_)]; }
  long& Backward(long diagonal) { return backward_[static_cast<size_t>(diagonal + offset_)]; }

  void Compare(long x_low, long x_high, long y_low, long y_high, bool minimal) {
    while (x_low < x_high && y_low < y_high && a_[x_low] == b_[y_low]) {
      ++x_low;
      ++y_low;
    }
    while (x_high > x_low && y_high > y_low && a_[x_high - 1] == b_[y_high - 1]) {
      --x_high;
      --y_high;
    }
    if (x_low == x_high) {
      insertions_ += static_cast<size_t>(y_high - y_low);
      return;
    }
    if (y_low == y_high) {
      deletions_ += static_cast<size_t>(x_high - x_low);
      return;
    }
    Split split{};
    if (MiddleSnake(x_low, x_high, y_low, y_high, minimal, split) == 1) {
      // A single difference: an insertion or a deletion, by the side the split lies on.
      if (split.x - split.y < x_low - y_low) {
        ++insertions_;
      } else {
        ++deletions_;
      }
      return;
    }
    Compare(x_low, split.x, y_low, split.y, split.low_minimal);
    Compare(split.x, x_high, split.y, y_high, split.high_minimal);
  }

  // Finds the middle snake of the subproblem and returns the edit cost it stands for.
  long MiddleSnake(long x_low, long x_high, long y_low, long y_high, bool minimal, Split& split) {
    const long lowest = x_low - y_high;
    const long highest = x_high - y_low;
    const long forward_middle = x_low - y_low;
    const long backward_middle = x_high - y_high;
    const bool odd = ((forward_middle - backward_middle) & 1) != 0;
    Range forward{forward_middle, forward_middle};
    Range backward{backward_middle, backward_middle};
    Forward(forward_middle) = x_low;
    Backward(backward_middle) = x_high;
    for (long cost = 1;; ++cost) {
      Widen(forward, lowest, highest, forward_, -1);
      for (long d = forward.high; d >= forward.low; d -= 2) {
        long x = Forward(d - 1) >= Forward(d + 1) ? Forward(d - 1) + 1 : Forward(d + 1);
        long y = x - d;
        while (x < x_high && y < y_high && a_[x] == b_[y]) {
          ++x;
          ++y;
        }
        Forward(d) = x;
        if (odd && backward.low <= d && d <= backward.high && Backward(d) <= x) {
          split = Split{x, y, true, true};
          return 2 * cost - 1;
        }
      }
      Widen(backward, lowest, highest, backward_, LONG_MAX);
      for (long d = backward.high; d >= backward.low; d -= 2) {
        long x = Backward(d - 1) < Backward(d + 1) ? Backward(d - 1) : Backward(d + 1) - 1;
        long y = x - d;
        while (x > x_low && y > y_low && a_[x - 1] == b_[y - 1]) {
          --x;
          --y;
        }
        Backward(d) = x;
        if (!odd && forward.low <= d && d <= forward.high && x <= Forward(d)) {
          split = Split{x, y, true, true};
          return 2 * cost;
        }
      }
      if (!minimal && cost >= cost_limit_) {
        split = BestSplit(forward, backward, x_low, x_high, y_low, y_high);
        return 2 * cost - 1;
      }
    }
  }

  // Extends a search by one edit step on each side, within the valid diagonals; the new
  // outer diagonals start as "not reached".
  void Widen(Range& range, long lowest, long highest, std::vector<long>& reached, long unreached) const {
    if (range.low > lowest) {
      reached[static_cast<size_t>(--range.low - 1 + offset_)] = unreached;
    } else {
      ++range.low;
    }
    if (range.high < highest) {
      reached[static_cast<size_t>(++range.high + 1 + offset_)] = unreached;
    } else {
      --range.high;
    }
  }

  // Past the cost limit: the forward point furthest along or the backward point furthest
  // back, whichever has made more progress, split there.
  Split BestSplit(const Range& forward, const Range& backward, long x_low, long x_high, long y_low, long y_high) {
    long forward_best_sum = -1;
    long forward_best_x = 0;
    for (long d = forward.high; d >= forward.low; d -= 2) {
      long x = std::min(Forward(d), x_high);
      long y = x - d;
      if (y_high < y) {
        x = y_high + d;
        y = y_high;
      }
      if (forward_best_sum < x + y) {
        forward_best_sum = x + y;
        forward_best_x = x;
      }
    }
    long backward_best_sum = LONG_MAX;
    long backward_best_x = 0;
    for (long d = backward.high; d >= backward.low; d -= 2) {
      long x = std::max(x_low, Backward(d));
      long y = x - d;
      if (y < y_low) {
        x = y_low + d;
        y = y_low;
      }
      if (x + y < backward_best_sum) {
        backward_best_sum = x + y;
        backward_best_x = x;
      }
    }
    if ((x_high + y_high) - backward_best_sum < forward_best_sum - (x_low + y_low))
      return Split{forward_best_x, forward_best_sum - forward_best_x, true, false};
    return Split{backward_best_x, backward_best_sum - backward_best_x, false, true};
  }

  std::string_view a_;
  std::string_view b_;
  long offset_;
  std::vector<long> forward_;
  std::vector<long> backward_;
  long cost_limit_;
  size_t deletions_ = 0;
  size_t insertions_ = 0;
};

}  // namespace

double KdaUtilStringSimilarity(const char* a, const char* b) {
  const std::string_view first = a ? a : "";
  const std::string_view second = b ? b : "";
  const size_t total = first.size() + second.size();
  if (total == 0) return 1.0;
  if (first.empty() || second.empty()) return 0.0;
  try {
    const size_t edits = EditCounter(first, second).Count();
    return static_cast<double>(total - edits) / static_cast<double>(total);
  } catch (...) {
    return 0.0;
  }
}
