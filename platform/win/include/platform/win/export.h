// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the functions that the shared platform library exports; everything else is hidden.
#pragma once

#define KPLATFORM_API __attribute__((visibility("default")))
