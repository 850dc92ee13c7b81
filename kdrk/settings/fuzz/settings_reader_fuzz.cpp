// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the develop-settings reader as the text of a settings file. The
// record's point lists must stay inside their blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/settings_reader.h"
#include "kdrk/settings/settings_text.h"

namespace {

// Records read the user's default file: keep the fuzzer's settings folder to itself.
void UsePrivateDataFolder() {
  static char folder[] = "/tmp/kdrk-fuzz-XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(folder)) return false;
    setenv("XDG_DATA_HOME", folder, 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return true;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UsePrivateDataFolder();
  if (size == 0) return 0;
  const UINT mask = data[0] * 0x101u;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  kdrk::CParamLib record;
  const kdrk::CLocaleScope locale;
  kdrk::ReadSettingsText(record, text, mask, data[0] & 1);
  const auto* curve = static_cast<const kdrk::ToneCurveBlock*>(record.GetBlock(kdrk::kParamToneCurve));
  const auto* shift = static_cast<const kdrk::ColourShiftBlock*>(record.GetBlock(kdrk::kParamColourShift));
  if (curve->count > kdrk::kToneCurvePoints || shift->count > kdrk::kColourShiftEntries) std::abort();
  return 0;
}
