// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's main window and start on the headless host: when each command is enabled and
// checked, the two panes and what a middle click in the preview hides and brings back, the
// window's stored choices read (a tab beyond the five, a hidden left pane) and written back as it
// closes, the film strip with the photo to select first and the commands' states through the
// menus' update route, a relative photo path taken from the current folder, and the thumbnail
// cache's path. A real
// camera DNG opens from the film strip: its quarter-scale preview comes first and the full one
// follows, a changed setting develops again and reaches the photo's side file two seconds later
// (read back with exiftool); at 100 % a change develops the part on screen at full scale; the
// photo after the one opened next is converted a second and a half later and opens from that
// conversion; deleting moves the photo and its side file to the trash and opens the photo at its
// place, or none after the only one; a folder adds its camera RAW photos once; a queued photo is
// developed to a JPEG beside it once the queue runs (read back with ImageMagick), the film strip
// marking it waiting then developed, and so is the open photo at once by the Develop button,
// after which the converter closes unless told to stay; a develop that cannot write its file says
// so and leaves the window usable; pasting for the selection pastes into every selected photo, or
// into the open one alone when it is the only one selected; presets are listed, saved for the
// chosen groups, applied and removed; the default file is stored, removed and forgotten, and
// the queue counted on the rebar; hosted, the photo is handed back through private files and the
// host's questions are answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <functional>
#include <utility>
#include <vector>

#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/app/command_rules.h"
#include "kdrk/app/hand_off.h"
#include "kdrk/app/host_link.h"
#include "kdrk/app/kdrk_app.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/panels/base_panel_group.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/shell/frame/raw_converter_files.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/tests/language_module.h"
#include "klu/utils/cache_store_path.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ipc.h"
#include "platform/ui/keys.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr wchar_t kKey[] = L"Dialogs\\Kdrk";

TEST(CommandRules, EachCommandIsEnabledAndCheckedAsItsStateSays) {
  const CommandContext open{.open = true, .current_index = 0, .count = 2};
  struct Case {
    const char* what;
    UINT id;
    std::function<void(CommandContext&)> change;
    bool enabled;
    int check;
  };
  const Case cases[] = {
      {"next from the first of two", IDM_RAW_FILE_NEXT, [](CommandContext&) {}, true, -1},
      {"next from the last", IDM_RAW_FILE_NEXT, [](CommandContext& c) { c.current_index = 1; }, false, -1},
      {"previous from the first", IDM_RAW_FILE_PREV, [](CommandContext&) {}, false, -1},
      {"previous from the second", IDM_RAW_FILE_PREV, [](CommandContext& c) { c.current_index = 1; }, true, -1},
      {"next while a develop runs", IDM_RAW_FILE_NEXT, [](CommandContext& c) { c.busy = true; }, false, -1},
      {"to the editor alone", IDM_RAW_IMAGE_TOEDITOR, [](CommandContext&) {}, false, -1},
      {"to the editor hosted", IDM_RAW_IMAGE_TOEDITOR, [](CommandContext& c) { c.hosted = true; }, true, -1},
      {"develop without a photo", IDM_RAW_IMAGE_DEVELOP, [](CommandContext& c) { c.open = false; }, false, -1},
      {"zoom in crop mode", IDM_RAW_ZOOM_IN, [](CommandContext& c) { c.crop_mode = true; }, false, -1},
      {"thirds out of crop mode", IDM_KDRK_CROPMODE_THIRDS, [](CommandContext& c) { c.guide_mode = 2; }, false, 1},
      {"thirds in crop mode", IDM_KDRK_CROPMODE_THIRDS,
       [](CommandContext& c) { c.crop_mode = true; }, true, 0},
      {"paste without a clipboard file", IDM_RAW_SETTINGS_PASTE, [](CommandContext&) {}, false, -1},
      {"paste with one", IDM_RAW_SETTINGS_PASTE, [](CommandContext& c) { c.clipboard_exists = true; }, true, -1},
      {"forget defaults without a default file", IDM_RAW_SETTINGS_RESETDEFAULT, [](CommandContext&) {}, false, -1},
      {"remove preset none selected", IDM_KDRK_PRESET_REMOVE, [](CommandContext&) {}, false, -1},
      {"left pane while busy and hidden", IDM_RAW_PANEL_LEFT,
       [](CommandContext& c) { c.busy = true, c.left_visible = false; }, true, 0},
      {"queue running", IDM_RAW_QUEUECONTROL, [](CommandContext& c) { c.queue_running = true; }, true, 1},
      {"delete without a photo path", IDM_RAW_FILE_DELETE, [](CommandContext&) {}, false, -1},
  };
  for (const Case& c : cases) {
    CommandContext context = open;
    c.change(context);
    const CommandUpdate update = UpdateOf(c.id, context);
    EXPECT_TRUE(update.known) << c.what;
    EXPECT_EQ(update.enabled, c.enabled) << c.what;
    EXPECT_EQ(update.check, c.check) << c.what;
  }
  EXPECT_FALSE(UpdateOf(10570, open).known);
}

TEST(PaneFlags, HidingBothRemembersTheLastOneForTheMiddleClick) {
  PaneFlags left_then_right;
  left_then_right.ToggleLeft();
  left_then_right.ToggleRight();
  EXPECT_FALSE(left_then_right.restore_left);
  EXPECT_TRUE(left_then_right.restore_right);
  left_then_right.ToggleBoth(left_then_right.AnyVisible());
  EXPECT_FALSE(left_then_right.left);
  EXPECT_TRUE(left_then_right.right);

  PaneFlags right_then_left;
  right_then_left.ToggleRight();
  right_then_left.ToggleLeft();
  EXPECT_TRUE(right_then_left.restore_left);
  EXPECT_FALSE(right_then_left.restore_right);
  // Both shown: the middle click hides both and brings both back.
  PaneFlags both;
  both.ToggleBoth(both.AnyVisible());
  EXPECT_FALSE(both.AnyVisible());
  both.ToggleBoth(both.AnyVisible());
  EXPECT_TRUE(both.left && both.right);
}

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdrk-main-window");
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkMainWindowTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
  }
  void TearDown() override {
    theThemeManager.Release();
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(folder_);
  }

  // Runs the window modally; `act` sees it once it idles, then it closes.
  static void Run(CKdrkDlg& dialog, const std::function<void(HWND)>& act) {
    null_host::WhenIdle([&act] {
      const HWND window = ::GetActiveWindow();
      act(window);
      ::SendMessageW(window, WM_COMMAND, IDM_RAW_CLOSE, 0);
    });
    dialog.DoModal();
  }

  static RECT Rect(HWND dialog, int id) {
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
    return rect;
  }

  fs::path folder_;
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(MainWindow, StoredChoicesAreReadHeldToTheirRangesAndWrittenBack) {
  KbaSaveRegIntW(kKey, L"Tab", 7, 0);
  KbaSaveRegBOOLW(kKey, L"LeftPaneVisible", FALSE, 0);
  KbaSaveRegIntW(kKey, L"AspectX", 3, 0);
  KbaSaveRegIntW(kKey, L"AspectY", 2, 0);
  CKdrkDlg dialog;
  bool film_strip_shown = true;
  LONG preview_left = 0, preview_left_shown = 0;
  Run(dialog, [&](HWND window) {
    film_strip_shown = ::IsWindowVisible(::GetDlgItem(window, CKdrkDlg::kFilmStrip)) != FALSE;
    preview_left = Rect(window, CKdrkDlg::kPreview).left;
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_PANEL_LEFT, 0);
    preview_left_shown = Rect(window, CKdrkDlg::kPreview).left;
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_PANEL_LEFT, 0);
  });
  EXPECT_EQ(dialog.SelectedTab(), 0);
  EXPECT_FALSE(film_strip_shown);
  // Shown, the film strip takes the pane's room left of the preview again.
  EXPECT_LT(preview_left, preview_left_shown);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"Tab", -1, 0, 0, 0), 0);
  EXPECT_EQ(KbaLoadRegBOOLW(kKey, L"LeftPaneVisible", TRUE, 0), FALSE);
  EXPECT_EQ(KbaLoadRegBOOLW(kKey, L"RightPaneVisible", FALSE, 0), TRUE);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"AspectX", -1, 0, 0, 0), 3);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"AspectY", -1, 0, 0, 0), 2);
}

