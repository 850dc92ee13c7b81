// SPDX-License-Identifier: GPL-3.0-or-later
// The style manager of a document: the table of its styles by id, their use counts, private
// copies for changes and the merge of a finished change. A new manager holds the default
// styles under ids 0 to 24.
#pragma once

#include "kba/styles.h"

// A new manager with its default styles and no reference, or null when one cannot be made.
IUnknown* KvdConstructStyleManager(int);
