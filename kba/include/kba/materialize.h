// SPDX-License-Identifier: GPL-3.0-or-later
// Materializing copies the files a folder object shows into a real folder on disk, keeping
// the folder structure: files of the same archived medium are copied together, and a
// progress callback can stop the run.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/folder_items.h"
#include "platform/com/unknown.h"

inline constexpr IID IID_IKdaMaterialize = {
    0xAC4D9060, 0xB3E2, 0x4E15, {0xA9, 0x39, 0x15, 0x46, 0x11, 0x27, 0xA4, 0x7C}};

// The result of a run that the progress callback stopped.
constexpr HRESULT KDA_S_MATERIALIZE_STOPPED = static_cast<HRESULT>(0x20000400);

// Called with the files copied so far and their total; a non-zero answer stops the run.
using KdaMaterializeProgress = int (*)(uint32_t done, uint32_t total, void* user);

struct IKdaMaterialize : IUnknown {
  // Copies the folder's items (only the selected ones of the top folder with `selectedOnly`;
  // subfolders into subfolders of the target with `intoSubfolders`) into `target`, asking
  // each item to copy its own file (`IKdaItem::CopyToFolder` with `copyOwner`). `copyOwner` is
  // the notification sink that an archived item whose medium is away asks for it (event 402,
  // `IKdaItem::CheckValid`) before its copy. S_OK, the first error met, or
  // KDA_S_MATERIALIZE_STOPPED. Runs on the thread of the folder's context.
  virtual HRESULT Materialize(tagKdaContext* context, uintptr_t copyOwner, IKdaFolder* folder, BOOL selectedOnly,
                              BOOL intoSubfolders, const wchar_t* target, KdaMaterializeProgress callback,
                              void* user) = 0;

 protected:
  ~IKdaMaterialize() = default;
};

// A new materialize object with one reference; null when memory runs out.
extern "C" KBA_API IKdaMaterialize* KdaCreateMaterialize();
