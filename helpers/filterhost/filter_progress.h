// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's progress, passed on to the editor at most about every five per cent: a report
// goes out when its share of the total reaches the next mark (0, 5, ... 95, then 97, 99, 100);
// a report below the last one starts a new series. Reports with a total of 0 are not passed on.
#pragma once

#include <cstdint>
#include <functional>

class FilterProgress {
 public:
  // `post` receives the reports that pass (done, total); none when it is empty.
  using Post = std::function<void(uint32_t done, uint32_t total)>;
  explicit FilterProgress(Post post) : post_(std::move(post)) {}

  void Report(int32_t done, int32_t total);

 private:
  Post post_;
  uint32_t last_ = 0;
  uint32_t threshold_ = 0;  // per cent
};

// The progress callback of a filter run; `user` is the FilterProgress.
void PostFilterProgress(void* user, int32_t done, int32_t total);
