// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for an offline archive of three media ("Card" 4, "Disc" 9, "Phone" 2 in display
// order) that writes down the preview removals asked of it, for the preview removal dialog.
#pragma once

#include <cwchar>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "platform/com/malloc.h"

// The reference counts are fixed and nothing deletes the object, so the test owns it, on the
// stack, and it must outlive the dialog that uses it.
class RecordingArchive final : public IKdaArchive {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT IsReadOnly() override { return S_FALSE; }
  HRESULT GetDatabasePath(wchar_t**) override { return E_NOTIMPL; }
  HRESULT GetKeywordList(wchar_t**) override { return E_NOTIMPL; }
  HRESULT GetRootPath(IKluPath**) override { return E_NOTIMPL; }
  HRESULT GetAllImagesPath(IKluPath**) override { return E_NOTIMPL; }
  HRESULT CreateMediumInfo(const wchar_t*, BOOL, tagKdaArchiveMediumInfo**) override { return E_NOTIMPL; }
  HRESULT FreeMediumInfo(tagKdaArchiveMediumInfo*) override { return E_NOTIMPL; }
  HRESULT RecountMediumInfo(tagKdaArchiveMediumInfo*, BOOL, const KdaExtFilter*) override { return E_NOTIMPL; }
  HRESULT AddMedium(const tagKdaArchiveAddMedium*) override { return E_NOTIMPL; }
  HRESULT GetMediumCount(int32_t* count) override {
    *count = 3;
    return S_OK;
  }
  // Slots beyond the three media are filled with -1: a capacity of 5 gives 4, 9, 2, -1, -1, and a
  // capacity of 2 gives 4, 9.
  HRESULT GetMediumIds(int32_t* ids, int32_t capacity) override {
    const int32_t order[] = {4, 9, 2};
    for (int32_t i = 0; i < capacity; ++i) ids[i] = i < 3 ? order[i] : -1;
    return S_OK;
  }
  // The name is allocated with CoTaskMemAlloc, terminator included, and is the caller's to free.
  // An id other than 4 or 9 is named "Phone"; there is no error for an unknown one.
  HRESULT GetMediumName(int32_t id, wchar_t** name) override {
    const std::wstring text = id == 4 ? L"Card" : id == 9 ? L"Disc" : L"Phone";
    *name = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    wcscpy(*name, text.c_str());
    return S_OK;
  }
  HRESULT FindMediumOfPath(IKluPath*, int32_t*) override { return E_NOTIMPL; }
  HRESULT RemoveMedium(int32_t) override { return E_NOTIMPL; }
  HRESULT RemoveAllLargePreviews() override {
    removals.push_back(L"all");
    return S_OK;
  }
  // The call is written down before it fails, so a test sees each medium asked for, and sees that
  // one failure does not stop the next: "4" is followed by "2".
  HRESULT RemoveLargePreviews(int32_t id) override {
    removals.push_back(std::to_wstring(id));
    return E_FAIL;  // not reported
  }

  // Kept in the order of the calls: "all" for the common call, otherwise the id in decimal.
  std::vector<std::wstring> removals;
};
