// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for an archived medium that is away, for the dialogs that ask for it: it counts as
// inserted once its marker file exists, and mounts only at a folder holding "medium.id".
#pragma once

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>

#include "kba/archive.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

class AwayMedium final : public IKdaMountMedium {
 public:
  AwayMedium(std::wstring name, DWORD serial, std::filesystem::path inserted = {})
      : name_(std::move(name)), serial_(serial), inserted_(std::move(inserted)) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetPath(wchar_t** path) override { return Copy(L"/media/u/HOLIDAY", path); }
  HRESULT GetVolumeLabel(wchar_t** label) override { return Copy(L"HOLIDAY", label); }
  HRESULT GetDisplayName(wchar_t** name) override { return Copy(name_.c_str(), name); }
  HRESULT GetVolumeSerialNumber(DWORD* serial) override {
    *serial = serial_;
    return S_OK;
  }
  HRESULT Mount(const wchar_t* path) override {
    ++mounts;
    if (!std::filesystem::exists(std::filesystem::path(kp::WideToUtf8(path)) / "medium.id")) return E_FAIL;
    mountedAt = path;
    return S_OK;
  }
  HRESULT IsMounted() override {
    return (!inserted_.empty() && std::filesystem::exists(inserted_)) || !mountedAt.empty() ? S_OK : S_FALSE;
  }

  int mounts = 0;
  std::wstring mountedAt;

 private:
  static HRESULT Copy(const wchar_t* text, wchar_t** out) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    *out = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    memcpy(*out, text, bytes);
    return S_OK;
  }

  std::wstring name_;
  DWORD serial_;
  std::filesystem::path inserted_;
};