// The rebar's aspect list holds the free entry and the ratios, shows the stored lock, and an
// entry chosen locks the preview's crop to it; the first entry frees it.
TEST_F(MainWindow, TheAspectListShowsTheStoredLockAndLocksTheCropToTheChosenRatio) {
  KbaSaveRegIntW(kKey, L"AspectX", 3, 0);
  KbaSaveRegIntW(kKey, L"AspectY", 2, 0);
  CKdrkDlg dialog;
  int entries = 0;
  std::wstring shown;
  std::vector<std::pair<int, int>> locked;
  Run(dialog, [&](HWND window) {
    CComboBox* list = dialog.Rebar().FindCombo(ID_ASPECT_COMBO);
    ASSERT_NE(list, nullptr);
    entries = list->GetCount();
    CString text;
    if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), text);
    shown = text.GetString();
    for (const wchar_t* entry : {L"16:9", L"1:1", L""}) {
      const int index = *entry ? list->FindStringExact(-1, entry) : 0;
      list->SetCurSel(index);
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(ID_ASPECT_COMBO, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list->m_hWnd));
      int width = -1, height = -1;
      dialog.Preview().GetAspectRatio(&width, &height);
      locked.emplace_back(width, height);
    }
  });
  EXPECT_EQ(entries, 13);
  EXPECT_EQ(shown, L"3:2");
  EXPECT_EQ(locked, (std::vector<std::pair<int, int>>{{16, 9}, {1, 1}, {0, 0}}));
}

TEST_F(MainWindow, AMiddleClickInThePreviewHidesThePanesShownAndBringsThemBack) {
  CKdrkDlg dialog;
  std::vector<std::pair<bool, bool>> seen;
  Run(dialog, [&](HWND window) {
    const auto middle_click = [&] {
      POINT centre{100, 100};
      ::ClientToScreen(dialog.Preview().Preview().m_hWnd, &centre);
      null_host::Click(centre, kp::ui::MouseButton::kMiddle);
      seen.emplace_back(::IsWindowVisible(::GetDlgItem(window, CKdrkDlg::kFilmStrip)) != FALSE,
                        ::IsWindowVisible(::GetDlgItem(window, CKdrkDlg::kHistogram)) != FALSE);
    };
    middle_click();
    middle_click();
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_PANEL_LEFT, 0);
    middle_click();
    middle_click();
  });
  const std::vector<std::pair<bool, bool>> wanted{{false, false}, {true, true}, {false, false}, {false, true}};
  EXPECT_EQ(seen, wanted) << "both hidden, both back; with the left one hidden by hand only the right one comes back";
}

TEST_F(MainWindow, TheHistogramsThreeOptionsComeFromTheKeyChangeInItsMenuAndGoBack) {
  struct Case {
    bool stored;
    int type;
    BOOL dark, warning;
  };
  for (const Case& c : {Case{false, 1, TRUE, TRUE}, Case{true, 3, FALSE, FALSE}}) {
    KbaDeleteRegKeyW(nullptr, nullptr);
    if (c.stored) {
      KbaSaveRegIntW(kKey, L"Histogram", c.type, 0);
      KbaSaveRegBOOLW(kKey, L"HistDark", c.dark, 0);
      KbaSaveRegBOOLW(kKey, L"HistExpWarn", c.warning, 0);
    }
    CKdrkDlg dialog;
    int type = -1;
    BOOL dark = -1, warning = -1;
    SIZE size{};
    HWND parent = nullptr;
    Run(dialog, [&](HWND window) {
      const HWND histogram = dialog.Histogram().m_hWnd;
      ASSERT_TRUE(::IsWindowVisible(histogram));
      parent = ::GetParent(histogram) == ::GetDlgItem(window, CKdrkDlg::kHistogram) ? window : nullptr;
      RECT r{};
      ::GetWindowRect(histogram, &r);
      size = SIZE{r.right - r.left, r.bottom - r.top};
      type = dialog.Histogram().display_type;
      dark = dialog.Histogram().dark_background;
      warning = dialog.Histogram().exposure_warning;
      // Green, then the other background, then the warning the other way, each from the menu.
      for (const UINT key : {'G', c.dark ? 'H' : 'D', 'E'}) {
        null_host::WhenIdle([key] {
          kp::ui::InjectKey(key, true);
          kp::ui::InjectKey(key, false);
        });
        POINT at{10, 10};
        ::ClientToScreen(histogram, &at);
        ::SendMessageW(histogram, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(histogram), MAKELPARAM(at.x, at.y));
      }
    });
    EXPECT_NE(parent, nullptr) << "the histogram sits in its frame";
    EXPECT_EQ(size.cx, 262);
    EXPECT_EQ(size.cy, 112);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(dark, c.dark);
    EXPECT_EQ(warning, c.warning);
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"Histogram", -1, 0, 0, 0), 4);
    EXPECT_EQ(KbaLoadRegBOOLW(kKey, L"HistDark", -1, 0), !c.dark);
    EXPECT_EQ(KbaLoadRegBOOLW(kKey, L"HistExpWarn", -1, 0), !c.warning);
  }
}

// A message box's message: the longest text of its children.
std::wstring LongestText(HWND box) {
  std::wstring message;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t line[512] = {};
    ::GetWindowTextW(child, line, 512);
    if (wcslen(line) > message.size()) message = line;
  }
  return message;
}

TEST_F(MainWindow, TheFilmStripOpensTheFocusPhotoAndOneThatCannotOpenIsNamedAndLeavesItUsable) {
  CKdrkDlg dialog;
  dialog.AddPhotos({L"/photos/a.dng", L"/photos/b.dng", L"/photos/c.dng"});
  dialog.SetFocusPath(L"/PHOTOS/C.DNG");
  int lines = 0, selected = -1;
  bool next_at_last = true, previous_at_last = false, next_after_previous = false, develop = true;
  std::wstring title;
  // Each photo that cannot open shows its box, with its message as its longest text.
  std::vector<std::wstring> boxes;
  const auto answer_box = [&boxes] {
    const HWND box = ::GetActiveWindow();
    boxes.push_back(LongestText(box));
    ::SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
  };
  null_host::WhenIdle(answer_box);
  Run(dialog, [&](HWND window) {
    lines = dialog.FilmStrip().GetItemCount();
    selected = dialog.FilmStrip().GetCurSel();
    next_at_last = IsCommandShownEnabled(window, IDM_RAW_FILE_NEXT);
    previous_at_last = IsCommandShownEnabled(window, IDM_RAW_FILE_PREV);
    null_host::WhenIdle(answer_box);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_FILE_PREV, 0);
    next_after_previous = IsCommandShownEnabled(window, IDM_RAW_FILE_NEXT);
    develop = IsCommandShownEnabled(window, IDM_RAW_IMAGE_DEVELOP);
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    title = text;
  });
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(selected, 2) << "the focus path is found without regard to case";
  EXPECT_FALSE(next_at_last);
  EXPECT_TRUE(previous_at_last);
  EXPECT_TRUE(next_after_previous);
  EXPECT_EQ(dialog.CurrentIndex(), 1);
  EXPECT_FALSE(develop);  // no photo is open in the orchestrator
  EXPECT_EQ(dialog.OpenSlot(), -1);
  EXPECT_EQ(title, L"Kelvo RAW Converter - /photos/b.dng") << "the title names the photo that did not open";
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::wstring& box : boxes) EXPECT_EQ(box.rfind(L"The photo cannot be opened", 0), 0u) << kp::WideToUtf8(box);
}

