// SPDX-License-Identifier: GPL-3.0-or-later
// The moment a picture was made by the suite (a capture, a scanned page): the local time now
// as when it was taken and when it was digitised, in the image's metadata.
#pragma once

#include "kba/kim.h"

void StampCurrentTime(HIMAGE image);
