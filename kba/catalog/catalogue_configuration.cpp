// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_database.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "kba/catalog/sqlite_transaction.h"
#include "kba/change_journal.h"
#include "kba/orv_unknown.h"

// The detached copy itself stays inside the library: a caller that saw it could have calls
// through the interface bound straight to its members, which the library does not export.
class CKluIndexConfig final : public COrvUnknown<IKluIndexConfig, IID_IKluIndexConfig> {
 public:
  // A copy of the index's configuration; holds a reference to the index.
  static HRESULT Create(CKluIndex& index, IKluIndexConfig** out);

  HRESULT Commit() override;
  const wchar_t* GetExcludedFolders() override { return ListOrNull(excluded_); }
  const wchar_t* GetIncludedFolders() override { return ListOrNull(included_); }
  HRESULT SetExcludedFolders(const wchar_t* list) override { return SetList(excluded_, list, excluded_changed_); }
  HRESULT SetIncludedFolders(const wchar_t* list) override { return SetList(included_, list, included_changed_); }
  const char* GetTokenizer() override { return state_.tokenizer; }
  HRESULT SetTokenizer(const char* name) override;

 private:
  explicit CKluIndexConfig(CKluIndex& index) : index_(&index) {}
  static const wchar_t* ListOrNull(const std::wstring& list) { return list.empty() ? nullptr : list.c_str(); }
  static HRESULT SetList(std::wstring& list, const wchar_t* given, bool& changed);
  void BuildLists();
  // Keeps a copy of the tokenizer name that the state points at.
  void OwnTokenizer();

  kp::ComPtr<IKluIndex> index_;
  KluIndexConfigState state_;
  std::string tokenizer_;  // the name the state points at, unless the caller set one
  std::wstring excluded_;  // double-zero list, empty for none
  std::wstring included_;
  bool excluded_changed_ = false;
  bool included_changed_ = false;
  bool tokenizer_changed_ = false;
};

namespace {

constexpr size_t kLongestPath = 260;

// Walks the double-zero list path by path; an empty list ends at once and adds no rule. Ids stay 0
// until SaveConfig has inserted the rows.
void AppendRules(const std::wstring& list, int32_t skip, std::vector<KluFolderRule>& rules) {
  for (const wchar_t* path = list.c_str(); *path; path += std::wcslen(path) + 1) {
    std::wstring folder = std::wstring(path).substr(0, kLongestPath);
    // Rules match by plain prefix, so the separator keeps "/photos" from also covering
    // "/photos2/".
    if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    rules.push_back({0, skip, folder});
  }
}

}  // namespace

HRESULT CKluIndex::GetConfig(IKluIndexConfig** config) {
  if (!config) return E_INVALIDARG;
  *config = nullptr;
  return CKluIndexConfig::Create(*this, config);
}

HRESULT CKluIndex::CopyConfigState(KluIndexConfigState& copy) {
  return Locked([&]() -> HRESULT {
    // Refreshes the cache first, so the copy includes rules that another connection has stored
    // since.
    LoadConfigState();
    copy = config_;
    return S_OK;
  });
}

HRESULT CKluIndex::SaveConfig(KluIndexConfigState& state) {
  const HRESULT saved = Locked([&]() -> HRESULT {
    // Takes the write lock at the start, so no other writer can raise the version between reading
    // and updating it below.
    KluSqliteTransaction transaction(db_, kKluTransactionImmediate, &broken_);
    // Only the stored name changes here. CatImageFTS keeps its tokenizer until a later opening
    // reads this name and, when the version text differs, builds the file anew.
    if (state.tokenizer && active_tokenizer_ != state.tokenizer) {
      KluSqliteStatement tokenizer;
      tokenizer.Prepare(db_, "UPDATE ActiveTokenizer SET AT_Tokenizer=? WHERE AT_ID=1");
      tokenizer.BindTextUtf8(1, state.tokenizer, SqliteBinding::kCopy);
      tokenizer.Step();
    }
    KluSqlExec(db_, "DELETE FROM CatConfigFolders");
    // Worked out again from the rules: one included folder turns the default to skip. With only
    // "/a/" included, "/b/" is skipped; with no included folder, whatever no rule covers is
    // indexed.
    state.default_skip = 0;
    KluSqliteStatement insert;
    insert.Prepare(db_, "INSERT INTO CatConfigFolders (CCF_PathWithBackslash,CCF_BehaviorMode) VALUES (?,?)");
    for (KluFolderRule& rule : state.rules) {
      insert.Reset();
      insert.BindText(1, rule.path);
      insert.BindInt(2, rule.skip ? 0 : 1);
      insert.Step();
      // Must directly follow the insert, as the next inserted row replaces this value.
      rule.id = sqlite3_last_insert_rowid(db_);
      if (!rule.skip) state.default_skip = 1;
    }
    // Needs the finished default_skip from the loop above, since folders without a matching rule
    // are judged by it.
    KluSqliteStatement folders;
    folders.Prepare(db_, "SELECT CIP_ID,CIP_NormalizedPath FROM CatImagePaths");
    while (folders.Step() == SQLITE_ROW) {
      if (KluFindFolderSkip(state, folders.ColumnText(1)) == 1) DeleteFolderImages(folders.ColumnInt64(0));
    }
    KluSqliteStatement version;
    version.Prepare(db_, "SELECT VER_ConfigVersion FROM Version WHERE VER_ID=1");
    if (version.Step() != SQLITE_ROW) throw SqliteException(SQLITE_ERROR);
    // The raised number makes the next LoadConfigState reload its cache, which is not touched
    // here.
    const int64_t next = version.ColumnInt64(0) + 1;
    KluSqliteStatement update;
    update.Prepare(db_, "UPDATE Version SET VER_ConfigVersion=?");
    update.BindInt64(1, next);
    update.Step();
    transaction.Commit();
    // Set only after the commit, so a failed write leaves the name in memory equal to the one in
    // the table.
    if (state.tokenizer) active_tokenizer_ = state.tokenizer;
    state.version = next;
    // Moves the pointer off the caller's text, which need not outlive Commit.
    state.tokenizer = active_tokenizer_.c_str();
    return S_OK;
  });
  if (saved == S_OK) KluJournalNotifyRefreshIndex(NoticeText(L"").c_str(), 0, nullptr);
  return saved;
}

