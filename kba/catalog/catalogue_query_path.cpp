// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_path.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/catalogue_query_execution.h"
#include "kba/catalog/catalogue_result_info.h"
#include "kba/catalog/file_status_reads.h"
#include "kba/folder_filter.h"
#include "kba/media/folder_source.h"
#include "kba/media/journal_source.h"
#include "kba/media/path_data.h"
#include "kba/media/prebinded_path.h"
#include "kba/media/removable_media_volumes.h"
#include "kba/media/shell_item.h"
#include "kba/media/shell_path.h"
#include "kba/media/util.h"
#include "kba/media/virtual_folder.h"
#include "kba/media/zombie_path.h"
#include "kba/media_context.h"
#include "kba/media_util.h"
#include "platform/com/com.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kSavedVersion = 1;
constexpr size_t kLongestKindText = 259;
constexpr int kBelowNormalPriority = -1;
// The threads that read the found photos' file statuses and make their items ahead of the listing.
constexpr int kStatusThreads = 12;

// The item that stands for a catalogue search: a folder named by its query text.
class CKluIndexQueryFolderItem final : public CKluItem_Base {
 public:
  // Named by the query's display line, or by its text when that gives none.
  CKluIndexQueryFolderItem(tagKdaContext* context, CKluPath_IndexQuery* path)
      : CKluItem_Base(context), path_(path) {
    CKluIndexQuery query;
    query.AddRef();
    if (SUCCEEDED(query.Parse(path->text().c_str()))) query.GetDisplayText(&name_);
    name_ = name_.substr(0, 259);
    if (name_.empty()) name_ = path->text();
  }

  BOOL IsAlive() override { return TRUE; }
  HRESULT GetPath(IKluPath** out) override {
    if (!out) return E_INVALIDARG;
    *out = path_.Get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT GetKind(int32_t* kind) override {
    if (!kind) return E_INVALIDARG;
    *kind = KDA_KIND_FOLDER;
    return S_OK;
  }
  HRESULT TestFlags(uint32_t, uint32_t* flags) override {
    if (!flags) return E_INVALIDARG;
    *flags = KDA_ITEM_FOLDER;
    return S_OK;
  }
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override {
    return KdaCopyItemText(name_.c_str(), buffer, length);
  }
  // The query text of the search the item stands for.
  HRESULT GetRuntimeText(wchar_t* buffer, size_t length) override {
    return KdaCopyItemText(path_->text().c_str(), buffer, length);
  }

 private:
  kp::ComPtr<CKluPath_IndexQuery> path_;
  std::wstring name_;
};

// The found photos' paths, kept one after another in large blocks for the whole listing: each
// row's path is copied here, so that the rows come in without an allocation of their own that
// a status thread would free into the query thread's heap while it reads.
class FoundPaths {
 public:
  // The wide text of the UTF-8 `path`, with its terminator, kept as long as the paths. Plain
  // ASCII, what nearly every path is, is widened straight into the block in one pass that
  // notes any byte of a longer sequence; a path with one is decoded again.
  std::wstring_view Keep(std::string_view path) {
    wchar_t* const room = Room(path.size());
    unsigned char seen = 0;
    for (size_t at = 0; at < path.size(); ++at) {
      const auto unit = static_cast<unsigned char>(path[at]);
      seen |= unit;
      room[at] = unit;
    }
    if (seen < 0x80) return Close(room + path.size(), path.size());
    const std::wstring wide = kp::Utf8ToWide(path);
    return Close(std::copy(wide.begin(), wide.end(), Room(wide.size())), wide.size());
  }

 private:
  // Room for `length` units and a terminator at the end of the last block.
  wchar_t* Room(size_t length) {
    const size_t needed = length + 1;
    if (blocks_.empty() || used_ + needed > size_) {
      size_ = std::max(kBlockChars, needed);
      blocks_.push_back(std::make_unique_for_overwrite<wchar_t[]>(size_));
      used_ = 0;
    }
    return blocks_.back().get() + used_;
  }
  // Terminates the `length` units that end at `end` and takes them from the block.
  std::wstring_view Close(wchar_t* end, size_t length) {
    *end = L'\0';
    used_ += length + 1;
    return {end - length, length};
  }

