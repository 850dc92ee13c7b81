// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/preview_image_cache.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <utility>

#include "kba/image_rotation.h"
#include "kba/image_scaling.h"
#include "kba/kim_icm.h"
#include "kba/media_events.h"
#include "klu/publish/memory_image_protocol.h"
#include "klu/utils/window_placement.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"

namespace {

// Items are made with these flags, or with quick creation when the request asks for it.
constexpr int32_t kItemFlags = 5;
// The cast goes through an unsigned literal because 0x80000000 lies outside the positive range of
// int32_t; the result is the negative number whose top bit alone is set.
constexpr int32_t kQuickItemFlags = static_cast<int32_t>(0x80000000u);
// Images asked with these request kinds stay at their delivered size.
bool KeepsDeliveredSize(int requestKind) { return requestKind == 0 || requestKind == 1 || requestKind == 5; }
// Entries of these two kinds are cleared as soon as they stop being current, and Prefetch refuses
// to load them.
bool IsSoundOrVideo(int kind) { return kind == 5 || kind == 6; }
// Below this 24-bit size a large preview stays unreduced.
constexpr double kLargePreviewBytes = 0x8000000;

// Compares the whole text without regard to case, so two different spellings of one location count
// as two files.
bool SameFile(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b) == 0; }

// Whether two items of one file saw it alike: the same size and last-write time, as the items
// hold them (nothing is read from disk).
bool SameFileState(IKdaItem* a, IKdaItem* b) {
  uint32_t sizes[2][2] = {};
  FILETIME written[2] = {};
  IKdaItem* const items[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    // A failed query counts as a difference, which makes Touch rebind the item instead of trusting
    // the held one.
    if (FAILED(items[i]->GetFileSize(&sizes[i][0], &sizes[i][1])) ||
        FAILED(items[i]->GetFileTimes(nullptr, &written[i]))) {
      return false;
    }
  }
  return sizes[0][0] == sizes[1][0] && sizes[0][1] == sizes[1][1] && CompareFileTime(&written[0], &written[1]) == 0;
}

// A 24-bit sRGB copy of an image of another depth that carries its own profile, while colour
// management is on; null otherwise or when it cannot be converted.
HIMAGE TrueColourInSrgb(HIMAGE image) {
  // The source image stays with the caller, which deletes it once it has taken the copy.
  int size = 0;
  if (KIMbpp(image) == 24 || !KimICMGetUseICM() || !KimICMGetImageICCProfile(image, size)) return 0;
  const HIMAGE rgb = KIMCreateImageFast(KIMWidth(image), KIMHeight(image), 24, 0, nullptr);
  if (rgb && KimICMPaletteTosRGB(image, rgb, KIM_ICM_TARGET_SRGB)) return rgb;
  if (rgb) KIMDeleteImage(rgb);
  return 0;
}

// The image reduced to fit the largest monitor, or null when it fits or cannot be reduced.
HIMAGE ReduceToScreen(HIMAGE image, int requestKind, int resizeQuality) {
  // Images of another depth pass through unreduced, which is why Prepare tries the 24-bit
  // conversion first.
  if (KIMbpp(image) != 24) return 0;
  const SIZE screen = GetLargestMonitorSize();
  double limitWidth = screen.cx, limitHeight = screen.cy;
  const double width = KIMWidth(image), height = KIMHeight(image);
  if (limitWidth <= 0 || limitHeight <= 0) return 0;
  if (requestKind == KDA_LOAD_LARGE_PREVIEW) {
    // 6000 x 4000 x 3 is 72,000,000 bytes, under the limit of 134,217,728, and stays whole; 8000 x
    // 6000 x 3 is 144,000,000 and goes on to the size test.
    if (width * height * 3 < kLargePreviewBytes) return 0;
    // Both sides must exceed twice the screen for the doubled limit. On 1920 x 1080, an 8000 x
    // 6000 image is fitted into 3840 x 2160 and becomes 2880 x 2160, while 30000 x 2000 keeps the
    // single limit and becomes 1920 x 128.
    if (width > 2 * limitWidth && height > 2 * limitHeight) {
      limitWidth *= 2;
      limitHeight *= 2;
    }
  }
  if (width <= limitWidth && height <= limitHeight) return 0;
  // The smaller ratio wins so that both sides fit: 6000 x 4000 on 1920 x 1080 gives min(0.32,
  // 0.27), hence 1620 x 1080.
  const double factor = std::min(limitWidth / width, limitHeight / height);
  const int newWidth = std::max(1, static_cast<int>(width * factor + 0.5));
  // The lower bound of 1 matters for very thin images: a height of 5 at factor 0.096 gives 0.48,
  // which would round to 0.
  const int newHeight = std::max(1, static_cast<int>(height * factor + 0.5));
  const HIMAGE reduced = KimCreateImageEx(newWidth, newHeight, 24, 0, 1);
  if (!reduced) return 0;
  if (!IPLResize(image, reduced, newWidth, newHeight, resizeQuality, 1)) {
    KIMDeleteImage(reduced);
    return 0;
  }
  return reduced;
}

}  // namespace

