// SPDX-License-Identifier: GPL-3.0-or-later
// Reading dialog templates in their Windows binary layout: DLGTEMPLATE and DLGTEMPLATEEX with
// their items (little-endian words, UTF-16 strings, items on 4-byte boundaries).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/dialog.h"

namespace kp::ui {

// Parses the template at `data`, reading at most `size` bytes: a template from a resource
// module has a known size; a caller that only has a pointer passes the largest size it may
// assume. Predefined class ordinals (0x80 to 0x85) become their class names; a menu named by
// the template is skipped. Nothing when the template is truncated or malformed.
std::optional<DialogSpec> ParseDialogTemplate(const std::byte* data, size_t size);

// The window class of a predefined control class ordinal, empty for an unknown one.
std::wstring PredefinedClassName(WORD ordinal);

}  // namespace kp::ui