  static constexpr size_t kBlockChars = size_t{1} << 15;
  std::vector<std::unique_ptr<wchar_t[]>> blocks_;
  size_t used_ = 0;  // of the last block
  size_t size_ = 0;  // of the last block
};

// The attributes just read for a photo's file go to the item made from its path, which then reads
// no file; a folder reads its own, since whether it lies in an album is not known here.
void HandOnAttributes(IKluPath* path, const WIN32_FILE_ATTRIBUTE_DATA& data) {
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
  if (CKluPath_Shell* shell = KluShellPathOf(path)) shell->SetListedAttributes(data, false);
}

// Runs the query on a worker thread with its own media context and lists the photos whose
// files are there; results whose files are gone leave the catalogue.
class CKluFolderSource_IndexQuery final : public CKluFolderSource_ThreadSafePathList {
 public:
  CKluFolderSource_IndexQuery(tagKdaContext* context, std::wstring text) : context_(context), text_(std::move(text)) {}
  ~CKluFolderSource_IndexQuery() override { StopThread(); }

  // The first listing starts the worker with the folder's sort mode and a copy of its filter;
  // rows that the SQL sorted keep their order in the folder. The photos found are shown without
  // their thumbnails being loaded ahead, as a search may find far more than are looked at.
  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override {
    if (!started_) {
      started_ = true;
      sort_mode_ = sortMode;
      SetBatchFlags(0, 0, KLU_FOUND_NO_PREFETCH, KluQuerySortsBy(sortMode) ? KLU_UPDATE_KEEP_ORDER : 0);
      if (const HRESULT copied = CopyFilter(filter); FAILED(copied)) return copied;
      if (const HRESULT hr = StartThread(&CKluFolderSource_IndexQuery::Worker, this, kBelowNormalPriority); FAILED(hr)) {
        return hr;
      }
    }
    return CKluFolderSource_ThreadSafePathList::Enumerate(updater, filter, sortMode);
  }

 private:
  HRESULT CopyFilter(IKdaFilter* filter) {
    if (!filter) return S_FALSE;
    filter_.Attach(KdaCreateFilter(context_));
    if (!filter_) return E_OUTOFMEMORY;
    if (const HRESULT copied = filter->CopyTo(~0u, filter_.Get()); FAILED(copied)) return copied;
    return filter_->Prepare();
  }

  static DWORD Worker(void* argument) {
    auto* source = static_cast<CKluFolderSource_IndexQuery*>(argument);
    CoInitialize(nullptr);
    if (tagKdaContext* context = KdaContextCreate_ThreadTransfer(source->context_)) {
      kp::ComPtr<IKluIndex> index;
      if (KdaContextGetIndex(context, index.Put()) == S_OK) {
        source->ListWhenThereIsRoom(context, *static_cast<CKluIndex*>(index.Get()));
      }
      index = nullptr;
      KdaContextClose(context);
    }
    CoUninitialize();
    return 0;
  }

  // What became of a found photo once its file's status was read.
  // kLeftOut: memory ran out for it, so it is neither listed nor removed from the catalogue.
  enum class Outcome { kPending, kAbsent, kFilteredOut, kLeftOut, kListed };

  // One found photo: its path, its image id and, when the query searched text or a position,
  // what the search tells of it; then its location and, when it is listed, the location that
  // carries its item to the folder.
  struct Found {
    std::wstring_view path;  // terminated: kept by the listing's FoundPaths
    int64_t id;
    kp::ComPtr<IKluItemRuntimeInfoSource> info;
    Outcome outcome = Outcome::kPending;
    kp::ComPtr<IKluPath> location;
    kp::ComPtr<IKluPath> listed;  // carries the item, matched and free of the context it was made in
  };

