// SPDX-License-Identifier: GPL-3.0-or-later
// Marks what the support library exports; everything else stays hidden in the module.
#pragma once

#define KBA_API __attribute__((visibility("default")))
