// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of a started media context in a cache folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "kba/cache_manager.h"
#include "kba/catalog.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"

// Turns the context's catalogue on in the cache folder and gives its index.
inline void OpenContextCatalogue(tagKdaContext* context, const std::filesystem::path& cache,
                                 kp::ComPtr<IKluIndex>& index) {
  ASSERT_EQ(KdaContextEnableIndex(context), S_OK);
  kp::ComPtr<IKluCacheManager> manager;
  ASSERT_EQ(KdaContextGetCacheManager(context, manager.Put()), S_OK);
  ASSERT_EQ(manager->Open(cache.wstring().c_str(), FALSE, 10), S_OK);
  ASSERT_EQ(KdaContextGetIndex(context, index.Put()), S_OK);
}
