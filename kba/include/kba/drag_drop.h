// SPDX-License-Identifier: GPL-3.0-or-later
// Drag and drop and the clipboard for every program of the suite: the clipboard formats the
// suite uses (registered once per process), a data object that keeps whatever is put into it
// (and a variant for cutting files), helpers that read and write small values in any data
// object, and a drag whose image shows thumbnails of the dragged files or the dragged
// keywords.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "platform/ui/ole.h"
#include "platform/win/types.h"

struct tagKdaContext;

// Drop description: the image type and two texts of the shell's "DropDescription" format.
enum DROPIMAGETYPE : int32_t {
  DROPIMAGE_INVALID = -1,
  DROPIMAGE_NONE = 0,
  DROPIMAGE_COPY = DROPEFFECT_COPY,
  DROPIMAGE_MOVE = DROPEFFECT_MOVE,
  DROPIMAGE_LINK = DROPEFFECT_LINK,
  DROPIMAGE_LABEL = 6,
  DROPIMAGE_WARNING = 7,
  DROPIMAGE_NOIMAGE = 8,
};
struct DROPDESCRIPTION {
  DROPIMAGETYPE type;
  wchar_t szMessage[MAX_PATH];
  wchar_t szInsert[MAX_PATH];
};

namespace Kda {

// Format numbers (registered on first use).
KBA_API UINT GetCF_KEYWORD_DRAGDROP();
KBA_API UINT GetCF_PREFERREDDROPEFFECT();
KBA_API UINT GetCF_PASTESUCCEEDED();
KBA_API UINT GetCF_PERFORMEDDROPEFFECT();
KBA_API UINT GetCF_LOGICALPERFORMEDDROPEFFECT();
KBA_API UINT GetCF_FILEDESCRIPTOR();
KBA_API UINT GetCF_FILECONTENTS();
KBA_API UINT GetCF_SHELLIDLIST();
KBA_API UINT GetCF_FILENAMEA();
KBA_API UINT GetCF_FILENAMEW();
KBA_API UINT GetCF_KLU_EDITOR_HEADER();
KBA_API UINT GetCF_KLU_EDITOR_IMAGE();
KBA_API UINT GetCF_KLU_EDITOR_ALPHA();
KBA_API UINT GetCF_KLU_DROPUPDATEDJOURNALHINT();

// The files of a cut, handed to the paste callback: terminated names ended by an empty one.
using PasteCallback = void (*)(const wchar_t* files);

// An empty data object with one reference; E_INVALIDARG, E_OUTOFMEMORY.
KBA_API HRESULT CreateDataObject(IDataObject** out);
// A data object for cut files: "Preferred DropEffect" is move, and when a paste target reports
// that it moved them ("Paste Succeeded" and "Performed DropEffect" both move) the callback gets
// the object's file list.
KBA_API HRESULT CreateDataObject_FileCut(IDataObject** out, PasteCallback callback);

// The first 32-bit value of the format, or the default.
KBA_API DWORD DataObj_GetDWORD(IDataObject* data, UINT format, DWORD defaultValue);
KBA_API HRESULT DataObj_SetDWORD(IDataObject* data, UINT format, DWORD value);
KBA_API BOOL DataObj_QueryGet(IDataObject* data, UINT format, DWORD medium);
// Stores a drop description while the object is dragged with the shell's drag image; S_FALSE
// (nothing stored) otherwise.
KBA_API HRESULT DataObj_SetDropDescription(IDataObject* data, DROPIMAGETYPE type, const wchar_t* message,
                                           const wchar_t* insert);
KBA_API HRESULT DataObj_SetDropUpdatedJournalHint(IDataObject* data, DWORD value);
KBA_API DWORD DataObj_GetDropUpdatedJournalHint(IDataObject* data);

// A copy of a DROPFILES block with a wide list (new[]; the caller deletes it with delete[]):
// the header written fresh, the names copied or converted from narrow ones. Only the
// `blockSize` bytes of the block are read: a list that runs past them ends there. Null for a
// block too short for its header, a list offset outside it, or no memory.
KBA_API DROPFILES* DuplicateDROPFILESInUnicode(const DROPFILES* drop, size_t blockSize);

// Runs a drag of the data object with the window layer's drag and drop; with the drag-image
// flag the image shows the dragged files' thumbnails or the dragged keywords (colour -1: the
// system highlight colour). The effect (may be null) receives what the drop did.
KBA_API HRESULT DoDragDrop(tagKdaContext* context, HWND window, IDataObject* data, DWORD allowed, DWORD* effect,
                           BOOL useDragImage, COLORREF highlight);

}  // namespace Kda
