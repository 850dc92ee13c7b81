// SPDX-License-Identifier: GPL-3.0-or-later
// The search-result path, its stored data (version 2: time, roots and condition, each
// object by class identifier and its own data) and the item that stands for the search.
#include "kba/media/search_result_path.h"

#include <new>
#include <string>

#include "kba/media/path_data.h"
#include "kba/media/search_engine.h"
#include "kba/media/virtual_folder.h"
#include "kba/resource_modules.h"
#include "kba/strings.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace {

constexpr uint32_t kVersion = 2;
constexpr UINT kCaptionId = 2521;

// The item that stands for a search-result folder.
class CKluSearchResultFolderItem final : public CKluListFolderItem {
 public:
  CKluSearchResultFolderItem(IKluPath* path, const FILETIME& time, IKdaFilter* condition)
      : CKluListFolderItem(path), time_(time), condition_(condition) {}
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override {
    return GetGenericFolderIcons(icon, openIcon, overlayIcon, overlayIndex);
  }

 private:
  FILETIME time_;
  kp::ComPtr<IKdaFilter> condition_;
};

// The caption, the local date and time of the search, and the condition's name pattern.
HRESULT CKluSearchResultFolderItem::GetDisplayName(wchar_t* buffer, size_t length) {
  if (!buffer || length == 0) return E_INVALIDARG;
  buffer[0] = L'\0';
  if (!IsAlive()) return E_UNEXPECTED;
  std::wstring text;
  Kba::LoadStringExW(nullptr, kCaptionId, text);
  FILETIME local{};
  SYSTEMTIME parts{};
  if ((time_.dwLowDateTime | time_.dwHighDateTime) && FileTimeToLocalFileTime(&time_, &local) &&
      FileTimeToSystemTime(&local, &parts)) {
    wchar_t date[64] = {}, clock[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, date, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, 64);
    text.append(L" ").append(date).append(L" ").append(clock);
  }
  wchar_t* pattern = nullptr;
  if (condition_ && SUCCEEDED(condition_->GetWildcards(&pattern)) && pattern) {
    text.append(L" (").append(pattern).append(L")");
  }
  return KdaCopyItemText(text.c_str(), buffer, length);
}

}  // namespace

HRESULT CKluPath_SearchResult::Create(IKluPath** roots, int count, int includeSubfolders, IKdaFilter* condition,
                                      const FILETIME& time, IKluPath** out) {
  auto* path = new (std::nothrow) CKluPath_SearchResult;
  if (!path) return E_OUTOFMEMORY;
  kp::ComPtr<IKluPath> hold(path);
  try {
    for (int i = 0; i < count; ++i) path->roots_.emplace_back(roots[i]);
    for (auto& root : path->roots_) path->rootPointers_.push_back(root.Get());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  path->includeSubfolders_ = includeSubfolders;
  path->condition_ = kp::ComPtr<IKdaFilter>(condition);
  path->time_ = time;
  *out = hold.Get();
  (*out)->AddRef();
  return S_OK;
}

void CKluPath_SearchResult::ClearRoots() {
  rootPointers_.clear();
  roots_.clear();
  condition_.Reset();
}

HRESULT CKluPath_SearchResult::GetClassID(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_KluPath_SearchResult;
  return S_OK;
}

HRESULT CKluPath_SearchResult::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_INVALIDARG;
  if (roots_.empty() || !condition_) return E_UNEXPECTED;
  const uint32_t header[] = {kVersion, time_.dwLowDateTime, time_.dwHighDateTime,
                             static_cast<uint32_t>(roots_.size()), static_cast<uint32_t>(includeSubfolders_)};
  HRESULT hr = KluWriteBytes(stream, header, sizeof header);
  for (size_t i = 0; SUCCEEDED(hr) && i < roots_.size(); ++i) hr = KluSaveObject(stream, roots_[i].Get(), clearDirty);
  return SUCCEEDED(hr) ? KluSaveObject(stream, condition_.Get(), clearDirty) : hr;
}

