// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures page's tests: the main wizard run on the headless host with the language module
// and small photos of its own, shown on its pictures page while steps run in its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "kmo/app/images_page.h"
#include "kmo/app/main_wizard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace images_page_test {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;

inline std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The file names of a list of pictures in their order, joined by spaces.
inline std::wstring Names(const std::list<SKmoImageFile>& images) {
  std::wstring names;
  for (const SKmoImageFile& image : images) {
    names += (names.empty() ? L"" : L" ") + Wide(fs::path(image.cImageFileName).filename());
  }
  return names;
}

// The same of the list's rows, through each row's picture.
inline std::wstring RowNames(const CKmoImagesList& list) {
  std::wstring names;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const SKmoImageFile* image = list.GetImageFile(row);
    names += (row ? L" " : L"") + (image ? Wide(fs::path(image->cImageFileName).filename()) : L"?");
  }
  return names;
}

class ImagesPage : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Photo(dir_ / name);
  }
  void TearDown() override {
    wizardObject_.reset();
    theThemeManager.Release();
    KbaDone();
  }
  static fs::path Photo(const fs::path& path) {
    const HIMAGE picture = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(Wide(path).c_str(), picture, &settings, nullptr, nullptr, nullptr));
    KIMDeleteImage(picture);
    return path;
  }
  void AddPhotos(int slideshow, std::initializer_list<const char*> names) {
    for (const char* name : names) wizard_.Project().AddImageFile(slideshow, Wide(dir_ / name), 768, 576);
  }
  // Shows the pictures page, runs the steps in turn whenever the wizard (or a box it shows)
  // waits for input, then closes the wizard.
  void Run(const std::vector<std::function<void()>>& steps) {
    null_host::WhenIdle([&] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 1, 0); });
    for (const auto& step : steps) null_host::WhenIdle(step);
    null_host::WhenIdle([this] {
      wizard_.Project().bModified = 0;
      ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    wizard_.DoModal();
  }
  CKmoImagesList& List() { return wizard_.ImagesPage().List(); }
  // Brings the settings sheet's sub-page to the front: 0 the image settings, 1 the pan and zoom.
  void ShowSubPage(int index) {
    ::SendMessageW(PageItem(CKmoPImages::kSettingsSheet), PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  HWND PageItem(int id) { return ::GetDlgItem(wizard_.ImagesPage().m_hWnd, id); }
  std::wstring Record() { return Names(wizard_.Project().slideshows[wizard_.Project().iCurrentSlideshow].images); }
  POINT Centre(int row) {
    const RECT r = List().GetItemRect(row);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(List().m_hWnd, &at);
    return at;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("kmo-pictures");
  const std::string root_ = "Software\\KmoImagesTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  null_host::Scope host_;
  const KluLanguageModule texts_;
  // The wizard's pages hold their pictures until it is deleted; it goes in TearDown, before the
  // library stops, as the application's wizard goes before the program stops the library.
  std::optional<CKmoMainWizard> wizardObject_;
  CKmoMainWizard& wizard_ = wizardObject_.emplace();
};

// Selects exactly the rows and shows them, as a click on the list does.
inline void SelectRows(CKmoPImages& page, std::initializer_list<int> rows) {
  for (int row = 0; row < page.List().GetItemCount(); ++row) page.List().SetItemSelected(row, FALSE);
  for (const int row : rows) page.List().SetItemSelected(row, TRUE);
  if (rows.size() > 0) page.List().SetCurrent(*rows.begin(), FALSE, FALSE, FALSE);
  page.ShowSelection(TRUE);
}

}  // namespace images_page_test
