// SPDX-License-Identifier: GPL-3.0-or-later
// The colour labels: a table of at most 10 names with their colours. The current table starts
// as the built-in one and is replaced as a whole by KimInfoSetLabelInfo; item 107 holds the
// name of an image's label.
#pragma once

#include "kba/kim_info.h"