// A window of the main application that records the link messages it receives and answers
// that it took the converter's window, or not.
class HostWindow {
 public:
  HostWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &HostWindow::Proc;
    window_class.lpszClassName = L"KdrkTestHost";
    RegisterClassW(&window_class);
    hwnd_ = CreateWindowExW(0, L"KdrkTestHost", L"Host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~HostWindow() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }
  std::vector<std::pair<WPARAM, LPARAM>> links;
  LRESULT takes_window = TRUE;

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_KDRK_HOST_LINK) {
      self->links.emplace_back(wParam, lParam);
      return wParam == kHostWindowCreated ? self->takes_window : 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

// Hosted, the menu bar and rebar stay hidden and the controls keep their places; the host hears of
// the window, and one that does not take it leaves the converter laid out on its own.
TEST_F(MainWindow, HostedTheMenuBarStaysHiddenTheControlsStayAndTheHostHearsOfTheWindow) {
  LONG alone_top = 0, hosted_top = 0, rebar_height = 0;
  bool alone_menu = false, hosted_menu = true, alone_rebar = false, hosted_rebar = true;
  const auto look = [](LONG& top, bool& menu) {
    return [&top, &menu](HWND window) {
      RECT client{};
      ::GetClientRect(window, &client);
      ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
      top = Rect(window, CKdrkDlg::kPreview).top - client.top;
      menu = false;
      for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == 0 && ::IsWindowVisible(child)) menu = true;
      }
    };
  };
  {
    CKdrkDlg alone;
    Run(alone, [&](HWND window) {
      look(alone_top, alone_menu)(window);
      const RECT bar = Rect(window, CKdrkReBar::kControlId);
      rebar_height = bar.bottom - bar.top;
      alone_rebar = ::IsWindowVisible(::GetDlgItem(window, CKdrkReBar::kControlId)) != FALSE;
    });
  }
  HostWindow host;
  HWND made = nullptr;
  {
    CKdrkDlg hosted;
    hosted.SetHostWindow(host.Handle());
    Run(hosted, [&](HWND window) {
      made = window;
      look(hosted_top, hosted_menu)(window);
      hosted_rebar = ::IsWindowVisible(::GetDlgItem(window, CKdrkReBar::kControlId)) != FALSE;
    });
  }
  EXPECT_TRUE(alone_menu);
  EXPECT_FALSE(hosted_menu);
  // Alone, the rebar lies below the menu bar's strip; hosted, the host shows its own bars.
  EXPECT_TRUE(alone_rebar);
  EXPECT_FALSE(hosted_rebar);
  EXPECT_GE(rebar_height, 24);
  EXPECT_EQ(alone_top - hosted_top, CKdrkDlg::kMenuStripHeight + rebar_height);
  ASSERT_GE(host.links.size(), 1u);
  EXPECT_EQ(host.links[0].first, kHostWindowCreated);
  EXPECT_EQ(reinterpret_cast<HWND>(host.links[0].second), made);

  // A host that cannot take the window leaves the converter on its own, laid out as alone.
  HostWindow refusing;
  refusing.takes_window = FALSE;
  LONG refused_top = 0;
  bool refused_menu = false, refused_rebar = false;
  {
    CKdrkDlg refused;
    refused.SetHostWindow(refusing.Handle());
    Run(refused, [&](HWND window) {
      look(refused_top, refused_menu)(window);
      refused_rebar = ::IsWindowVisible(::GetDlgItem(window, CKdrkReBar::kControlId)) != FALSE;
    });
  }
  null_host::PumpMessages();
  EXPECT_EQ(refused_top, alone_top);
  EXPECT_TRUE(refused_menu);
  EXPECT_TRUE(refused_rebar);
  ASSERT_EQ(refusing.links.size(), 1u) << "nothing more goes to it, not even the closing";
}

// Serves the window's messages and its timers on the virtual clock until the condition holds
// or a minute has passed; the develop workers run meanwhile in real time.
bool ServeUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    null_host::AdvanceClock(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(MainWindow, APhotoOpensCoarseThenFineAndAChangedSettingReachesItsSideFile) {
  KELVO_NEED_CORPORA();
  const fs::path photo = folder_ / "chart.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
  const fs::path side_file = fs::path(photo).replace_extension(".xmp");
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  std::vector<int> shown;
  std::wstring title;
  int full_width = 0;
  bool changed_developed = false, stored = false;
  Run(dialog, [&](HWND window) {
    const auto note = [&] {
      const int quality = dialog.Previews().shown_quality;
      if (quality && (shown.empty() || shown.back() != quality)) shown.push_back(quality);
      return quality == 1;
    };
    ASSERT_TRUE(ServeUntil(note)) << "no full-scale preview came";
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    title = text;
    full_width = KIMWidth(dialog.Preview().GetSourceImage());
    const HIMAGE before = dialog.Preview().GetSourceImage();
    EXPECT_FALSE(fs::exists(side_file)) << "nothing changed, nothing is stored";
    dialog.Params().SetFloat(4, 0.5f, 1);  // exposure, as a panel's slider sets it
    changed_developed = ServeUntil([&] { return dialog.Preview().GetSourceImage() != before; });
    stored = ServeUntil([&] { return fs::exists(side_file); });
  });
  EXPECT_EQ(title, L"Kelvo RAW Converter - " + kp::Utf8ToWide(photo.string()));
  // Fitted into the preview the whole photo is asked for at a quarter first, then at full scale.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), 4);
  EXPECT_EQ(shown.back(), 1);
  // The full-scale preview is the photo's default crop.
  const std::string crop = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-DefaultCropSize", photo.string()}).out;
  EXPECT_EQ(full_width, std::stoi(crop));
  EXPECT_TRUE(changed_developed);
  ASSERT_TRUE(stored);
  const auto exiftool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s", "-XMP:all", side_file.string()});
  EXPECT_NE(exiftool.out.find("DevelopSettings"), std::string::npos) << exiftool.out;
}

// The side panel under its stored tab: the exposure panel's controls follow the open photo's
// engine, a drag of its slider through the mouse develops the photo again, and with the photo
// closed every control is disabled.
TEST_F(MainWindow, TheSidePanelFollowsTheOpenPhotoAndAnExposureDragDevelopsAgain) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  KbaSaveRegIntW(kKey, L"Tab", 3, 0);
  KbaSaveRegIntW(kKey, L"Format", 1, 0);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  int stored_tab = -1, tabs = 0, format = -1, steps_before = -1, steps_after = -1, steps_again = -1, last_id = -1;
  bool enabled_open = false, enabled_closed = true, developed = false;
  float written = 0;
  Run(dialog, [&](HWND) {
    CRawPanelMaster& side = dialog.SidePanel();
    stored_tab = side.Tabs().GetSelectedTab();
    tabs = side.Tabs().GetTabCount();
    side.Tabs().SelectTab(0);
    ASSERT_TRUE(ServeUntil([&] { return dialog.Previews().shown_quality == 1; }));
    CBasePanelGroup& exposure = *side.Panels().Panel(0);
    auto& slider = *dynamic_cast<CThemeSlider*>(exposure.GetItemWnd(4));
    enabled_open = ::IsWindowEnabled(slider.m_hWnd) != FALSE;
    const HIMAGE before = dialog.Preview().GetSourceImage();
    steps_before = dialog.History().GetCount();
    // A drag of several moves, then another: one history step for the slider's run of changes.
    const auto drag = [&] {
      const RECT thumb = slider.ThumbRect();
      POINT at{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
      ::ClientToScreen(slider.m_hWnd, &at);
      null_host::MoveMouse(at);
      null_host::MouseDown(at);
      for (const int dx : {5, 10, 20}) null_host::MoveMouse(POINT{at.x + dx, at.y});
      null_host::MouseUp(POINT{at.x + 20, at.y});
    };
    drag();
    developed = ServeUntil([&] { return dialog.Preview().GetSourceImage() != before; });
    steps_after = dialog.History().GetCount();
    last_id = dialog.History().GetLastStep() ? dialog.History().GetLastStep()->id : -1;
    const float first_written = dialog.Params().GetValue(4);
    drag();
    ServeUntil([&] { return dialog.Params().GetValue(4) != first_written; });
    steps_again = dialog.History().GetCount();
    written = dialog.Params().GetValue(4);
    format = static_cast<int>(dialog.Params().GetValue(16));
    dialog.ClosePhoto();
    enabled_closed = ::IsWindowEnabled(slider.m_hWnd) != FALSE;
  });
  EXPECT_EQ(tabs, 5);
  EXPECT_EQ(stored_tab, 3);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"Tab", -1, 0, 0, 0), 0) << "the tab chosen last is stored";
  EXPECT_EQ(format, 1) << "the output preferences come from the window's key";
  EXPECT_TRUE(enabled_open);
  EXPECT_GT(written, 0.0f);
  EXPECT_TRUE(developed);
  EXPECT_FALSE(enabled_closed);
  EXPECT_EQ(steps_before, 1) << "the photo as opened";
  EXPECT_EQ(steps_after, 2) << "one step for the drag";
  EXPECT_EQ(last_id, 4);
  EXPECT_EQ(steps_again, 2) << "a second drag of the same slider replaces its step";
}

