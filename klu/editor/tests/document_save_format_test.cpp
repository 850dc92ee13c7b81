// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the editor's picture with the format chosen on a page of the filter dialog: under
// another name (the Format page) and as a web copy (the web page). The file written is read
// back by ImageMagick; a format other than the name's takes its own extension and the view
// follows the file written; a cancelled dialog or a failed write leaves the view's path and the
// unsaved changes as they were. The web copy's command goes through the save dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kba/media_context.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/filter_dialog_steps.h"
#include "klu/filters/filter_page.h"
#include "platform/ui/file_dialog.h"

namespace {

namespace fs = std::filesystem;
using editor_view_test::EditorViewFixture;
using filter_dialog_steps::WhenModalFilterDialog;

constexpr int kKeep = -1, kCancel = 0;

// The user's part on the filter dialog: the format chosen on its element (kKeep leaves the one
// it starts from) and Apply, or Cancel; the page it showed is kept.
void ChooseInFilterDialog(int format, int* page) {
  WhenModalFilterDialog([format, page](CFilterDialog2& dialog) {
    *page = dialog.GetPageId();
    if (format == kCancel) return Press(dialog.m_hWnd, IDCANCEL);
    if (format != kKeep) {
      // The page shows the element's new format, as the user's choice leaves it.
      dialog.Queue().SetIntParam(0, L"PFPalette", format);
      if (CFilterPage2* page = dialog.GetActivePage()) page->LoadFromElement(&dialog.Queue(), 0, 0, 0);
    }
    Press(dialog.m_hWnd, CFilterDialog2::kApplyId);
  });
}

// Runs the action on the active window once `wanted` says it is the one, a minute at most.
void WhenActive(std::function<bool(HWND)> wanted, std::function<void(HWND)> act, int tries = 6000) {
  kp::ui::null_host::WhenIdle([wanted, act, tries] {
    const HWND active = GetActiveWindow();
    if (active != nullptr && wanted(active)) return act(active);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (tries > 0) WhenActive(wanted, act, tries - 1);
  });
}

// OK on the message box once it is up, its text kept.
void AcknowledgeMessage(std::wstring* text) {
  WhenActive([](HWND) { return ActiveMessageBox() != nullptr; },
             [text](HWND box) {
               *text = ItemText(box, 0xFFFF);
               Press(box, IDOK);
             });
}

class DocumentSaveFormatTest : public EditorViewFixture {
 protected:
  // The filter engine reads its pictures through the media layer.
  void SetUp() override {
    EditorViewFixture::SetUp();
    KdaInit();
    photo_ = OpenPlasma(5, "48x32");
    // The picture mirrored, as ImageMagick makes it: what the saved files must show.
    mirrored_ = folder_ / "mirrored.png";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {photo_, "-flop", mirrored_.string()}).exit_code, 0);
    Command(IDM_GLOBAL_TRN_FLIPH);
    ASSERT_TRUE(view_->Document().IsModified());
  }
  void TearDown() override {
    view_.reset();
    KdaDone();
    EditorViewFixture::TearDown();
  }
  void Command(UINT id) { view_->OnCmdMsg(id, 0, nullptr, nullptr); }
  std::wstring Text(UINT id) const {
    wchar_t text[512] = {};
    LoadStringW(module_, id, text, 512);
    return text;
  }
  std::string Identify(const fs::path& file) {
    return kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %wx%h", file.string()}).out;
  }
  // The samples that differ from the mirrored picture, as ImageMagick counts them.
  std::string Differing(const fs::path& file) {
    return kelvo::test::RunProgram("/usr/bin/compare", {"-metric", "AE", mirrored_.string(), file.string(), "null:"})
        .err;
  }
  int Save(bool web, const fs::path& path) {
    const std::wstring wide = kp::Utf8ToWide(path.string());
    return web ? view_->Document().SaveForWeb(wide.c_str()) : view_->Document().SaveToFile(wide.c_str(), 0);
  }

  std::string photo_;
  fs::path mirrored_;
};

