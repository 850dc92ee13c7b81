// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/item_collection.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"

namespace klu::browser {

namespace {

// Counts or collects a folder's file items through one recursive Walk, with a WalkRule deciding
// which items qualify and what happens to each before it is kept. Without an array Walk only
// counts; with one it fills slots up to the capacity, and each filled slot owns a reference.
// CollectFolderItems walks by the rule for writable metadata, CollectImageItems by the one that
// readies raster images and can cancel. ItemSlots releases the references it holds when it is
// destroyed.
constexpr uint32_t kTestedFlags = KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_METADATA_READABLE;
constexpr int32_t kRasterImage = 1;
// A collection of more slots than this shows its own progress.
constexpr int kQuietCapacity = 500;
// The progress window's status (the counter) and caption.
constexpr UINT kProgressStatus = 30084, kProgressCaption = 31707;
// Negative, so it cannot be mistaken for a count.
constexpr int kCancelled = -1;

bool FolderHasNoFile(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  uint32_t flags = 0;
  // When the folder's own item cannot be had, the answer is no, which keeps the stricter test in
  // IsWritable.
  if (FAILED(folder->GetItem(nullptr, own.Put(), kOwnItemFlags)) || !own) return false;
  return SUCCEEDED(own->TestFlags(KDA_ITEM_NO_FILE_PATH, &flags)) && (flags & KDA_ITEM_NO_FILE_PATH);
}

bool IsWritable(IKdaItem* item, bool folderWithoutFile) {
  uint32_t flags = 0;
  if (FAILED(item->TestFlags(kTestedFlags, &flags))) return false;
  // Readable metadata is enough only in a folder without a file path; elsewhere the writable flag
  // is required.
  return (flags & KDA_ITEM_METADATA_WRITABLE) || (folderWithoutFile && (flags & KDA_ITEM_METADATA_READABLE));
}

bool IsRasterImage(IKdaItem* item) {
  int32_t imageType = 0;
  return SUCCEEDED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) && imageType == kRasterImage;
}

// The folder of a folder item, loaded; null when it cannot be had.
kp::ComPtr<IKdaFolder> LoadedFolderOf(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaFolder> sub;
  if (FAILED(folder->BindItemToObject(node, IID_IKdaFolder, sub.PutVoid(), FALSE)) || !sub) return nullptr;
  sub->Refresh();
  sub->CheckForEvents();
  return sub;
}

// What a walk takes of the file items: the test of a folder's items, and what is done with a
// qualifying one before it is collected.
class WalkRule {
 public:
  enum class Taken { kKept, kLeftOut, kCancelled };
  virtual ~WalkRule() = default;
  virtual std::function<bool(IKdaItem*)> TestFor(IKdaFolder* folder) const = 0;
  virtual Taken Take(IKdaItem*) const { return Taken::kKept; }
};

class WritableFiles : public WalkRule {
 public:
  std::function<bool(IKdaItem*)> TestFor(IKdaFolder* folder) const override {
    // Asked once per folder and copied into the test, which runs after this call has returned.
    const bool withoutFile = FolderHasNoFile(folder);
    return [withoutFile](IKdaItem* item) { return IsWritable(item, withoutFile); };
  }
};

// Raster photos, each readied for writing (its questions over the owner) and stepping the
// progress window as it is collected.
class ReadiedImages : public WalkRule {
 public:
  ReadiedImages(HWND owner, CBrowseProgress* progress) : owner_(owner), progress_(progress) {}
  std::function<bool(IKdaItem*)> TestFor(IKdaFolder*) const override { return IsRasterImage; }
  Taken Take(IKdaItem* item) const override {
    uint32_t outcome = 0;
    const BOOL ready = PrepareItemForWrite(owner_, item, &outcome);
    if (outcome == kAccessAbort) return Taken::kCancelled;
    // An item that could not be readied still advances the progress, although it is left out
    // below.
    if (progress_) {
      progress_->Step();
      if (progress_->IsCancelled()) return Taken::kCancelled;
    }
    return ready ? Taken::kKept : Taken::kLeftOut;
  }

