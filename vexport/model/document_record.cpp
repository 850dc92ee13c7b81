// SPDX-License-Identifier: GPL-3.0-or-later
// The document record: what the older document stores of itself, field by field, and how the
// records of older versions are read (the page record once had 40 bytes, the page setup 88 or
// 104; the origin, option word B, the view record and the named areas came later).
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "vexport/model/color.h"
#include "vexport/model/document.h"

#include "vexport/model/progress.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/palette.h"
#include "vexport/model/progress.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

// The most text-style indices a document holds.
constexpr int32_t kMaxUsedTextStyles = 32767;

// The stored size of the page setup by version.
uint32_t PageSetupSize(uint32_t version) { return version >= 4 ? 112 : version == 3 ? 104 : 88; }

// The page record: 32 bytes from version 6, before that 40 bytes of which bytes 16 to 19 and
// 36 to 39 mean nothing.
bool ReadPageRecord(CStream* stream, uint32_t version, CSheetUnit* record) {
  // Ten values hold the larger, 40-byte form, so either size fits; with 32 bytes the last two stay
  // zero.
  int32_t values[10] = {};
  const uint32_t size = version >= 6 ? 32 : 40;
  // The record is filled after the whole block has been read, so a failed read leaves it as it
  // was.
  if (stream->ReadBlock(values, size) != 0) return false;
  // The older form has an unused value at index 4, so its rectangle starts at index 5 (byte 20)
  // instead of index 4 (byte 16).
  const int32_t* page = version >= 6 ? values + 4 : values + 5;
  record->resolution_x = static_cast<uint32_t>(values[0]);
  record->resolution_y = static_cast<uint32_t>(values[1]);
  record->width = values[2];
  record->height = values[3];
  record->page = {page[0], page[1], page[2], page[3]};
  return true;
}

// Eight values make 32 bytes, the layout ReadPageRecord expects from version 6 on; the order must
// match the indices used there.
void WritePageRecord(CStream* stream, const CSheetUnit& record) {
  const int32_t values[8] = {static_cast<int32_t>(record.resolution_x), static_cast<int32_t>(record.resolution_y),
                             record.width,      record.height,
                             record.page.left,  record.page.top,
                             record.page.right, record.page.bottom};
  stream->WriteBlock(values, sizeof values);
}

// The table's order is the stored order, as LoadSettings and SaveSettings both walk it by index;
// moving an entry changes the format. The index must lie within 0 to 10. option_a has to stay
// last, because SaveSettings stops one short of it and writes it apart.
int32_t* SettingsFields(tagDOCSETTINGS& s, int i) {
  int32_t* fields[] = {&s.store_preview, &s.master_option, &s.page_guides,  &s.snap_to_guides,
                       &s.snap_distance, &s.grid_visible,  &s.snap_to_grid, &s.grid_step_x,
                       &s.grid_step_y,   &s.master_guides, &s.option_a};
  return fields[i];
}
// Must equal the number of entries in the table of SettingsFields.
constexpr int kSettingsFields = 11;

// Tests that the name ends inside its array, so that it can be read as a C string; an empty name
// passes.
bool HasName(const tagNAMEDAREA& area) { return std::memchr(area.name, '\0', sizeof area.name) != nullptr; }

}  // namespace

// The size comes from the member, since an array parameter is a mere pointer and its sizeof would
// be the pointer's.
void CKWDoc::SetViewRecord(const int32_t record[5], int32_t page_index) {
  std::memcpy(view_record_, record, sizeof view_record_);
  view_record_page_ = page_index;
  view_record_valid_ = 1;
}

void CKWDoc::SetTextStyles(uint32_t current, std::vector<uint32_t> used) {
  text_style_index_ = current;
  used_text_styles_ = std::move(used);
}

// The list gets its own heap copy, so the caller's area may be a local, as it is in
// LoadNamedAreas. False means that memory ran out and nothing was added.
bool CKWDoc::AddNamedArea(const tagNAMEDAREA& area) {
  auto* copy = static_cast<tagNAMEDAREA*>(std::malloc(sizeof area));
  if (copy == nullptr) return false;
  *copy = area;
  CNode* node = nodeCreate(copy, kNodeMemory);
  // No node has taken the copy yet, so it must be freed here.
  if (node == nullptr) {
    std::free(copy);
    return false;
  }
  srvLockForWrite(named_areas_);
  srvAddToEnd(named_areas_, node);
  srvUnlock(named_areas_);
  return true;
}

