// SPDX-License-Identifier: GPL-3.0-or-later
// The keywords of one item for text templates.
#pragma once

#include "kba/media/template_engine.h"

namespace Kda::templates {

// Appends the item's file, image and metadata keywords to the call's table.
void AddItemKeywords(EvaluationState& state, IKdaItem& item);

}  // namespace Kda::templates
