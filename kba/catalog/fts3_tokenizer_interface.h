// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite's FTS3 tokenizer interface, version 0: the records through which the full-text module
// calls a tokenizer registered with "SELECT fts3_tokenizer(<name>, <address of the module>)".
// SQLite's development package ships no header for it; the layout is SQLite's.
#pragma once

extern "C" {

struct sqlite3_tokenizer_module;

// The base of every tokenizer; the full-text module sets pModule after xCreate.
struct sqlite3_tokenizer {
  const sqlite3_tokenizer_module* pModule;
};

// The base of every cursor; the full-text module sets pTokenizer after xOpen.
struct sqlite3_tokenizer_cursor {
  sqlite3_tokenizer* pTokenizer;
};

struct sqlite3_tokenizer_module {
  int iVersion;
  int (*xCreate)(int argc, const char* const* argv, sqlite3_tokenizer** ppTokenizer);
  int (*xDestroy)(sqlite3_tokenizer* pTokenizer);
  int (*xOpen)(sqlite3_tokenizer* pTokenizer, const char* pInput, int nBytes, sqlite3_tokenizer_cursor** ppCursor);
  int (*xClose)(sqlite3_tokenizer_cursor* pCursor);
  int (*xNext)(sqlite3_tokenizer_cursor* pCursor, const char** ppToken, int* pnBytes, int* piStartOffset,
               int* piEndOffset, int* piPosition);
};

}  // extern "C"
