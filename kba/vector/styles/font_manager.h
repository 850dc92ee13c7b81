// SPDX-License-Identifier: GPL-3.0-or-later
// The process's font manager. Until the font drivers come it lists the installed scalable
// families that Fontconfig knows, in the order GDI enumerates them.
#pragma once

#include "kba/font_manager.h"

// The one font manager of the process, made on first use, with one reference added.
IOrvFontManager* KvdFontManager();
// The process's font manager for the table of built-in classes, with no reference added.
IUnknown* KvdConstructFontManager(int unit_kind);
// Makes the font manager's class known to the component engine (or withdraws it), so that
// creating it by class identifier reaches the process's font manager.
void KvdRegisterFontManagerClass(bool registered);
