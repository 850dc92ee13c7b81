// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary UTF-8 texts to the template descriptor reader, and writes every preset it
// reads back as a descriptor of its own: what the reader gives the writer always takes, and
// it reads again as one preset.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/publish/publisher/template_descriptor.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  TemplateInspection read;
  ReadTemplateDescriptor(text, read);
  for (const auto& [name, settings] : read.presets.presets) {
    std::wstring written;
    if (WriteCalendarDescriptor(name.c_str(), settings, written) != S_OK) std::abort();
    TemplateInspection again;
    if (!ReadTemplateDescriptor(written, again) || again.presets.presets.size() != 1) std::abort();
  }
  return 0;
}
