// SPDX-License-Identifier: GPL-3.0-or-later
// The document handed to the transport core: a settings record, a record per palette and per
// named area, then the pages in order, the master page first. The receiving engine's canvas is
// 4242640 x 3000000 units; a smaller canvas of the document is centred on it.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kba/orv_transport.h"
#include "platform/com/guid.h"
#include "platform/win/text.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/palette.h"

namespace vexport {
namespace {

// Each part of the document is packed into a zero-filled byte buffer at fixed offsets and sent to
// the core as one record. The settings go first because that step also yields the canvas offset,
// which is added to the named areas and subtracted from the placement to give the origin for the
// pages. The palette, area and page lists stay locked for reading while they are walked. A
// negative result from a page ends the page loop.
constexpr uint32_t kSettingsRecord = 39;
constexpr uint32_t kPaletteRecord = 40;
constexpr uint32_t kNamedAreaRecord = 38;
constexpr int32_t kEngineCanvasWidth = 4242640;
constexpr int32_t kEngineCanvasHeight = 3000000;

// The class ids of the units, millimetre for any index without its own.
GUID UnitClass(int32_t index) {
  // Inside the range the ids are consecutive, so only the first field changes: it is the base plus
  // index - 1, and an index of 3 would give 0x83D40FC1.
  const uint32_t last = index >= kUnitCentimetre && index <= kUnitPica ? 0x83D40FBF + static_cast<uint32_t>(index - 1)
                                                                         : 0x83D40FBF;
  return GUID{last, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};
}

// A record of `size` bytes with the plain header of `type`; words are put at byte offsets.
struct Record {
  std::vector<uint8_t> bytes;
  // The size counts the header too and must be large enough for it, since the header is assigned
  // in place. Words that are not put later stay zero.
  Record(size_t size, uint32_t type) : bytes(size, 0) {
    *Header() = {static_cast<uint32_t>(size), type, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
  }
  tagORVTRANSPORTHEADER_RT* Header() { return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()); }
  // The type of the value decides how many bytes are written, hence the explicit types at many
  // calls. The bytes are copied because an offset need not be aligned for the type, and the whole
  // value must fit inside the record's size.
  template <typename Value>
  void Put(size_t at, Value value) {
    std::memcpy(&bytes[at], &value, sizeof value);
  }
  void PutBytes(size_t at, const void* data, size_t count) { std::memcpy(&bytes[at], data, count); }
  HRESULT Send(IOrvTransportCore* core, void* style_map) { return core->SendRecord(Header(), 0, style_map); }
};

// A colour takes three words, 12 bytes; without a colour they stay zero.
void PutColor(Record& record, size_t at, const CColor* color) {
  if (color == nullptr) return;
  record.Put<uint32_t>(at, color->Kind());
  record.Put<uint32_t>(at + 4, color->Value());
  record.Put<uint32_t>(at + 8, color->PaletteField());
}

// A palette's name as UTF-16LE bytes from the ANSI code page, without terminator.
std::string Utf16Name(const char* name) {
  if (name == nullptr || *name == '\0') return {};
  // The length includes the terminator because -1 is passed as the source length: "Ab" gives 3, is
  // cut to 2 characters below and ends as 4 bytes. A length of 0 is a failed conversion.
  const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), length) != length) return {};
  wide.resize(static_cast<size_t>(length - 1));
  return kp::WideToUtf16LEBytes(wide, false);
}

}  // namespace

POINT CKWDoc::CanvasOffset() const {
  // Each axis is centred on its own: a width of 4000000 gives (4242640 - 4000000) / 2 = 121320,
  // while a height of 3000000 or more gives 0.
  return {page_record_.width < kEngineCanvasWidth ? (kEngineCanvasWidth - page_record_.width) / 2 : 0,
          page_record_.height < kEngineCanvasHeight ? (kEngineCanvasHeight - page_record_.height) / 2 : 0};
}

int32_t CKWDoc::ActiveLayerIndex() {
  CKString name;
  GetFirstLayerName(&name);
  for (int32_t index = 0;; ++index) {
    if (std::strcmp(name, active_layer_) == 0) return index;
    // The end of the list without a match falls back to index 0, the same answer as for the first
    // layer.
    if (GetNextLayerName(name, &name) != 0) return 0;
  }
}

