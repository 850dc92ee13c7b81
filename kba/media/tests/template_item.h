// SPDX-License-Identifier: GPL-3.0-or-later
// An item for template tests whose names, sizes, times and metadata values are set by the
// test.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "kba/media/item_base.h"

// Answers the item interface from public fields, so that a test can change a name, size or date
// between two calls and see the next call use it. Metadata values sit in three maps keyed by value
// id, and GetDetailValue turns them into the typed and buffered answers that template code reads.
class TestTemplateItem : public CKluItem_Base {
 public:
  // This extra reference keeps balanced AddRef and Release calls from bringing the count to zero,
  // so the item can be a plain member of a fixture.
  TestTemplateItem() : CKluItem_Base(nullptr) { AddRef(); }

  std::wstring target = L"/photos/IMG_1.JPG";
  std::wstring display = L"IMG_1.JPG";
  bool link = false;
  int32_t kind = KDA_KIND_FILE;
  uint32_t size = 2048;
  FILETIME date{};
  FILETIME modified{};
  int32_t width = 100, height = 100, depth = 24;
  int32_t rating = 0;
  std::map<uint32_t, std::wstring> texts;  // text values; a list when the text holds zeros
  std::map<uint32_t, int32_t> integers;
  std::map<uint32_t, GPSCoordinate> positions;

  BOOL IsAlive() override { return TRUE; }
  HRESULT GetPath(IKluPath** path) override {
    *path = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetKind(int32_t* out) override {
    *out = kind;
    return S_OK;
  }
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override {
    *flags = link ? (KDA_ITEM_LINK & mask) : 0;
    return S_OK;
  }
  // Reports a file whatever kind holds; tests for folders set kind and target themselves.
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override {
    if (isFile) *isFile = TRUE;
    return KdaCopyItemText(target.c_str(), buffer, length);
  }
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override {
    return KdaCopyItemText(display.c_str(), buffer, length);
  }
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override { return KdaCopyItemText(L"JPEG", buffer, length); }
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override {
    *low = size;
    if (high) *high = 0;
    return S_OK;
  }
  HRESULT GetFileTimes(FILETIME* itemDate, FILETIME* lastWrite) override {
    if (itemDate) *itemDate = date;
    if (lastWrite) *lastWrite = modified;
    return S_OK;
  }
  HRESULT GetImageInfo(int32_t* type, int32_t* w, int32_t* h, int32_t* bpp, uint32_t* flags) override {
    if (type) *type = 1;
    if (w) *w = width;
    if (h) *h = height;
    if (bpp) *bpp = depth;
    if (flags) *flags = 2;
    return S_OK;
  }
  HRESULT GetRating(int32_t* out, BOOL) override {
    *out = rating;
    return S_OK;
  }
  // Looks in texts, then positions, then integers, so an id present in two maps answers from the
  // earlier one. An id in none gives S_FALSE.
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override {
    const uint32_t id = details->id;
    if (auto text = texts.find(id); text != texts.end()) {
      const bool list = text->second.find(L'\0') != std::wstring::npos;
      details->type = list ? kInfoTypeTextList : kInfoTypeText;
      // The extra character is the terminator. For a list such as "sea", zero, "boat", zero it
      // becomes the second zero that ends the list.
      return Buffered(text->second.c_str(), (text->second.size() + 1) * sizeof(wchar_t), buffer, details);
    }
    if (auto position = positions.find(id); position != positions.end()) {
      details->type = kInfoTypeGPS;
      return Buffered(&position->second, sizeof(GPSCoordinate), buffer, details);
    }
    if (auto integer = integers.find(id); integer != integers.end()) {
      details->type = kInfoTypeInteger;
      // An integer travels inside the details structure, so it needs no buffer and does not get
      // the buffered flag.
      details->value.integer = integer->second;
      details->flags = kInfoFlagPresent;
      return S_OK;
    }
    details->flags = kInfoFlagNotAvailable;
    return S_FALSE;
  }

 private:
  // Succeeds even when nothing is copied: a null or short buffer stays untouched and the needed
  // size is returned, so a caller can ask first and fetch second.
  static HRESULT Buffered(const void* value, size_t bytes, void* buffer, InfoItemDetails* details) {
    details->flags = kInfoFlagPresent | kInfoFlagBuffered;
    // The caller's size must be read here, before the next statement replaces it with the needed
    // one.
    if (buffer && details->size >= bytes) std::memcpy(buffer, value, bytes);
    details->size = static_cast<uint32_t>(bytes);
    return S_OK;
  }
};