TEST_F(DocumentSaveFormatTest, TheFormatChosenIsWrittenUnderItsOwnExtensionAndTheViewFollows) {
  const struct {
    const char* what;
    bool web;
    const char* name;
    int format;
    const char* written;
    const char* identified;
    bool lossless;
  } cases[] = {
      {"the name's own format", false, "copy.tif", kKeep, "copy.tif", "TIFF 48x32", true},
      {"JPEG chosen for a TIFF name", false, "copy.tif", 90, "copy.jpg", "JPEG 48x32", false},
      {"PNG chosen for a JPEG name", false, "copy.jpg", 100, "copy.png", "PNG 48x32", true},
      {"a web copy of a PNG name", true, "web.png", kKeep, "web.jpg", "JPEG 48x32", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = folder_ / std::to_string(&c - cases);
    fs::create_directory(folder);
    int page = 0;
    ChooseInFilterDialog(c.format, &page);
    EXPECT_EQ(Save(c.web, folder / c.name), 1);
    EXPECT_EQ(page, c.web ? CFilterDialog2::kFormatWebPage : CFilterDialog2::kFormatPage);
    EXPECT_EQ(Identify(folder / c.written), c.identified);
    if (c.lossless) {
      EXPECT_EQ(Differing(folder / c.written), "0");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only the file written";
    EXPECT_EQ(view_->FilePath(), kp::Utf8ToWide((folder / c.written).string()));
    EXPECT_FALSE(view_->Document().IsModified());
    EXPECT_EQ(view_->Document().FormatInfo().format_id, KIMGetFormatFileNDAW(kp::Utf8ToWide(c.written).c_str()));
    Command(IDM_GLOBAL_TRN_FLIPH);
    Command(IDM_GLOBAL_TRN_FLIPH);
    ASSERT_TRUE(view_->Document().IsModified());
  }
}

TEST_F(DocumentSaveFormatTest, ACancelledDialogOrAFailedWriteKeepsThePathAndTheChanges) {
  const struct {
    const char* what;
    bool web;
    int format;
    fs::path path;
    UINT message;  // 0: none
  } cases[] = {
      {"save as cancelled", false, kCancel, folder_ / "x.png", 0},
      {"web copy cancelled", true, kCancel, folder_ / "x.jpg", 0},
      {"save as into a missing folder", false, kKeep, "/nonexistent-folder/x.png", 30330},
      {"web copy into a missing folder", true, kKeep, "/nonexistent-folder/x.jpg", 30330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int page = 0;
    std::wstring message;
    ChooseInFilterDialog(c.format, &page);
    if (c.message != 0) AcknowledgeMessage(&message);
    EXPECT_EQ(Save(c.web, c.path), 0);
    EXPECT_NE(page, 0) << "the dialog came up";
    EXPECT_EQ(message, c.message != 0 ? Text(c.message) : L"");
    EXPECT_FALSE(fs::exists(c.path));
    EXPECT_EQ(view_->FilePath(), kp::Utf8ToWide(photo_));
    EXPECT_TRUE(view_->Document().IsModified());
  }
}

TEST_F(DocumentSaveFormatTest, TheWebCopyCommandAsksForTheNameInTheSaveDialog) {
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_CONVERTWEB), 1);
  std::wstring firstType;
  // The save dialog: its first file type noted, the name typed without an extension, OK.
  WhenActive([](HWND dialog) { return GetDlgItem(dialog, kFileNameId) != nullptr; },
             [&](HWND dialog) {
               wchar_t text[256] = {};
               SendDlgItemMessageW(dialog, kFileTypeId, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
               firstType = text;
               SetDlgItemTextW(dialog, kFileNameId, kp::Utf8ToWide((folder_ / "web").string()).c_str());
               SetFocus(GetDlgItem(dialog, kFileNameId));
               SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
             });
  int page = 0;
  ChooseInFilterDialog(kKeep, &page);
  Command(IDM_GLOBAL_CONVERTWEB);
  EXPECT_EQ(firstType.rfind(L"JPEG pictures", 0), 0u) << kp::WideToUtf8(firstType);
  EXPECT_EQ(page, CFilterDialog2::kFormatWebPage);
  const fs::path written = folder_ / "web.jpg";
  EXPECT_EQ(Identify(written), "JPEG 48x32");
  EXPECT_EQ(view_->FilePath(), kp::Utf8ToWide(written.string()));
  EXPECT_FALSE(view_->Document().IsModified());
  EXPECT_EQ(KbaLoadRegIntW(L"OpenSaveDlgs\\EditorSaveForWeb", L"SaveFilter", -1, 0, 100, 0), 1)
      << "the dialog keeps its row under its own key";

  // A web copy needs the picture, not its file.
  fs::remove(written);
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_CONVERTWEB), 1);
  ASSERT_TRUE(view_->CloseDocument());
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_CONVERTWEB), 0);
}

}  // namespace