// The history list beside the film strip: a change adds its row; choosing the row before brings
// its settings back and keeps the later step's finished preview, which shows at once when its
// row is chosen again; a change made at the earlier row drops the later step with its files.
TEST_F(MainWindow, AHistoryRowBringsItsStepBackAndAChangeThereBranches) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  std::vector<std::wstring> rows;
  float back = -1, again = -1;
  bool cached = false, shown_at_once = false, dropped = false;
  std::vector<int> branched;
  Run(dialog, [&](HWND) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.Previews().shown_quality == 1; }));
    const HIMAGE opened = dialog.Preview().GetSourceImage();
    dialog.Params().SetFloat(4, 1.0f, 1);  // exposure, as its slider writes it
    ASSERT_TRUE(ServeUntil([&] {
      return dialog.Previews().shown_quality == 1 && dialog.Preview().GetSourceImage() != opened &&
             dialog.Architect().IsIdle(dialog.OpenSlot());
    }));
    CHistoryListCtrl& list = dialog.HistoryList();
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemFile(i));
    const std::wstring step_file = dialog.History().StepFile(1);
    list.SetCurrent(0, TRUE, TRUE, TRUE);
    back = dialog.Params().GetValue(4);
    cached = dialog.History().HasStepPreview(1) != FALSE;
    ASSERT_TRUE(ServeUntil([&] {
      return dialog.Previews().shown_quality == 1 && dialog.Architect().IsIdle(dialog.OpenSlot());
    }));
    const HIMAGE at_first = dialog.Preview().GetSourceImage();
    list.SetCurrent(1, TRUE, TRUE, TRUE);
    again = dialog.Params().GetValue(4);
    shown_at_once = dialog.Preview().GetSourceImage() != at_first;
    list.SetCurrent(0, TRUE, TRUE, TRUE);
    dialog.Params().SetInt(7, 30, 1);  // contrast
    for (int i = 0; i < dialog.History().GetCount(); ++i) branched.push_back(dialog.History().GetStep(i)->id);
    dropped = !fs::exists(kp::WideToUtf8(step_file));
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(rows[1].find(L'\t')), L"\t+1.0") << "the name, a tab and the value";
  EXPECT_EQ(back, 0.0f) << "the first row's exposure";
  EXPECT_TRUE(cached) << "the finished preview of the row left";
  EXPECT_EQ(again, 1.0f);
  EXPECT_TRUE(shown_at_once) << "from the cached preview, without a develop";
  EXPECT_EQ(branched, (std::vector<int>{0, 7}));
  EXPECT_TRUE(dropped);
}

TEST_F(MainWindow, AtOneHundredPercentAChangeDevelopsOnlyTheSeenPartAtFullScale) {
  KELVO_NEED_CORPORA();
  const fs::path photo = folder_ / "chart.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  RECT seen{}, asked{}, shown{};
  int width = 0, height = 0, quality = 0;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.Previews().shown_quality == 1; }));
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_ZOOM_100, 0);
    dialog.Preview().GetVisibleSourceRect(&seen, &width, &height);
    const HIMAGE before = dialog.Preview().GetSourceImage();
    dialog.Params().SetFloat(4, 0.5f, 1);
    ASSERT_TRUE(ServeUntil([&] { return dialog.Preview().GetSourceImage() != before; }));
    asked = dialog.Previews().requested_rect;
    shown = dialog.Previews().shown_rect;
    quality = dialog.Previews().shown_quality;
  });
  ASSERT_FALSE(IsRectEmpty(&seen)) << "at 100 % the preview shows a part of the photo";
  EXPECT_LT(seen.right - seen.left, width / 2);
  EXPECT_EQ(quality, 1);
  EXPECT_TRUE(EqualRect(&asked, &seen));
  // The result names the region it holds, in the photo's pixels, about the part asked for.
  EXPECT_NEAR(shown.left, seen.left, 2);
  EXPECT_NEAR(shown.right, seen.right, 2);
  EXPECT_NEAR(shown.bottom, seen.bottom, 2);
}

TEST_F(MainWindow, TheNextPhotoIsConvertedInAdvanceAndOpensFromThatConversion) {
  KELVO_NEED_CORPORA();
  const fs::path first = folder_ / "a.dng", second = folder_ / "b.dng", raw = folder_ / "c.nef";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", first);
  fs::copy_file(first, second);
  fs::copy_file(first, raw);  // a camera RAW name: the library converts the sensor data it reads
  const std::wstring raw_path = kp::Utf8ToWide(raw.string());
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(first.string()), kp::Utf8ToWide(second.string()), raw_path});
  std::wstring converted, opened_from;
  bool early = true;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.Previews().shown_quality != 0; }));
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_FILE_NEXT, 0);
    // Not before a second and a half after the photo before it opened.
    null_host::AdvanceClock(1400);
    early = !dialog.Architect().CurrentConversion().empty() || !dialog.Architect().GetConvertedFile(raw_path.c_str(), FALSE).empty();
    ASSERT_TRUE(ServeUntil([&] { return !dialog.Architect().GetConvertedFile(raw_path.c_str(), FALSE).empty(); }));
    converted = dialog.Architect().GetConvertedFile(raw_path.c_str(), FALSE);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_FILE_NEXT, 0);
    opened_from = dialog.Architect().GetConvertedFile(raw_path.c_str(), FALSE);
  });
  EXPECT_FALSE(early);
  EXPECT_EQ(dialog.OpenPath(), raw_path);
  EXPECT_EQ(opened_from, converted) << "the photo opens from the conversion made in advance";
  const auto exiftool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-FileType", kp::WideToUtf8(converted)});
  EXPECT_EQ(exiftool.out, "DNG\n");
}

