// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing layer reads and changes the document model's pen and fill styles.
#pragma once

#include "vexport/model/styles.h"

namespace vexport::view {

using vexport::CFillStyle;
using vexport::CPenStyle;
using vexport::CStyleWords;

}  // namespace vexport::view