// ---- Entries ----

void CKluPreviewImageCache::Entry::Touch(IKdaItem* fresh) {
  // PickEntry evicts the entry with the smallest value here, so each touch postpones this entry's
  // reuse.
  lastUse = GetTickCount();
  replaced = 0;
  // The item is rebound to the file's present state. An item the caller has just made for the
  // file already tells that state: when it agrees with the held one nothing changed (the
  // suite's own side-file writes touch the photo too), so the file is not read again.
  if (fresh && (fresh == item.Get() || (item && SameFileState(item.Get(), fresh)))) return;
  // Reached when the caller brought no item, or when its item disagrees with the held one in size
  // or write time.
  RebindItem();
}

void CKluPreviewImageCache::Entry::RebindItem() {
  if (!item) return;
  kp::ComPtr<IKdaItem> fresh;
  // The held item is exchanged only for a different one that was really delivered; after a failure
  // the old item stays usable.
  if (item->Rebind(fresh.Put()) == S_OK && fresh && fresh.Get() != item.Get()) item = fresh;
}

// Ends a running request but keeps any image already held. Resetting the quality matters for a
// cancelled upgrade: left at full resolution, it would make EnsureFullResolution return early and
// the small image would never be upgraded.
void CKluPreviewImageCache::Entry::CancelLoad() {
  if (!pending) return;
  KdaNotifyCancelOperation(pending);
  // With the operation forgotten, a notice that still arrives for it fails the comparison in
  // OnNotify and its data is freed there.
  pending = nullptr;
  // An upgrade that never came leaves the held image at the kind it was asked with.
  if (quality == kFullResolution && requestKind != kFullResolution && !replaced) quality = requestKind;
}

// Empties the entry for reuse. The notify handle, context, request kind and resize quality
// survive, so Load can start again without another Init.
void CKluPreviewImageCache::Entry::Clear() {
  CancelLoad();
  kind = 0;
  path.Reset();
  item.Reset();
  filePath[0] = 0;
  // The record's object of a still image or an animation is `image`, deleted here once.
  if (image) {
    // The record must let go of the image before KdaFreeLoadedImage runs below, or the same object
    // would be released twice.
    if (record.object == reinterpret_cast<void*>(image)) record = KdaLoadedImage{};
    KIMDeleteImage(image);
    image = 0;
  }
  KdaFreeLoadedImage(&record);
  record = KdaLoadedImage{};
  lastUse = 0;
  rotation = -1;
  quality = 0;
  completed = 0;
}

// With mode 0 the file must also carry the write time noted at loading; any other mode accepts the
// file in whatever state. After a photo is edited, mode 0 no longer finds its entry but mode 1
// does, which is how Request finds outdated copies to clear. An empty entry matches nothing.
bool CKluPreviewImageCache::Entry::Matches(IKluPath* other, int mode, IKdaItem* known) {
  if (!other || !path || kind == 0) return false;
  kp::ComPtr<IKdaItem> candidate(known);
  if (!candidate && FAILED(other->CreateItem(context, candidate.Put(), kItemFlags, nullptr))) return false;
  bool same = path->IsEqual(other) == S_OK;
  // Different path objects can lead to the same file, so the file names decide when the objects do
  // not compare equal.
  if (!same && filePath[0]) {
    wchar_t otherPath[260] = {};
    same = SUCCEEDED(candidate->GetFilePath(otherPath, 260)) && SameFile(otherPath, filePath);
  }
  if (!same || mode != 0) return same;
  FILETIME created{}, modified{};
  if (FAILED(candidate->GetFileTimes(&created, &modified))) return false;
  return modified.dwLowDateTime == fileTime.dwLowDateTime && modified.dwHighDateTime == fileTime.dwHighDateTime;
}

