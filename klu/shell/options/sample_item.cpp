// SPDX-License-Identifier: GPL-3.0-or-later
// The sample photo the preference pages and the information panels fill their token templates
// with: the browser's photo that shows the most of what templates use.
#include <bitset>

#include "kba/folder_items.h"
#include "klu/shell/options/options_record.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"

namespace {

// What a photo must hold to fill templates well: readable metadata, camera data, texts, the
// further metadata and a GPS position.
constexpr uint32_t kTemplateInformation = KDA_ITEM_METADATA_READABLE | KDA_ITEM_CAMERA_DATA |
                                          KDA_ITEM_TEXT_DESCRIPTION | KDA_ITEM_METADATA_89 | KDA_ITEM_GPS;
// How long the walk over the browser's items may look for a better photo.
constexpr DWORD kWalkMs = 250;
// Items made for reading their information.
constexpr uint32_t kItemFlags = 5;

// The best photo seen so far and how much of the information it holds.
class SampleSearch {
 public:
  explicit SampleSearch(IKdaFolder& folder) : folder_(folder) {}

  // True when the node's photo holds everything, which ends the search.
  bool Offer(KDAITEM node) {
    kp::ComPtr<IKdaItem> item;
    if (!node || FAILED(folder_.GetItem(node, item.Put(), kItemFlags)) || !item) return false;
    uint32_t flags = 0;
    if (FAILED(item->TestFlags(kTemplateInformation, &flags))) flags = 0;
    flags &= kTemplateInformation;
    const int score = static_cast<int>(std::bitset<32>(flags).count());
    if (!best_ || score > score_) {
      best_ = item;
      score_ = score;
    }
    return flags == kTemplateInformation;
  }
  kp::ComPtr<IKdaItem> Best() const { return best_; }

 private:
  IKdaFolder& folder_;
  kp::ComPtr<IKdaItem> best_;
  int score_ = -1;
};

// The first node of the folder's list, null when the list is empty.
KDAITEM FirstNode(IKdaFolder& folder, int32_t list) {
  KDAITEM node = nullptr;
  KDAPOSITION position = nullptr;
  return folder.GetNextItem(&node, &position, list) == S_OK ? node : nullptr;
}

kp::ComPtr<IKdaItem> BrowserSample(CKluCoordinator::FocusedItemSource& source) {
  IUnknown* unknown = nullptr;
  const KDAITEM focused = source.GetFocusedItem(&unknown);
  kp::ComPtr<IKdaFolder> folder;
  if (!unknown || FAILED(unknown->QueryInterface(IID_IKdaFolder, folder.PutVoid())) || !folder) {
    return {};
  }
  const KDAITEM first = FirstNode(*folder.Get(), KDA_LIST_ITEMS);
  if (!first) return {};
  SampleSearch search(*folder.Get());
  if (search.Offer(focused)) return search.Best();
  const int32_t list = FirstNode(*folder.Get(), KDA_LIST_SELECTION) ? KDA_LIST_SELECTION : KDA_LIST_ITEMS;
  const DWORD start = ::GetTickCount();
  KDAITEM node = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&node, &position, list) == S_OK && node) {
    if (search.Offer(node) || ::GetTickCount() - start >= kWalkMs) break;
  }
  if (!search.Best()) search.Offer(first);
  return search.Best();
}

}  // namespace

bool CKluCoordinator::GetSampleMediaItem(IKdaItem** item) {
  if (!item) return false;
  *item = nullptr;
  kp::ComPtr<IKdaItem> sample;
  if (auto* source = dynamic_cast<FocusedItemSource*>(GetMainOrFirstBrowser())) sample = BrowserSample(*source);
  if (!sample && sharedPreview) sample = kp::ComPtr<IKdaItem>(sharedPreview->GetCurrentItem());
  if (!sample) return false;
  *item = sample.Get();
  (*item)->AddRef();
  return true;
}
