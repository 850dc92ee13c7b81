// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a full-text index of 100,000 catalogue-like rows (file names, keywords and captions,
// some with accented and Cyrillic words) in an FTS3 table, the catalogue's own module, with the
// automatic merging the catalogue sets on its tables, with its language-neutral tokenizer, the
// snowball English one and its noise words, and with SQLite's own unicode61 tokenizer; the
// same neutral build in an FTS4 table, which also keeps every row's sizes and the totals; and,
// as the peer, an FTS5 table with its unicode61 tokenizer over the same rows. Each build is
// one transaction in an in-memory database. Beside them the same rows go through the neutral
// tokenizer and through unicode61 alone, as the full-text module calls a tokenizer, so that
// the tokenizer's share of a build shows.
// Run from the optimised build: build-release/bench/fulltext_bench.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "kba/catalog/fts3_tokenizer_interface.h"
#include "kba/catalog/tokenizers.h"

namespace {

constexpr int kRows = 100000;
constexpr int kWordsPerRow = 12;

const std::vector<std::string>& Rows() {
  static const std::vector<std::string> rows = [] {
    const std::array<const char*, 24> words = {
        "IMG_4711.JPG", "Holiday",  "beach",   "Sunset",  "mountains", "Familie", "Geburtstag", "Straße",
        "château",      "Noël",     "café",    "birthday", "wedding",   "Москва",  "зима",       "snow",
        "portrait",     "Landscape", "the",    "and",     "of",        "river",   "2026-07-14", "DSC_0042.NEF"};
    std::vector<std::string> made;
    uint32_t state = 1;
    for (int i = 0; i < kRows; ++i) {
      std::string row;
      for (int w = 0; w < kWordsPerRow; ++w) {
        state = state * 1664525u + 1013904223u;
        row += words[(state >> 16) % words.size()];
        // One word in four is made rare by a number of its own.
        if ((state & 3) == 0) row += std::to_string(state % 100000);
        row += w + 1 < kWordsPerRow ? " " : ".";
      }
      made.push_back(std::move(row));
    }
    return made;
  }();
  return rows;
}

void Check(benchmark::State& state, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE) state.SkipWithError(sqlite3_errstr(code));
}

// `settings` runs after the table is made, as the catalogue's own settings run after it makes its tables.
void BuildIndex(benchmark::State& state, const std::string& module, const std::string& tokenizer,
                const std::string& settings = "") {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    Check(state, sqlite3_open(":memory:", &db));
    if (KluRegisterTokenizers(db) != S_OK) state.SkipWithError("the tokenizers could not be registered");
    const std::string create = "CREATE VIRTUAL TABLE texts USING " + module + "(body, tokenize=" + tokenizer + ")";
    Check(state, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr));
    Check(state, sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr));
    Check(state, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    Check(state, sqlite3_prepare_v2(db, "INSERT INTO texts(body) VALUES (?)", -1, &insert, nullptr));
    for (const std::string& row : Rows()) {
      sqlite3_bind_text(insert, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
      Check(state, sqlite3_step(insert));
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(state, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }
}

// The catalogue's tables merge eight segments of a level at a time as they fill up.
constexpr char kCatalogueMerging[] = "INSERT INTO texts(texts) VALUES('automerge=8')";

void IndexByNeutralTokenizer(benchmark::State& state) { BuildIndex(state, "fts3", "kelvo_neutral", kCatalogueMerging); }
void IndexByEnglishTokenizer(benchmark::State& state) { BuildIndex(state, "fts3", "snowball_english", kCatalogueMerging); }
void IndexByUnicode61(benchmark::State& state) { BuildIndex(state, "fts3", "unicode61", kCatalogueMerging); }
void IndexInFts4(benchmark::State& state) { BuildIndex(state, "fts4", "kelvo_neutral", kCatalogueMerging); }
void IndexByFts5Peer(benchmark::State& state) { BuildIndex(state, "fts5", "unicode61"); }

// Every row through the tokenizer registered under `name`, one cursor a row, every term read.
void Tokenize(benchmark::State& state, const char* name) {
  sqlite3* db = nullptr;
  Check(state, sqlite3_open(":memory:", &db));
  if (KluRegisterTokenizers(db) != S_OK) state.SkipWithError("the tokenizers could not be registered");
  sqlite3_stmt* lookup = nullptr;
  Check(state, sqlite3_prepare_v2(db, "SELECT fts3_tokenizer(?)", -1, &lookup, nullptr));
  sqlite3_bind_text(lookup, 1, name, -1, SQLITE_STATIC);
  const sqlite3_tokenizer_module* module = nullptr;
  if (sqlite3_step(lookup) == SQLITE_ROW && sqlite3_column_bytes(lookup, 0) == sizeof module) {
    std::memcpy(&module, sqlite3_column_blob(lookup, 0), sizeof module);
  }
  sqlite3_finalize(lookup);
  sqlite3_tokenizer* tokenizer = nullptr;
  if (!module || module->xCreate(0, nullptr, &tokenizer) != SQLITE_OK) {
    state.SkipWithError("the tokenizer could not be made");
    sqlite3_close(db);
    return;
  }
  tokenizer->pModule = module;
  int64_t terms = 0;
  for (auto _ : state) {
    for (const std::string& row : Rows()) {
      sqlite3_tokenizer_cursor* cursor = nullptr;
      if (module->xOpen(tokenizer, row.data(), static_cast<int>(row.size()), &cursor) != SQLITE_OK) continue;
      cursor->pTokenizer = tokenizer;
      const char* term = nullptr;
      int bytes = 0, start = 0, end = 0, position = 0;
      while (module->xNext(cursor, &term, &bytes, &start, &end, &position) == SQLITE_OK) terms += bytes;
      module->xClose(cursor);
    }
  }
  benchmark::DoNotOptimize(terms);
  module->xDestroy(tokenizer);
  sqlite3_close(db);
}

void TokenizeByNeutralTokenizer(benchmark::State& state) { Tokenize(state, "kelvo_neutral"); }
void TokenizeByUnicode61(benchmark::State& state) { Tokenize(state, "unicode61"); }

BENCHMARK(IndexByNeutralTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByEnglishTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByUnicode61)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexInFts4)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByFts5Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeByNeutralTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(TokenizeByUnicode61)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