// On failure the pending operation is left as it was. Callers cancel or clear the entry
// beforehand, since a second request would overwrite the only handle to the first.
bool CKluPreviewImageCache::Entry::StartRequest(int kindToAsk) {
  KdaOperation* operation = nullptr;
  if (FAILED(item->RequestImage(context, kindToAsk, notify, &operation))) return false;
  pending = operation;
  return true;
}

// Takes ownership of the delivered image: each step that makes a new image deletes its
// predecessor, and the last one becomes the entry's image.
void CKluPreviewImageCache::Entry::Prepare(HIMAGE delivered) {
  const DWORD space = KimICMGetImageColorspace(delivered);
  if (space == 3 || space == 5) KimICMConvertImageToSpace(delivered, 0);
  // The test uses the quality of this particular request, not the entry's general request kind,
  // because an upgrade may have asked for something else.
  if (!KeepsDeliveredSize(quality)) {
    if (const HIMAGE converted = TrueColourInSrgb(delivered)) {
      KIMDeleteImage(delivered);
      delivered = converted;
    }
    if (const HIMAGE reduced = ReduceToScreen(delivered, quality, resizeQuality)) {
      KIMDeleteImage(delivered);
      delivered = reduced;
    }
  }
  // During an upgrade the smaller image stays available up to this point.
  if (image) KIMDeleteImage(image);
  image = delivered;
  record.object = reinterpret_cast<void*>(image);
  // Marks the angle as unknown, since turns made to the previous image do not apply to these
  // pixels.
  rotation = -1;
  replaced = 1;
}

HRESULT CKluPreviewImageCache::Entry::Notified(void* entry, tagKdaContext*, int32_t code, KdaOperation* operation,
                                               void* data) {
  return static_cast<Entry*>(entry)->OnNotify(code, operation, data);
}

HRESULT CKluPreviewImageCache::Entry::OnNotify(int32_t code, KdaOperation* operation, void* data) {
  if (code != KDA_EVENT_LOADED) return S_OK;
  auto* record_data = static_cast<KdaLoadedImage*>(data);
  if (!record_data) return S_OK;
  // The delivered record is taken whole; the media layer frees what a record still holds.
  KdaLoadedImage delivered = std::exchange(*record_data, KdaLoadedImage{});
  // The data was already moved out of the sender's record, so this branch has to free it itself.
  if (operation != pending || !pending) {
    // Cancelled or superseded: nothing of it stays.
    KdaFreeLoadedImage(&delivered);
    return S_OK;
  }
  replaced = 0;
  kind = static_cast<int>(delivered.kind);
  // Kind 0 needs no object and counts as a valid answer; any other kind without an object is a
  // failed load.
  const bool held = kind == 0 || delivered.object != nullptr;
  if (kind == KDA_LOADED_IMAGE && held) {
    Prepare(reinterpret_cast<HIMAGE>(delivered.object));
  } else if (kind == 3 && held) {
    // Animations are taken as delivered, without the colour conversion and reduction that still
    // images get in Prepare.
    if (image) KIMDeleteImage(image);
    image = reinterpret_cast<HIMAGE>(delivered.object);
    record.object = delivered.object;
  } else if (kind != 0 && held) {
    // Documents, FLIC decoders, sounds and videos: the record keeps the delivered object.
    KdaFreeLoadedImage(&record);
    record.object = delivered.object;
  }
  if (held) {
    record.kind = delivered.kind;
    record.owningThread = delivered.owningThread;
  } else {
    KdaFreeLoadedImage(&delivered);
  }
  // Cleared before the owner is told, so that windows asking during the call see a finished load,
  // and so that Clear does not cancel an operation that has already ended.
  pending = nullptr;
  // After a failed load the owner is still told, but with an emptied entry of kind 0.
  if (!held) Clear();
  owner->OnLoaded(this);
  // Set only after the windows have been told, so it still reads 0 during their OnImageReady call
  // for this load.
  completed = 1;
  return S_OK;
}

