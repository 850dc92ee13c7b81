// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a full-text index of 100,000 catalogue-like rows (file names, keywords and captions,
// some with accented and Cyrillic words) in an FTS4 table with the catalogue's own
// language-neutral tokenizer, and with the snowball English one and its noise words, beside
// the same table with SQLite's own unicode61 tokenizer, and, as the peer, an FTS5 table with its
// unicode61 tokenizer over the same rows. Each build is one transaction in an in-memory database.
// Run from the optimised build: build-release/bench/fulltext_bench.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_main.h"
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

void BuildIndex(benchmark::State& state, const std::string& module, const std::string& tokenizer) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    Check(state, sqlite3_open(":memory:", &db));
    if (KluRegisterTokenizers(db) != S_OK) state.SkipWithError("the tokenizers could not be registered");
    const std::string create = "CREATE VIRTUAL TABLE texts USING " + module + "(body, tokenize=" + tokenizer + ")";
    Check(state, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr));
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

void IndexByNeutralTokenizer(benchmark::State& state) { BuildIndex(state, "fts4", "kelvo_neutral"); }
void IndexByEnglishTokenizer(benchmark::State& state) { BuildIndex(state, "fts4", "snowball_english"); }
void IndexByUnicode61(benchmark::State& state) { BuildIndex(state, "fts4", "unicode61"); }
void IndexByFts5Peer(benchmark::State& state) { BuildIndex(state, "fts5", "unicode61"); }

BENCHMARK(IndexByNeutralTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByEnglishTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByUnicode61)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexByFts5Peer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
