// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the functions that the sound library exports; everything else is hidden.
#pragma once

#define KPLATFORM_MEDIA_API __attribute__((visibility("default")))