// The old image is deleted only once the turned copy exists; a failure leaves the image and the
// recorded angle untouched.
bool CKluPreviewImageCache::Entry::TurnBy(int degrees) {
  const HIMAGE turned = KIMRotateImage(image, degrees, 0, nullptr);
  if (!turned) return false;
  KIMDeleteImage(image);
  image = turned;
  record.object = reinterpret_cast<void*>(image);
  return true;
}

// The angle is absolute, and the image is turned by the difference to the recorded one. FALSE also
// means that the image already stood at that angle.
BOOL CKluPreviewImageCache::Entry::RotateTo(int degrees, BOOL fromFileOrientation) {
  if (kind != KDA_LOADED_IMAGE || !image) return FALSE;
  // If the file's flag gives 90, the unturned pixels count as standing at -90; a request for 0
  // then turns them by 0 - (-90) = 90.
  if (rotation == -1) rotation = fromFileOrientation ? -KimGetRotateAngleFromFlag(image) : 0;
  if (degrees == rotation || !TurnBy(degrees - rotation)) return FALSE;
  rotation = degrees;
  return TRUE;
}

BOOL CKluPreviewImageCache::Entry::RotateLeft() {
  if (kind != KDA_LOADED_IMAGE || !image || !TurnBy(-90)) return FALSE;
  rotation = (rotation == -1 ? 0 : rotation) - 90;
  // Keeps the angle from growing without end: -360 is still allowed, and one more turn gives -450,
  // stored as -90.
  if (rotation < -360) rotation += 360;
  return TRUE;
}

BOOL CKluPreviewImageCache::Entry::RotateRight() {
  if (kind != KDA_LOADED_IMAGE || !image || !TurnBy(90)) return FALSE;
  rotation = (rotation == -1 ? 0 : rotation) + 90;
  // Mirrors the left turn: 360 stays, 450 becomes 90.
  if (rotation > 360) rotation -= 360;
  return TRUE;
}

// Asks for the full image when the held one is smaller than the file. With force, it reloads
// whatever is held; the old image stays until the new one arrives.
void CKluPreviewImageCache::Entry::EnsureFullResolution(BOOL force, BOOL quick) {
  if (kind != KDA_LOADED_IMAGE || !image || !path) return;
  if (!force && quality == kFullResolution) return;
  kp::ComPtr<IKdaItem> fresh;
  if (FAILED(path->CreateItem(context, fresh.Put(), quick ? kQuickItemFlags : kItemFlags, nullptr))) return;
  wchar_t freshPath[260] = {};
  // The path may meanwhile lead to another file; its data must not be mixed into this entry.
  if (FAILED(fresh->GetFilePath(freshPath, 260)) || !SameFile(freshPath, filePath)) return;
  item = fresh;
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  if (FAILED(item->GetImageInfo(&type, &width, &height, &bits, &previewFlags))) return;
  FILETIME created{};
  // The noted write time moves on with the new item, because Matches compares against it.
  item->GetFileTimes(&created, &fileTime);
  if (type != KDA_LOADED_IMAGE) return;
  if (force) {
    CancelLoad();
    // Quality 0 is among the kinds that Prepare leaves at their delivered size.
    if (StartRequest(KDA_LOAD_FULL)) quality = 0;
    return;
  }
  const int heldWidth = KIMWidth(image), heldHeight = KIMHeight(image);
  // Swapped sides count as equal because the held image may have been turned by 90 degrees: 4000 x
  // 6000 in memory is already the full 6000 x 4000 file.
  if ((heldWidth == width && heldHeight == height) || (heldWidth == height && heldHeight == width)) {
    quality = kFullResolution;
  } else if (heldWidth < width || heldHeight < height) {
    CancelLoad();
    if (StartRequest(kFullResolution)) {
      quality = kFullResolution;
      // Records that the upgrade has not arrived yet, which lets CancelLoad fall back to the
      // earlier quality.
      replaced = 0;
    }
  }
}

// ---- The cache ----

