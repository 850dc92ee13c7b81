// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a search: on the source's worker thread, with a media context of its own and
// its own copy of the condition, the root folders are walked depth first and every file that
// passes the condition goes to the folder as a path that carries its item.
#include "kba/media/search_engine.h"

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "kba/media/journal_source.h"
#include "kba/media/prebinded_path.h"
#include "kba/media_context.h"
#include "kba/orv_unknown.h"
#include "kba/paths.h"
#include "platform/com/com.h"
#include "platform/win/text.h"

namespace {

// Pairs a search engine, which holds the root folders and the filter, with a folder source that
// owns it, lends it a thread and collects the hits. CreateSearchResultSource initialises the
// engine first and then builds the source, whose constructor sets the engine's back pointer;
// without that pointer Start, Stop and IsFinished answer E_UNEXPECTED. Start runs SearchProcedure
// on the source's thread, and SearchFolder asks the source before each entry whether to go on. As
// the back pointer holds no reference, the source stops the thread and clears the pointer before
// it goes.
constexpr size_t kPathLength = 260;
constexpr int32_t kItemOptions = 5;
constexpr int kBelowNormalPriority = -1;

class CKluFolderSource_SearchResult;

class CKdaSearchEngine final : public COrvUnknown<IKdaSearch, IID_IKdaSearch> {
 public:
  explicit CKdaSearchEngine(tagKdaContext* context) : context_(context) {}
  ~CKdaSearchEngine() override;

  HRESULT Init(IKluPath* const* roots, int count, int includeSubfolders, IKdaFilter* condition);
  void SetSource(CKluFolderSource_SearchResult* source) { source_ = source; }

  int IsStarted() override { return notStarted_ ? 0 : 1; }
  HRESULT IsFinished() override;
  HRESULT Start() override;
  HRESULT Stop() override;

 private:
  static DWORD SearchProcedure(void* engine);
  void SearchFolder(const std::wstring& folder);

  CKluFolderSource_SearchResult* source_ = nullptr;  // no reference: the source owns the engine
  tagKdaContext* context_;
  // Cleared by the first successful Start and not set again, so IsStarted still answers 1 after
  // the search has ended or was stopped.
  bool notStarted_ = true;
  kp::ComPtr<IKdaFilter> filter_;
  // Filled by Init before the thread starts; the worker reads it without a lock.
  std::vector<std::wstring> folders_;
  int includeSubfolders_ = 0;
};

class CKluFolderSource_SearchResult final : public CKluFolderSource_ThreadSafePathList {
 public:
  explicit CKluFolderSource_SearchResult(CKdaSearchEngine* engine) : engine_(engine) { engine->SetSource(this); }
  ~CKluFolderSource_SearchResult() override {
    // The thread must end before the pointer is cleared, because SearchFolder uses source_ without
    // a null check.
    StopThread();
    engine_->SetSource(nullptr);
  }
  HRESULT GetSearchEngine(REFIID iid, void** engine) override {
    // A caller may keep this reference longer than the source; the engine then lives on with a
    // null source_.
    if (engine && IsEqualIID(iid, IID_IKdaSearch)) return engine_->QueryInterface(iid, engine);
    return CKluFolderSource_ThreadSafePathList::GetSearchEngine(iid, engine);
  }