  // Makes the photo's location and, when its file is there, its item in `context`, which the
  // calling thread owns, matched against `filter` (when there is one). A listed item leaves the
  // context here, on the thread that made it; the folder gives it its own. A listed photo keeps
  // only the location that carries its item: what else it held goes on this thread, so that
  // the listing does not free it after the last status is in.
  static void Make(Found& found, const KluFileStatusReads::Status& status, tagKdaContext* context,
                   IKdaFilter* filter) {
    // A file whose status could not be read may well be there, and a row no location can be
    // made for is skipped, whatever stopped it: neither is listed nor removed from the catalogue.
    if ((!status.there && !status.gone) ||
        FAILED(KluCreateShellPathWithInfo(found.path.data(), found.info.Get(), found.location.Put()))) {
      found.outcome = Outcome::kLeftOut;
      return;
    }
    kp::ComPtr<IKdaItem> item;
    if (status.there) HandOnAttributes(found.location.Get(), status.data);
    const HRESULT created =
        status.there ? found.location->CreateItem(context, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr) : E_FAIL;
    if (FAILED(created)) {
      found.outcome = created == E_OUTOFMEMORY ? Outcome::kLeftOut : Outcome::kAbsent;
      return;
    }
    if (filter && filter->MatchItem(~0u, item.Get()) != S_OK) {
      found.outcome = Outcome::kFilteredOut;
      return;
    }
    item->DetachContext();
    // A photo whose carrying location cannot be made is not listed, as one the folder could not take.
    found.outcome = SUCCEEDED(CreatePreBindedItemPath(found.location.Get(), KDA_ITEM_OPTIONS_FOLDER, item.Get(),
                                                      found.listed.Put()))
                        ? Outcome::kListed
                        : Outcome::kFilteredOut;
    found.location = nullptr;
    found.info = nullptr;
  }

  // A status thread's own media context and copy of the filter, in which it makes the items of
  // the photos it read; a thread without them leaves its photos to the worker.
  class ItemMaker final : public KluFileStatusReads::Follower {
   public:
    ItemMaker(tagKdaContext* folderContext, IKdaFilter* filter) {
      CoInitialize(nullptr);
      context_ = KdaContextCreate_ThreadTransfer(folderContext);
      if (!context_ || !filter) return;
      filter_.Attach(KdaCreateFilter(context_));
      if (!filter_ || FAILED(filter->CopyTo(~0u, filter_.Get())) || FAILED(filter_->Prepare())) {
        filter_ = nullptr;
        KdaContextClose(std::exchange(context_, nullptr));
      }
    }
    ~ItemMaker() override {
      filter_ = nullptr;
      if (context_) KdaContextClose(context_);
      CoUninitialize();
    }
    ItemMaker(const ItemMaker&) = delete;
    ItemMaker& operator=(const ItemMaker&) = delete;

    // A photo this thread runs out of memory for is left to the worker, as one it had no
    // context for.
    void Follow(void* row, const KluFileStatusReads::Status& status) override {
      if (!context_) return;
      auto& found = *static_cast<Found*>(row);
      try {
        Make(found, status, context_, filter_.Get());
      } catch (const std::bad_alloc&) {
        found.outcome = Outcome::kPending;
      }
    }

   private:
    tagKdaContext* context_ = nullptr;
    kp::ComPtr<IKdaFilter> filter_;
  };

  // A listing without room for its rows and reads ends before the query, as one without a
  // context: nothing is listed, nothing leaves the catalogue, and the folder hears the end.
  void ListWhenThereIsRoom(tagKdaContext* context, CKluIndex& index) {
    try {
      List(context, index);
    } catch (const std::bad_alloc&) {
    }
  }

