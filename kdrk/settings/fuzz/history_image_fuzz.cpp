// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the history as its byte image: it never holds more steps than the
// image has records, nor more than its limit, and each step's settings load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kdrk/settings/develop_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kdrk::CDevelopHistory history;
  history.Truncate(0);
  history.LoadFromBlob(data, size);
  if (static_cast<size_t>(history.GetCount()) * 16 > size || history.GetCount() > kdrk::CDevelopHistory::kMaxSteps) {
    std::abort();
  }
  kdrk::CParamLib record;
  for (int i = 0; i < history.GetCount(); ++i) history.LoadStep(i, record);
  return 0;
}