 private:
  kp::ComPtr<CKdaSearchEngine> engine_;
};

CKdaSearchEngine::~CKdaSearchEngine() {
  if (source_) source_->StopThread();
}

HRESULT CKdaSearchEngine::Init(IKluPath* const* roots, int count, int includeSubfolders, IKdaFilter* condition) {
  if (!roots || !condition) return E_INVALIDARG;
  // Refuses to initialise twice, which would change the list under a running walk. A failed Init
  // empties the list, so it can be repeated.
  if (!folders_.empty()) return E_UNEXPECTED;
  includeSubfolders_ = includeSubfolders;
  for (int i = 0; i < count; ++i) {
    wchar_t folder[kPathLength] = {};
    // Roots that yield no path string are skipped. If none is left, Init can still succeed, but
    // Start then answers E_UNEXPECTED.
    if (SUCCEEDED(KluGetPathStringFromShellPathObjHack(roots[i], folder, kPathLength)) && folder[0]) {
      folders_.emplace_back(folder);
    }
  }
  IKdaFilter* working = KdaCreateFilter(nullptr);
  HRESULT hr = working ? condition->CopyTo(KDA_FILTER_ALL, working) : E_OUTOFMEMORY;
  // The new filter is handed over even when the copy failed, so that the holder releases it.
  if (working) filter_.Attach(working);
  if (FAILED(hr)) {
    folders_.clear();
    includeSubfolders_ = 0;
  }
  return hr;
}

// Idle also means not yet started: the answer is 1 before the first Start too, and only IsStarted
// tells the two apart.
HRESULT CKdaSearchEngine::IsFinished() {
  if (!source_) return E_UNEXPECTED;
  return source_->IsThreadIdle() ? 1 : 0;
}

HRESULT CKdaSearchEngine::Start() {
  // One walk at a time, since a second would share filter_ and its attached context with the
  // first.
  if (!source_ || !source_->IsThreadIdle() || folders_.empty()) return E_UNEXPECTED;
  const HRESULT hr = source_->StartThread(&CKdaSearchEngine::SearchProcedure, this, kBelowNormalPriority);
  if (SUCCEEDED(hr)) notStarted_ = false;
  return hr;
}

HRESULT CKdaSearchEngine::Stop() { return source_ ? source_->StopThread() : E_UNEXPECTED; }

DWORD CKdaSearchEngine::SearchProcedure(void* argument) {
  auto* engine = static_cast<CKdaSearchEngine*>(argument);
  CoInitialize(nullptr);
  if (tagKdaContext* context = KdaContextCreate_ThreadTransfer(engine->context_)) {
    // When either step fails the walk is skipped but the cleanup below still runs. The thread
    // returns 0 in both cases, so a failure here looks like a search without hits.
    if (SUCCEEDED(engine->filter_->AttachContext(context)) && SUCCEEDED(engine->filter_->Prepare())) {
      for (const std::wstring& folder : engine->folders_) engine->SearchFolder(folder);
    }
    // Detached before the context is closed, so the filter, which outlives this thread, is not
    // left with a closed one.
    engine->filter_->AttachContext(nullptr);
    KdaContextClose(context);
  }
  CoUninitialize();
  return 0;
}

// Tests every file of the folder and, with the subfolder flag, walks its subfolders at once;
// links to folders and mount points are not followed. Stops between entries when asked.
void CKdaSearchEngine::SearchFolder(const std::wstring& folder) {
  if (folder.empty() || !filter_) return;
  std::wstring base = folder;
  if (base.back() != L'/') base.push_back(L'/');
  std::error_code error;
  // A folder that cannot be opened sets the error and ends the loop at once; the walk goes on with
  // the next folder.
  std::filesystem::directory_iterator entries(kp::WideToUtf8(base), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    // Leaves this level only; the levels above ask again before their next entry.
    if (source_->ShouldContinue() == 0) return;
    std::wstring path = base + kp::Utf8ToWide(entries->path().filename().string());
    if (entries->is_directory(error) && !entries->is_symlink(error)) {
      if (includeSubfolders_ && !Kba::PathIsVolumeMountOrJunctionPoint(path.c_str(), nullptr, nullptr) &&
          !Kba::PathIsSymbolicLink(path.c_str(), nullptr, nullptr)) {
        SearchFolder(path);
      }
      continue;
    }
    // Counts UTF-16 units, where a character beyond U+FFFF takes two. 259 units still pass, which
    // leaves room for the terminator.
    if (kp::Utf16Length(path) >= kPathLength) continue;  // refused, never cut
    // The path is resolved in place, so the string is first grown to the full buffer and
    // afterwards cut at the terminator.
    path.resize(kPathLength, L'\0');
    Kba::PathResolveToFinalPath(path.data(), static_cast<int>(kPathLength), FALSE, nullptr, nullptr);
    path.resize(std::wcslen(path.c_str()));
    kp::ComPtr<IKluPath> found;
    kp::ComPtr<IKdaItem> item;
    // The order matters: each step uses the object made by the one before, and the first failure
    // skips the rest. The match is compared with S_OK because S_FALSE would also count as success.
    if (path.empty() || FAILED(KluCreateShellPathFromPath(path.c_str(), found.Put())) ||
        FAILED(found->CreateItem(nullptr, item.Put(), kItemOptions, nullptr)) ||
        filter_->MatchItem(KDA_FILTER_ALL, item.Get()) != S_OK) {
      continue;
    }
    source_->AddItem(found.Get(), kItemOptions, item.Get());
  }
}

}  // namespace

HRESULT CreateSearchResultSource(tagKdaContext* context, IKluPath* const* roots, int count, int includeSubfolders,
                                 IKdaFilter* condition, void** object) {
  // Building the folder list can throw; the exception is turned into a result code here and does
  // not reach the caller.
  try {
    auto* engine = new (std::nothrow) CKdaSearchEngine(context);
    if (!engine) return E_OUTOFMEMORY;
    kp::ComPtr<CKdaSearchEngine> holdEngine(engine);
    const HRESULT hr = engine->Init(roots, count, includeSubfolders, condition);
    if (FAILED(hr)) return hr;
    auto* source = new (std::nothrow) CKluFolderSource_SearchResult(engine);
    if (!source) return E_OUTOFMEMORY;
    kp::ComPtr<IKluFolderSource> holdSource(source);
    if (FAILED(source->OpenMonitor(L"file://", 0))) return E_OUTOFMEMORY;
    // The caller's reference keeps the source alive and the source keeps the engine, so both local
    // holders can let go on return.
    return source->QueryInterface(IID_IKluFolderSource, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
