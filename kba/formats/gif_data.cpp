// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/gif_data.h"

// Defined here so the class's virtual table lives in one object file.
CGifData::~CGifData() = default;
