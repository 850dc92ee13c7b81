// SPDX-License-Identifier: GPL-3.0-or-later
// A started media context whose catalogue lives in a cache folder of the test's own, made
// first with a given tokenizer when one is named.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_index.h"
#include "platform/com/unknown.h"
#include "tests/support/context_catalogue.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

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
    return kelvo::test::SqliteCli(cache_ / "data.kelvo-index-cache", sql);
  }

  std::string tokenizer_;
  std::filesystem::path cache_ = kelvo::test::MakeTempDir("cache");
  kp::ComPtr<IKluIndex> index_;
};