// Reads in the order SaveSettings writes, leaving out what the given version did not store yet. A
// version 5 record, for example, ends after option_b, and a version 0 record after the name of the
// active layer.
int32_t CKWDoc::LoadSettings(CStream* stream, uint32_t version) {
  int32_t count = 0;
  stream->ReadInt(count);
  settings_.object_count = static_cast<uint32_t>(count);
  for (int i = 0; i < kSettingsFields; ++i) stream->ReadInt(*SettingsFields(settings_, i));
  if (stream->ReadString(active_layer_) != 0) return kErrLoadFailed;
  int32_t ignored = 0;
  if (version >= 1) stream->ReadInt(origin_.x).ReadInt(origin_.y);
  if (version >= 2) stream->ReadInt(ignored);
  // Set to 0 first, so that a record older than version 5 does not keep the value the document had
  // before.
  settings_.option_b = 0;
  if (version >= 5) stream->ReadInt(settings_.option_b);
  view_record_valid_ = 0;
  if (version < 7) return 0;
  stream->ReadInt(ignored).ReadInt(view_record_valid_).ReadInt(view_record_page_);
  return stream->ReadBlock(view_record_, sizeof view_record_) == 0 ? 0 : kErrLoadFailed;
}

int32_t CKWDoc::LoadPageRecords(CStream* stream, uint32_t version) {
  CObjBase* paper = nullptr;
  if (const int32_t result = StreamLoadObject(stream, &paper, this); IsError(result)) return result;
  // The document holds one reference to its paper colour; the former one is given up before the
  // pointer is replaced.
  objRelease(paper_);
  paper_ = static_cast<CColor*>(paper);
  if (paper_ == nullptr || TypeOf(paper_) != kTypeColor) return kErrLoadFailed;
  if (!ReadPageRecord(stream, version, &page_record_)) return kErrLoadFailed;
  // Older versions fill just the front of the structure: version 3 reads 104 bytes, and whatever
  // lies behind them must be zero rather than left from before.
  page_setup_ = {};
  if (stream->ReadBlock(&page_setup_, PageSetupSize(version)) != 0) return kErrLoadFailed;
  page_setup_.reserved = 0;
  FreeUnit(unit_);
  // The unit object is derived from the index in the setup, so it can be made only after the setup
  // has been read.
  unit_ = NewUnit(page_setup_.unit_index);
  // Version 0 stored no origin, so the top left corner of the page rectangle, read just above,
  // stands in for it.
  if (version == 0) origin_ = {page_record_.page.left, page_record_.page.top};
  return 0;
}

// The selected palette is stored as its position, which can be turned into a node only once the
// list has been loaded.
int32_t CKWDoc::LoadPalettes(CStream* stream) {
  const int32_t result = StreamLoadObjectList(stream, palettes_, this);
  if (IsError(result)) return result;
  int32_t selected = -1;
  stream->ReadInt(selected);
  srvLockForWrite(palettes_);
  // With three palettes 0 to 2 give a node, while 3 or -1 give none. The sign is tested before the
  // cast, which would make a negative value huge.
  selected_palette_ = selected >= 0 && static_cast<uint32_t>(selected) < srvGetCount(palettes_)
                          ? srvGetNode(palettes_, static_cast<uint32_t>(selected))
                          : nullptr;
  srvUnlock(palettes_);
  return 0;
}

int32_t CKWDoc::LoadTextStyles(CStream* stream) {
  int32_t current = 0, count = 0;
  stream->ReadInt(current).ReadInt(count);
  // The count is checked before memory is taken for it: 10 indices need 40 bytes still in the
  // stream. The product is formed in 64 bits so that it cannot overflow.
  if (count < 0 || count > kMaxUsedTextStyles || static_cast<uint64_t>(count) * 4 > stream->BytesLeft())
    return kErrLoadFailed;
  std::vector<uint32_t> used(static_cast<size_t>(count));
  for (uint32_t& index : used) {
    int32_t value = 0;
    stream->ReadInt(value);
    index = static_cast<uint32_t>(value);
  }
  SetTextStyles(static_cast<uint32_t>(current), std::move(used));
  // These lists follow the indices without any mark between them, so the array must keep the order
  // in which Save walks it.
  for (CStdServer* list : stored_lists_) {
    if (const int32_t result = StreamLoadObjectList(stream, list, this); IsError(result)) return result;
  }
  return 0;
}

