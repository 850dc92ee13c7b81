// SPDX-License-Identifier: GPL-3.0-or-later
// The browser folder's side that the commands, the coordinator and the window's panels use: item
// arrays and file lists, the selection record, the pending focus of a second click, the
// coordinator lock, the address combo and the information input panel.
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "kba/folder_api.h"
#include "kba/media_worker.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/selection_flags.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace sf = selection_flags;

namespace {

// A catalogue query's item is a folder whose runtime text is its "index://" location text.
constexpr uint32_t kLocationTextFlag = KDA_ITEM_FOLDER;
constexpr std::wstring_view kCatalogueScheme = L"index://";

}  // namespace

bool IsCatalogueItem(IKdaItem* item) {
  uint32_t flags = 0;
  // Only the scheme is compared: the text is read as far as its length, with room for the end.
  wchar_t text[kCatalogueScheme.size() + 1] = {};
  return item != nullptr && SUCCEEDED(item->TestFlags(kLocationTextFlag, &flags)) && (flags & kLocationTextFlag) &&
         SUCCEEDED(item->GetRuntimeText(text, std::size(text))) && kp::EqualsNoCase(text, kCatalogueScheme);
}

bool CBrowserFolder::IsCatalogueLocation() const {
  kp::ComPtr<IKdaItem> own;
  return spFolder_ && SUCCEEDED(spFolder_->GetItem(nullptr, own.Put(), kOwnItemFlags)) && IsCatalogueItem(own.Get());
}

std::vector<KDAITEM> CBrowserFolder::GetItemArray(int32_t which) const {
  std::vector<KDAITEM> items;
  int32_t count = 0;
  if (!spFolder_ || FAILED(spFolder_->GetItemCount(&count, which)) || count <= 0) return items;
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(spFolder_->EnumItems(which, TRUE, walk.Put())) || !walk) return items;
  items.reserve(count);
  KDAITEM node = nullptr;
  while (walk->Next(&node) == S_OK && node != nullptr) items.push_back(node);
  return items;
}