HRESULT CKWDoc::ExportSettings(IOrvTransportCore* core, void* style_map, POINT* canvas_offset) {
  *canvas_offset = CanvasOffset();
  const tagDOCSETTINGS& s = settings_;
  Record record(180, kSettingsRecord);
  record.Put<uint32_t>(36, 144);
  // Some switches set more than one bit: page guides with snapping to guides give 0x01 | 0x10 |
  // 0x240 = 0x251.
  record.Put<uint32_t>(40, 0x01 | (s.page_guides != 0 ? 0x10 : 0) | (s.master_guides != 0 ? 0x80 : 0) |
                               (s.option_b != 0 ? 0x120 : 0) | (s.snap_to_guides != 0 ? 0x240 : 0) |
                               (s.master_option != 0 ? 0xC00 : 0));
  record.Put<uint32_t>(44, 0x3FF);
  record.Put(48, UnitClass(page_setup_.unit_index));
  PutColor(record, 64, paper_);
  const RECT& page = page_record_.page;
  const double scale = page_setup_.scale;
  // The pair type makes each value a 32-bit word, which the 4-byte spacing of the offsets relies
  // on. Margins are scaled and cut towards zero, with right and bottom negated; the origin is
  // stored relative to the page's corner. Bytes 136 to 175 are not written and stay zero.
  for (const auto& [at, value] : std::initializer_list<std::pair<size_t, int32_t>>{
           {76, std::abs(page.right - page.left)},
           {80, std::abs(page.bottom - page.top)},
           {84, static_cast<int32_t>(scale * page_setup_.margin_left)},
           {88, static_cast<int32_t>(scale * page_setup_.margin_top)},
           {92, -static_cast<int32_t>(scale * page_setup_.margin_right)},
           {96, -static_cast<int32_t>(scale * page_setup_.margin_bottom)},
           {100, origin_.x - page.left},
           {104, origin_.y - page.top},
           {108, s.snap_distance},
           {112, (s.grid_visible != 0 ? 8 : 0) | (s.snap_to_grid != 0 ? 4 : 0)},
           {116, s.grid_step_x},
           {120, s.grid_step_y},
           {124, 1},
           {128, 1},
           {132, ActiveLayerIndex()},
           {176, 25400}})
    record.Put(at, value);
  return record.Send(core, style_map);
}

HRESULT CKWDoc::ExportPalettes(IOrvTransportCore* core, void* style_map) {
  srvLockForRead(palettes_);
  for (CNode* node = srvGetFirst(palettes_); node != nullptr; node = nodeGetNext(node)) {
    auto* palette = static_cast<CKWPalette*>(nodeGetObject(node));
    if (palette == nullptr) continue;
    const uint32_t n = palette->GetCount();
    const uint32_t length = static_cast<uint32_t>(palette->GetName().GetLength());
    // For 2 colours and a 3-byte name the record has 24 + 3 + 53 = 80 bytes. The colours start at
    // 52 and 64, the name at 76, and the last byte stays zero as its terminator. The word at 36 is
    // 44, the bytes from there to the end; the one at 40 is also 40, the distance from byte 36 to
    // the name.
    Record record(12 * n + length + 53, kPaletteRecord);
    record.Put<uint32_t>(36, 12 * n + length + 17);
    record.Put<uint64_t>(40, 12 * static_cast<uint64_t>(n) + 16);
    record.Put<uint32_t>(48, n);
    for (uint32_t i = 0; i < n; ++i) PutColor(record, 52 + 12 * i, palette->GetColor(i));
    record.PutBytes(52 + 12 * n, static_cast<const char*>(palette->GetName()), length);
    record.Send(core, style_map);
  }
  srvUnlock(palettes_);
  return 0;
}

HRESULT CKWDoc::ExportNamedAreas(IOrvTransportCore* core, void* style_map, POINT offset) {
  srvLockForRead(named_areas_);
  const bool none = srvGetCount(named_areas_) == 0;
  for (CNode* node = srvGetFirst(named_areas_); node != nullptr; node = nodeGetNext(node)) {
    tagNAMEDAREA area = *static_cast<const tagNAMEDAREA*>(node->Data());
    const std::string name = Utf16Name(area.name);
    // The name starts at 60, so the two bytes beyond it stay zero and terminate the UTF-16 text. A
    // name of 4 bytes makes a record of 66.
    Record record(62 + name.size(), kNamedAreaRecord);
    record.Put<uint32_t>(36, area.kind != 0 ? 7 : 5);
    record.Put(40, area.left + offset.x);
    record.Put(44, area.top + offset.y);
    record.Put(48, area.right + offset.x);
    record.Put(52, area.bottom + offset.y);
    record.Put(56, area.value);
    record.PutBytes(60, name.data(), name.size());
    record.Send(core, style_map);
  }
  srvUnlock(named_areas_);
  // An empty list is reported as 1, which is not a failure.
  return none ? 1 : 0;
}

int32_t CKWDoc::ExportToTransport(IOrvTransportCore* core, void* style_map, POINT placement, IOrvProgress* progress) {
  if (core == nullptr) return E_INVALIDARG;
  POINT offset{};
  ExportSettings(core, style_map, &offset);
  ExportPalettes(core, style_map);
  ExportNamedAreas(core, style_map, offset);
  const POINT origin{placement.x - offset.x, placement.y - offset.y};
  uint32_t counter = 0;
  int32_t result = 0;
  int32_t index = 0;
  srvLockForRead(pages_);
  // The index advances in the loop header, so a node without a page still counts and the index
  // keeps matching view_record_page_.
  for (CNode* node = srvGetFirst(pages_); node != nullptr && result >= 0; node = nodeGetNext(node), ++index) {
    CKWPage* page = PageOf(node);
    if (page == nullptr) continue;
    // At most one page gets the stored view, and only while that record is marked valid; the
    // others get null.
    const int32_t* view = view_record_valid_ != 0 && view_record_page_ == index ? view_record_ : nullptr;
    result = page->ExportToTransport(core, style_map, &origin, progress, &counter, settings_.object_count, view, offset);
  }
  srvUnlock(pages_);
  return result;
}

}  // namespace vexport
