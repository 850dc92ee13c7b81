// SPDX-License-Identifier: GPL-3.0-or-later
// The page that fills each of the wizard's type-dependent slots.
#pragma once

#include <memory>

#include "klu/publish/publisher/publish_wizard.h"

std::unique_ptr<CPublishPage> MakePublishSlotPage(PublishSlot slot);
