// SPDX-License-Identifier: GPL-3.0-or-later
// Named, ordered lists of colours, and the module's palette list with its standard palette of
// 66 named colours.
#pragma once

#include <cstdint>

#include "kba/kstring.h"
#include "vexport/model/color.h"
#include "vexport/model/server.h"

namespace vexport {

constexpr uint32_t kTypePalette = 256;

class CKWPalette : public CObjBase {
 public:
  CKWPalette();
  ~CKWPalette() override;

  uint32_t GetType() override { return kTypePalette; }
  // The entries as a list block, the name, the entry kind (a byte), the editable flag.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  void Create(const CKString& name, BYTE entry_kind, int32_t editable);
  // The entry at the zero-based index (owned by the palette), or null.
  CColor* GetColor(uint32_t index);
  uint32_t GetCount() const { return entries_->GetCount(); }
  const CKString& GetName() const { return name_; }
  // Both refuse a palette that is not editable: false, nothing changed.
  bool SetName(const CKString& name);
  // Appends a copy converted to the entry kind; the caller keeps its colour.
  bool AddColor(const CColor& color);
  BYTE GetEntryKind() const { return entry_kind_; }
  void SetEntryKind(BYTE kind) { entry_kind_ = kind; }
  int32_t GetEditable() const { return editable_; }
  void SetEditable(int32_t editable) { editable_ = editable; }

 private:
  CKString name_{"noname"};
  BYTE entry_kind_ = kColorRgb;
  int32_t editable_ = 1;
  CStdServer* entries_;
};

// Builds the palette list and the standard palette; a second call keeps the first list.
void InstallPalettes();
// A new palette "IDS_PALETTE_STANDARD" of the 66 standard colours, or null.
CKWPalette* NewStandardPalette();
// The palette list (no reference added), null before InstallPalettes.
CStdServer* GetPaletteServer();
CKWPalette* GetStandardPalette();
// Releases the list and forgets it and the standard palette.
void UninstallPalettes();

}  // namespace vexport
