// SPDX-License-Identifier: GPL-3.0-or-later
// An item whose file facts and metadata values are set by the test, for the cases that real
// files cannot easily show (other kinds, mediums and value types).
#pragma once

#include <map>
#include <string>

#include "kba/media/tests/template_item.h"

class CatalogueTestItem final : public TestTemplateItem {
 public:
  explicit CatalogueTestItem(std::wstring path) {
    target = std::move(path);
    display = target.substr(target.find_last_of(L'/') + 1);
    SetModified(130000000000000000);
    width = 640;
    height = 480;
  }

  int32_t medium = 2;  // a fixed disk
  int32_t image_type = 1;
  std::map<uint32_t, uint64_t> times;  // FILETIME values

  HRESULT GetDriveType(int32_t* out) override {
    *out = medium;
    return S_OK;
  }
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override { return KdaCopyItemText(target.c_str(), buffer, length); }
  HRESULT GetImageInfo(int32_t* type, int32_t* w, int32_t* h, int32_t* bpp, uint32_t* flags) override {
    const HRESULT result = TestTemplateItem::GetImageInfo(type, w, h, bpp, flags);
    if (type) *type = image_type;
    return result;
  }
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override {
    const auto time = times.find(details->id);
    if (time == times.end()) return TestTemplateItem::GetDetailValue(buffer, details);
    details->type = kInfoTypeFileTime;
    details->value.time = {static_cast<DWORD>(time->second), static_cast<DWORD>(time->second >> 32)};
    details->flags = kInfoFlagPresent;
    return S_OK;
  }

  uint64_t Modified() const { return (uint64_t{modified.dwHighDateTime} << 32) | modified.dwLowDateTime; }
  void SetModified(uint64_t value) { modified = {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)}; }
  // Whole degrees and minutes and seconds in thousandths.
  void SetPosition(uint32_t id, uint32_t degrees, uint32_t minutes, uint32_t milliseconds, char hemisphere) {
    positions[id] = GPSCoordinate{degrees, 1, minutes, 1, milliseconds, 1000, static_cast<uint32_t>(hemisphere)};
  }
};