BOOL CKluPreviewImageCache::Init(tagKdaContext* context, CKluCoordinator* coordinator, int count, BOOL listen) {
  // A repeated call succeeds without applying its arguments; Release must come first to change
  // them.
  if (entries_) return 1;
  if (!context || count <= 0) return 0;
  std::unique_ptr<Entry[]> entries(new (std::nothrow) Entry[count]);
  if (!entries) return 0;
  for (int i = 0; i < count; ++i) {
    Entry& entry = entries[i];
    entry.owner = this;
    entry.context = context;
    // The callback receives the entry's address, so entries must not move. Handing the array to
    // the member below transfers only the pointer.
    entry.notify = KdaNotifyCreateFromCallback(context, &Entry::Notified, &entry);
    if (!entry.notify) {
      // Only the handles made before the failure are closed; the array itself is freed by its
      // local owner.
      for (int j = 0; j < i; ++j) KdaNotifyClose(entries[j].notify);
      return 0;
    }
  }
  context_ = context;
  entries_ = std::move(entries);
  count_ = count;
  coordinator_ = coordinator;
  // Registered once the entries stand, so that a failed start leaves no listener behind.
  listen_ = listen && coordinator;
  if (listen_) coordinator_->AddListener(&events_);
  return 1;
}

void CKluPreviewImageCache::Release() {
  if (!entries_) return;
  if (listen_) coordinator_->RemoveListener(&events_);
  listen_ = 0;
  coordinator_ = nullptr;
  current_ = nullptr;
  for (int i = 0; i < count_; ++i) {
    // Each entry is cleared before its handle is closed, so that a running request is cancelled
    // while the handle still exists.
    entries_[i].Clear();
    KdaNotifyClose(entries_[i].notify);
  }
  entries_.reset();
  count_ = 0;
  deferredPath_.Reset();
  customizers_.clear();
  context_ = nullptr;
}

// The registration is the address of the list node, which stays valid while other nodes come and
// go. Release empties the list and ends all registrations.
CKluPreviewImageCache::Registration CKluPreviewImageCache::AddCustomize(Customize* customize) {
  if (!customize) return nullptr;
  customizers_.push_back(Node{customize, false});
  return &customizers_.back();
}

void CKluPreviewImageCache::RemoveCustomize(Registration registration) {
  for (auto it = customizers_.begin(); it != customizers_.end(); ++it) {
    if (&*it != registration) continue;
    // A node met while the windows are told is only marked; the walk's end removes it.
    if (walking_) {
      it->removed = true;
    } else {
      customizers_.erase(it);
    }
    return;
  }
}

// Calls every registered window and tolerates changes to the list by the windows themselves. Walks
// can nest, for instance when a window makes a new request from its callback, so marked nodes are
// erased only when the outermost walk ends. A window added during a walk is appended and still
// reached by it.
template <typename F>
void CKluPreviewImageCache::Tell(F call) {
  ++walking_;
  for (Node& node : customizers_) {
    if (!node.removed) call(node.customize);
  }
  if (--walking_ == 0) customizers_.remove_if([](const Node& node) { return node.removed; });
}

// The caller owns the returned reference, hence the Attach at the call sites; null means the item
// could not be made.
IKdaItem* CKluPreviewImageCache::CreateItem(IKluPath* path, int flags) {
  IKdaItem* item = nullptr;
  const int32_t creation = (flags & kQuickItem) ? kQuickItemFlags : kItemFlags;
  if (FAILED(path->CreateItem(context_, &item, creation, nullptr))) return nullptr;
  return item;
}

// Fills the entry with the file, or only touches it when it already holds that file. True does not
// mean that an image is present: it may still be pending, or the file may have no image
// information.
bool CKluPreviewImageCache::Load(Entry* entry, IKluPath* path, IKdaItem* item) {
  if (!path || entry->path.Get() == path) {
    entry->Touch(item);
    return true;
  }
  kp::ComPtr<IKdaItem> held(item);
  if (!held && FAILED(path->CreateItem(context_, held.Put(), kItemFlags, nullptr))) return false;
  wchar_t filePath[260] = {};
  if (FAILED(held->GetFilePath(filePath, 260))) return false;
  if (entry->filePath[0] && SameFile(filePath, entry->filePath)) {
    entry->Touch(held.Get());
    return true;
  }
  entry->Clear();
  entry->item = held;
  // wcsncpy fills the rest of the 259 characters with zeros, so nothing of a longer earlier path
  // remains.
  wcsncpy(entry->filePath, filePath, 259);
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  // The kind stays 0 from the Clear above, so later searches do not match this entry and PickEntry
  // treats it as free.
  if (FAILED(held->GetImageInfo(&type, &width, &height, &bits, &previewFlags))) {
    // Nothing to ask for: the windows show the empty picture.
    entry->path = kp::ComPtr<IKluPath>(path);
    entry->Touch(held.Get());
    return true;
  }
  // Set before the image arrives, so that the entry counts as occupied while loading; OnNotify
  // later replaces it with the delivered kind.
  entry->kind = type;
  FILETIME created{};
  if (type != 0) held->GetFileTimes(&created, &entry->fileTime);
  if (type < 0 || type > 6 || !entry->StartRequest(entry->requestKind)) {
    entry->Clear();
    return false;
  }
  // Prepare reads this on delivery to decide whether the image may be reduced.
  entry->quality = entry->requestKind;
  entry->path = kp::ComPtr<IKluPath>(path);
  entry->Touch(held.Get());
  return true;
}

