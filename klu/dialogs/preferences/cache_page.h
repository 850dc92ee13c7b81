// SPDX-License-Identifier: GPL-3.0-or-later
// The cache page: whether thumbnails and the catalogue are cached, the cache folder, how many
// entries it holds and their format, the folders the catalogue leaves out or takes in, and the
// catalogue's tokenizer. It also acts at once: it empties the cache and opens the choice of
// folders to prepare for the catalogue.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/float_spin.h"
#include "klu/dialogs/preferences/setup_page.h"

struct CacheValues {
  bool enabled = true;
  std::wstring folder;
  int size = 50000;
  bool highQuality = false;
  std::vector<std::wstring> excluded, included;
  int tokenizer = -1;  // the combo's entry
  bool operator==(const CacheValues&) const = default;
};

class CSetupCachePage : public CSetupValuesPage<CacheValues> {
 public:
  static constexpr UINT kTemplate = 3310;
  static constexpr int kEnabledId = 22299, kFolderId = 22305, kBrowseId = 22297, kSizeId = 22308;
  static constexpr int kFormatId = 22304, kExcludedId = 22300, kIncludedId = 22303, kAddExcludedId = 22295;
  static constexpr int kAddIncludedId = 22296, kRemoveExcludedId = 22306, kRemoveIncludedId = 22307;
  static constexpr int kTokenizerId = 22301, kInfoId = 22294, kClearId = 22298, kIndexFoldersId = 22302;
  // Posted to the page after a commit: the information line is refreshed once the options
  // record has applied the change.
  static constexpr UINT kRefreshInfoMessage = 32930;

  CSetupCachePage() : CSetupValuesPage(kTemplate) {}

  // Appends the folder unless a row holds it already (compared without regard to case).
  static void AddFolder(std::vector<std::wstring>& list, const std::wstring& folder);

 protected:
  void PrepareControls() override;
  CacheValues FromRecord() override;
  CacheValues FromControls() override;
  void Show(const CacheValues& values) override;
  CacheValues Defaults() override;
  bool Same(const CacheValues& a, const CacheValues& b) override;
  void Store(const CacheValues& now, const CacheValues& start) override;
  void OnControl(UINT id, UINT code) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowInfo();
  void EnableControls();
  void BrowseCacheFolder();
  void AddListFolder(int listId);
  void RemoveSelected(int listId);

  CSpinEdit m_size;
  CKBitmapButton m_buttons[5];
};
