// SPDX-License-Identifier: GPL-3.0-or-later
// The link-tracking service of a folder: the folder registers each shell-link item with the
// path of its target, the service watches the targets' folders through journal monitors, and
// when the folder checks for changes it reports the links whose targets changed or went, and
// the images whose side file was such a target.
#pragma once

#include <cstdint>

#include "kba/media/folder_source.h"

inline constexpr IID IID_IKluLinkTrackingService = {
    0x9A881DEF, 0x6841, 0x4674, {0x89, 0x5C, 0x48, 0xC0, 0xDD, 0x13, 0x7D, 0xB9}};

struct IKluLinkTrackingService : IUnknown {
  // Registers the link item's path with its target's; the cookie is cleared first. The
  // target's GetHash error, E_INVALIDARG, or E_OUTOFMEMORY (also when no monitor can be opened).
  virtual HRESULT RegisterLink(IKluPath* item, IKluPath* target, int64_t* cookie) = 0;
  // E_INVALIDARG for cookie 0.
  virtual HRESULT UnregisterLink(int64_t cookie) = 0;
  // Reports the changes of the watched targets in one batch: EndUpdate's answer, 1 when
  // nothing was reported, or an error (0xE000048A when the changes of a folder were lost or
  // it is gone, so that the folder lists itself again).
  virtual HRESULT ReportChanges(IKluFolderUpdater* updater) = 0;

 protected:
  ~IKluLinkTrackingService() = default;
};

// A new service with one reference: E_INVALIDARG, E_OUTOFMEMORY.
HRESULT KluCreateLinkTrackingService(IKluLinkTrackingService** out);