TEST_F(MainWindow, DeletingMovesThePhotoAndItsSideFileToTheTrashAndOpensTheOneBefore) {
  KELVO_NEED_CORPORA();
  const fs::path first = folder_ / "a.dng", last = folder_ / "b.dng", side = folder_ / "b.xmp";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", first);
  fs::copy_file(first, last);
  kelvo::test::WriteFileBytes(side, "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(first.string()), kp::Utf8ToWide(last.string())});
  dialog.SetFocusPath(kp::Utf8ToWide(last.string()));
  std::wstring open_after_last, open_after_only;
  int lines_after_last = 0, lines_after_only = 0;
  Run(dialog, [&](HWND window) {
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_FILE_DELETE, 0);
    open_after_last = dialog.OpenPath();
    lines_after_last = dialog.FilmStrip().GetItemCount();
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_FILE_DELETE, 0);
    open_after_only = dialog.OpenPath();
    lines_after_only = dialog.FilmStrip().GetItemCount();
  });
  EXPECT_EQ(open_after_last, kp::Utf8ToWide(first.string())) << "the photo before the deleted last one opens";
  EXPECT_EQ(lines_after_last, 1);
  EXPECT_EQ(open_after_only, L"") << "without photos nothing is open";
  EXPECT_EQ(dialog.OpenSlot(), -1);
  EXPECT_EQ(lines_after_only, 0);
  const fs::path trash = folder_ / "Trash" / "files";
  for (const char* name : {"a.dng", "b.dng", "b.xmp"}) {
    EXPECT_FALSE(fs::exists(folder_ / name)) << name;
    EXPECT_TRUE(fs::exists(trash / name)) << name << " is not in the trash";
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(trash / "b.xmp"), "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
}

TEST_F(MainWindow, AFolderAddsItsRawPhotosOnceByNameAndTheFirstOpens) {
  KELVO_NEED_CORPORA();
  const fs::path folder = folder_ / "shoot";
  fs::create_directories(folder / "sub");
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", folder / "a.dng");
  for (const char* other : {"b.NEF", "notes.txt", "photo.jpg", "sub/c.dng"}) kelvo::test::WriteFileBytes(folder / other, "x");
  CKdrkDlg dialog;
  std::vector<std::wstring> lines;
  std::wstring opened;
  Run(dialog, [&](HWND) {
    dialog.AddFolder(kp::Utf8ToWide(folder.string()));
    opened = dialog.OpenPath();
    dialog.AddFolder(kp::Utf8ToWide(folder.string()));
    lines = dialog.Photos();
  });
  EXPECT_EQ(lines, (std::vector<std::wstring>{kp::Utf8ToWide((folder / "a.dng").string()),
                                              kp::Utf8ToWide((folder / "b.NEF").string())}));
  EXPECT_EQ(opened, kp::Utf8ToWide((folder / "a.dng").string()));
}

TEST_F(MainWindow, PastingForTheSelectionPastesIntoEverySelectedPhotoOrTheOpenOneAlone) {
  KELVO_NEED_CORPORA();
  const fs::path first = folder_ / "a.dng", second = folder_ / "b.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", first);
  fs::copy_file(first, second);
  const std::wstring first_path = kp::Utf8ToWide(first.string()), second_path = kp::Utf8ToWide(second.string());
  CKdrkDlg dialog;
  dialog.AddPhotos({first_path, second_path});
  const auto curve_points = [](const CParamLib& record) {
    return static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve))->count;
  };
  UINT open_alone = 0, second_alone = 9, open_both = 0, second_both = 0;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    CParamLib curve;
    ToneCurveBlock block{sizeof(ToneCurveBlock), 3, {{0, 0}, {128, 160}, {255, 255}}};
    curve.SetBlock(kParamToneCurve, &block, 0);
    ASSERT_TRUE(dialog.History().CopyToClipboard(curve, kGroupToneCurve));
    // The open photo alone selected: its own paste, nothing written into the other photo.
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_PASTEFORSELECTED, 0);
    open_alone = curve_points(dialog.Params());
    CParamLib stored;
    stored.LoadFromPhoto(second_path.c_str());
    second_alone = curve_points(stored);
    // Both selected, the open one among them: the film strip pastes into both.
    dialog.Params().LoadDefaults(kAllGroups);
    dialog.FilmStrip().SetItemSelected(1, TRUE);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_PASTEFORSELECTED, 0);
    open_both = curve_points(dialog.Params());
    CParamLib both;
    both.LoadFromPhoto(second_path.c_str());
    second_both = curve_points(both);
  });
  EXPECT_EQ(open_alone, 3u);
  EXPECT_EQ(second_alone, 0u);
  EXPECT_EQ(open_both, 3u);
  EXPECT_EQ(second_both, 3u);
}

TEST_F(MainWindow, ThumbnailsAskedForBeforeAFolderIsAddedStillArrive) {
  KELVO_NEED_CORPORA();
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const fs::path shoot = folder_ / "shoot";
  fs::create_directories(shoot);
  const fs::path first = folder_ / "a.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", first);
  fs::copy_file(first, shoot / "b.dng");
  CKdrkDlg dialog;
  dialog.SetMediaContext(context);
  dialog.AddPhotos({kp::Utf8ToWide(first.string())});
  bool asked = false, arrived = false;
  Run(dialog, [&](HWND) {
    CRawListCtrl& strip = dialog.FilmStrip();
    strip.UpdateWindow();
    asked = strip.GetItem(0)->pendingRequest != nullptr;
    dialog.AddFolder(kp::Utf8ToWide(shoot.string()));
    strip.UpdateWindow();
    arrived = ServeUntil([&] { return strip.GetItemCount() == 2 && strip.GetItem(0)->thumbnail && strip.GetItem(1)->thumbnail; });
  });
  KdaContextClose(context);
  KdaDone();
  EXPECT_TRUE(asked) << "the first photo's thumbnail is asked for at the first paint";
  EXPECT_TRUE(arrived) << "every photo's thumbnail arrives, the one asked for before the folder too";
}

// The files of the folder that are not its photos or their side files.
std::vector<fs::path> Developed(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && extension != ".dng" && extension != ".xmp") found.push_back(entry.path());
  }
  return found;
}

TEST_F(MainWindow, AQueuedPhotoIsDevelopedToAFileOnceTheQueueRunsAndTheNextOpens) {
  KELVO_NEED_CORPORA();
  const fs::path shoot = folder_ / "shoot";
  fs::create_directories(shoot);
  const fs::path first = shoot / "a.dng", second = shoot / "b.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", first);
  fs::copy_file(first, second);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(first.string()), kp::Utf8ToWide(second.string())});
  std::wstring opened_after_queueing;
  size_t before_running = 9;
  bool developed = false;
  RawListItemInfo queued{}, done{};
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_IMAGE_TOQUEUE, 0);
    opened_after_queueing = dialog.OpenPath();
    queued = *dialog.FilmStrip().Info(0);
    ServeUntil([&] { return dialog.Previews().shown_quality == 1; });
    before_running = Developed(shoot).size();
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_QUEUECONTROL, 0);
    developed = ServeUntil([&] { return !Developed(shoot).empty() && dialog.Architect().GetQueueLength() == 0; });
    ServeUntil([&] { return dialog.Architect().IsIdle(dialog.OpenSlot()); });
    ServeUntil([&] { return dialog.FilmStrip().Info(0)->progress == kProgressDone; });
    done = *dialog.FilmStrip().Info(0);
  });
  EXPECT_EQ(opened_after_queueing, kp::Utf8ToWide(second.string()));
  // The film strip marks the queued photo waiting, then developed with its job ended.
  EXPECT_TRUE(queued.Waiting());
  EXPECT_EQ(done.progress, kProgressDone);
  EXPECT_EQ(done.job, 0);
  EXPECT_EQ(before_running, 0u) << "the queue starts paused";
  ASSERT_TRUE(developed);
  const std::vector<fs::path> files = Developed(shoot);
  ASSERT_EQ(files.size(), 1u);
  const auto identify = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %w %h", files[0].string()});
  EXPECT_EQ(identify.out, "JPEG 1734 1156") << files[0];
  EXPECT_EQ(files[0].filename(), "a.jpg");
}

