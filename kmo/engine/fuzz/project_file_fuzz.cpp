// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the project reader as the open command reads a file (UTF-16LE),
// with a template of sixteen slideshows chosen by the text; whatever it read is written and
// must read back as a project.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kmo/engine/menu_templates.h"
#include "kmo/engine/project_file.h"
#include "kmo/engine/project_record.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SKmoProject* project = [] {
    auto* made = new SKmoProject();
    made->menuTemplates.push_back(DefaultMenuTemplate());
    made->menuTemplates.push_back(DefaultMenuTemplate());
    made->menuTemplates.back().iActiveSlideshows = 16;
    return made;
  }();
  project->ResetToDefaults();
  if (!project->LoadFromXml(kp::Utf16LEBytesToWide(data, size))) return 0;
  std::wstring text;
  project->SaveToXml(text);
  project->ResetToDefaults();
  if (!project->LoadFromXml(text)) std::abort();
  return 0;
}
