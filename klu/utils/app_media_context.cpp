// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/app_media_context.h"

#include <atomic>

namespace {

// Keeps one process-wide context pointer in an atomic, so setting and asking need no lock.
std::atomic<tagKdaContext*> g_context{nullptr};

}  // namespace

void SetAppMediaContext(tagKdaContext* context) { g_context.store(context); }

tagKdaContext* GetAppMediaContext() { return g_context.load(); }