// The Develop button writes the open photo beside it while the window waits disabled; the
// converter then closes itself unless the main application's "AutoCloseRAW" is off.
TEST_F(MainWindow, TheDevelopButtonWritesThePhotoBesideItAndClosesTheConverterUnlessAskedToStay) {
  KELVO_NEED_CORPORA();
  struct Case {
    const char* what;
    int auto_close;  // -1: the default
    bool closes;
  };
  for (const Case c : {Case{"by default", -1, true}, Case{"auto-close off", 0, false}}) {
    const fs::path shoot = folder_ / "develop";
    fs::remove_all(shoot);
    fs::create_directories(shoot);
    const fs::path photo = shoot / "a.dng";
    fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
    if (c.auto_close >= 0) KbaSaveRegBOOLW(L"Preferences\\RAW", L"AutoCloseRAW", c.auto_close, 0);
    CKdrkDlg dialog;
    dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
    bool disabled_meanwhile = false, busy_meanwhile = false, developed = false, closed = false, enabled_again = false;
    Run(dialog, [&](HWND window) {
      ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
      ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CKdrkDlg::kDevelop, BN_CLICKED), 0);
      disabled_meanwhile = !::IsWindowEnabled(window);
      busy_meanwhile = !IsCommandShownEnabled(window, IDM_RAW_IMAGE_DEVELOP);
      // The end enables the window and, closing, hides it in the same step.
      developed = ServeUntil([&] { return !Developed(shoot).empty() && ::IsWindowEnabled(window); });
      closed = !::IsWindowVisible(window);
      enabled_again = IsCommandShownEnabled(window, IDM_RAW_IMAGE_DEVELOP);
    });
    EXPECT_TRUE(disabled_meanwhile) << c.what;
    EXPECT_TRUE(busy_meanwhile) << c.what;
    ASSERT_TRUE(developed) << c.what;
    EXPECT_EQ(closed, c.closes) << c.what;
    if (!c.closes) EXPECT_TRUE(enabled_again) << c.what;
    const std::vector<fs::path> files = Developed(shoot);
    ASSERT_EQ(files.size(), 1u) << c.what;
    EXPECT_EQ(files[0].filename(), "a.jpg") << c.what;
    const auto identify = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %w %h", files[0].string()});
    EXPECT_EQ(identify.out, "JPEG 1734 1156") << c.what;
  }
}

// A develop that cannot write its file says so and gives the window back, still open.
TEST_F(MainWindow, ADevelopThatCannotWriteItsFileSaysSoAndLeavesTheWindowUsable) {
  KELVO_NEED_CORPORA();
  const fs::path photo = folder_ / "a.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  std::wstring message;
  bool answered = false, usable = false, visible = false;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    // A folder inside a file cannot be made.
    dialog.Params().SetString(kParamDestPath, L"/dev/null/developed", 0);
    std::function<void()> answer = [&] {
      const HWND box = ::GetActiveWindow();
      if (box == window) return null_host::WhenIdle(answer);
      message = LongestText(box);
      answered = true;
      ::SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    };
    null_host::WhenIdle(answer);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_IMAGE_DEVELOP, 0);
    ServeUntil([&] { return answered; });
    usable = ::IsWindowEnabled(window) && IsCommandShownEnabled(window, IDM_RAW_IMAGE_DEVELOP);
    visible = ::IsWindowVisible(window);
  });
  ASSERT_TRUE(answered) << "no message box";
  EXPECT_NE(message.find(L"could not be developed"), std::wstring::npos) << kp::WideToUtf8(message);
  EXPECT_TRUE(usable);
  EXPECT_TRUE(visible) << "a failed develop does not close the converter";
  EXPECT_TRUE(Developed(folder_).empty());
}

TEST_F(MainWindow, ARelativePhotoPathIsTakenFromTheCurrentFolderAndKept) {
  const fs::path photo = folder_ / "photo.dng";
  { std::FILE* file = std::fopen(photo.c_str(), "wb"); std::fclose(file); }
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  CKdrkDlg dialog;
  const HWND host = LoadHandOffFile(L"\"photo.dng\"", dialog);
  fs::current_path(before);
  EXPECT_EQ(host, nullptr);
  ASSERT_EQ(dialog.Photos().size(), 1u);
  EXPECT_EQ(dialog.Photos()[0], kp::Utf8ToWide(photo.string()));
  EXPECT_TRUE(fs::exists(photo));
}

TEST_F(MainWindow, TheCachePathFollowsTheMainApplicationsCacheFolder) {
  EXPECT_EQ(ResolveThumbnailCachePath(), L"");
  KbaSaveRegStringW(L"Preferences\\Cache", L"CachePathEx", L"%USERPROFILE%/cache", 0);
  const std::wstring home = kp::Utf8ToWide(std::getenv("HOME"));
  EXPECT_EQ(ResolveThumbnailCachePath(), home + L"/cache/KLUCache.dat");
}

