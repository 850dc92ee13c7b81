// SPDX-License-Identifier: GPL-3.0-or-later
// An item that answers E_NOTIMPL to every call: the base of the tests' own items, which answer
// only what the code under test asks of them.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/object.h"

// Gives the IKdaItem methods bodies that return E_NOTIMPL and touch no argument, so that a derived
// item overrides just the calls its test needs. Out parameters keep what the caller put in them,
// so callers must go by the result. Reference counting and QueryInterface are left to the
// kp::ComObject base.
class StubItem : public kp::ComObject<IKdaItem, IID_IKdaItem> {
 public:
  HRESULT Clone(IKdaItem**) override { return E_NOTIMPL; }
  HRESULT AttachContext(tagKdaContext*) override { return E_NOTIMPL; }
  HRESULT DetachContext() override { return E_NOTIMPL; }
  HRESULT GetPath(IKluPath**) override { return E_NOTIMPL; }
  HRESULT GetKind(int32_t*) override { return E_NOTIMPL; }
  HRESULT TestFlags(uint32_t, uint32_t*) override { return E_NOTIMPL; }
  // The buffer does not even get a terminating zero, so it must not be read as text after this
  // failure.
  HRESULT GetFilePath(wchar_t*, size_t) override { return E_NOTIMPL; }
  HRESULT GetTargetPath(wchar_t*, size_t, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDisplayName(wchar_t*, size_t) override { return E_NOTIMPL; }
  HRESULT GetTypeName(wchar_t*, size_t) override { return E_NOTIMPL; }
  HRESULT GetFileSize(uint32_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetFileTimes(FILETIME*, FILETIME*) override { return E_NOTIMPL; }
  HRESULT GetImageInfo(int32_t*, int32_t*, int32_t*, int32_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetIconInfo(int32_t*, int32_t*, int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetDetailValue(void*, InfoItemDetails*) override { return E_NOTIMPL; }
  HRESULT SetDetailValue(const void*, InfoItemDetails*) override { return E_NOTIMPL; }
  // Code that commits after its writes sees a failure here unless the derived item overrides this
  // too.
  HRESULT CommitChanges() override { return E_NOTIMPL; }
  HRESULT DiscardChanges() override { return E_NOTIMPL; }
  // No operation is made and `notify` is never called; a caller that waits for it must check the
  // result first.
  HRESULT RequestImage(tagKdaContext*, int32_t, KdaNotify*, KdaOperation**) override { return E_NOTIMPL; }
  HRESULT LoadImage(tagKdaContext*, int32_t, KdaLoadedImage*) override { return E_NOTIMPL; }
  HRESULT GetRating(int32_t*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetLabel(wchar_t*, size_t, BOOL) override { return E_NOTIMPL; }
  HRESULT Reconcile(IKluPath*, IKdaItem**, IKdaItem*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetDriveType(int32_t*) override { return E_NOTIMPL; }
  HRESULT RefreshInfo() override { return E_NOTIMPL; }
  HRESULT Rename(const wchar_t*, BOOL) override { return E_NOTIMPL; }
  HRESULT CheckValid(uintptr_t) override { return E_NOTIMPL; }
  HRESULT CopyToFolder(uintptr_t, const wchar_t*, wchar_t**) override { return E_NOTIMPL; }
  HRESULT GetOwnDetailValue(void*, InfoItemDetails*, int32_t) override { return E_NOTIMPL; }
  HRESULT GetRuntimeText(wchar_t*, size_t) override { return E_NOTIMPL; }
  HRESULT Rebind(IKdaItem**) override { return E_NOTIMPL; }
};
