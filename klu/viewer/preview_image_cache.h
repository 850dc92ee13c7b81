// SPDX-License-Identifier: GPL-3.0-or-later
// The large images of a few files kept ready for a preview window: the one shown now and the
// ones the window expects next. Images are asked of the media layer in the background; the
// registered windows hear when an entry becomes current, when its image is there and when none
// is current any more. During batch operations the cache lets go of files a batch may need.
// Every operation runs on the thread that owns the media context.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/media_loader.h"
#include "klu/shell/options/options_record.h"
#include "platform/com/unknown.h"

struct tagKdaContext;
struct KdaNotify;
struct KdaOperation;

class CKluPreviewImageCache {
 public:
  // Request kinds handed to the media layer; the last one asks for the full resolution.
  static constexpr int kDefaultRequestKind = 4;
  static constexpr int kFullResolution = 5;
  // Request flags.
  static constexpr int kQuickItem = 1;         // the item is made with quick creation
  static constexpr int kCancelUpgrades = 2;    // a hit cancels the running requests of held images

  class Entry;

  // A registered window.
  class Customize {
   public:
    virtual ~Customize() = default;
    // The entry became current; its image may still be loading.
    virtual void OnSelect(Entry* entry) = 0;
    // The current entry's image is there.
    virtual void OnImageReady(Entry* entry) = 0;
    // No entry is current any more.
    virtual void OnClear(BOOL redraw) = 0;
  };
  using Registration = void*;

  class Entry {
   public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // Animations, FLIC, sounds and videos.
    BOOL WantsMediaBar() const { return kind >= 3 && kind <= 6; }
    // Asks for the file's full resolution when the held still image is smaller; with `force`
    // reloads it at its delivered size (request kind 0).
    void EnsureFullResolution(BOOL force, BOOL quick);
    // Cancels a running request, keeping the image held.
    void CancelLoad();
    // Takes an up-to-date item object for the file when the item gives a new one.
    void RebindItem();
    // Turns the held still image to `degrees` from the delivered picture (or, with
    // `fromFileOrientation`, from the picture the stored orientation asks for on the first
    // turn); 1 when the image changed.
    BOOL RotateTo(int degrees, BOOL fromFileOrientation);
    // A quarter turn anticlockwise or clockwise from the rotation held.
    BOOL RotateLeft();
    BOOL RotateRight();

    tagKdaContext* context = nullptr;
    KdaNotify* notify = nullptr;
    int requestKind = kDefaultRequestKind;
    KdaOperation* pending = nullptr;
    DWORD lastUse = 0;
    kp::ComPtr<IKluPath> path;
    kp::ComPtr<IKdaItem> item;
    wchar_t filePath[260] = {};
    KdaLoadedImage record{};
    // 0 free; else the item's media kind, then the delivered record's.
    int kind = 0;
    FILETIME fileTime{};
    HIMAGE image = 0;
    int rotation = -1;
    BOOL replaced = 0;
    int quality = 0;
    int resizeQuality = 1;
    BOOL completed = 0;

    // The callback of the entry's notification object: the media layer calls it with the entry.
    static HRESULT Notified(void* entry, tagKdaContext*, int32_t code, KdaOperation* operation, void* data);

   private:
    friend class CKluPreviewImageCache;
    // Stamps the use and rebinds the item; `fresh`, when given, is an item just made for the
    // entry's file.
    void Touch(IKdaItem* fresh = nullptr);
    void Clear();
    // 1 when the entry holds the file (mode 0 also needs its last-write time unchanged).
    bool Matches(IKluPath* other, int mode, IKdaItem* known);
    bool StartRequest(int kindToAsk);
    // Turns the held image by `degrees` more; false when it cannot be turned.
    bool TurnBy(int degrees);
    void Prepare(HIMAGE delivered);
    HRESULT OnNotify(int32_t code, KdaOperation* operation, void* data);

    CKluPreviewImageCache* owner = nullptr;
  };

  CKluPreviewImageCache() = default;
  ~CKluPreviewImageCache() { Release(); }
  CKluPreviewImageCache(const CKluPreviewImageCache&) = delete;
  CKluPreviewImageCache& operator=(const CKluPreviewImageCache&) = delete;

  // 1 at once when already made; 0 when the entries or their notification objects cannot be made.
  // With `listen` the cache hears the coordinator's batch operations (at once when one runs).
  BOOL Init(tagKdaContext* context, CKluCoordinator* coordinator, int count, BOOL listen);
  void Release();

  // Null for a null window.
  Registration AddCustomize(Customize* customize);
  void RemoveCustomize(Registration registration);

  // Makes the file current, from an entry that holds it or by loading it.
  void Request(IKluPath* path, int flags);
  void RequestFile(const wchar_t* path);
  // Request only when a window is registered.
  void RequestIfObserved(IKluPath* path, int flags);
  // Loads the file into a spare entry without making it current.
  void Prefetch(IKluPath* path, int flags);
  void Deselect(BOOL redraw, BOOL free);
  void FreeAllButCurrent();
  // Clears every entry but the current one that holds a FLIC, a sound or a video.
  void FreeMediaEntries();
  // Lets the media layer deliver until the current entry's request settles.
  void WaitForCurrent();
  void SetRequestKind(int kind);
  void SetResizeQuality(int quality);
  // The first batch operation begins (1) or the last one ends (0).
  void OnBatchOperation(BOOL begin);

  Entry* GetCurrent() const { return current_; }
  Entry* GetEntry(int index) const { return index >= 0 && index < count_ ? &entries_[index] : nullptr; }
  int GetCount() const { return count_; }

 private:
  // Hands the coordinator's batch operations to the cache.
  class CacheEvents : public CKluCoordinator::Events {
   public:
    explicit CacheEvents(CKluPreviewImageCache* cache) : cache_(cache) {}
    void OnBatchOperation(bool begin) override { cache_->OnBatchOperation(begin); }

   private:
    CKluPreviewImageCache* cache_;
  };
  struct Node {
    Customize* customize;
    bool removed;
  };
  IKdaItem* CreateItem(IKluPath* path, int flags);
  bool Load(Entry* entry, IKluPath* path, IKdaItem* item);
  // The first free entry, else the least recently used one; never `keep`.
  Entry* PickEntry(const Entry* keep);
  // The entry holding the location (compare mode 0), or null.
  Entry* FindEntry(IKluPath* path, IKdaItem* item);
  void Select(Entry* entry);
  void LeaveCurrent();
  void OnLoaded(Entry* entry);
  template <typename F>
  void Tell(F call);

  std::unique_ptr<Entry[]> entries_;
  int count_ = 0;
  Entry* current_ = nullptr;
  tagKdaContext* context_ = nullptr;
  CKluCoordinator* coordinator_ = nullptr;
  CacheEvents events_{this};
  BOOL listen_ = 0;
  std::list<Node> customizers_;
  int walking_ = 0;
  int batchDepth_ = 0;
  kp::ComPtr<IKluPath> deferredPath_;
};
