// SPDX-License-Identifier: GPL-3.0-or-later
// The full-text tokenizers of the catalogue by name: locale id, version text (the catalogue
// rebuilds its index when the version text of its tokenizer changes), noise-word file and
// stemming, and their registration on a connection. The exported lookups that the preferences
// use are in <kba/catalog.h>.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <span>

#include "platform/win/types.h"

enum class TokenizerStemming { kNone, kCzechLight, kCzechAggressive, kSnowball };

struct TokenizerRow {
  const char* name;
  int offered;  // index in the preferences' list, -1 when not offered
  LCID lcid;    // Windows locale id, 0 for language-neutral
  const char* version;
  const char* noise_file;  // file name beside the program, or null
  TokenizerStemming stemming;
  const char* algorithm;  // Snowball algorithm name, or null
};

constexpr size_t kRegisteredTokenizerCount = 18;

// The tokenizers of the catalogue, in registration order.
std::span<const TokenizerRow, kRegisteredTokenizerCount> RegisteredTokenizers();

// The default tokenizer for the extension of the loaded language module (null when none is
// loaded), compared without regard to case; "kelvo_neutral" for an unknown extension.
const char* KluGetTokenizerForLanguage(const wchar_t* extension);

// The version text of a tokenizer name (exact, case-sensitive; SQLite's "simple" and "porter"
// included), or null for an unknown name.
const char* KluGetTokenizerVersion(const char* name);

// Registers the tokenizers on the connection, in table order, through the full-text module's
// "fts3_tokenizer" function. S_OK when all were registered; E_NOTIMPL for a null connection;
// E_FAIL when a registration failed, after which the ones before it stay registered.
HRESULT KluRegisterTokenizers(sqlite3* db);
