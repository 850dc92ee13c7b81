// SPDX-License-Identifier: GPL-3.0-or-later
// A started media context whose catalogue lives in a cache folder of the test's own, made
// first with a given tokenizer when one is named; and the opening of such a catalogue for a
// context that other fixtures start.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/media/tests/started_media.h"
#include "platform/com/unknown.h"
#include "tests/support/test_support.h"

// Turns the context's catalogue on in the cache folder and gives its index.
inline void OpenContextCatalogue(tagKdaContext* context, const std::filesystem::path& cache,
                                 kp::ComPtr<IKluIndex>& index) {
  ASSERT_EQ(KdaContextEnableIndex(context), S_OK);
  kp::ComPtr<IKluCacheManager> manager;
  ASSERT_EQ(KdaContextGetCacheManager(context, manager.Put()), S_OK);
  ASSERT_EQ(manager->Open(cache.wstring().c_str(), FALSE, 10), S_OK);
  ASSERT_EQ(KdaContextGetIndex(context, index.Put()), S_OK);
}

class ContextCatalogue : public StartedMedia {
 protected:
  explicit ContextCatalogue(std::string tokenizer = {}) : tokenizer_(std::move(tokenizer)) {}

  void SetUp() override {
    StartedMedia::SetUp();
    if (!tokenizer_.empty()) {
      kp::ComPtr<IKluIndex> made;
      ASSERT_EQ(KluCreateIndex(made.Put(), cache_.wstring().c_str()), S_OK);
      made = nullptr;
      Rows("UPDATE ActiveTokenizer SET AT_Tokenizer='" + tokenizer_ + "'");
    }
    OpenContextCatalogue(context_, cache_, index_);
  }
  void TearDown() override {
    index_ = nullptr;
    StartedMedia::TearDown();
  }

  // What the sqlite3 program answers for the SQL on the catalogue's file.
  std::string Rows(const std::string& sql) {
    return kba_catalog_test::SqliteCli(cache_ / "data.kelvo-index-cache", sql);
  }

  std::string tokenizer_;
  std::filesystem::path cache_ = kelvo::test::MakeTempDir("cache");
  kp::ComPtr<IKluIndex> index_;
};
