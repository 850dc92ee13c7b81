// SPDX-License-Identifier: GPL-3.0-or-later
// Free functions shared by the filter engine, its elements and their pages: registry lookups,
// progress adapters, the corner picker's position codes, the size computation of the resize
// pages, path tests and simplification, the combination of an alpha mask with a selection
// mask, the output-name check before a run and the extension change for an output format.
// The save routine is in klu/filters/save_image_as.h.
#pragma once

#include <string>

#include "kba/kim.h"
#include "platform/win/types.h"

class CFilterQueue;

// Registry lookups; -1 (or null) when no row matches. Keys compare without regard to case.
int FindRowByPageId(unsigned pageId);
int GetNameIdByPageId(unsigned pageId);
int GetPageIdByNameId(unsigned nameId);
int GetPageIdByKey(const wchar_t* key);
int GetNameIdByKey(const wchar_t* key);
const wchar_t* GetKeyByPageId(unsigned pageId);

// The progress record of the two adapters.
struct sFilterProgressRecord {
  int (*callback)(int done, int total, void* data) = nullptr;  // ForwardProgress only
  void* data = nullptr;  // ForwardProgress: the callback's data; PostProgress: the window
  int pass = 1;          // 1-based
  int passCount = 1;
  const int* cancel = nullptr;
  int lastPos = -1;
  int lastRange = -1;
};
// Both report (done + total x (pass - 1), total x passCount); both answer -1 when the cancel
// int is set, else 0 (ForwardProgress answers the callback's non-zero answer unchanged).
int PostProgress(int done, int total, void* record);
int ForwardProgress(int done, int total, void* record);

// Between a stored position code (0 centre, 1-3 top row, 4-6 bottom row, 7 left, 8 right) and
// the 3 x 3 cell index of the corner picker (toIndex set: code to cell).
int MapCornerPosition(int value, int toIndex);

// The size the resize modes give a W x H source for the requested w x h: 1 with the size in
// *w and *h, or 0.
int ComputeTargetSize(int W, int H, int* w, int* h, int mode);

int IsRelativePath(const wchar_t* path);
// Normalises separators (to "\"), doubled separators and "." and ".." segments; 1.
int SimplifyPath(std::wstring& path, int keepTrailing);

// An image with pixels (a mask or alpha image may be an empty object).
bool HasPixels(HIMAGE image);

// A mask of the visible, selected pixels; the caller frees it.
HIMAGE CombineMasks(HIMAGE alpha, HIMAGE selection);

// A new copy (new[], freed by the caller with delete[]) of the caption of dialog template
// `templateId` of the language module, or null when the module has no such template.
wchar_t* GetDialogCaption(unsigned templateId);
// The size in dialog units of dialog template `templateId` of the language module; 0 by 0 when
// the module has no such template.
SIZE GetDialogTemplateSize(unsigned templateId);

// 1 to go on, 0 to stop: two files of the queue's list that would get one output path stop
// the run, or ask when the preference allows it.
int ConfirmOutputNames(HWND owner, CFilterQueue* queue, int currentFirst);

// counter + step, wrapping around at the ends of the int range as the stored counter does.
inline int AddToCounter(int counter, int step) {
  return static_cast<int>(static_cast<unsigned>(counter) + static_cast<unsigned>(step));
}

// Appends the suffix to the name and takes the extension of the writable format `formatId`.
void SetExtensionForFormat(std::wstring& path, const wchar_t* suffix, unsigned formatId);