CKluPreviewImageCache::Entry* CKluPreviewImageCache::FindEntry(IKluPath* path, IKdaItem* item) {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].Matches(path, 0, item)) return &entries_[i];
  }
  return nullptr;
}

// Prefers an empty entry, then the least recently used one. With last uses 500, 200 and 900 and
// the second one kept, the first is chosen. The result is null when the kept entry is the only
// one.
CKluPreviewImageCache::Entry* CKluPreviewImageCache::PickEntry(const Entry* keep) {
  Entry* oldest = nullptr;
  for (int i = 0; i < count_; ++i) {
    Entry* entry = &entries_[i];
    if (entry->kind == 0 && entry != keep) return entry;
    if (entry != keep && (!oldest || entry->lastUse < oldest->lastUse)) oldest = entry;
  }
  return oldest;
}

void CKluPreviewImageCache::Select(Entry* entry) {
  current_ = entry;
  entry->completed = 0;
  Tell([entry](Customize* c) { c->OnSelect(entry); });
  // A cached image is announced at once; for a pending one, OnLoaded does it on arrival.
  if (!entry->pending) Tell([entry](Customize* c) { c->OnImageReady(entry); });
}

void CKluPreviewImageCache::LeaveCurrent() {
  // The selection is dropped before the windows are told, so a callback does not find the old
  // entry still current.
  Entry* entry = std::exchange(current_, nullptr);
  if (!entry) return;
  Tell([](Customize* c) { c->OnClear(0); });
  if (IsSoundOrVideo(entry->kind)) entry->Clear();
}

void CKluPreviewImageCache::Request(IKluPath* path, int flags) {
  if (!entries_ || !path) return;
  if (batchDepth_ > 0) {
    // During a batch nothing is loaded; each new request replaces the remembered path, so only the
    // last one is carried out at the end.
    LeaveCurrent();
    deferredPath_ = kp::ComPtr<IKluPath>(path);
    return;
  }
  kp::ComPtr<IKdaItem> item;
  item.Attach(CreateItem(path, flags));
  if (!item) return;
  // The file is already shown in its present state, so no window is told again.
  if (current_ && current_->Matches(path, 0, item.Get())) {
    current_->Touch(item.Get());
    return;
  }
  LeaveCurrent();
  if (Entry* entry = FindEntry(path, item.Get())) {
    if (flags & kCancelUpgrades) {
      for (int j = 0; j < count_; ++j) {
        // A pending entry that already has an image is waiting for an upgrade; first loads have no
        // image yet and go on.
        if (entries_[j].pending && entries_[j].image) entries_[j].CancelLoad();
      }
    }
    entry->Touch(item.Get());
    Select(entry);
    return;
  }
  // A miss: the file's changed copies go, and so does every running request, so that the
  // media worker serves the file the user waits for first.
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].Matches(path, 1, item.Get())) entries_[i].Clear();
  }
  Entry* chosen = PickEntry(nullptr);
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].pending) entries_[i].Clear();
  }
  // Set before loading so that a failure passes through LeaveCurrent, which tells the windows to
  // clear.
  current_ = chosen;
  if (Load(chosen, path, item.Get())) {
    Select(chosen);
  } else {
    LeaveCurrent();
  }
}

void CKluPreviewImageCache::RequestFile(const wchar_t* path) {
  kp::ComPtr<IKluPath> location;
  if (path && SUCCEEDED(KluCreateShellPathFromPath(path, location.Put()))) Request(location.Get(), 0);
}

