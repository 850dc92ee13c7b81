// SPDX-License-Identifier: GPL-3.0-or-later
// Marks what the dialogs library exports; everything else stays hidden in the module (its
// version script hides even what a header of another module marks).
#pragma once

#define KBADLGS_API __attribute__((visibility("default")))