int32_t CKWDoc::LoadNamedAreas(CStream* stream) {
  int32_t count = 0;
  stream->ReadInt(count);
  // Each area takes its length word and 56 bytes.
  if (count < 0 || static_cast<uint64_t>(count) * (4 + sizeof(tagNAMEDAREA)) > stream->BytesLeft())
    return kErrLoadFailed;
  // By the check above, a count of 2 needs 120 bytes. An area whose name has no end is dropped,
  // but its block has been read, so the next one starts at the right place.
  for (int32_t i = 0; i < count; ++i) {
    tagNAMEDAREA area{};
    if (stream->ReadBlock(&area, sizeof area) != 0) return kErrLoadFailed;
    if (HasName(area)) AddNamedArea(area);
  }
  return 0;
}

// The parts carry no tags, so they must be read in exactly the order Save writes them.
int32_t CKWDoc::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  const uint32_t version = context->version;
  if (version > kVersion) return kErrLoadFailed;
  if (const int32_t result = LoadSettings(stream, version); result != 0) return result;
  if (const int32_t result = LoadPageRecords(stream, version); result != 0) return result;
  if (const int32_t result = LoadPalettes(stream); result != 0) return result;
  if (const int32_t result = LoadTextStyles(stream); result != 0) return result;
  // The object count from LoadSettings gives the range of the progress display, hence the settings
  // have to be read before this.
  BeginProgress("IDP_LOAD", settings_.object_count);
  const int32_t pages = StreamLoadObjectList(stream, pages_, this);
  // Closed before the result is looked at, so that the display also goes away after an error or a
  // cancel.
  EndProgress();
  if (IsError(pages) || pages == kCancelled) return pages;
  // LoadSettings read this name before the pages were loaded, so it is applied only now. The copy
  // is needed because the member is emptied next.
  const CKString active = active_layer_;
  active_layer_ = "";
  SetActiveLayer(active, 1);
  if (version >= 8) {
    if (const int32_t result = LoadNamedAreas(stream); result != 0) return result;
  }
  return pages;
}

// Closes a display that is still open, so there is at most one. When none can be created the work
// goes on without it.
void CKWDoc::BeginProgress(const char* caption, uint32_t count) {
  EndProgress();
  progress_ = CreateProgress();
  if (progress_ == nullptr) return;
  progress_->Show(1);
  progress_->SetText(caption);
  progress_->SetRange(0, static_cast<int32_t>(count));
}

// Clearing the pointer makes a second call harmless, which BeginProgress relies on.
void CKWDoc::EndProgress() {
  if (progress_ == nullptr) return;
  progress_->Show(0);
  progress_->Release();
  progress_ = nullptr;
}

// Without a display the answer is S_OK, so its absence does not look like a failure to the caller.
HRESULT CKWDoc::StepProgress() { return progress_ != nullptr ? progress_->SetPos(1, 1, 1) : S_OK; }

// Hands back the former value so that a caller can restore it.
int32_t CKWDoc::SetPartialSave(int32_t partial) {
  const int32_t old = partial_save_;
  partial_save_ = partial;
  return old;
}

// A partial save counts the selected objects, a full one takes the document's count. The number
// goes both into the settings and into the progress range.
uint32_t CKWDoc::SavedObjectCount() {
  srvLockForRead(selected_);
  const uint32_t count = partial_save_ != 0 ? srvGetCount(selected_) : settings_.object_count;
  srvUnlock(selected_);
  return count;
}

// Writes the newest form without version tests, so a change here needs its counterpart in
// LoadSettings.
void CKWDoc::SaveSettings(CStream* stream) {
  stream->WriteInt(static_cast<int32_t>(SavedObjectCount()));
  for (int i = 0; i < kSettingsFields - 1; ++i) stream->WriteInt(*SettingsFields(settings_, i));
  // A partial save stores 1 here whatever the document's own value is; the member itself stays
  // unchanged.
  stream->WriteInt(partial_save_ != 0 ? 1 : settings_.option_a);
  stream->WriteString(CKString(NeutralLayerName(active_layer_)));
  stream->WriteInt(origin_.x).WriteInt(origin_.y);
  // The two zeros fill the places that LoadSettings reads into its ignored value.
  stream->WriteInt(0).WriteInt(settings_.option_b).WriteInt(0);
  stream->WriteInt(view_record_valid_).WriteInt(view_record_page_);
  stream->WriteBlock(view_record_, sizeof view_record_);
}

