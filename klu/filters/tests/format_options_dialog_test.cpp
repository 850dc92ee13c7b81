// SPDX-License-Identifier: GPL-3.0-or-later
// The option panels of the output formats inside a page on the headless host with the
// application's texts: the panel each format gets, values kept across a change of panel, the
// TIFF lists by the output's colour code, the enabling rules, and what the page is told.
#include "klu/filters/format_options_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/filters/tests/filter_test_support.h"
#include "platform/win/text.h"
#include "platform/ui/message_log.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Dlg = CFormatOptionsDlg;

// The data of every item of a combo box, in order.
std::vector<int> ItemData(HWND panel, int id) {
  const HWND combo = ::GetDlgItem(panel, id);
  std::vector<int> data;
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) data.push_back(static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)));
  return data;
}

bool Enabled(HWND panel, int id) { return ::IsWindowEnabled(::GetDlgItem(panel, id)) != FALSE; }

// The page the panel lives in: it writes down the commands the panel sends it.
class FormatOptionsPanel : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_COMMAND) return std::nullopt;
      commands_.push_back({LOWORD(wParam), HIWORD(wParam)});
      return 0;
    });
    page_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                            nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    panel_.reset();
    DestroyWindow(page_);
    FilterDialogFixture::TearDown();
  }
  HWND Show(UINT format, int code) {
    panel_->ShowForFormat(format, code, CWnd::FromHandle(page_), 10, 20);
    return panel_->m_hWnd;
  }
  void Choose(HWND panel, int id, int data) {
    const HWND combo = ::GetDlgItem(panel, id);
    const std::vector<int> items = ItemData(panel, id);
    const auto at = std::find(items.begin(), items.end(), data);
    ASSERT_NE(at, items.end()) << data;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at - items.begin()), 0);
    ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  void Click(HWND panel, int id) {
    const HWND box = ::GetDlgItem(panel, id);
    ::SendMessageW(box, BM_SETCHECK, ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                   0);
    ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  }

  null_host::MessageLog log_{L"FormatPanelPage"};
  HWND page_ = nullptr;
  std::unique_ptr<Dlg> panel_ = std::make_unique<Dlg>();
  std::vector<std::pair<int, int>> commands_;
};

}  // namespace

