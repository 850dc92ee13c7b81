// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/palette.h"

#include <new>

#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

// Holds named color palettes and builds the standard one, which InstallPalettes puts into a
// process-wide list. The list owns the palette, while standard_palette is a plain pointer to the
// same object and is valid only as long as the list keeps it. A palette has to be given its entry
// kind and made editable by Create before colors are added, since AddColor uses both. Load and
// Save pass the entries first, then the name, the kind and the editable switch.
CStdServer* palette_list = nullptr;
CKWPalette* standard_palette = nullptr;

const char* const kTints[] = {"20% ", "40% ", "60% ", "80% ", "100% "};

// A family of the standard palette and the channels it sets (red, green, blue).
struct Family {
  const char* key;
  bool red, green, blue;
};
const Family kFamilies[] = {{"IDS_COLOR_RED", true, false, false},   {"IDS_COLOR_GREEN", false, true, false},
                            {"IDS_COLOR_BLUE", false, false, true},  {"IDS_COLOR_CYAN", false, true, true},
                            {"IDS_COLOR_MAGENTA", true, false, true}, {"IDS_COLOR_YELLOW", true, true, false}};
const Family kLightFamilies[] = {
    {"IDS_COLOR_LIGHTRED", true, false, false},   {"IDS_COLOR_LIGHTGREEN", false, true, false},
    {"IDS_COLOR_LIGHTBLUE", false, false, true},  {"IDS_COLOR_LIGHTCYAN", false, true, true},
    {"IDS_COLOR_LIGHTMAGENTA", true, false, true}, {"IDS_COLOR_LIGHTYELLOW", true, true, false}};

// The local color can go out of scope afterwards because AddColor stores a copy.
void AddNamed(CKWPalette* palette, COLORREF rgb, const CKString& name) {
  CColor color(rgb);
  color.SetName(name);
  palette->AddColor(color);
}

// Five tints of a family: its channels at `on`, the others at `off`, for each tint in turn.
void AddTints(CKWPalette* palette, const Family& family, const BYTE on[5], const BYTE off[5]) {
  for (int tint = 0; tint < 5; ++tint) {
    const BYTE r = family.red ? on[tint] : off[tint], g = family.green ? on[tint] : off[tint],
               b = family.blue ? on[tint] : off[tint];
    AddNamed(palette, RGB(r, g, b), CKString(kTints[tint]) + CKString(family.key));
  }
}

// The order of the calls fixes the index of each color for GetColor: 30 family tints, black, four
// greys, white, then 30 light tints, 66 in all.
void FillStandardPalette(CKWPalette* palette) {
  const BYTE steps[5] = {0x33, 0x66, 0x99, 0xCC, 0xFF};
  const BYTE none[5] = {};
  const BYTE full[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const BYTE light[5] = {0x11, 0x33, 0x66, 0x99, 0xCC};
  // The channels of the family rise while the others stay at 0, so the third tint of red is
  // RGB(0x99, 0, 0), named "60% IDS_COLOR_RED".
  for (const Family& family : kFamilies) AddTints(palette, family, steps, none);
  AddNamed(palette, RGB(0, 0, 0), "IDS_COLOR_BLACK");
  // Stops at four tints because the fifth step, 0xFF, would repeat the white added next.
  for (int tint = 0; tint < 4; ++tint)
    AddNamed(palette, RGB(steps[tint], steps[tint], steps[tint]), CKString(kTints[tint]) + CKString("IDS_COLOR_GREY"));
  AddNamed(palette, RGB(0xFF, 0xFF, 0xFF), "IDS_COLOR_WHITE");
  // Here the family's channels stay at 0xFF and the others rise, so a higher percentage is paler:
  // the third light red is RGB(0xFF, 0x66, 0x66).
  for (const Family& family : kLightFamilies) AddTints(palette, family, full, light);
}

}  // namespace

CKWPalette::CKWPalette() : entries_(srvCreate(1)) {}

CKWPalette::~CKWPalette() { objRelease(entries_); }

void CKWPalette::Create(const CKString& name, BYTE entry_kind, int32_t editable) {
  name_ = name;
  entry_kind_ = entry_kind;
  editable_ = editable;
}

CColor* CKWPalette::GetColor(uint32_t index) {
  entries_->LockForRead();
  CColor* color = static_cast<CColor*>(nodeGetObject(entries_->GetNode(index)));
  entries_->Unlock();
  return color;
}

bool CKWPalette::SetName(const CKString& name) {
  if (editable_ == 0) return false;
  name_ = name;
  return true;
}

// Adds a copy whose type is replaced by the palette's entry kind, whatever the type of the color
// passed in. False for a palette that is not editable or when memory runs out.
bool CKWPalette::AddColor(const CColor& color) {
  if (editable_ == 0) return false;
  auto* entry = new (std::nothrow) CColor(color);
  if (entry == nullptr) return false;
  entry->SetType(entry_kind_);
  CNode* node = nodeCreate(entry, 0);
  if (node == nullptr) {
    // No node took the entry over, so it is released here.
    entry->Release();
    return false;
  }
  entries_->LockForWrite();
  CNode* added = srvAddToEnd(entries_, node);
  entries_->Unlock();
  return added != nullptr;
}

int32_t CKWPalette::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  while (CNode* node = entries_->GetLast()) srvDeleteNode(node);
  // The old entries are gone by now, so the loaded ones replace them instead of being appended. An
  // error here leaves the name, kind and editable switch at their earlier values.
  if (const int32_t error = StreamLoadObjectList(stream, entries_, this); error < 0) return error;
  int32_t editable = 0;
  if (stream->ReadString(name_) != 0) return kErrLoadFailed;
  stream->ReadByte(entry_kind_).ReadInt(editable);
  editable_ = editable;
  return 0;
}

int32_t CKWPalette::Save(CStream* stream, SaveContext* context) {
  const int32_t result = StreamSaveObjectList(stream, entries_, 0, 0, context->value);
  if (result < 0) return result;
  stream->WriteString(name_);
  stream->WriteByte(entry_kind_).WriteInt(editable_);
  return 0;
}

CKWPalette* NewStandardPalette() {
  auto* palette = new (std::nothrow) CKWPalette();
  if (palette == nullptr) return nullptr;
  // Must come before filling: a palette that is not editable would refuse every color.
  palette->Create("IDS_PALETTE_STANDARD", kColorRgb, 1);
  FillStandardPalette(palette);
  return palette;
}

void InstallPalettes() {
  // A second call does nothing while the list exists, so the palette is not added twice.
  if (palette_list != nullptr) return;
  palette_list = srvCreate(0);
  CKWPalette* palette = NewStandardPalette();
  if (palette_list == nullptr || palette == nullptr) {
    // The palette may be null here, when it is the one that failed, so it goes through objRelease
    // and not through a method call.
    objRelease(palette);
    return;
  }
  CNode* node = nodeCreate(palette, 0);
  if (node == nullptr) {
    palette->Release();
    return;
  }
  srvAddToEnd(palette_list, node);
  standard_palette = palette;
}

CStdServer* GetPaletteServer() { return palette_list; }

CKWPalette* GetStandardPalette() { return standard_palette; }

void UninstallPalettes() {
  // Both pointers are cleared after the release: standard_palette would otherwise point to a
  // palette the list no longer keeps, and a null list lets InstallPalettes run again.
  objRelease(palette_list);
  palette_list = nullptr;
  standard_palette = nullptr;
}

}  // namespace vexport
