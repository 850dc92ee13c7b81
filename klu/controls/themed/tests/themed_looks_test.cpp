// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of themed control at once: in the dark scheme each paints exactly its golden
// picture (tests/data/<kind>.png); and after the colour scheme changes from the system's to
// the dark one, with the scheme message sent to every descendant and the window redrawn, each
// shows its new look on the screen. With KELVO_WRITE_GOLDENS set to a folder the pictures are
// written there instead, which is how the fixtures were made (and looked at).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_header_ctrl.h"
#include "klu/controls/themed/theme_list_box.h"
#include "klu/controls/themed/theme_module_button.h"
#include "klu/controls/themed/theme_progress_ctrl.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/themed/tip_button.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/ui/header.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;

// Pixels are stored row by row from the top, so the pixel at x, y is at y * width + x. The writer,
// the reader and the comparisons all rely on this order.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
};

// What a control shows: its client area printed, or (for a control whose look is its border)
// its whole window as the screen has it.
enum class Capture { kClient, kWindow };

// The control is borrowed from the fixture, so a Kind must not outlive it. The name is also the
// golden picture's file name without its extension.
struct Kind {
  const char* name;
  CWnd* control;
  Capture capture;
  // Where the screen is compared after a scheme change; empty: everywhere. (A spin's edit is a
  // child window of its own, which its printed picture leaves out.)
  RECT probe{};
};

// A dialog window of the framework in the scheme's face colour, which reflects its children's
// colour requests to them as the suite's dialogs do.
class FaceDialog : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the erasing is taken over; everything else goes to CWnd, including the colour requests
    // of the children.
    if (message != WM_ERASEBKGND) return CWnd::WindowProc(message, wParam, lParam);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRect(reinterpret_cast<HDC>(wParam), RECT{0, 0, client.right + 1, client.bottom + 1},
                  theThemeManager.GetColorScheme(TRUE)->clrFace);
    // A nonzero result tells the system that the background is done and must not be erased again.
    return 1;
  }
};

// Asks the control to paint into a canvas of its client size. It shows what the control would draw
// now, even if its window has not been repainted yet.
Picture Printed(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  Canvas canvas(client.right, client.bottom);
  themed_test::PrintClient(hwnd, canvas.dc());
  return Picture{client.right, client.bottom, canvas.Pixels(client)};
}

Picture OnScreen(HWND hwnd, bool whole) {
  RECT area{};
  if (whole) {
    GetWindowRect(hwnd, &area);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved to 0, 0.
    // Its right and bottom then equal the width and height.
    OffsetRect(&area, -area.left, -area.top);
  } else {
    GetClientRect(hwnd, &area);
  }
  const HDC dc = whole ? GetWindowDC(hwnd) : GetDC(hwnd);
  Picture picture{area.right, area.bottom, {}};
  // Reads in the same row order as the other pictures, so that equal indexes mean equal places.
  for (int y = 0; y < area.bottom; ++y)
    for (int x = 0; x < area.right; ++x) picture.pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(hwnd, dc);
  return picture;
}

Picture Shown(const Kind& kind) {
  return kind.capture == Capture::kClient ? Printed(kind.control->m_hWnd) : OnScreen(kind.control->m_hWnd, true);
}

std::filesystem::path GoldenFolder() { return kelvo::test::SourceDir() / "klu/controls/themed/tests/data"; }

