// SPDX-License-Identifier: GPL-3.0-or-later
// The wait cursor lives with the application utilities, which the dialogs library shares.
#pragma once

#include "klu/utils/wait_cursor.h"