  // The files' statuses are read, and the items made, on other threads while the rows are still
  // coming in; the photos go to the folder in the rows' order. Whatever runs out of memory
  // later leaves out one row or one photo, and the listing goes on to its end.
  void List(tagKdaContext* context, CKluIndex& index) {
    FoundPaths paths;
    std::deque<Found> rows;  // a row stays where it is, so that the status threads may fill it meanwhile
    // A reading thread without room for its item maker reads the statuses alone.
    KluFileStatusReads statuses(kStatusThreads, [this]() -> std::unique_ptr<KluFileStatusReads::Follower> {
      try {
        return std::make_unique<ItemMaker>(context_, filter_.Get());
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    });
    KluRunIndexQuery(
        index, nullptr,
        [&](CKluIndex&, KluSqliteStatement& statement, bool informed, const std::wstring& search_text) {
          while (statement.Step() == SQLITE_ROW) {
            const std::string_view path = statement.ColumnTextView(1);
            if (path.empty()) continue;
            Found found{paths.Keep(path), statement.ColumnInt64(0), {}, Outcome::kPending, {}, {}};
            if (informed &&
                FAILED(KluCreateResultInfo(&index, search_text, found.id, statement.ColumnFloat(2),
                                           statement.ColumnFloat(3), found.info.Put()))) {
              continue;
            }
            rows.push_back(std::move(found));
            // A row the reads have no room for is not kept: every row walked below has its status.
            try {
              statuses.Add(rows.back().path.data(), &rows.back());
            } catch (const std::bad_alloc&) {
              rows.pop_back();
              throw;
            }
          }
        },
        text_.c_str(), sort_mode_);
    statuses.Finish();
    std::vector<int64_t> gone;
    std::optional<kba::media::MountTable> mounted;  // read at the first missing photo
    std::vector<kp::ComPtr<IKluPath>> run;  // the paths listed since the last hand-over
    for (size_t at = 0; at < rows.size(); ++at) {
      if (ShouldContinue() != 1) break;
      // The folder takes the paths over a run at a time: one entry a batch, not one a photo. A
      // run it has no room for is not listed, and the listing goes on.
      if (run.size() == kFileStatusBatch) AddPaths(std::move(run));
      Take(rows[at], statuses.At(at), context, mounted, run, gone);
    }
    if (!run.empty()) AddPaths(std::move(run));
    index.DeleteImages(gone);
  }

  // Makes the photo's item when no reading thread did, then puts the photo in the run or among
  // those that leave the catalogue. When memory runs out for it, the photo is neither listed,
  // as a path the folder could not take, nor removed from the catalogue, and the listing goes
  // on to its end.
  void Take(Found& found, const KluFileStatusReads::Status& status, tagKdaContext* context,
            std::optional<kba::media::MountTable>& mounted, std::vector<kp::ComPtr<IKluPath>>& run,
            std::vector<int64_t>& gone) {
    try {
      if (run.empty()) run.reserve(kFileStatusBatch);
      if (found.outcome == Outcome::kPending) Make(found, status, context, filter_.Get());
      switch (found.outcome) {
        case Outcome::kListed:
          run.push_back(std::move(found.listed));
          break;
        case Outcome::kAbsent:
          ListAbsent(found, mounted, run, gone);
          break;
        default:
          break;
      }
    } catch (const std::bad_alloc&) {
    }
  }

  // A photo on a medium that is not connected stays listed: its placeholder joins the run (and
  // when none can be made, it stays in the catalogue unlisted). Any other whose file is gone
  // leaves the catalogue.
  void ListAbsent(const Found& found, std::optional<kba::media::MountTable>& mounted,
                  std::vector<kp::ComPtr<IKluPath>>& run, std::vector<int64_t>& gone) {
    if (!mounted) mounted = kba::media::CurrentMountTable();
    if (!kba::media::IsOnAbsentMedium(std::wstring(found.path), *mounted)) {
      gone.push_back(found.id);
      return;
    }
    kp::ComPtr<IKluPath> placeholder;
    if (SUCCEEDED(CreateZombiePath(found.location.Get(), placeholder.Put()))) run.push_back(std::move(placeholder));
  }

  tagKdaContext* context_;  // the folder's context, which outlives its source
  std::wstring text_;
  kp::ComPtr<IKdaFilter> filter_;  // the folder's conditions, or none
  int32_t sort_mode_ = 0;
  bool started_ = false;
};

HRESULT CreateIndexQuerySource(tagKdaContext* context, const std::wstring& text, void** object) {
  try {
    auto* source = new (std::nothrow) CKluFolderSource_IndexQuery(context, text);
    if (!source) return E_OUTOFMEMORY;
    kp::ComPtr<IKluFolderSource> hold(source);
    if (FAILED(source->OpenMonitor(L"file://", 0))) return E_OUTOFMEMORY;
    return source->QueryInterface(IID_IKluFolderSource, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

HRESULT CKluPath_IndexQuery::SetText(std::wstring text) {
  try {
    text_ = std::move(text);
    std::wstring upper = text_.substr(0, kLongestKindText);
    for (wchar_t& c : upper) c = KdaUtilCharUpper(c);
    kind_data_ = upper.empty() ? 0 : kba::media::HashUtf16(upper, 0);
  } catch (const std::bad_alloc&) {
    text_.clear();
    kind_data_ = 0;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CKluPath_IndexQuery::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_KluPath_IndexQuery;
  return S_OK;
}

HRESULT CKluPath_IndexQuery::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  if (!text_.empty()) return E_UNEXPECTED;
  uint32_t header[2] = {};
  if (const HRESULT hr = KluReadBytes(stream, header, sizeof header); FAILED(hr)) return hr;
  if (header[0] != kSavedVersion || header[1] > 0x100000) return E_FAIL;
  std::string bytes(size_t{header[1]} * 2, '\0');
  if (const HRESULT hr = KluReadBytes(stream, bytes.data(), static_cast<ULONG>(bytes.size())); FAILED(hr)) return hr;
  std::wstring text = kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
  text.resize(std::wcslen(text.c_str()));
  return SetText(std::move(text));
}

HRESULT CKluPath_IndexQuery::Save(IStream* stream, BOOL) {
  if (!stream) return E_INVALIDARG;
  if (text_.empty()) return E_UNEXPECTED;
  const std::string units = kp::WideToUtf16LEBytes(text_, true);
  const uint32_t header[2] = {kSavedVersion, static_cast<uint32_t>(units.size() / 2)};
  const HRESULT hr = KluWriteBytes(stream, header, sizeof header);
  return FAILED(hr) ? hr : KluWriteBytes(stream, units.data(), static_cast<ULONG>(units.size()));
}

HRESULT CKluPath_IndexQuery::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  size->QuadPart = 0;
  if (text_.empty()) return E_UNEXPECTED;
  size->QuadPart = kp::WideToUtf16(text_).size() * 2 + 10;
  return S_OK;
}

HRESULT CKluPath_IndexQuery::GetHash(uint64_t* hash) {
  if (!hash) return E_INVALIDARG;
  *hash = kind_data_;
  return S_OK;
}

HRESULT CKluPath_IndexQuery::IsEqual(IKluPath* other) {
  const HRESULT same = IsSameKind(other);
  if (same != S_OK) return same;
  const std::wstring& theirs = static_cast<CKluPath_IndexQuery*>(other)->text_;
  return !theirs.empty() && theirs == text_ ? S_OK : S_FALSE;
}

HRESULT CKluPath_IndexQuery::GetParent(IKluPath** parent) {
  if (!parent) return E_INVALIDARG;
  *parent = nullptr;
  return S_FALSE;
}

HRESULT CKluPath_IndexQuery::CreateItem(tagKdaContext* context, IKdaItem** item, int32_t, IKdaItem*) {
  if (item) *item = nullptr;
  if (!context || !item) return E_INVALIDARG;
  if (text_.empty()) return E_UNEXPECTED;
  auto* created = new (std::nothrow) CKluIndexQueryFolderItem(context, this);
  if (!created) return E_OUTOFMEMORY;
  created->AddRef();
  *item = created;
  return S_OK;
}

HRESULT CKluPath_IndexQuery::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (!context || !object) return E_INVALIDARG;
  if (text_.empty()) return E_UNEXPECTED;
  if (IsEqualIID(iid, IID_IKdaFolder)) return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  if (IsEqualIID(iid, IID_IKluFolderSource)) return CreateIndexQuerySource(context, text_, object);
  if (!IsEqualIID(iid, IID_IKluIndexQuery)) return E_NOINTERFACE;
  kp::ComPtr<IKluIndexQuery> query;
  if (const HRESULT made = KluCreateIndexQuery(query.Put()); FAILED(made)) return made;
  if (const HRESULT parsed = query->Parse(text_.c_str()); FAILED(parsed)) return parsed;
  *object = query.Detach();
  return S_OK;
}

HRESULT KluCreateIndexQueryPath(const wchar_t* text, IKluPath** out) {
  if (out) *out = nullptr;
  if (!text || !*text || !out) return E_INVALIDARG;
  auto* path = new (std::nothrow) CKluPath_IndexQuery();
  if (!path) return E_OUTOFMEMORY;
  path->AddRef();
  if (const HRESULT held = path->SetText(text); FAILED(held)) {
    path->Release();
    return held;
  }
  *out = path;
  return S_OK;
}

int KluGetShellPathParent(IKluPath* path, IKluPath** parent) {
  if (!parent) return 0;
  *parent = nullptr;
  if (!KluShellPathOf(path)) return 0;
  return SUCCEEDED(path->GetParent(parent)) && *parent ? 1 : 0;
}

IUnknown* KluConstructIndexQueryPath(int) {
  auto* path = new (std::nothrow) CKluPath_IndexQuery();
  return path ? static_cast<IKluPath*>(path) : nullptr;
}
