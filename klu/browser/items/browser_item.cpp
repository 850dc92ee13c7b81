// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/browser_item.h"

#include <array>
#include <new>

#include "kba/kim_info.h"
#include "klu/shell/options/options_record.h"

namespace klu::browser {
namespace {

// What each metadata mark needs in the item's flags.
struct MarkFlag {
  int kind;
  uint32_t flag;
};
// The two-state mark asks for two flags at once: CollectParts shows it on KDA_ITEM_ZOMBIE alone,
// but both have to be in the mask of its single TestFlags call.
constexpr MarkFlag kMarkFlags[] = {
    {kPartTextMark, KDA_ITEM_TEXT_DESCRIPTION}, {kPartCameraMark, KDA_ITEM_CAMERA_DATA},
    {kPartVoiceNoteMark, KDA_ITEM_AUDIO_NOTE},  {kPartTwoStateMark, KDA_ITEM_ZOMBIE | KDA_ITEM_ANSWERS_FLAGS},
    {kPartKeywordsMark, KDA_ITEM_METADATA_89},  {kPartBackupMark, KDA_ITEM_BACKUP_EXISTS},
    {kPartSignatureMark, KDA_ITEM_METADATA_92}, {kPartGpsMark, KDA_ITEM_GPS},
};

// Zero for a kind without a metadata flag, so CollectParts can OR the result of every part into
// its mask without asking for anything extra.
uint32_t MarkFlagOf(int kind) {
  for (const MarkFlag& mark : kMarkFlags) {
    if (mark.kind == kind) return mark.flag;
  }
  return 0;
}

constexpr size_t kLabelNameCharacters = 255;

// The fixed places of the marks along the top of the picture: kind, offset and width.
struct MarkPlace {
  int kind;
  int offset;
  int width;
};
// Each offset is the previous offset plus the previous width: the camera mark takes 0 to 14, the
// text mark starts at 15, and the last mark ends at 112. A changed width moves every later offset.
constexpr std::array<MarkPlace, 8> kMarkRow = {{
    {kPartCameraMark, 0, 15},
    {kPartTextMark, 15, 14},
    {kPartKeywordsMark, 29, 14},
    {kPartVoiceNoteMark, 43, 14},
    {kPartBackupMark, 57, 14},
    {kPartSignatureMark, 71, 14},
    {kPartGpsMark, 85, 14},
    {kPartTwoStateMark, 99, 14},
}};

// Right and bottom of the box belong to it, hence the -1. In a picture from 0 to 99 the GPS mark
// (85 to 98) fits, while the two-state mark (99 to 112) does not.
bool Inside(const RECT& box, int x, int y, int width, int height) {
  return x >= box.left && y >= box.top && x + width - 1 <= box.right && y + height - 1 <= box.bottom;
}

// Only for information-text parts: in a part of another kind `data` may be a column index, not a
// pointer.
KdaDataSlot* SlotOf(const BrowserItemPart& part) { return reinterpret_cast<KdaDataSlot*>(part.data); }

}  // namespace

// The control detaches the item before it ends it; the folder may be gone by then.
CKluBrowserItem::~CKluBrowserItem() { ClearParts(); }

int CKluBrowserItem::GetTooltipRegion(int kind) const {
  switch (kind) {
    case kPartTextMark:
    case kPartCameraMark:
    case kPartKeywordsMark:
    case kPartColorLabel:
    case kPartGpsMark:
      return kind;
    default:
      return 0;
  }
}

std::wstring CKluBrowserItem::GetInfoTemplate() const {
  return coordinator ? coordinator->GetInfoString() : std::wstring();
}

bool CKluBrowserItem::GetTooltipText(IKdaItem* item, int region, std::wstring& text) const {
  // A mark's own template wins, then the coordinator's general tooltip; without a coordinator the
  // template is empty. `text` is overwritten even when the result is false.
  const wchar_t* mark = MarkTooltipTemplate(region);
  const std::wstring tooltip_template = mark ? mark : coordinator ? coordinator->GetToolTipString() : L"";
  text = ExpandTooltipText(item, tooltip_template);
  return !text.empty();
}

// --- the part list ---

bool CKluBrowserItem::AddPart(int x, int y, int width, int height, int kind, uint32_t parameter, uintptr_t data) {
  const BrowserItemPart part{x, y, width, height, kind, parameter, data};
  // A derived layout can refuse a part here. SetPart, which appends through this method, does not
  // pass the refusal on.
  if (!CanAddPart(part)) return false;
  parts_.push_back(part);
  return true;
}

bool CKluBrowserItem::AddPartAtFront(int x, int y, int width, int height, int kind, uint32_t parameter,
                                     uintptr_t data) {
  const BrowserItemPart part{x, y, width, height, kind, parameter, data};
  if (!CanAddPart(part)) return false;
  // The front of the list is drawn first, so this part lies under the others, and HitTestPart
  // reaches it last.
  parts_.push_front(part);
  return true;
}

void CKluBrowserItem::SetPart(int kind, int x, int y, int width, int height, uint32_t parameter) {
  for (BrowserItemPart& part : parts_) {
    if (part.kind != kind) continue;
    part.x = x;
    part.y = y;
    part.width = width;
    part.height = height;
    part.parameter = parameter;
    // `data` is left alone, so an information-text part keeps its folder slot and the texts cached
    // there when the layout moves it.
    OnPartChanged(part);
    return;
  }
  AddPart(x, y, width, height, kind, parameter);
}

void CKluBrowserItem::ClearParts() {
  // Folder slots are not freed here; DetachFolder does that and needs the parts still in the list.
  // Called from the destructor, this reaches the base hook, not a derived override.
  for (BrowserItemPart& part : parts_) OnPartRemoved(part);
  parts_.clear();
}

void CKluBrowserItem::AddMarkRow(const RECT& picture, bool file_icon, SIZE icon_size) {
  for (const MarkPlace& place : kMarkRow) {
    const int x = picture.left + place.offset;
    if (Inside(picture, x, picture.top, place.width, kMarkSize))
      SetPart(place.kind, x, picture.top, place.width, kMarkSize, 0);
  }
  // The bottom edge is inclusive: with bottom 99 a 14-pixel mark covers 86 to 99. The rating takes
  // the last 14 columns, and the colour label, starting at right - 27, the 14 just before them.
  const int corner_y = picture.bottom - 13;
  if (Inside(picture, picture.right - 13, corner_y, kMarkSize, kMarkSize))
    SetPart(kPartRating, picture.right - 13, corner_y, kMarkSize, kMarkSize, 0);
  if (Inside(picture, picture.right - 27, corner_y, kMarkSize, kMarkSize))
    SetPart(kPartColorLabel, picture.right - 27, corner_y, kMarkSize, kMarkSize, 0);
  const bool icon_shown = file_icon && coordinator && coordinator->GetBrowseFileIconVisible();
  if (icon_shown && Inside(picture, picture.right - icon_size.cx, picture.top, icon_size.cx, icon_size.cy))
    SetPart(kPartFileTypeIcon, picture.right - icon_size.cx, picture.top, kMarkSize, kMarkSize, 0);
}

bool CKluBrowserItem::GetPartRect(int kind, RECT& rect) const {
  for (const BrowserItemPart& part : parts_) {
    if (part.kind != kind) continue;
    rect = RECT{part.x, part.y, part.x + part.width - 1, part.y + part.height - 1};
    return true;
  }
  return false;
}

// A missing part and a part whose parameter is 0 give the same answer; GetPartRect tells them
// apart.
uint32_t CKluBrowserItem::GetPartParam(int kind) const {
  for (const BrowserItemPart& part : parts_) {
    if (part.kind == kind) return part.parameter;
  }
  return 0;
}

void CKluBrowserItem::CollectParts(BrowserItemPartList& list, IKdaItem* item, bool fast) const {
  uint32_t mask = fast ? KDA_ITEM_NO_LOAD : 0;
  // The flags of all parts are gathered first so that the item is asked once, not once per mark.
  for (const BrowserItemPart& part : parts_) mask |= MarkFlagOf(part.kind);
  uint32_t flags = 0;
  // Without an item or an answer, the flag marks are all left out; rating and colour label ask the
  // item on their own below.
  if (!item || FAILED(item->TestFlags(mask, &flags))) flags = 0;
  for (const BrowserItemPart& part : parts_) {
    // The entry's values go into a copy, because the parts in `parts_` are shared by all entries.
    // A `continue` in the switch leaves the part out for this entry.
    BrowserItemPart shown = part;
    switch (part.kind) {
      case kPartTwoStateMark:
        if (!(flags & KDA_ITEM_ZOMBIE)) continue;
        shown.parameter = (flags >> 9) & 1;
        break;
      case kPartTextMark:
      case kPartCameraMark:
      case kPartVoiceNoteMark:
      case kPartKeywordsMark:
      case kPartBackupMark:
      case kPartSignatureMark:
      case kPartGpsMark:
        if (!(flags & MarkFlagOf(part.kind))) continue;
        break;
      case kPartRating: {
        int32_t rating = 0;
        // Only a failed call hides the part: a rating of 0 is still listed, with parameter 0.
        if (!item || FAILED(item->GetRating(&rating, fast))) continue;
        shown.parameter = static_cast<uint32_t>(rating);
        break;
      }
      case kPartColorLabel: {
        wchar_t name[kLabelNameCharacters] = {};
        if (!item || FAILED(item->GetLabel(name, kLabelNameCharacters, fast))) continue;
        const COLORREF colour = KimInfoGetLabelColor(name);
        // A label name that yields no colour hides the part, as a failed call does.
        if (colour == static_cast<COLORREF>(-1)) continue;
        shown.parameter = colour;
        break;
      }
      default:
        break;
    }
    list.push_back(shown);
  }
}

int CKluBrowserItem::HitTestPart(int x, int y, IKdaItem* item) const {
  BrowserItemPartList shown;
  CollectParts(shown, item, false);
  // Later parts are drawn over earlier ones, so the walk from the end finds the topmost. Parts
  // this entry does not show cannot be hit, since only the collected list is searched.
  for (auto part = shown.rbegin(); part != shown.rend(); ++part) {
    if (part->Contains(x, y)) return part->kind;
  }
  return kPartNone;
}

// --- data kept in the folder ---

HRESULT CKluBrowserItem::AttachFolder(IKdaFolder* folder) {
  if (!folder) return E_INVALIDARG;
  // A plain pointer without a reference: DetachFolder has to run before the folder goes away.
  folder_ = folder;
  for (BrowserItemPart& part : parts_) AttachPartToFolder(part, folder);
  return S_OK;
}

HRESULT CKluBrowserItem::DetachFolder(IKdaFolder* folder) {
  if (!folder) return E_INVALIDARG;
  for (BrowserItemPart& part : parts_) DetachPartFromFolder(part, folder);
  if (folder == folder_) folder_ = nullptr;
  return S_OK;
}

HRESULT CKluBrowserItem::ForEachPartOfItem(IKdaFolder* folder, KDAITEM entry, PartItemHandler handler) {
  if (!folder || !entry) return E_INVALIDARG;
  // The call through the member pointer is still virtual, so overrides in derived layouts receive
  // the event.
  for (BrowserItemPart& part : parts_) (this->*handler)(part, folder, entry);
  return S_OK;
}

HRESULT CKluBrowserItem::OnItemAdded(IKdaFolder* folder, KDAITEM entry) {
  return ForEachPartOfItem(folder, entry, &CKluBrowserItem::OnPartItemAdded);
}

HRESULT CKluBrowserItem::OnItemRemoved(IKdaFolder* folder, KDAITEM entry) {
  return ForEachPartOfItem(folder, entry, &CKluBrowserItem::OnPartItemRemoved);
}

HRESULT CKluBrowserItem::OnItemChanged(IKdaFolder* folder, KDAITEM entry) {
  return ForEachPartOfItem(folder, entry, &CKluBrowserItem::OnPartItemChanged);
}

void CKluBrowserItem::OnOptionsChanged(uint32_t change_mask) {
  for (BrowserItemPart& part : parts_) OnPartOptionsChanged(part, change_mask);
}

void CKluBrowserItem::AllocInfoSlot(BrowserItemPart& part, IKdaFolder* folder) {
  // A part that already has a slot keeps it, so attaching or moving repeatedly allocates only
  // once. If the allocation fails, `data` stays 0 and nothing is cached for the part.
  if (part.kind != kPartInfoText || part.data) return;
  KdaDataSlot* slot = nullptr;
  if (SUCCEEDED(folder->AllocDataSlot(&slot))) part.data = reinterpret_cast<uintptr_t>(slot);
}

void CKluBrowserItem::OnPartChanged(BrowserItemPart& part) {
  if (folder_) AllocInfoSlot(part, folder_);
}

void CKluBrowserItem::AttachPartToFolder(BrowserItemPart& part, IKdaFolder* folder) {
  // One cache serves all picture parts. A further picture part takes the other branch, where
  // AllocInfoSlot ignores it by its kind.
  if (part.kind == kPartPicture && !picture_cache_) {
    picture_cache_.reset(new (std::nothrow) BrowserPictureCache(folder));
  } else {
    AllocInfoSlot(part, folder);
  }
}

void CKluBrowserItem::DetachPartFromFolder(BrowserItemPart& part, IKdaFolder* folder) {
  if (part.kind == kPartPicture) {
    picture_cache_.reset();
  } else if (part.kind == kPartInfoText && part.data) {
    // The texts must be released before the slot is freed, as the references are reachable only
    // through it. The zeroed `data` then lets the next AttachFolder allocate a new slot.
    ClearSlotEverywhere(folder, SlotOf(part));
    folder->FreeDataSlot(SlotOf(part));
    part.data = 0;
  }
}

void CKluBrowserItem::ForgetInfoText(const BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry) {
  if (part.kind == kPartInfoText && part.data) ClearSlot(folder, SlotOf(part), entry);
}

void CKluBrowserItem::OnPartItemRemoved(BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry) {
  ForgetInfoText(part, folder, entry);
}

void CKluBrowserItem::OnPartItemChanged(BrowserItemPart& part, IKdaFolder* folder, KDAITEM entry) {
  ForgetInfoText(part, folder, entry);
}

void CKluBrowserItem::OnPartOptionsChanged(BrowserItemPart& part, uint32_t change_mask) {
  // A mask of 0x30 contains the 0x10 bit and drops every entry's text; a mask of 0x20 leaves them
  // cached.
  if (part.kind == kPartInfoText && part.data && folder_ && (change_mask & kOptionsThumbnailTexts))
    ClearSlotEverywhere(folder_, SlotOf(part));
}

HTP_InfoPane_UserData* CKluBrowserItem::InfoTextOf(const BrowserItemPart& part, KDAITEM entry) const {
  if (!folder_ || !part.data) return nullptr;
  void* value = nullptr;
  if (folder_->GetSlotData(entry, SlotOf(part), &value) != S_OK) return nullptr;
  // The slot holds the IUnknown pointer that StoreInfoText put there, so the way back from void*
  // must go through IUnknown too. The caller must not release the result.
  return static_cast<HTP_InfoPane_UserData*>(static_cast<IUnknown*>(value));
}

void CKluBrowserItem::StoreInfoText(const BrowserItemPart& part, KDAITEM entry, HTP_InfoPane_UserData* data) const {
  void* old = nullptr;
  IUnknown* value = data;
  // The reference is consumed either way: on failure it is released here, on success the slot
  // holds it and the text it replaced is released below.
  if (!folder_ || !part.data || FAILED(folder_->SetSlotData(entry, SlotOf(part), value, &old))) {
    if (data) data->Release();
    return;
  }
  if (old) static_cast<IUnknown*>(old)->Release();
}

// Storing null hands back the old value, whose reference is then released; an entry without a text
// is left as it is.
void CKluBrowserItem::ClearSlot(IKdaFolder* folder, KdaDataSlot* slot, KDAITEM entry) {
  void* old = nullptr;
  if (SUCCEEDED(folder->SetSlotData(entry, slot, nullptr, &old)) && old) static_cast<IUnknown*>(old)->Release();
}

void CKluBrowserItem::ClearSlotEverywhere(IKdaFolder* folder, KdaDataSlot* slot) {
  KDAITEM entry = nullptr;
  // A null position starts the walk at the beginning of the list, and GetNextItem advances it.
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&entry, &position, KDA_LIST_ITEMS) == S_OK && entry) ClearSlot(folder, slot, entry);
}

}  // namespace klu::browser