// The preset list on the rebar: the default entry and the presets folder's files (not its
// sub-folders); a preset saved with the sharpening group alone, selected after saving and
// not added twice under its name; a name reaching outside the folder refused with a message;
// choosing the preset brings back only its group as a replacing step, a change clears the
// choice; the default entry cannot be removed, the preset can; a preset whose file vanished
// loses the choice and changes nothing.
TEST_F(MainWindow, PresetsAreListedSavedForChosenGroupsAppliedAndRemoved) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  const fs::path presets = folder_ / "kelvo/Kdrk/Presets";
  fs::create_directories(presets / "sub");
  kelvo::test::WriteFileBytes(presets / "by hand.txt", "<kdv:develop><kdv:saturation>150</kdv:saturation></kdv:develop>");
  // The groups dialog keeps sharpening (its third row) alone ticked.
  for (int row = 0; row < 14; ++row) KbaSaveRegIntW(kKey, (L"GCS" + std::to_wstring(row)).c_str(), row == 2, 0);
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  std::vector<std::wstring> listed;
  std::wstring refusal, saved_selection;
  int entries_after_second_save = 0, sharpening_applied = 0, step = -1, selection_after_change = 0,
      after_default_remove = 0, after_vanished = 0;
  float exposure_applied = 0;
  bool file_outside = true, removed_file = false;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    CComboBox* list = dialog.Rebar().FindCombo(ID_PRESET_COMBO);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) listed.push_back(dialog.PresetText(i));
    // Answers the name dialog, then the dialog that follows it (the groups or a message).
    const auto save_as = [&](const wchar_t* name, std::function<void(HWND)> next) {
      null_host::WhenIdle([name] {
        const HWND ask = ::GetActiveWindow();
        ::SetDlgItemTextW(ask, CPresetSaveDialog::kNameId, name);
        ::SendDlgItemMessageW(ask, IDOK, BM_CLICK, 0, 0);
      });
      null_host::WhenIdle([next] {
        const HWND ask = ::GetActiveWindow();
        next(ask);
        ::SendDlgItemMessageW(ask, IDOK, BM_CLICK, 0, 0);
      });
      ::SendMessageW(window, WM_COMMAND, IDM_KDRK_PRESET_SAVE, 0);
    };
    const auto groups = [](HWND) {};
    dialog.Params().SetInt(kParamUsmStrength, 150, 0);
    dialog.Params().SetFloat(kParamExpComp, 1.0f, 0);
    save_as(L"Warm", groups);
    saved_selection = dialog.PresetText(dialog.PresetSelection());
    save_as(L"Warm", groups);
    entries_after_second_save = list->GetCount();
    save_as(L"../outside", [&refusal](HWND box) { refusal = LongestText(box); });
    file_outside = fs::exists(folder_ / "kelvo/Kdrk/outside");

    dialog.Params().SetInt(kParamUsmStrength, 20, 0);
    dialog.Params().SetFloat(kParamExpComp, -1.0f, 0);
    const int warm = list->FindStringExact(-1, L"Warm");
    list->SetCurSel(warm);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(ID_PRESET_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    sharpening_applied = static_cast<int>(dialog.Params().GetValue(kParamUsmStrength));
    exposure_applied = dialog.Params().GetValue(kParamExpComp);
    step = dialog.History().GetLastStep() ? dialog.History().GetLastStep()->id : -1;
    dialog.Params().SetFloat(kParamExpComp, 0.5f, 1);
    selection_after_change = dialog.PresetSelection();

    list->SetCurSel(0);
    ::SendMessageW(window, WM_COMMAND, IDM_KDRK_PRESET_REMOVE, 0);
    after_default_remove = list->GetCount();
    list->SetCurSel(list->FindStringExact(-1, L"Warm"));
    ::SendMessageW(window, WM_COMMAND, IDM_KDRK_PRESET_REMOVE, 0);
    removed_file = !fs::exists(presets / "Warm") && list->FindStringExact(-1, L"Warm") < 0;

    fs::remove(presets / "by hand.txt");
    list->SetCurSel(list->FindStringExact(-1, L"by hand.txt"));
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(ID_PRESET_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    after_vanished = dialog.PresetSelection();
  });
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Default settings", L"by hand.txt"}));
  EXPECT_EQ(saved_selection, L"Warm");
  EXPECT_EQ(entries_after_second_save, 3) << "saving under an existing name adds no entry";
  EXPECT_NE(refusal.find(L"cannot be"), std::wstring::npos) << kp::WideToUtf8(refusal);
  EXPECT_FALSE(file_outside);
  EXPECT_EQ(sharpening_applied, 150);
  EXPECT_EQ(exposure_applied, -1.0f) << "exposure was not among the preset's groups";
  EXPECT_EQ(step, kStepReplaced);
  EXPECT_EQ(selection_after_change, -1);
  EXPECT_EQ(after_default_remove, 3) << "the default entry stays";
  EXPECT_TRUE(removed_file);
  EXPECT_EQ(after_vanished, -1);
}

// Making the settings the defaults twice stores, then removes the default file; forgetting the
// defaults while the settings are those defaults and no other step was made starts the photo
// again from the built-in values. The queue counter shows the waiting jobs in three places.
TEST_F(MainWindow, TheDefaultFileIsStoredRemovedAndForgottenAndTheQueueCounted) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  const fs::path file = folder_ / "kelvo/Kdrk/kelvo_raw_default.kdv";
  CKdrkDlg dialog;
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  bool stored = false, removed = false, flag_after_store = false, restored_built_in = false, enabled_without_file = true;
  int steps = 0;
  std::wstring count_before, count_after;
  Run(dialog, [&](HWND window) {
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    const auto counter = [&] {
      wchar_t text[16] = {};
      ::GetWindowTextW(dialog.Rebar().FindLabel(CKdrkReBar::kQueueCounter), text, 16);
      return std::wstring(text);
    };
    count_before = counter();
    dialog.Params().SetInt(8, 140, 0);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_SETCURRENTASDEFAULT, 0);
    stored = fs::exists(file);
    flag_after_store = dialog.DefaultFileExists() != FALSE;
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_SETCURRENTASDEFAULT, 0);
    removed = !fs::exists(file) && !dialog.DefaultFileExists();
    enabled_without_file = IsCommandShownEnabled(window, IDM_RAW_SETTINGS_RESETDEFAULT);

    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_SETCURRENTASDEFAULT, 0);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_SETTINGS_RESETDEFAULT, 0);
    restored_built_in = !fs::exists(file) && dialog.Params().GetValue(8) == 100;
    steps = dialog.History().GetCount();
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_IMAGE_TOQUEUE, 0);
    count_after = counter();
  });
  EXPECT_TRUE(stored);
  EXPECT_TRUE(flag_after_store);
  EXPECT_TRUE(removed) << "the settings equalled the defaults";
  EXPECT_FALSE(enabled_without_file);
  EXPECT_TRUE(restored_built_in);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(count_before, L"  0");
  EXPECT_EQ(count_after, L"  1") << "the queue starts paused";
}

// Hosted, the photo goes back to the host's editor: a TIFF and a note of one block naming the
// photo in UTF-16LE, both of this user's alone in the main application's private folder, named
// after the window; the host hears of them once the TIFF is whole, and a link planted under the
// image's name is not followed: that hand-back does not start. The host's questions are
// answered (nothing running: state 0; the menu bar's and rebar's windows; an unknown code 0)
// and closing tells it.
TEST_F(MainWindow, HostedThePhotoIsHandedBackThroughPrivateFilesAndTheHostsQuestionsAnswered) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  KbaSaveRegIntW(L"Preferences\\RAW", L"AutoCloseRAW", 0, 0);
  const fs::path outside = folder_ / "outside.txt";
  kelvo::test::WriteFileBytes(outside, "mine");
  HostWindow host;
  CKdrkDlg dialog;
  dialog.SetHostWindow(host.Handle());
  dialog.AddPhotos({kp::Utf8ToWide(photo.string())});
  const auto image_ready = [&host] {
    return std::count_if(host.links.begin(), host.links.end(), [](const auto& link) { return link.first == kHostImageReady; });
  };
  LRESULT state = -1, menu = 0, rebar = 0, unknown = -1;
  HWND window_seen = nullptr, rebar_window = nullptr;
  std::string tiff, note_text, modes;
  size_t note_size = 0;
  bool first_ready = false, link_refused = false;
  Run(dialog, [&](HWND window) {
    window_seen = window;
    ASSERT_TRUE(ServeUntil([&] { return dialog.OpenSlot() != -1; }));
    state = ::SendMessageW(window, WM_KDRK_HOST_LINK, kHostStateQuery, 0);
    menu = ::SendMessageW(window, WM_KDRK_HOST_LINK, kHostMenuBar, 0);
    rebar = ::SendMessageW(window, WM_KDRK_HOST_LINK, kHostRebar, 0);
    rebar_window = ::GetDlgItem(window, CKdrkReBar::kControlId);
    unknown = ::SendMessageW(window, WM_KDRK_HOST_LINK, 9, 0);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_IMAGE_TOEDITOR, 0);
    // The window stays disabled while the develop runs, and closes only once it ends.
    const auto developed = [&] { return ::IsWindowEnabled(window) != FALSE; };
    first_ready = ServeUntil([&] { return image_ready() == 1; }) && ServeUntil(developed);
    if (!first_ready) return;
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
    const fs::path image = kp::WideToUtf8(raw_converter::ImagePath(raw_converter::FilesFolder(), value));
    const fs::path note = kp::WideToUtf8(raw_converter::NotePath(raw_converter::FilesFolder(), value));
    tiff = kelvo::test::RunProgram("/usr/bin/tiffinfo", {image.string()}).out;
    note_size = fs::exists(note) ? fs::file_size(note) : 0;
    note_text = kelvo::test::RunProgram("/usr/bin/python3",
                                        {"-c",
                                         "import sys\n"
                                         "b = open(sys.argv[1], 'rb').read()\n"
                                         "print(b.decode('utf-16-le').split('\\0')[0], end='')",
                                         note.string()})
                    .out;
    for (const fs::path& file : {image, note}) {
      modes += std::to_string(static_cast<int>(fs::status(file).permissions() & fs::perms::all)) + " ";
    }
    // The host takes both files; a link then waits under the image's name: it is not followed,
    // and nothing is developed or handed back.
    fs::remove(image);
    fs::remove(note);
    fs::create_symlink(outside, image);
    ::SendMessageW(window, WM_COMMAND, IDM_RAW_IMAGE_TOEDITOR, 0);
    link_refused = developed() && image_ready() == 1 && !fs::exists(note);
    fs::remove(image);
  });
  null_host::PumpMessages();
  ASSERT_TRUE(first_ready);
  EXPECT_EQ(state, 0);
  EXPECT_NE(menu, 0);
  EXPECT_EQ(reinterpret_cast<HWND>(rebar), rebar_window);
  EXPECT_EQ(unknown, 0);
  EXPECT_NE(tiff.find("Image Width: "), std::string::npos) << tiff;
  EXPECT_EQ(note_size, 2048u);
  EXPECT_EQ(note_text, photo.string());
  EXPECT_EQ(modes, "384 384 ") << "0600 each";
  EXPECT_TRUE(link_refused);
  EXPECT_TRUE(kelvo::test::ReadFileBytes(outside) == "mine") << "the planted link was followed";
  ASSERT_FALSE(host.links.empty());
  EXPECT_EQ(host.links.back().first, kHostClosing);
  EXPECT_EQ(reinterpret_cast<HWND>(host.links.back().second), window_seen);
}


