// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's database: its file in the cache folder, the version text that decides when
// the file is thrown away and built anew, the schema, what every connection registers, the
// cached folder rules, and the index object that owns the connection.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/sqlite_statement.h"
#include "kba/orv_unknown.h"

struct KluJournalTransaction;

// One folder rule: the folder (ending in a separator, in the case the user gave) is indexed
// (skip 0) or never indexed (skip 1).
struct KluFolderRule {
  int64_t id = 0;
  int32_t skip = 1;
  std::wstring path;
};

struct KluIndexConfigState {
  int64_t version = 0;  // 0: not loaded yet
  std::vector<KluFolderRule> rules;
  int32_t default_skip = 0;  // for a folder that no rule covers
  const char* tokenizer = nullptr;
};

// The merges that follow a batch of photos written (the writer's after every few dozen, the
// indexing thread's after each pass) merge every level of the full-text segments that holds
// this many or more into the next: a search reads a few segments a level, while each photo's
// words are rewritten only a few times as the catalogue grows.
inline constexpr int kKluMergedLevel = 4;

// The name of the catalogue file in the cache folder.
inline constexpr wchar_t kKluIndexFileName[] = L"data.kelvo-index-cache";

// The version text of a catalogue built with the tokenizer under the current ICU locale.
std::string KluIndexVersionText(const char* tokenizer_version);

// The skip flag of a folder (ending in a separator): the rule with the longest path that is a
// prefix of it, compared without case, decides (the first of equal lengths); without one, the
// default.
int32_t KluFindFolderSkip(const KluIndexConfigState& state, const std::wstring& folder);

// The folders that a new catalogue never indexes: the temporary folder, /usr, /opt and the
// user's cache folder, each ending in a separator, without repeats.
std::vector<std::wstring> KluDefaultExcludedFolders();

class CKluIndex final : public COrvUnknown<IKluIndex, IID_IKluIndex> {
 public:
  // Opens the file of the folder: S_OK, E_INVALIDARG for an empty folder, E_FAIL.
  static HRESULT Create(const wchar_t* folder, CKluIndex** out);

  HRESULT GetConfig(IKluIndexConfig** config) override;
  HRESULT GetCookie(int32_t* cookie) override;
  HRESULT ClearAll() override;
  HRESULT WriteItem(IKdaItem* item) override;
  HRESULT GetCaptureTimeRange(int64_t* first, int64_t* last) override;
  HRESULT GetImageCount(int32_t* count) override;
  HRESULT GetNoCaptureTimeCount(int32_t* count) override;
  HRESULT CountInCaptureTimeRange(const int64_t* from, const int64_t* to, int32_t* count) override;
  HRESULT GetCaptureDayCounts(std::vector<KluCaptureDayCount>* days) override;
  HRESULT RefreshFile(tagKdaContext* context, const wchar_t* path) override;
  HRESULT CountQuery(const wchar_t* query, int32_t* count) override;
  HRESULT GetMatchOffsets(const wchar_t* text, int64_t imageId, wchar_t* buffer, size_t size) override;
  HRESULT CountFullTextMatches(const wchar_t* text, const wchar_t* field, int32_t* count) override;

  // Removes images; each runs inside the caller's transaction and puts its notices into the
  // buffer (null: none). An id of 0 throws SQLITE_MISUSE.
  void DeleteImage(int64_t id, int64_t capture_time, KluJournalTransaction* buffer);
  void DeleteFolderImages(int64_t folder_id);
  // Takes the lock and a transaction of its own: S_FALSE for an empty list.
  HRESULT DeleteImages(const std::vector<int64_t>& ids);
  // Merges the full-text tables' index segments, a slice per transaction so that other writers
  // get their turn, until no level holds `per_level` segments or more (at least 2): with 2,
  // every level holds one at most.
  HRESULT MergeFullTextSegments(int per_level = 2);
  // The merge that follows an indexing pass that wrote `written` photos: after a bulk load
  // every level is merged down to one segment, after a smaller pass only the levels that
  // filled up (kKluMergedLevel).
  HRESULT MergeAfterIndexingPass(int written);

  // The configuration as the preferences edit it: a copy of the cache, and the saving of an
  // edited copy (rules, tokenizer, images of folders no longer indexed, configuration version).
  HRESULT CopyConfigState(KluIndexConfigState& copy);
  HRESULT SaveConfig(KluIndexConfigState& state);

  // The configuration cache, refreshed when the stored version changed; with the lock held.
  void LoadConfigState();
  const KluIndexConfigState& config() const { return config_; }

  std::recursive_mutex& lock() { return lock_; }
  // The statements of the catalogue queries run lately, by their SQL text; lock held.
  KluStatementCache& query_statements() { return queries_; }
  sqlite3* connection() const { return db_; }
  bool* broken_flag() { return &broken_; }
  // Reopens a file whose rollback was given up; false when it cannot be opened. Lock held.
  bool EnsureOpen();
  // Runs the body with the lock held on an open file: E_UNEXPECTED when the file cannot be
  // reopened; a SqliteException becomes E_OUTOFMEMORY (SQLITE_NOMEM), for a writer
  // KLU_E_INDEX_BUSY (SQLITE_BUSY), else E_FAIL.
  HRESULT Locked(const std::function<HRESULT()>& body, bool writer = false);
  // The text of a journal notice about this catalogue ("IndexCookie=<cookie>" and the rest).
  std::wstring NoticeText(const std::wstring& rest) const;

 private:
  CKluIndex() = default;
  ~CKluIndex() override;

  HRESULT Open();
  std::wstring FilePath() const;
  // Reads the stored tokenizer and version; false on a mismatch or a failure to read.
  bool MatchesStoredVersion(bool& busy);
  void ConfigureConnection();
  void Close();
  void CreateSchema();
  // Inserts the image's rows (folder, full text, GPS, image) and returns the new image id.
  int64_t InsertImage(IKdaItem* item, const std::wstring& path, const std::wstring& folder, int64_t size,
                      int64_t last_write);
  void MassDeleteImages(const std::vector<int64_t>& ids, KluJournalTransaction* buffer);
  // Counts a photo written; true when a batch of them is full and the segments are due a merge.
  bool CountWrittenPhoto();

  std::recursive_mutex lock_;
  std::wstring folder_;
  std::string tokenizer_;         // the tokenizer of CatImageFTS as chosen at opening
  std::string active_tokenizer_;  // what ActiveTokenizer holds
  std::string version_text_;
  int32_t cookie_ = 0;
  sqlite3* db_ = nullptr;
  KluStatementCache statements_;  // the writer's, used again for every photo written
  // A query's SQL depends on the kinds of its conditions only, so a few shapes cover what a
  // user runs again; their values are bound.
  static constexpr size_t kKeptQueries = 32;
  KluStatementCache queries_{kKeptQueries};
  int written_since_merge_ = 0;   // photos written since the segments were last merged
  bool broken_ = false;
  KluIndexConfigState config_;
};
