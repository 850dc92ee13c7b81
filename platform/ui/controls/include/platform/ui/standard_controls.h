// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the standard and common control classes, which a program on Windows finds
// already registered: a program calls it before it creates a control by its class name.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// Registers every standard and common control class as a global class the first time it is
// called: "Button", "Static", "ScrollBar", "Edit", "ListBox", "ComboBox" with its list
// "ComboLBox", "tooltips_class32", the progress bar, trackbar, up-down, header, status bar,
// rebar, list view, tree view, tab and date-time picker classes. Later calls (from any
// thread) answer the first call's result. FALSE when a class could not be registered; the
// last error says why.
KPLATFORM_API BOOL RegisterStandardControlClasses();

}  // namespace kp::ui