bool WritePng(const Picture& picture, const std::filesystem::path& path) {
  // PNG_FORMAT_RGB wants three bytes in the order red, green, blue, whereas a COLORREF holds red
  // in its lowest byte; taking the parts one by one avoids any dependence on byte order.
  std::vector<png_byte> rgb;
  for (const COLORREF pixel : picture.pixels) {
    rgb.push_back(GetRValue(pixel));
    rgb.push_back(GetGValue(pixel));
    rgb.push_back(GetBValue(pixel));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows follow each other without padding, which is how
  // rgb was filled.
  const int written = png_image_write_to_file(&image, path.string().c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return written != 0;
}

// Returns false for a missing or unreadable file and leaves the picture untouched, since it is
// filled after both libpng calls have succeeded.
bool ReadPng(const std::filesystem::path& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
  // Set between the two calls: the first fills in the file's own format, and this asks the second
  // to convert to RGB. PNG_IMAGE_SIZE depends on it too, so the buffer must be sized afterwards.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.clear();
  // Adding 2 to the index, instead of subtracting it from the size, keeps the test right for an
  // empty buffer, where the unsigned size would wrap.
  for (size_t at = 0; at + 2 < rgb.size(); at += 3) picture->pixels.push_back(RGB(rgb[at], rgb[at + 1], rgb[at + 2]));
  return true;
}

// One control of every themed kind on a dialog in the scheme's face colour.
class ThemedLooksTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kp::ui::RegisterStandardControlClasses()); }
  // Each test calls this first with its starting scheme. The theme manager comes before the dialog
  // because FaceDialog asks it for the face colour when erasing.
  void Build(int scheme) {
    theThemeManager.Initialize(scheme, 0, 100, 0);
    ASSERT_TRUE(dialog_.CreateEx(0, nullptr, L"Looks", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr));
    button_.useScheme = 1;
    button_.Create(&dialog_, L"Apply", RECT{10, 10, 90, 34}, 1, TRUE);
    check_.useScheme = 1;
    check_.Create(&dialog_, L"Keep", RECT{100, 10, 180, 30}, 2);
    check_.SetCheck(1);
    check_.ShowWindow(SW_SHOW);
    combo_.useScheme = 1;
    // For a drop-down combo box the height includes the opened list, so the 140 pixels given here
    // are not what the closed control shows.
    combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{190, 10, 310, 150}, &dialog_, 3);
    combo_.AddString(L"Luminance");
    combo_.SetCurSel(0);
    // The client edge lies outside the client area, which is why this control is captured as a
    // whole window.
    list_.CreateEx(WS_EX_CLIENTEDGE, L"ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 320, 10, 90, 50,
                   dialog_.m_hWnd, nullptr);
    tool_.useScheme = 1;
    tool_.Create(&dialog_, RECT{10, 44, 34, 68}, 5);
    tool_.SetGlyph(L'u');
    tool_.SetCheck(TRUE);
    tool_.ShowWindow(SW_SHOW);
    module_.useScheme = 1;
    module_.Create(&dialog_, L"Browser", RECT{40, 44, 140, 70}, 6, TRUE);
    module_.SetActive(TRUE);
    tip_.Create(L"Publish", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{150, 44, 250, 68}, &dialog_, 7);
    edit_.useScheme = 1;
    edit_.ownFrame = 1;
    edit_.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 260, 70, 100, 22, dialog_.m_hWnd, nullptr);
    header_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 80, 250, 100}, &dialog_, 9);
    // A writable array, because the item's text pointer is not const.
    wchar_t name[] = L"Name";
    // The mask names the fields that count: text, width and format. The sort flag puts an arrow
    // into the picture as well.
    HDITEMW item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, 120, name, nullptr, 0, HDF_STRING | HDF_SORTUP};
    header_.InsertItem(0, &item);
    text_.useScheme = 1;
    text_.CreateEx(0, nullptr, L"Quality:", WS_CHILD | WS_VISIBLE, 10, 110, 100, 20, dialog_.m_hWnd, nullptr);
    divider_.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 136, 200, 2, dialog_.m_hWnd, nullptr);
    progress_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 146, 210, 158}, &dialog_, 12);
    progress_.SetPos(40);
    const RECT spinPlace{220, 110, 300, 132};
    spin_.useScheme = 1;
    spin_.Create(&dialog_, &spinPlace, 13, 0, 100, 1, L"%3.0f");
    spin_.SetValue(42, FALSE, FALSE);
    spin_.ShowWindow(SW_SHOW);
    const RECT sliderPlace{10, 166, 250, 190};
    slider_.useScheme = 1;
    slider_.Create(&dialog_, &sliderPlace, 14, 0, 100, 1, L"%3.0f", 0);
    slider_.SetValue(30, FALSE);
    slider_.ShowWindow(SW_SHOW);
    bar_.useScheme = 1;
    bar_.Create(&dialog_, RECT{390, 70, 407, 200}, 15, TRUE);
    // With positions 0 to 99 and a page of 10, the thumb can go up to 90; 20 puts it clear of both
    // ends.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 20, 0};
    bar_.SetBarInfo(&info, TRUE);
    status_.Create(&dialog_);
    status_.MoveWindow(0, 296, 420, 24);
    const UINT panes[] = {0, 0};
    // The panes have to exist before their widths and texts can be set. The bar's 24 rows from 296
    // end at the dialog's height of 320.
    status_.SetIndicators(panes, 2);
    status_.SetPaneInfo(0, 0, 0, 0);
    status_.SetPaneInfo(1, 0, 0, 120);
    status_.SetPaneText(0, L"24 photos");
    status_.SetPaneText(1, L"1920 x 1080");
    // RDW_UPDATENOW paints before the call returns; the tests pump no messages, so a paint left
    // pending would not be seen on the screen. RDW_FRAME includes the borders, which some kinds
    // are compared by.
    RedrawWindow(dialog_.m_hWnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  }
  void TearDown() override {
    // Destroying the dialog takes its child windows with it, so the controls need no calls of
    // their own before the look is released.
    dialog_.DestroyWindow();
    theThemeManager.Release();
  }
  // Built anew on each call, in a fixed order, so entries of two calls can be paired by index. It
  // needs Build to have run, because the spin's probe is computed from its present layout.
  std::vector<Kind> Kinds() {
    return {{"button", &button_, Capture::kClient},
            {"check_box", &check_, Capture::kClient},
            {"combo_box", &combo_, Capture::kClient},
            {"list_box", &list_, Capture::kWindow},
            {"tool_bar_button", &tool_, Capture::kClient},
            {"module_button", &module_, Capture::kClient},
            {"tip_button", &tip_, Capture::kWindow},
            {"edit", &edit_, Capture::kWindow},
            {"header", &header_, Capture::kClient},
            {"static", &text_, Capture::kClient},
            {"divider", &divider_, Capture::kClient},
            {"progress", &progress_, Capture::kClient},
            {"spin", &spin_, Capture::kClient, SpinButtons()},
            {"slider", &slider_, Capture::kClient},
            {"scroll_bar", &bar_, Capture::kWindow},
            {"status_bar", &status_, Capture::kClient}};
  }
  // Spans from the upper button's top left corner to the lower one's bottom right, in client
  // coordinates, which are also the printed picture's.
  RECT SpinButtons() const {
    const RECT up = spin_.UpButton(), down = spin_.DownButton();
    return RECT{up.left, up.top, down.right, down.bottom};
  }

  // Declared first and therefore destroyed last, after the dialog and all the controls.
  null_host::Scope host_;
  FaceDialog dialog_;
  CThemeButton button_;
  CThemeCheckBox check_;
  CThemeComboBox combo_;
  CThemeListBox list_;
  CThemeToolBarButton tool_;
  CThemeModuleButton module_;
  CTipButton tip_;
  CThemeEdit edit_;
  CThemeHeaderCtrl header_;
  CThemeStatic text_;
  CThemeStaticDiv divider_;
  CThemeProgressCtrl progress_;
  CThemeSpin spin_;
  CThemeSlider slider_;
  CThemeScrollBar bar_;
  CThemeStatusBar status_;
};

