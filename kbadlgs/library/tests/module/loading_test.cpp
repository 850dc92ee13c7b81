// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs library as the support library loads it: by name, from beside itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/folder_items.h"
#include "kba/kim_jpeg_markers.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "kbadlgs/include/kbadlgs/interface_record.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

HINSTANCE g_resources_in_callback = nullptr;

int RecordingCallback(MSG*) {
  g_resources_in_callback = AfxGetResourceHandle();
  return 7;
}

class DialogsLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KbaLoadKbaDlgs();
    library_ = GetModuleHandleA("KBADLGS.DLL");
  }
  void SetUp() override { ASSERT_NE(library_, nullptr); }

  template <typename Function>
  static Function Export(const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(library_, name));
  }

  static inline HMODULE library_ = nullptr;
};

TEST_F(DialogsLibrary, IsTheModuleBesideTheSupportLibrary) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(library_, path, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(path), fs::path(KELVO_BIN_DIR) / "libkbadlgs.so");
}

TEST_F(DialogsLibrary, ExportsItsEntryPointsAndNothingOfItsOwnCode) {
  for (const char* name : {"KbaDlgsGetInterface", "KbaDlgsSetCallBack", "KbaDlgsSetAppName", "KbaDlgsFilterDllMsg",
                           "KBADlgsInitTheme", "KBADlgsSetColorTheme", "KBADlgsDestroyTheme", "OsdSetKdaContext",
                           "OsdGetKdaContext", "KbaDlgsJpegMarkerRemoveDialog", "KbaDlgsJpegMarkerRestoreDialog",
                           "KbaDlgsImageProperties"}) {
    EXPECT_NE(Export<void*>(name), nullptr) << name;
  }
  // The compiled-in theme object and the language loader are the library's own copies.
  for (const char* name : {"theThemeManager", "_Z23LoadLanguageResourceDllPKcPP9HINSTANCE__"}) {
    EXPECT_EQ(Export<void*>(name), nullptr) << name;
  }
}