// A main application of another process, started as a program of its own (tests/peers/
// fake_host.cpp): what it was told, one a line.
class FakeHost {
 public:
  FakeHost(const fs::path& folder, bool refuse) : told_(folder / (refuse ? "refusing.txt" : "host.txt")) {
    std::vector<std::string> args{(kelvo::test::TestBinDir() / "kdrk_fake_host").string(), told_.string()};
    if (refuse) args.emplace_back("refuse");
    pid_ = kelvo::test::StartTiedProcess(args);
  }
  ~FakeHost() {
    if (pid_ > 0) kelvo::test::StopProcess(pid_, SIGKILL);
  }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;
  std::string Told() const { return fs::exists(told_) ? kelvo::test::ReadFileBytes(told_) : std::string(); }
  bool Heard(const std::string& text) const {
    return ServeUntil([&] { return Told().find(text) != std::string::npos; });
  }
  // The hand-off file that names its frame, for one photo, in the hand-off folder.
  std::wstring HandOff(const fs::path& photo, const std::string& frame_suffix = {}) const {
    if (!Heard("\n")) return {};
    const std::string frame = Told().substr(6, Told().find('\n') - 6) + frame_suffix;
    raw_converter::FilesFolder();  // made by the main application, mode 0700
    const fs::path file = fs::path(HandOffFolder()) / ("kdrk" + told_.stem().string() + frame_suffix + ".tmp");
    kelvo::test::WriteFileBytes(file, "<klu mainframe=\"" + frame + "\"/><files filescount=\"1\"><file path=\"" +
                                          photo.string() + "\"/></files>");
    return kp::Utf8ToWide(file.string());
  }

 private:
  fs::path told_;
  int pid_ = -1;
};

// Hosted by a main application of another process, found through the message service by the
// frame its hand-off names: while the converter waits in code 1 it answers the host's questions
// (nothing running: state 0; its menu bar and rebar, hidden) and carries out its requests on them:
// made children of the host's frame, each leaves the window as a top-level window of its own that
// it owns, still hidden, and takes the size the host gives; the rebar's height crosses, and the
// rebar told to take large icons tells the host its new height; each key is offered to the host, which may ask the state meanwhile (1 once a photo is
// queued), its new title travels with code 4 and closing tells the host. A hand-off naming another frame finds no host; a host that refuses the window leaves
// the converter on its own and hears nothing more.
TEST_F(MainWindow, AHostOfAnotherProcessIsFoundAskedAndToldThroughTheMessageService) {
  const fs::path photo = folder_ / "made.dng";
  ASSERT_EQ(kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {photo.string()}).exit_code, 0);
  DeclareRawConverterMessages();
  ASSERT_TRUE(PublishConverterWindows());
  {
    FakeHost host(folder_, false);
    {
      CKdrkDlg stranger;
      EXPECT_EQ(LoadHandOffFile(host.HandOff(photo, "0"), stranger), nullptr) << "another frame is no host";
    }
    CKdrkDlg dialog;
    const HWND found = LoadHandOffFile(host.HandOff(photo), dialog);
    ASSERT_TRUE(kp::ui::ipc::IsPeerWindow(found));
    dialog.SetHostWindow(found);
    bool bars_out = false, titled = false, offered = false;
    Run(dialog, [&](HWND window) {
      // Told to take large icons, the rebar grew and the host heard so.
      const std::string height = std::to_string(::SendMessageW(dialog.Rebar().m_hWnd, RB_GETBARHEIGHT, 0, 0));
      bars_out = host.Heard("rebar height " + height) && host.Told().find("bars 1 1 height ") != std::string::npos &&
                 host.Told().find("bars 1 1 height " + height) == std::string::npos;
      for (const WPARAM code : {kHostMenuBar, kHostRebar}) {
        const auto bar = reinterpret_cast<HWND>(dialog.AnswerHost(code));
        RECT place{};
        ::GetWindowRect(bar, &place);
        bars_out = bars_out && ::GetAncestor(bar, GA_ROOT) == bar && ::GetWindow(bar, GW_OWNER) == window &&
                   !::IsWindowVisible(bar) && place.right - place.left == 300;
      }
      titled = host.Heard("title Kelvo RAW Converter - " + photo.string());
      // Each key is offered; the host asks the state meanwhile: nothing besides the open photo,
      // then that photo queued.
      const struct {
        UINT key;
        const char* heard;
      } offers[] = {{VK_F11, "key 122 state 0"}, {'A', "key 65 state 1"}};
      for (const auto& offer : offers) {
        if (offer.key == 'A') dialog.QueueOpenPhoto();
        kp::ui::InjectKey(offer.key, true);
        null_host::PumpMessages();
        offered = host.Heard(offer.heard);
        if (!offered) break;
      }
    });
    EXPECT_TRUE(host.Heard("closing"));
    EXPECT_EQ(host.Told().substr(host.Told().find('\n') + 1, 14), "created 0 1 1\n") << host.Told();
    EXPECT_TRUE(bars_out) << host.Told();
    EXPECT_TRUE(titled) << host.Told();
    EXPECT_TRUE(offered) << host.Told();
  }
  // One host at a time: the hand-off names a value, which the other host's frame has too.
  FakeHost refusing(folder_, true);
  CKdrkDlg refused;
  refused.SetHostWindow(LoadHandOffFile(refusing.HandOff(photo), refused));
  Run(refused, [&](HWND) { ServeUntil([&] { return refused.OpenSlot() != -1; }); });
  null_host::PumpMessages();
  const std::string told = refusing.Told();
  EXPECT_EQ(told.substr(told.find('\n') + 1), "created 0 1 1\n") << "nothing more goes to it, not even the closing";
}

}  // namespace
}  // namespace kdrk
