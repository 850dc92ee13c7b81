// SPDX-License-Identifier: GPL-3.0-or-later
// What a publish template's layout file says about itself, read from its packets without
// opening it as a document: the page size, the kind (general layout, month or week calendar)
// and the descriptor's calendar presets.
#pragma once

#include <memory>

#include "klu/publish/publisher/template_descriptor.h"

// 1 when the file was read: its page width and height, its kind (1 general layout, 2 month
// calendar, 3 week calendar) and, when `presets` is given and the descriptor has some, its
// presets. 0 for a file that cannot be walked, has no page setup or a broken descriptor, or
// when memory runs out; then the outputs are left as they were.
int InspectTemplateFile(const wchar_t* path, int* width, int* height, int* kind,
                        std::unique_ptr<PublishPresetList>* presets);