TEST_F(FormatOptionsPanel, EachFormatGetsItsPanelAndAnotherFormatNone) {
  const struct {
    UINT format;
    UINT panel;
  } cases[] = {{20, Dlg::kGifPanel},     {30, Dlg::kTiffPanel},     {90, Dlg::kJpegPanel}, {100, Dlg::kPngPanel},
               {210, Dlg::kHdPhotoPanel}, {290, Dlg::kHdPhotoPanel}, {40, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const HWND panel = Show(c.format, Dlg::kTrueColour);
    EXPECT_EQ(panel_->GetPanel(), c.panel);
    EXPECT_EQ(panel != nullptr, c.panel != 0);
    if (panel == nullptr) continue;
    EXPECT_EQ(::GetParent(panel), page_);
    RECT place{};
    ::GetWindowRect(panel, &place);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, 20);
  }
  // The HD Photo panel's subsampling list.
  const HWND hd = Show(210, Dlg::kTrueColour);
  EXPECT_EQ(ItemData(hd, Dlg::kHdSubsampling), (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(Enabled(hd, Dlg::kHdSubsampling));
  EXPECT_FALSE(Enabled(Show(210, Dlg::kGrey16), Dlg::kHdSubsampling));
  EXPECT_TRUE(commands_.empty()) << "building a panel tells the page nothing";
}

TEST_F(FormatOptionsPanel, ValuesSurviveAChangeOfPanel) {
  // What the JPEG panel shows is taken as the panel goes, whatever the fields held.
  HWND panel = Show(90, Dlg::kTrueColour);
  panel_->quality = 55;
  panel_->UpdateData(FALSE);
  ::CheckDlgButton(panel, Dlg::kJpegProgressive, BST_CHECKED);
  panel_->quality = 0;
  panel_->progressive = 0;
  panel = Show(100, Dlg::kTrueColour);
  EXPECT_EQ(panel_->quality, 55);
  EXPECT_EQ(panel_->progressive, 1);
  panel_->pngLevel = 3;
  panel_->UpdateData(FALSE);
  panel_->pngLevel = 0;
  Show(90, Dlg::kTrueColour);
  EXPECT_EQ(panel_->pngLevel, 3);
  // Back on the JPEG panel, its quality shows again.
  panel_->quality = 0;
  panel_->UpdateData(TRUE);
  EXPECT_EQ(panel_->quality, 55);
}

TEST_F(FormatOptionsPanel, TiffListsFollowTheColourCode) {
  const struct {
    const char* what;
    int code;
    std::vector<int> compressions;
    std::vector<int> spaces;
    bool spaceEnabled;
  } cases[] = {
      {"true colour", Dlg::kTrueColour, {1, 2, 4, 6, 16}, {0, 1, 2}, true},
      {"16 bits a channel", Dlg::kColour48, {1, 6}, {0, 2}, true},
      {"black and white", Dlg::kBlackWhite, {1, 2, 4, 6, 8}, {0}, false},
      {"8-bit grey", Dlg::kGrey8, {1, 2, 4, 6, 16}, {0}, false},
      {"16-bit grey", Dlg::kGrey16, {1, 6}, {0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND panel = Show(30, c.code);
    panel_->SetColorCode(c.code);
    EXPECT_EQ(ItemData(panel, Dlg::kTiffCompression), c.compressions);
    EXPECT_EQ(ItemData(panel, Dlg::kTiffColorSpace), c.spaces);
    EXPECT_EQ(Enabled(panel, Dlg::kTiffColorSpace), c.spaceEnabled);
  }
  // CMYK chosen in true colour becomes CIE Lab at 16 bits a channel; a compression the new
  // code does not offer gives way to the first.
  const HWND panel = Show(30, Dlg::kTrueColour);
  panel_->SetColorCode(Dlg::kTrueColour);
  Choose(panel, Dlg::kTiffColorSpace, 1);
  Choose(panel, Dlg::kTiffCompression, 4);
  panel_->SetColorCode(Dlg::kColour48);
  EXPECT_EQ(panel_->tiffColorSpace, 2);
  EXPECT_EQ(panel_->tiffCompression, 1);
}

TEST_F(FormatOptionsPanel, ControlsEnableByTheChoicesAndTellThePage) {
  HWND panel = Show(30, Dlg::kTrueColour);
  panel_->SetColorCode(Dlg::kTrueColour);
  const struct {
    int compression;
    bool quality, predictor;
  } tiff[] = {{16, true, false}, {4, false, true}, {1, false, false}, {6, false, false}};
  for (const auto& c : tiff) {
    SCOPED_TRACE(c.compression);
    commands_.clear();
    Choose(panel, Dlg::kTiffCompression, c.compression);
    EXPECT_EQ(Enabled(panel, Dlg::kTiffQuality), c.quality);
    EXPECT_EQ(Enabled(panel, Dlg::kTiffPredictor), c.predictor);
    EXPECT_EQ(commands_, (std::vector<std::pair<int, int>>{{Dlg::kTiffCompression, EN_CHANGE}}));
  }
  panel_->DisableInvert();
  EXPECT_FALSE(Enabled(panel, Dlg::kTiffInverted));
  Choose(panel, Dlg::kTiffCompression, 16);
  EXPECT_FALSE(Enabled(panel, Dlg::kTiffInverted)) << "a compression change keeps the inversion off";

  // JPEG: progressive checks and locks the optimised coding; unchecked it frees it again.
  panel = Show(90, Dlg::kTrueColour);
  commands_.clear();
  Click(panel, Dlg::kJpegProgressive);
  EXPECT_EQ(::IsDlgButtonChecked(panel, Dlg::kJpegOptimized), BST_CHECKED);
  EXPECT_FALSE(Enabled(panel, Dlg::kJpegOptimized));
  Click(panel, Dlg::kJpegProgressive);
  EXPECT_TRUE(Enabled(panel, Dlg::kJpegOptimized));
  EXPECT_EQ(commands_, (std::vector<std::pair<int, int>>{{Dlg::kJpegProgressive, 0}, {Dlg::kJpegProgressive, 0}}));
  panel_->SetJpegColorCode(Dlg::kGrey8);
  EXPECT_FALSE(Enabled(panel, Dlg::kJpegSubsampling));
  // A slider's change reaches the page as EN_CHANGE of the slider.
  commands_.clear();
  ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(Dlg::kJpegQuality, EN_CHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(panel, Dlg::kJpegQuality)));
  EXPECT_EQ(commands_, (std::vector<std::pair<int, int>>{{Dlg::kJpegQuality, EN_CHANGE}}));
}

// Each JPEG subsampling item names the sampling that the writer gives a file of its code, as
// identify reads it; the first item leaves the writer's default.
TEST_F(FormatOptionsPanel, TheJpegSubsamplingItemsNameWhatTheWriterWrites) {
  const HWND panel = Show(90, 24);
  const HWND combo = ::GetDlgItem(panel, Dlg::kJpegSubsampling);
  ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  const fs::path photo = filters_test::MakePhoto(dir_ / "photo.png", "64x48", "plasma:", {"-seed", "3"});
  const struct {
    const char* ratio;
    const char* factors;  // identify's sampling factors of the luminance
  } kinds[] = {{"4:2:0", "2x2"}, {"4:2:2", "2x1"}, {"4:4:0", "1x2"}, {"4:4:4", "1x1"}};
  for (int index = 1; index < 4; ++index) {
    SCOPED_TRACE(index);
    wchar_t label[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(label));
    const fs::path out = dir_ / ("out" + std::to_string(index));
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Format PFPalette=90 PFJPGSampling=" + std::to_wstring(index) +
                                         L" | Path PPFolderR=1 PPFolder=" + filters_test::Wide(out)));
    RunChainOverFiles(queue, {filters_test::Wide(photo)});
    const std::string written = filters_test::Identify(out / "photo.jpg", "%[jpeg:sampling-factor]");
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) {
      return written.rfind(std::string(k.factors) + ",", 0) == 0;
    });
    ASSERT_NE(kind, std::end(kinds)) << written;
    EXPECT_NE(std::wstring(label).find(kp::Utf8ToWide(kind->ratio)), std::wstring::npos)
        << kp::WideToUtf8(label) << " writes " << written;
  }
}