HRESULT CKluPath_SearchResult::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_INVALIDARG;
  if (roots_.empty() || !condition_) return E_UNEXPECTED;
  size->QuadPart = 20;
  HRESULT hr = S_OK;
  for (size_t i = 0; SUCCEEDED(hr) && i < roots_.size(); ++i) hr = KluAddObjectSize(roots_[i].Get(), size);
  return SUCCEEDED(hr) ? KluAddObjectSize(condition_.Get(), size) : hr;
}

HRESULT CKluPath_SearchResult::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  if (!roots_.empty()) return E_UNEXPECTED;
  const HRESULT hr = KluLoadNested([&] { return LoadFrom(stream); });
  if (FAILED(hr)) ClearRoots();
  return hr;
}

HRESULT CKluPath_SearchResult::LoadFrom(IStream* stream) {
  uint32_t version = 0;
  if (FAILED(KluReadBytes(stream, &version, 4)) || (version != 1 && version != 2)) return E_FAIL;
  FILETIME time{};
  if (version == 2 && FAILED(KluReadBytes(stream, &time, sizeof time))) return E_FAIL;
  int32_t fields[2] = {};
  if (FAILED(KluReadBytes(stream, fields, sizeof fields)) || fields[0] < 0) return E_FAIL;
  for (int32_t i = 0; i < fields[0]; ++i) {
    kp::ComPtr<IKluPath> root;
    const HRESULT hr = KluLoadObject(stream, IID_IKluPath, root.PutVoid());
    if (FAILED(hr)) return hr;
    roots_.push_back(std::move(root));
    rootPointers_.push_back(roots_.back().Get());
  }
  const HRESULT hr = KluLoadObject(stream, IID_IKdaFilter, condition_.PutVoid());
  if (FAILED(hr)) return hr;
  time_ = time;
  includeSubfolders_ = fields[1];
  contextPending_ = true;
  return S_OK;
}

HRESULT CKluPath_SearchResult::CreateItem(tagKdaContext* context, IKdaItem** item, int32_t, IKdaItem*) {
  if (item) *item = nullptr;
  if (!context || !item) return E_INVALIDARG;
  if (roots_.empty()) return E_UNEXPECTED;
  auto* made = new (std::nothrow) CKluSearchResultFolderItem(this, time_, condition_.Get());
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *item = made;
  return S_OK;
}

HRESULT CKluPath_SearchResult::BindToObject(tagKdaContext* context, REFIID iid, void** object) {
  if (object) *object = nullptr;
  if (!context || !object) return E_INVALIDARG;
  if (roots_.empty()) return E_UNEXPECTED;
  if (IsEqualIID(iid, IID_IKdaFolder)) return CreateVirtualFolder(context, this, reinterpret_cast<IKdaFolder**>(object));
  if (!IsEqualIID(iid, IID_IKluFolderSource)) return E_NOINTERFACE;
  if (contextPending_) {
    condition_->AttachContext(context);
    contextPending_ = false;
  }
  return CreateSearchResultSource(context, rootPointers_.data(), static_cast<int>(rootPointers_.size()),
                                  includeSubfolders_, condition_.Get(), object);
}

IUnknown* KluConstructSearchResultPath(int) {
  return static_cast<IKluPath*>(new (std::nothrow) CKluPath_SearchResult);
}

HRESULT KluCreateSearchPath(IKluPath** roots, int count, int includeSubfolders, IKdaFilter* condition,
                            IKluPath** out) {
  if (out) *out = nullptr;
  if (!roots || count <= 0 || !condition || !out) return E_INVALIDARG;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return CKluPath_SearchResult::Create(roots, count, includeSubfolders, condition, now, out);
}

HRESULT KluGetPathRawDataFromSearchResultPathHack(IKluPath* path, IKluPath*** roots, int* count) {
  if (roots) *roots = nullptr;
  if (count) *count = 0;
  if (!path) return E_INVALIDARG;
  CLSID clsid{};
  if (const HRESULT hr = path->GetClassID(&clsid); FAILED(hr)) return hr;
  if (!IsEqualCLSID(clsid, CLSID_KluPath_SearchResult)) return E_NOTIMPL;
  auto& pointers = static_cast<CKluPath_SearchResult*>(path)->Roots();
  if (pointers.empty()) return E_FAIL;
  if (roots) *roots = pointers.data();
  if (count) *count = static_cast<int>(pointers.size());
  return S_OK;
}
