// SPDX-License-Identifier: GPL-3.0-or-later
// The document's guide-line interface, through which tools enumerate, add, move and remove the
// guide lines of a page, and its page collection, which activates and deactivates pages.
#pragma once

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

class COrvDocument;

class COrvGuideLines final : public COrvUnknown<IOrvGuideLines, IID_IOrvGuideLines> {
 public:
  explicit COrvGuideLines(COrvDocument* document) : document_(document) {}

  HRESULT BeginEnum(uint32_t page, tagORVGUIDEENUM** out) override;
  HRESULT EndEnum(tagORVGUIDEENUM* handle) override;
  HRESULT Reset(tagORVGUIDEENUM* handle) override;
  HRESULT Next(tagORVGUIDEENUM* handle, CStdNode** node, int32_t* horizontal, int32_t* position) override;
  HRESULT Add(tagORVGUIDEENUM* handle, int32_t horizontal, int32_t position, CStdNode** node) override;
  HRESULT Remove(tagORVGUIDEENUM* handle, CStdNode* node) override;
  HRESULT Move(tagORVGUIDEENUM* handle, CStdNode* node, int32_t horizontal, int32_t position) override;
  HRESULT GetInfo(tagORVGUIDEENUM* handle, CStdNode* node, int32_t* horizontal, int32_t* position) override;
  HRESULT HitTest(tagORVGUIDEENUM* handle, const POINT* point, int32_t tolerance, CStdNode** found) override;

 private:
  void Report(uint32_t code, const tagORVGUIDEENUM* handle, CStdNode* node);

  COrvDocument* const document_;  // the owner; not counted
};

class COrvPages final : public COrvUnknown<IOrvPages, IID_IOrvPages> {
 public:
  explicit COrvPages(COrvDocument* document) : document_(document) {}

  HRESULT Reserved1() override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT ActivatePage(uint32_t page) override;
  HRESULT DeactivatePage(uint32_t page) override;

 private:
  HRESULT Change(uint32_t page, bool activate);

  COrvDocument* const document_;  // the owner; not counted
};