TEST_F(DialogsLibrary, FillsTheInterfaceRecordOnlyWhenAsked) {
  auto get_interface = Export<int (*)(tagKbaDlgsInterface*)>("KbaDlgsGetInterface");
  ASSERT_NE(get_interface, nullptr);
  EXPECT_EQ(get_interface(nullptr), 0);

  void* const untouched = reinterpret_cast<void*>(0x1234);
  tagKbaDlgsInterface record{sizeof record, 0, untouched, untouched, untouched, untouched};
  EXPECT_EQ(get_interface(&record), 1);
  EXPECT_EQ(record.set_callback, untouched);
  EXPECT_EQ(record.restore_jpeg_markers_dialog, untouched);

  record = {sizeof record, 1, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(get_interface(&record), 1);
  EXPECT_EQ(record.set_callback, Export<void*>("KbaDlgsSetCallBack"));
  EXPECT_EQ(record.restore_jpeg_markers_dialog, Export<void*>("KbaDlgsJpegMarkerRestoreDialog"));
  EXPECT_EQ(record.remove_jpeg_markers_dialog, Export<void*>("KbaDlgsJpegMarkerRemoveDialog"));
  EXPECT_EQ(record.image_properties_dialog, Export<void*>("KbaDlgsImageProperties"));
}

// With every entry of its record the library takes the support library's message callback.
TEST_F(DialogsLibrary, IsLoadedWithItsWholeInterface) { EXPECT_EQ(KbaLoadKbaDlgs(), 1); }

// The image properties dialog through the pointer of the record, on a real photo: nothing
// shown without items, 2 when it closes without writing.
TEST_F(DialogsLibrary, OpensTheImagePropertiesDialogThroughItsRecord) {
  kp::ui::null_host::Scope host;
  kp::ui::RegisterStandardControlClasses();
  tagKbaDlgsInterface record{sizeof record, 1, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(Export<int (*)(tagKbaDlgsInterface*)>("KbaDlgsGetInterface")(&record), 1);
  using PropertiesDialog = int (*)(HWND, tagKdaContext*, IKdaItem**, int, const wchar_t*, const wchar_t*,
                                   const wchar_t*, int, int);
  const auto dialog = reinterpret_cast<PropertiesDialog>(record.image_properties_dialog);
  ASSERT_NE(dialog, nullptr);
  const fs::path photo = kelvo::test::MakeTempDir("properties") / "photo.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:navy", photo.string()}).exit_code, 0);
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  IKdaItem* item = KdaCreateShellItem(context, photo.wstring().c_str(), 0);
  ASSERT_NE(item, nullptr);
  std::wstring title;
  kp::ui::null_host::WhenIdle([&] {
    wchar_t text[64] = {};
    GetWindowTextW(GetActiveWindow(), text, 64);
    title = text;
    PostMessageW(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog(nullptr, context, &item, 0, L"", L"", L"", 0, 0), 0);
  EXPECT_EQ(dialog(nullptr, context, &item, 1, L"", L"", L"", -1, 0), 2);
  EXPECT_EQ(title, L"Image Properties");
  item->Release();
  KdaContextClose(context);
  KdaDone();
}

// The support library's segment removal asks the user through the library's dialog: the
// comment the user checks goes, the JFIF segment stays, as exiftool reads the photo.
TEST_F(DialogsLibrary, RemovesTheSegmentsChosenInItsDialog) {
  kp::ui::null_host::Scope host;
  kp::ui::RegisterStandardControlClasses();
  const fs::path photo = kelvo::test::MakeTempDir("markers") / "photo.jpg";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "16x16", "xc:red", "-set", "comment",
                                                         "kept nowhere", photo.string()})
                .exit_code,
            0);
  std::vector<std::wstring> identifiers;
  kp::ui::null_host::WhenIdle([&] {
    const HWND list = FindWindowExW(GetActiveWindow(), nullptr, L"SysListView32", nullptr);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      wchar_t text[64] = {};
      LVITEMW item{};
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      identifiers.push_back(text);
      if (std::wstring(text) != L"kept nowhere") continue;
      LVITEMW check{};
      check.stateMask = LVIS_STATEIMAGEMASK;
      check.state = INDEXTOSTATEIMAGEMASK(2);
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&check));
    }
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  });
  const std::wstring paths = photo.wstring() + L'\0';
  ASSERT_NE(KbaJPGMarkerRemoveW(paths.c_str(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(identifiers, (std::vector<std::wstring>{L"JFIF", L"kept nowhere"}));
  const auto exiftool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-Comment", "-JFIFVersion", photo.string()});
  EXPECT_EQ(exiftool.out, "1.01\n");
}

TEST_F(DialogsLibrary, ThemeObjectStartsWithItsIconsAndCountsItsStarts) {
  auto init_theme = Export<int (*)(int, int)>("KBADlgsInitTheme");
  auto destroy_theme = Export<int (*)()>("KBADlgsDestroyTheme");
  ASSERT_NE(init_theme, nullptr);
  ASSERT_NE(destroy_theme, nullptr);
  // The support library started it on load; undone, the next start is a first one again,
  // which loads the icon strips.
  destroy_theme();
  EXPECT_NE(init_theme(-1, -1), 0);
  EXPECT_NE(init_theme(2, 1), 0);
  destroy_theme();
}

// The callback is the caller's code (its windows, its commands and their dialogs): the filter
// calls it on the caller's resources, as each entry point gives them back on return.
TEST_F(DialogsLibrary, TheFilterCallsTheCallbackOnTheCallersResourcesAndGivesThemBack) {
  auto set_callback = Export<void (*)(int (*)(MSG*))>("KbaDlgsSetCallBack");
  auto filter = Export<BOOL (*)(MSG*)>("KbaDlgsFilterDllMsg");
  ASSERT_NE(set_callback, nullptr);
  ASSERT_NE(filter, nullptr);
  const HINSTANCE callers = GetModuleHandleW(nullptr);
  AfxSetResourceHandle(callers);

  set_callback(RecordingCallback);
  EXPECT_EQ(AfxGetResourceHandle(), callers);
  MSG message{};
  message.message = WM_USER + 1;
  EXPECT_EQ(filter(&message), 7);
  EXPECT_EQ(g_resources_in_callback, callers);
  EXPECT_EQ(AfxGetResourceHandle(), callers);

  // A message that no window of the library takes and no callback answers is left alone.
  set_callback(nullptr);
  EXPECT_EQ(filter(&message), 0);
  EXPECT_EQ(AfxGetResourceHandle(), callers);
  AfxSetResourceHandle(nullptr);
}

}  // namespace
