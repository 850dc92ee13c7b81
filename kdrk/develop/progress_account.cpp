// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/progress_account.h"

#include <algorithm>
#include <cmath>

namespace kdrk {

// Turns a step's own progress into the whole develop's percentage and keeps a negative answer as
// the abort flag for BeginStage.
int AccountProgress(int done, int total, void* account_pointer) {
  auto* account = static_cast<tagProgressAccount*>(account_pointer);
  if (!account || !account->progress) return 0;
  done = std::min(done, total);
  // Stage 3 of 5 at 50 of 100 gives (200 + 50) * 100 / 500 = 50 percent; the max keeps reports
  // before the first stage from going negative.
  const double overall = static_cast<double>(std::max(account->stage - 1, 0)) * total + done;
  const double whole = static_cast<double>(account->stages) * total;
  const int answer = whole != 0
                         ? account->progress(static_cast<int>(std::lround(overall * 100 / whole)), 100, account->context)
                         : account->progress(static_cast<int>(overall), 0, account->context);
  if (answer < 0) account->abort = true;
  return answer;
}

bool BeginStage(tagProgressAccount* account) {
  if (!account) return true;
  ++account->stage;
  return AccountProgress(1, 1, account) >= 0 && !account->abort;
}

}  // namespace kdrk
