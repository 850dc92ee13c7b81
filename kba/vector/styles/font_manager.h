// SPDX-License-Identifier: GPL-3.0-or-later
// The font manager and the TrueType font driver as classes of the component engine.
#pragma once

#include "kba/font_manager.h"

// A new font manager without drivers, or a new TrueType font driver, for the table of
// built-in classes, with no reference added.
IUnknown* KvdConstructFontManager(int unit_kind);
IUnknown* KvdConstructTTFontDriver(int unit_kind);
// Makes the manager's, the driver's and the character cache's classes known to the component
// engine (or withdraws them), so that creating the manager or the cache by class identifier
// reaches the engine's stock object once there is one.
void KvdRegisterFontClasses(bool registered);
