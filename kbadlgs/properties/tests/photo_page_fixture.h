// SPDX-License-Identifier: GPL-3.0-or-later
// Pages on real photos, as the properties tests make them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "kbadlgs/properties/tests/page_fixtures.h"
#include "kbadlgs/properties/tests/photo_fixture.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

// Pages on real photos: the support library and media layer started, the headless window host,
// the library's resource module as resource handle, a registry root of the test's own and a
// folder of photos that ImageMagick makes and exiftool tags. The resource handle is set before
// the derived fixture's pages are made, since a page takes its template's module when made.
class PhotoPageTest : public PhotoFixture {
 protected:
  PhotoPageTest()
      : resources_(LoadLibraryW((kelvo::test::BinDir() / "KBARes.res").wstring().c_str())),
        previous_(AfxGetResourceHandle()) {
    AfxSetResourceHandle(resources_);
  }
  ~PhotoPageTest() override {
    AfxSetResourceHandle(previous_);
    if (resources_) FreeLibrary(resources_);
  }
  void SetUp() override {
    ASSERT_TRUE(resources_) << "the resource module is missing";
    PhotoFixture::SetUp();
    KbaSetRegRoot("Software\\KelvoPhotoPageTest");
    KbaDeleteRegKeyRecursiveW(L"", 0);
  }
  static void MakeReadOnly(const std::filesystem::path& file) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

  kp::ui::null_host::Scope host_;

 private:
  HMODULE resources_;
  HMODULE previous_;
};
