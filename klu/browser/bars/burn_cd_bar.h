// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of a disc album at the bottom of the browser's view: it burns the album and shows
// the size of what the album gathers for the disc, which its second button computes again.
#pragma once

#include <cstdint>
#include <string>

#include "klu/browser/bars/browser_bar.h"

class CKluBrowserBurnCDBar : public CKluBrowserBar {
 public:
  // The bar's own command: compute the album's size again.
  static constexpr UINT kComputeSizeCommand = 1;
  // Codes of `OnBarNotify`: show the stored size; compute, store and show it.
  static constexpr int kShowSize = 0x101;
  static constexpr int kComputeSize = 0x102;

  void OnBarNotify(int code) override;

 protected:
  // The compute-size button stays with the bar; every other command goes to the parent.
  BOOL OnBarCommand(WPARAM wParam, LPARAM lParam) override;
  bool IsOwnCommand(UINT command) const override { return command == kComputeSizeCommand; }

 private:
  // The album root of the browser's open folder; empty without a browser or outside an album.
  std::wstring AlbumRoot() const;
  void ShowStoredSize(const std::wstring& root);
};

// What the disc album at the folder gathers, in bytes: every entry below it except the
// album's own files, a link counting as its target (0 when the target is gone) and a photo
// with the side files it has (voice note, side-car, EXIF backup). A linked folder is walked as
// its target; a folder reached again (through a link to an ancestor or to a folder walked
// before) adds nothing, so every folder counts once and the walk ends.
uint64_t DiscAlbumContentSize(const std::wstring& folder);