// Does nothing while no window is registered; the first live registration is enough to pass the
// request on once.
void CKluPreviewImageCache::RequestIfObserved(IKluPath* path, int flags) {
  for (const Node& node : customizers_) {
    if (!node.removed) return Request(path, flags);
  }
}

void CKluPreviewImageCache::Prefetch(IKluPath* path, int flags) {
  if (!entries_ || !path || batchDepth_ > 0) return;
  kp::ComPtr<IKdaItem> item;
  item.Attach(CreateItem(path, flags));
  if (!item) return;
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  if (FAILED(item->GetImageInfo(&type, &width, &height, &bits, &previewFlags)) || IsSoundOrVideo(type)) return;
  if (Entry* entry = FindEntry(path, item.Get())) {
    entry->Touch(item.Get());
    return;
  }
  // The only entry is in use by the selection and cannot be given to a background load.
  if (count_ == 1 && current_) return;
  Entry* chosen = PickEntry(current_);
  // The selection is unchanged and no window is told; a later Request finds the entry through
  // FindEntry.
  if (chosen) Load(chosen, path, item.Get());
}

// Still images, animations and documents stay cached for a quick return unless the caller asks to
// free them.
void CKluPreviewImageCache::Deselect(BOOL redraw, BOOL free) {
  Entry* entry = std::exchange(current_, nullptr);
  if (!entry) return;
  Tell([redraw](Customize* c) { c->OnClear(redraw); });
  if (free || IsSoundOrVideo(entry->kind)) entry->Clear();
}

void CKluPreviewImageCache::FreeAllButCurrent() {
  for (int i = 0; i < count_; ++i) {
    if (&entries_[i] != current_) entries_[i].Clear();
  }
}

void CKluPreviewImageCache::FreeMediaEntries() {
  for (int i = 0; i < count_; ++i) {
    Entry& entry = entries_[i];
    if (&entry != current_ && entry.kind >= 4 && entry.kind <= 6) entry.Clear();
  }
}

void CKluPreviewImageCache::WaitForCurrent() {
  while (current_ && current_->pending) {
    KdaCheckForEvents(0);
    // Handling events may finish the load or change the selection, so both are tested again before
    // sleeping.
    if (current_ && current_->pending) Sleep(200);
  }
}

void CKluPreviewImageCache::SetRequestKind(int kind) {
  // Affects later loads only; images already held are not fetched again.
  for (int i = 0; i < count_; ++i) entries_[i].requestKind = kind;
}

void CKluPreviewImageCache::SetResizeQuality(int quality) {
  // Read when an image is delivered, so it also applies to requests still running.
  for (int i = 0; i < count_; ++i) entries_[i].resizeQuality = quality;
}

void CKluPreviewImageCache::OnLoaded(Entry* entry) {
  // Prefetched files arrive silently; their windows are told only once they are selected.
  if (entry != current_) return;
  Tell([entry](Customize* c) { c->OnImageReady(entry); });
  // The pages' in-memory pictures that waited for this preview.
  RetryMemoryImageRequests();
}

void CKluPreviewImageCache::OnBatchOperation(BOOL begin) {
  if (begin) {
    // Only the outermost begin does the work; nested ones just raise the depth.
    if (batchDepth_++ > 0) return;
    deferredPath_.Reset();
    if (Entry* entry = current_) {
      if (entry->pending || (entry->kind >= 4 && entry->kind <= 6)) {
        // The path is saved before Clear below resets it, so that the file can be requested again
        // after the batch.
        deferredPath_ = entry->path;
        // With no current entry left, FreeMediaEntries below also reaches this one, including kind
        // 4, which the next lines do not clear.
        current_ = nullptr;
        Tell([](Customize* c) { c->OnClear(0); });
        if (entry->pending || IsSoundOrVideo(entry->kind)) entry->Clear();
      }
    }
    // No file stays open by a decoder or a graph while the batch runs.
    FreeMediaEntries();
    return;
  }
  // An end without a begin is ignored, and inner ends only lower the depth.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // The path is there if the selection was dropped at the start or a request came during the
  // batch; otherwise the shown image simply stays.
  if (kp::ComPtr<IKluPath> path = std::move(deferredPath_)) Request(path.Get(), 0);
}
