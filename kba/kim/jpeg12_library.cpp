// SPDX-License-Identifier: GPL-3.0-or-later
// The 12-bit JPEG library is not shipped on this platform (the system's libjpeg has no 12-bit
// build), and a library of that name from elsewhere could not be trusted to keep the
// expected interface, so none is loaded.
#include "kba/kim/jpeg12_library.h"

HMODULE KimGetJpeg12Library() { return nullptr; }