std::vector<wchar_t> CBrowserFolder::GetSelectionFileList(int* dropEffects) const {
  std::vector<KDAITEM> selected = GetItemArray(KDA_LIST_SELECTION);
  if (selected.empty()) return {};
  const int count = static_cast<int>(selected.size());
  const size_t size = KdaFolderGenerateFileListW(folder_, selected.data(), count, dropEffects, nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> list(size);
  list.resize(KdaFolderGenerateFileListW(folder_, selected.data(), count, dropEffects, list.data(), size));
  return list;
}

kp::ComPtr<IKluPath> CBrowserFolder::GetFolderPathObject() const {
  kp::ComPtr<IKluPath> location;
  if (spFolder_) spFolder_->GetItemPath(nullptr, location.Put());
  return location;
}

// ---- The selection record ----

const SelectionCaps& CBrowserFolder::GetSelectionCaps() const {
  if (selectionStale_) {
    selectionStale_ = false;
    evaluator_.Evaluate(spFolder_.Get(), owner_->PluginMenuItems(), &selection_);
  }
  return selection_;
}

void CBrowserFolder::ReevaluateSelection() {
  selectionStale_ = true;
  owner_->RequestStatusRefresh();
}

void CBrowserFolder::ForgetItemFacts() {
  evaluator_.ForgetItems();
  ReevaluateSelection();
}

void CBrowserFolder::FinishReload() {
  if (!reloading_) return;
  reloading_ = false;
  evaluator_.ForgetItems();
  owner_->ViewRefreshAll();
  ReevaluateSelection();
}

// ---- Pending focus and the coordinator lock ----

void CBrowserFolder::SetPendingFocus(KDAITEM item) {
  owner_->StopTimer(kPendingFocusTimer);
  pendingFocus_ = item;
  if (item != nullptr) owner_->StartTimer(kPendingFocusTimer, kPendingFocusDelay);
}

void CBrowserFolder::CancelPendingFocus() {
  if (pendingFocus_ != nullptr) owner_->StopTimer(kPendingFocusTimer);
  pendingFocus_ = nullptr;
}

void CBrowserFolder::OnPendingFocusTimer() {
  owner_->StopTimer(kPendingFocusTimer);
  KDAITEM item = std::exchange(pendingFocus_, nullptr);
  if (item == nullptr || !spFolder_) return;
  if (item != focus_) SetFocusItem(item, sf::kFocus);
  deferredRename_ = item;
  owner_->PostDeferredRename(++renameTicket_);
}

void CBrowserFolder::OnPrefetchTimer() {
  owner_->StopTimer(kPrefetchTimer);
  if (!prefetchPending_ || !spFolder_) {
    prefetchPending_ = false;
    return;
  }
  // While the media worker still serves what the view asked for, its answers go first: the
  // thousands of background requests would hold this thread while they arrive. Once it has
  // answered, one more tick goes by: the thread then waits for its next message, which is when
  // it takes the desktop's events, the main window's first exposure among them, so the page in
  // view reaches the screen before the requests are asked. From the cache the answers come so
  // fast that the first tick can find them all in. A worker kept busy by others is waited for a
  // second at the most.
  const bool served = KdaThreadSpeculativeWaitForRequestChangeFirst(0, nullptr) == 0;
  const bool servedTwice = served && prefetchServed_;
  prefetchServed_ = served;
  if (!servedTwice && GetTickCount() - prefetchAsked_ < kPrefetchPatience) {
    owner_->StartTimer(kPrefetchTimer, kPrefetchDelay);
    return;
  }
  prefetchPending_ = false;
  if (owner_->PrefetchingOn()) spFolder_->SetPrefetch(TRUE);
}

bool CBrowserFolder::TakeDeferredRename(uint32_t ticket) {
  const KDAITEM item = std::exchange(deferredRename_, nullptr);
  return item != nullptr && ticket == renameTicket_ && spFolder_ && item == focus_;
}

void CBrowserFolder::LockCoordinatorNotify(bool on) {
  if (on) {
    ++coordinatorLock_;
  } else if (coordinatorLock_ > 0) {
    --coordinatorLock_;
  }
}

void CBrowserFolder::TellCoordinatorFocus() {
  if (coordinatorLock_ == 0) owner_->NotifyFocusItem(focus_);
}

// ---- Coordinator, address bar and panels ----

void CBrowserFolder::OnActivated() {
  std::error_code error;
  const bool gone =
      !folderText_.empty() && !std::filesystem::exists(std::filesystem::path(kp::WideToUtf8(folderText_)), error);
  owner_->NotifyActivated(gone ? nullptr : folder_);
}

void CBrowserFolder::UpdateAddressBar() { owner_->UpdateAddressBar(GetFolderPathObject().Get()); }

void CBrowserFolder::RememberPathInMainFrame() {
  if (kp::ComPtr<IKluPath> location = GetFolderPathObject()) owner_->RememberPath(location.Get());
}

int CBrowserFolder::OnAddressComboNotify(int code, IKluPath** location) {
  if (location == nullptr) return 0;
  switch (code) {
    case kAddressOpen:
      return *location != nullptr && OpenPath(kOpenFilterSwitch, *location, nullptr) ? 1 : 0;
    case kAddressAskLocation:
      if (*location != nullptr || !path_) return 0;
      *location = kp::ComPtr<IKluPath>(path_.Get()).Detach();
      return 1;
    case kAddressLocationChanged:
      if (*location == nullptr || !path_ || !spFolder_ || path_->IsEqual(*location) != S_OK) return 0;
      spFolder_->Refresh();
      spFolder_->RefreshAllThumbnails();
      return 1;
    default:
      return 0;
  }
}

int CBrowserFolder::OnInfoInputNotify(int code) {
  if (code == kInfoInputNext) {
    FocusNextItem(false, false);
    return 1;
  }
  if (code == kInfoInputPrev) {
    FocusPrevItem(false, false);
    return 1;
  }
  return 0;
}
