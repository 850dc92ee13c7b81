// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests on real folders of the folder model share: the support library and the media
// services started, with a media context, on the headless host.
#pragma once

#include "platform/ui/host_null.h"
#include "tests/support/started_media.h"

class StartedMediaTest : public StartedMedia {
 protected:
  kp::ui::null_host::Scope host_;
};