HRESULT CKluIndexConfig::Create(CKluIndex& index, IKluIndexConfig** out) {
  auto* config = new (std::nothrow) CKluIndexConfig(index);
  if (!config) return E_OUTOFMEMORY;
  config->AddRef();
  HRESULT copied = E_OUTOFMEMORY;
  try {
    copied = index.CopyConfigState(config->state_);
    if (SUCCEEDED(copied)) {
      config->OwnTokenizer();
      config->BuildLists();
    }
  } catch (const std::bad_alloc&) {
    // Covers the strings built by OwnTokenizer and BuildLists, which run outside Locked and its
    // own handling.
    copied = E_OUTOFMEMORY;
  }
  if (FAILED(copied)) {
    config->Release();
    return copied;
  }
  *out = config;
  return S_OK;
}

void CKluIndexConfig::OwnTokenizer() {
  tokenizer_ = state_.tokenizer ? state_.tokenizer : "";
  // Until here the pointer leads into the index's active_tokenizer_, which a later SaveConfig can
  // replace.
  state_.tokenizer = tokenizer_.c_str();
}

void CKluIndexConfig::BuildLists() {
  excluded_.clear();
  included_.clear();
  for (const KluFolderRule& rule : state_.rules) (rule.skip ? excluded_ : included_) += rule.path + L'\0';
  if (!excluded_.empty()) excluded_ += L'\0';
  if (!included_.empty()) included_ += L'\0';
}

HRESULT CKluIndexConfig::SetList(std::wstring& list, const wchar_t* given, bool& changed) {
  const bool had = !list.empty();
  list.clear();
  if (given && *given) {
    // Stops on the closing zero, which is copied too: for "A", zero, "B", zero, zero, end moves
    // from 0 to 2 to 4 and five characters are kept.
    const wchar_t* end = given;
    while (*end) end += std::wcslen(end) + 1;
    list.assign(given, end + 1);
  }
  if (!had && list.empty()) return S_FALSE;
  changed = true;
  return S_OK;
}

HRESULT CKluIndexConfig::SetTokenizer(const char* name) {
  if (name && state_.tokenizer && std::strcmp(name, state_.tokenizer) == 0) return S_FALSE;
  // A null name also counts as a change, but SaveConfig then leaves the stored name alone.
  state_.tokenizer = name;
  tokenizer_changed_ = true;
  return S_OK;
}

HRESULT CKluIndexConfig::Commit() {
  if (!excluded_changed_ && !included_changed_ && !tokenizer_changed_) return S_FALSE;
  // SaveConfig edits this copy, so after a failure the state, lists and change flags still stand
  // and Commit can be called again.
  KluIndexConfigState state = state_;
  // Both lists are read again even if one changed, because the rules of both share one vector.
  if (excluded_changed_ || included_changed_) {
    state.rules.clear();
    AppendRules(excluded_, 1, state.rules);
    AppendRules(included_, 0, state.rules);
  }
  const HRESULT saved = static_cast<CKluIndex*>(index_.Get())->SaveConfig(state);
  if (FAILED(saved)) return saved;
  state_ = std::move(state);
  OwnTokenizer();
  // The lists now show the paths as saved, with added separators; pointers the getters returned
  // earlier are no longer valid.
  BuildLists();
  excluded_changed_ = included_changed_ = tokenizer_changed_ = false;
  return S_OK;
}