int32_t CKWDoc::SavePalettes(CStream* stream) {
  srvLockForWrite(palettes_);
  // This replaces the palettes of the document itself, not just what is written: afterwards the
  // list holds the one standard palette, which is also the selected one.
  if ((GetSaveFlags() & kSaveNeutralNames) != 0) {
    while (CNode* node = palettes_->OwnFirst()) srvDeleteNode(node);
    CKWPalette* standard = NewStandardPalette();
    CNode* node = standard != nullptr ? nodeCreate(standard, 0) : nullptr;
    // Without a node nothing holds the new palette, so it is released; the list is then empty and
    // -1 is stored as the selection.
    if (node == nullptr) objRelease(standard);
    selected_palette_ = node != nullptr ? srvAddToEnd(palettes_, node) : nullptr;
  }
  const int32_t result = StreamSaveObjectList(stream, palettes_, 0, 0, 0);
  stream->WriteInt(selected_palette_ != nullptr ? srvGetAbsIndex(palettes_, selected_palette_) : -1);
  srvUnlock(palettes_);
  return result;
}

void CKWDoc::SaveNamedAreas(CStream* stream) {
  srvLockForRead(named_areas_);
  stream->WriteInt(static_cast<int32_t>(srvGetCount(named_areas_)));
  for (CNode* node = srvGetFirst(named_areas_); node != nullptr; node = nodeGetNext(node))
    stream->WriteBlock(node->Data(), sizeof(tagNAMEDAREA));
  srvUnlock(named_areas_);
}

// A full save writes the page list as it is. A partial one builds a temporary list of links to two
// pages, the master and one other, and lets the pages write their selected objects.
int32_t CKWDoc::SavePages(CStream* stream) {
  if (partial_save_ == 0) return StreamSaveObjectList(stream, pages_, 0, 0, 0);
  CStdServer* written = srvCreate(0);
  if (written == nullptr) return kErrNoMemory;
  srvLockForWrite(pages_);
  CNode* master = srvGetFirst(pages_);
  CNode* other = selection_page_ == master ? nodeGetNext(master) : selection_page_;
  // With the selection on the master page, the page after it goes first.
  CNode* order[2] = {master, other};
  // With the selection on page 2 the order is page 0, page 2; with the selection on page 0 it is
  // page 1, page 0.
  if (selection_page_ == master) std::swap(order[0], order[1]);
  for (CNode* page : order) {
    if (CKWPage* marked = PageOf(page)) {
      marked->SetSaveSelected(1);
      srvAddToEnd(written, nodeCreateLink(page));
    }
  }
  const int32_t result = StreamSaveObjectList(stream, written, 0, 0, 1);
  // The marks belong to the saving just done; left set, they would still be there at the next
  // save.
  for (CNode* page : order) {
    if (CKWPage* marked = PageOf(page)) marked->SetSaveSelected(0);
  }
  srvUnlock(pages_);
  written->Release();
  return result;
}

// A failed part does not stop the writing; the later parts are still written and the error is
// reported at the end.
int32_t CKWDoc::Save(CStream* stream, SaveContext* context) {
  if (context != nullptr) context->value = static_cast<uint32_t>(partial_save_);
  SaveSettings(stream);
  int32_t result = StreamSaveObject(stream, paper_, 0, 0);
  WritePageRecord(stream, page_record_);
  stream->WriteBlock(&page_setup_, sizeof page_setup_);
  const int32_t palettes = SavePalettes(stream);
  stream->WriteInt(static_cast<int32_t>(text_style_index_)).WriteInt(static_cast<int32_t>(used_text_styles_.size()));
  for (uint32_t index : used_text_styles_) stream->WriteInt(static_cast<int32_t>(index));
  int32_t lists = 0;
  for (CStdServer* list : stored_lists_) {
    const int32_t written = StreamSaveObjectList(stream, list, 0, 0, 0);
    if (IsError(written)) lists = written;
  }
  BeginProgress("IDP_SAVE", SavedObjectCount());
  const int32_t pages = SavePages(stream);
  EndProgress();
  SaveNamedAreas(stream);
  // The last error in this order wins: if both the paper and the pages fail, the result is that of
  // the pages. Results that are no errors become 0.
  for (int32_t part : {palettes, lists, pages}) {
    if (IsError(part)) result = part;
  }
  return IsError(result) ? result : 0;
}

}  // namespace vexport
