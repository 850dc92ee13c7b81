// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the menu template reader as UTF-8 text, then chooses every template
// it loaded for both aspects, so that their rectangles are scaled to the frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kmo/engine/menu_templates.h"
#include "kmo/engine/project_record.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SKmoProject* project = new SKmoProject();
  LoadMenuTemplates(*project, kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
  for (const int aspect : {2, 3}) {
    project->eAspect = aspect;
    project->UpdateVideoFormat();
    for (size_t i = 0; i < project->menuTemplates.size(); ++i) SelectMenuTemplate(*project, static_cast<int>(i));
  }
  return 0;
}
