// SPDX-License-Identifier: GPL-3.0-or-later
// `CKWPalette`, a named, ordered list of colours of one colour model; drawing objects refer to
// its entries by index. Palettes are written to and read from palette files: profile text with
// a "[Palette]" section (names in UTF-8; a file from another system in the ANSI code page is
// read as such), or, for any other file, raw 4-byte colour values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kstring.h"
#include "kba/node_server.h"
#include "kba/vector/model/color.h"

class CKWPalette : public CObjBase {
 public:
  // "noname", RGB, editable, empty.
  CKWPalette();
  CKWPalette(const CKWPalette&) = delete;
  CKWPalette& operator=(const CKWPalette&) = delete;
  ~CKWPalette() override;

  void Create(const CKString& name, BYTE type, int editable);
  // The changes of an editable palette answer TRUE; a palette that is not editable changes
  // nothing, shows nothing and answers FALSE, as does a missing entry.
  const CKString& GetName() const { return name_; }
  BOOL SetName(const CKString& name);
  // The name whatever the editable flag (the document's unique naming).
  void ForceName(const CKString& name) { name_ = name; }
  BYTE GetType() const { return type_; }
  // Existing entries keep their model.
  void SetType(BYTE type) { type_ = type; }
  const char* GetTypeString() const;
  static BYTE GetTypeFromString(const CKString& text);
  int GetEditable() const { return editable_; }
  void SetEditable(int editable) { editable_ = editable; }

  long GetCount() const;
  // The entry, kept by the palette; null when there is none.
  CColor* GetColor(long index) const;
  CStdServer* GetColors() const { return colors_; }
  BOOL SetColor(long index, const CColor* color);
  // A copy in the palette's model, at the end.
  BOOL AddColor(const CColor* color);
  // The colour itself (the palette takes it over, also when it answers FALSE) before the entry
  // at the index; at the end for an index beyond the entries or below 0.
  BOOL InsertColor(long index, CColor* color);
  BOOL DeleteColor(long index);
  void SetColorToDelete(long index);
  void SetColorsToDeleted();

  // Writes the palette file anew; FALSE when it could not be written whole.
  BOOL SaveToFile(const CKString& path) const;
  // Appends the entries of a palette file or raw colour file.
  void LoadFromFile(const CKString& path);
  // The position of the palette in the current document's list; -1 without one.
  int GetPaletteNumber() const;

 private:
  void LoadEntries(const char* path);
  void LoadProfile(const char* path, size_t file_size);
  void LoadRaw(const char* path);

  CKString name_;
  BYTE type_ = 0;
  int32_t editable_ = 1;
  CStdServer* colors_;
};

// The active palette and the palette list of the engine's current document; null without one.
CKWPalette* GetSelectedPalette();
CStdServer* GetPaletteServer();