 private:
  HWND owner_;
  CBrowseProgress* progress_;
};

// Counts or collects by the rule; kCancelled when the rule cancelled the walk.
int Walk(int32_t kind, IKdaFolder* folder, int* direct, BOOL recurse, IKdaItem** items, int capacity,
         const WalkRule& rule) {
  // Cleared first so that the early returns leave a defined count.
  if (direct) *direct = 0;
  const std::function<bool(IKdaItem*)> qualifies = rule.TestFor(folder);
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(kind, TRUE, walk.Put())) || !walk) return 0;
  int own = 0, filled = 0, below = 0;
  KDAITEM node = nullptr;
  // Checked before the next item is fetched, so a full array ends the walk; a pure count has no
  // limit.
  while (!(items && filled >= capacity)) {
    if (walk->Next(&node) != S_OK || !node) break;
    kp::ComPtr<IKdaItem> item;
    int32_t itemKind = 0;
    // A failure ends this folder's walk but keeps what was found so far.
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item || FAILED(item->GetKind(&itemKind))) break;
    if (itemKind == KDA_KIND_FILE && qualifies(item.Get())) {
      ++own;
      // Counting stops short of the rule's Take, so no item is readied and no question asked.
      if (!items) continue;
      const WalkRule::Taken taken = rule.Take(item.Get());
      if (taken == WalkRule::Taken::kCancelled) return kCancelled;
      if (taken == WalkRule::Taken::kLeftOut) continue;
      // The slot's earlier reference is released before it is replaced, so slots must come in as
      // null or as valid references.
      if (items[filled]) items[filled]->Release();
      items[filled++] = item.Detach();
    } else if (itemKind == KDA_KIND_FOLDER && recurse) {
      kp::ComPtr<IKdaFolder> sub = LoadedFolderOf(folder, node);
      if (!sub) continue;
      // The subfolder fills the array from the first free slot: with capacity 10 and 4 filled, it
      // gets slot 4 onwards and room for 6. Its items are listed in full, whatever kind the top
      // folder was walked by.
      const int found = Walk(KDA_LIST_ITEMS, sub.Get(), nullptr, recurse, items ? items + filled : nullptr,
                             items ? capacity - filled : 0, rule);
      // Must be caught before the addition, where -1 would quietly lower the total.
      if (found == kCancelled) return kCancelled;
      (items ? filled : below) += found;
    }
  }
  if (items) {
    if (direct) *direct = filled;
    return filled;
  }
  // Three qualifying files here and five in subfolders give a direct count of 3 and a result of 8.
  if (direct) *direct = own;
  return own + below;
}

}  // namespace

int CollectFolderItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                       int capacity) {
  if (direct) *direct = 0;
  if (!folder) return 0;
  // This rule keeps the inherited Take, which never cancels, so the result is never negative.
  return Walk(kind, folder.Get(), direct, recurse, items, capacity, WritableFiles());
}

int CollectImageItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                      int capacity, CBrowseProgress* progress, HWND owner) {
  if (direct) *direct = 0;
  if (!folder) return 0;
  std::unique_ptr<CBrowseProgress> ownProgress;
  // A capacity of 500 stays quiet and 501 opens a window, but only when collecting and when the
  // caller brought no progress of its own.
  if (!progress && items && capacity > kQuietCapacity) {
    ownProgress = std::make_unique<CBrowseProgress>();
    ownProgress->SetTextId(kProgressCaption);
    ownProgress->SetRange(capacity);
    // If the window cannot be created, progress stays null and the walk runs without it.
    if (ownProgress->CreateWithTitle(CWnd::FromHandle(owner), kProgressStatus)) {
      ShowWindowNormal(ownProgress.get());
      progress = ownProgress.get();
    }
  }
  const int found = Walk(kind, folder.Get(), direct, recurse, items, capacity, ReadiedImages(owner, progress));
  if (ownProgress && ownProgress->m_hWnd) ownProgress->DestroyWindow();
  // A cancelled walk reaches the caller as -1.
  return found;
}

ItemsConcerned ItemsConcernedIn(IKdaFolder* folder) {
  int32_t selected = 0, all = 0;
  if (!folder || FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return {KDA_LIST_ITEMS, 0};
  // A selection takes precedence; the whole folder is counted only when nothing is selected.
  if (selected > 0) return {KDA_LIST_SELECTION_ORDERED, selected};
  if (FAILED(folder->GetItemCount(&all, KDA_LIST_ITEMS))) return {KDA_LIST_ITEMS, 0};
  return {KDA_LIST_ITEMS, all};
}

int AskForSubfolders(HWND owner, UINT question, UINT caption) {
  // The second button, No, is the default, so pressing Enter leaves the subfolders out.
  return AppMessageBox(owner, LoadText(question).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
                       LoadText(caption).c_str());
}

ItemSlots::~ItemSlots() {
  for (IKdaItem* item : slots_) {
    if (item) item->Release();
  }
}

void ItemSlots::PrepareForUpdate(HWND owner) {
  PrepareItemsForUpdate(owner, slots_.data(), &count_);
  // The call may have changed the count; nulling the slots beyond it keeps the destructor from
  // releasing anything there.
  std::fill(slots_.begin() + count_, slots_.end(), nullptr);
}

}  // namespace klu::browser
