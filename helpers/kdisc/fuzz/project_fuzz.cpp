// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the burner as a project file and reads the burn settings from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "helpers/kdisc/volume_config.h"
#include "klu/utils/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMarkup document;
  document.SetDoc(ProjectTextFromBytes(std::string_view(reinterpret_cast<const char*>(data), size)));
  auto* settings = new CKREVolumeConfig;
  settings->LoadProject(document);
  settings->Release();
  return 0;
}