TEST_F(ThemedLooksTest, EachKindPaintsItsGoldenPictureInTheDarkScheme) {
  Build(3);
  const char* write = std::getenv("KELVO_WRITE_GOLDENS");
  for (const Kind& kind : Kinds()) {
    const Picture shown = Shown(kind);
    const std::filesystem::path file = GoldenFolder() / (std::string(kind.name) + ".png");
    // In this mode nothing is compared; the test passes if each file could be written.
    if (write) {
      EXPECT_TRUE(WritePng(shown, std::filesystem::path(write) / file.filename())) << kind.name;
      continue;
    }
    Picture golden;
    // A picture that cannot be read ends the test here, whereas a difference below lets the
    // remaining kinds be checked too.
    ASSERT_TRUE(ReadPng(file, &golden)) << file;
    // The size is checked on its own, because the pixel lists of a 10 by 20 and a 20 by 10 picture
    // in one colour would be equal.
    EXPECT_EQ(golden.width, shown.width) << kind.name;
    EXPECT_EQ(golden.height, shown.height) << kind.name;
    // Written as a truth test so that a failure prints the kind's name and not two long lists of
    // pixels.
    EXPECT_TRUE(golden.pixels == shown.pixels) << kind.name << " differs from its golden picture";
  }
}

TEST_F(ThemedLooksTest, ASchemeChangeRepaintsEveryThemedControl) {
  Build(0);
  std::vector<Picture> before;
  // Taken before the change, as the controls can no longer show the old look afterwards.
  for (const Kind& kind : Kinds()) before.push_back(Shown(kind));
  // The wizards' image button keeps the system's colours in every scheme.
  const auto followsScheme = [&](const Kind& kind) { return kind.control != &tip_; };
  theThemeManager.SetScheme(3);
  // The scheme is already switched when the controls hear of it, so whatever they look up while
  // handling the message is the new one.
  dialog_.SendMessageToDescendants(WM_KLU_SCHEMECHANGED, 3, 0);
  RedrawWindow(dialog_.m_hWnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::vector<Kind> kinds = Kinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Kind& kind = kinds[i];
    const Picture after = Shown(kind);
    // The exception is tested as well: this kind's pixels must be exactly the same in both
    // schemes.
    if (!followsScheme(kind)) {
      EXPECT_TRUE(after.pixels == before[i].pixels) << kind.name;
      continue;
    }
    EXPECT_FALSE(after.pixels == before[i].pixels) << kind.name << " still looks as in the system's scheme";
    // The screen shows the new look (text copied from a buffer does not read back here, fills do).
    const Picture screen = OnScreen(kind.control->m_hWnd, kind.capture == Capture::kWindow);
    ASSERT_EQ(after.pixels.size(), screen.pixels.size()) << kind.name;
    // An empty probe stands for the whole picture. The spin's is limited to its buttons, since the
    // screen has the edit's pixels where the print has none.
    const RECT probe = IsRectEmpty(&kind.probe) ? RECT{0, 0, after.width, after.height} : kind.probe;
    size_t same = 0, compared = 0;
    for (int y = probe.top; y < probe.bottom; ++y) {
      for (int x = probe.left; x < probe.right; ++x) {
        // The same index serves both pictures, which holds because their sizes were just asserted
        // equal.
        const size_t p = static_cast<size_t>(y) * static_cast<size_t>(after.width) + static_cast<size_t>(x);
        same += screen.pixels[p] == after.pixels[p];
        ++compared;
      }
    }
    // Asks for 80 percent without dividing: of the 1920 pixels of an 80 by 24 picture, at least
    // 1536 must match.
    EXPECT_GE(same * 10, compared * 8) << kind.name << " was not repainted: " << same << " of " << compared
                                       << " pixels show the new look";
  }
}

}  // namespace
