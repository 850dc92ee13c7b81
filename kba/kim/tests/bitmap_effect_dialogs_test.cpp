// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap-effect dialogs on the headless host, on the library's own templates, driven
// through their controls with posted messages: the results of confirmed settings, Cancel,
// the ranges and the edit boxes of the sliders, Reset, the trackbar and the preview clicks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/bitmap_effect_dialogs.h"
#include "kba/kim/bitmap_effects.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/kim_depth.h"
#include "kba/kim_effects.h"
#include "kba/res/resource_ids.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_steps.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/updown.h"
#include "platform/ui/user.h"
#include "tests/support/started_library.h"

namespace {

namespace null_host = kp::ui::null_host;
using kim_test::PaletteEntry;
using kim_test::PixelBytes;

struct Registered {
  int template_id;
  DLGPROC procedure;
};
const Registered kProcedures[] = {
    {IDD_EFFECT_BRIGHTNESS_CONTRAST, KimBrightnessContrastDialogProc}, {IDD_EFFECT_TINTED_GREY, KimTintDialogProc},
    {IDD_EFFECT_TWO_COLORS, KimTwoColorDialogProc},   {IDD_EFFECT_EDGES, KimEdgesDialogProc},
    {IDD_EFFECT_EMBOSS, KimEmbossDialogProc},         {IDD_EFFECT_SHARPEN, KimSharpenDialogProc},
    {IDD_EFFECT_HUE_SATURATION, KimHueSaturationDialogProc}, {IDD_EFFECT_MOSAIC, KimMosaicDialogProc},
    {IDD_EFFECT_COLOR_BALANCE, KimColorBalanceDialogProc},   {IDD_EFFECT_BLUR, KimBlurDialogProc},
};

std::wstring TextOf(HWND dialog, int id) {
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, id, text, 32);
  return text;
}

int SpinnerPosition(HWND dialog, int id) {
  return static_cast<int16_t>(LOWORD(SendDlgItemMessageW(dialog, id, UDM_GETPOS, 0, 0)));
}

int TrackbarPosition(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
}

// A user's action on a control of the open dialog.
struct Action {
  enum Kind { kNone, kText, kClick } kind;
  int id;
  const wchar_t* text;
};

// The dialogs keep their values and the chosen emboss colour in process-wide state, as a user
// expects the next opening to show them; each test puts that state back for the tests after it.
class EffectDialogsOpen : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    saved_state_ = KimEffectState();
    for (int d = kKimEmbossFirst; d <= kKimEmbossLast; ++d) saved_emboss_[d - kKimEmbossFirst] = KimEmbossKernel(d);
    kp::ui::RegisterStandardControlClasses();
    for (const Registered& r : kProcedures) KimSetEffectDialog(r.template_id, r.procedure, nullptr);
    image_.Reset(KIMCreateImage(40, 30, 24));
    BYTE* bits = KIMGetBits(image_.Get());
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        BYTE* pixel = bits + y * KIMGetScanBytes(image_.Get()) + x * 3;
        pixel[0] = static_cast<BYTE>(x * 6), pixel[1] = static_cast<BYTE>(y * 8), pixel[2] = 120;
      }
    }
  }
  void TearDown() override {
    image_.Reset();
    KimEffectState() = saved_state_;
    for (int d = kKimEmbossFirst; d <= kKimEmbossLast; ++d) KimEmbossKernel(d) = saved_emboss_[d - kKimEmbossFirst];
    StartedLibrary::TearDown();
  }

  // Steps run with the open dialog, the window with an OK button.
  static void Step(std::function<void(HWND)> step) { WhenDialogWaits(IDOK, std::move(step)); }
  static void Do(const Action& action) {
    Step([action](HWND dialog) {
      if (action.kind == Action::kText) SetDlgItemTextW(dialog, action.id, action.text);
      if (action.kind == Action::kClick) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(action.id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, action.id)));
      }
    });
  }
  static void Press(int id) { Do({Action::kClick, id, nullptr}); }

  static KimImageRef Run(int code, HIMAGE image, int as_is = 0) {
    return KimImageRef(KIMBitmapEffect(nullptr, image, code, as_is, nullptr));
  }

  null_host::Scope host_;
  KimImageRef image_;
  KimEffectDialogState saved_state_{};
  KimEffectKernel saved_emboss_[kKimEmbossLast - kKimEmbossFirst + 1]{};
};

// A confirmed dialog gives a result unless its setting does nothing.
TEST_F(EffectDialogsOpen, ConfirmedSettings) {
  struct Case {
    int code;
    Action action;
    bool result;
    int p1;
  };
  const Case cases[] = {
      {KIM_EFFECT_SHARPEN, {Action::kNone, 0, nullptr}, false, 0},
      {KIM_EFFECT_SHARPEN, {Action::kText, IDC_SHARPEN_EDIT, L"2"}, true, 2},
      {KIM_EFFECT_BLUR, {Action::kNone, 0, nullptr}, false, 0},
      {KIM_EFFECT_BLUR, {Action::kText, IDC_BLUR_EDIT, L"3"}, true, 3},
      {KIM_EFFECT_MOSAIC, {Action::kNone, 0, nullptr}, false, 1},
      {KIM_EFFECT_MOSAIC, {Action::kText, IDC_MOSAIC_EDIT, L"4"}, true, 4},
      {KIM_EFFECT_EMBOSS, {Action::kClick, 1306, nullptr}, true, 1306},
      {KIM_EFFECT_EDGES, {Action::kClick, IDC_EDGES_INVERT, nullptr}, true, 1},
      {KIM_EFFECT_TWO_COLORS, {Action::kClick, IDC_TWO_COLORS_DIFFUSION, nullptr}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Do(c.action);
    Press(IDOK);
    const KimImageRef result = Run(c.code, image_.Get());
    EXPECT_EQ(result.Get() != 0, c.result);
    EXPECT_EQ(KimEffectState().p1, c.p1);
    EXPECT_EQ(KimEffectState().preview_source, 0u);
    EXPECT_EQ(KimEffectState().preview_result, 0u);
  }
}

// Cancel answers 0 and puts back the values the dialog opened with, after they were changed.
TEST_F(EffectDialogsOpen, CancelKeepsTheOpeningValues) {
  struct Case {
    int code;
    Action action;
  };
  const Case cases[] = {
      {KIM_EFFECT_BRIGHTNESS_CONTRAST, {Action::kText, IDC_BC_CONTRAST_EDIT, L"50"}},
      {KIM_EFFECT_TINTED_GREY, {Action::kText, IDC_TINT_BRIGHTNESS_EDIT, L"-30"}},
      {KIM_EFFECT_COLOR_BALANCE, {Action::kText, IDC_BALANCE_BLUE_EDIT, L"-20"}},
      {KIM_EFFECT_HUE_SATURATION, {Action::kText, IDC_HSB_HUE_EDIT, L"200"}},
      {KIM_EFFECT_SHARPEN, {Action::kText, IDC_SHARPEN_EDIT, L"3"}},
      {KIM_EFFECT_BLUR, {Action::kText, IDC_BLUR_EDIT, L"7"}},
      {KIM_EFFECT_MOSAIC, {Action::kText, IDC_MOSAIC_EDIT, L"9"}},
      {KIM_EFFECT_EMBOSS, {Action::kClick, 1308, nullptr}},
      {KIM_EFFECT_EDGES, {Action::kClick, IDC_EDGES_INVERT, nullptr}},
      {KIM_EFFECT_TWO_COLORS, {Action::kClick, IDC_TWO_COLORS_ORDERED, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<int32_t> opening;
    std::vector<int32_t> changed;
    const auto parameters = [] {
      const KimEffectDialogState& s = KimEffectState();
      return std::vector<int32_t>{s.p1, s.p2, s.p3};
    };
    Step([&](HWND) { opening = parameters(); });
    Do(c.action);
    Step([&](HWND) { changed = parameters(); });
    Press(IDCANCEL);
    EXPECT_EQ(Run(c.code, image_.Get()).Get(), 0u);
    EXPECT_NE(changed, opening);
    EXPECT_EQ(parameters(), opening);
  }
}

// The hue trackbar stops one short of the full turn that the edit box and spinner take.
TEST_F(EffectDialogsOpen, HueRanges) {
  struct Seen {
    int min, max, p1, spinner, trackbar;
  };
  std::vector<Seen> seen;
  for (const wchar_t* text : {L"360", L"-360"}) {
    Do({Action::kText, IDC_HSB_HUE_EDIT, text});
    Step([&](HWND dialog) {
      const LRESULT range = SendDlgItemMessageW(dialog, IDC_HSB_HUE_SPIN, UDM_GETRANGE, 0, 0);
      seen.push_back({static_cast<int16_t>(HIWORD(range)), static_cast<int16_t>(LOWORD(range)), KimEffectState().p1,
                      SpinnerPosition(dialog, IDC_HSB_HUE_SPIN), TrackbarPosition(dialog, IDC_HSB_HUE_SLIDER)});
      EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_HSB_HUE_SLIDER, TBM_GETRANGEMIN, 0, 0), -359);
      EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_HSB_HUE_SLIDER, TBM_GETRANGEMAX, 0, 0), 359);
    });
  }
  Press(IDCANCEL);
  Run(KIM_EFFECT_HUE_SATURATION, image_.Get());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ((std::vector<int>{seen[0].min, seen[0].max, seen[0].p1, seen[0].spinner, seen[0].trackbar}),
            (std::vector<int>{-360, 360, 360, 360, 359}));
  EXPECT_EQ((std::vector<int>{seen[1].p1, seen[1].spinner, seen[1].trackbar}), (std::vector<int>{-360, -360, -359}));
}

// A text that is no position of the spinner is set back; the parameter keeps its value.
TEST_F(EffectDialogsOpen, EditTextThatIsNoPosition) {
  for (const wchar_t* text : {L"abc", L"200", L"-128", L"-"}) {
    SCOPED_TRACE(std::wstring(text).size());
    std::wstring shown;
    int32_t p1 = 0;
    Do({Action::kText, IDC_BC_BRIGHTNESS_EDIT, L"12"});
    Do({Action::kText, IDC_BC_BRIGHTNESS_EDIT, text});
    Step([&](HWND dialog) {
      shown = TextOf(dialog, IDC_BC_BRIGHTNESS_EDIT);
      p1 = KimEffectState().p1;
    });
    Press(IDCANCEL);
    Run(KIM_EFFECT_BRIGHTNESS_CONTRAST, image_.Get());
    EXPECT_EQ(shown, L"12");
    EXPECT_EQ(p1, 12);
  }
}

// Reset puts the parameters back and moves spinners, edit boxes and trackbars with them.
TEST_F(EffectDialogsOpen, ResetMovesTheControls) {
  const int edits[] = {IDC_BALANCE_RED_EDIT, IDC_BALANCE_GREEN_EDIT, IDC_BALANCE_BLUE_EDIT};
  const int spinners[] = {IDC_BALANCE_RED_SPIN, IDC_BALANCE_GREEN_SPIN, IDC_BALANCE_BLUE_SPIN};
  const int trackbars[] = {IDC_BALANCE_RED_SLIDER, IDC_BALANCE_GREEN_SLIDER, IDC_BALANCE_BLUE_SLIDER};
  const wchar_t* texts[] = {L"10", L"-5", L"7"};
  for (int i = 0; i < 3; ++i) Do({Action::kText, edits[i], texts[i]});
  std::vector<int> before;
  std::vector<std::wstring> shown;
  std::vector<int> after;
  Step([&](HWND dialog) {
    for (const int trackbar : trackbars) before.push_back(TrackbarPosition(dialog, trackbar));
  });
  Press(IDC_EFFECT_RESET);
  Step([&](HWND dialog) {
    const KimEffectDialogState& s = KimEffectState();
    after = {s.p1, s.p2, s.p3};
    for (int i = 0; i < 3; ++i) {
      shown.push_back(TextOf(dialog, edits[i]));
      after.push_back(SpinnerPosition(dialog, spinners[i]));
      after.push_back(TrackbarPosition(dialog, trackbars[i]));
    }
  });
  Press(IDOK);
  Run(KIM_EFFECT_COLOR_BALANCE, image_.Get());
  EXPECT_EQ(before, (std::vector<int>{10, -5, 7}));
  EXPECT_EQ(after, std::vector<int>(9, 0));
  EXPECT_EQ(shown, std::vector<std::wstring>(3, L"0"));
}

// A trackbar move reaches the spinner, the edit box and the parameter, and the preview follows.
TEST_F(EffectDialogsOpen, TrackbarMove) {
  struct Case {
    int scroll_code;
    int position;
  };
  for (const Case c : {Case{TB_THUMBTRACK, 40}, Case{TB_THUMBPOSITION, -60}, Case{TB_PAGEDOWN, 5}}) {
    SCOPED_TRACE(c.scroll_code);
    std::vector<int> seen;
    std::wstring shown;
    HIMAGE first_preview = 0;
    Step([&](HWND) { first_preview = KimEffectState().preview_result; });
    Step([&](HWND dialog) {
      const HWND trackbar = GetDlgItem(dialog, IDC_BC_BRIGHTNESS_SLIDER);
      if (c.scroll_code == TB_PAGEDOWN) SendMessageW(trackbar, TBM_SETPOS, TRUE, c.position);
      const WPARAM wParam = MAKEWPARAM(c.scroll_code, static_cast<WORD>(static_cast<int16_t>(c.position)));
      PostMessageW(dialog, WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(trackbar));
    });
    Step([&](HWND dialog) {
      const KimEffectDialogState& s = KimEffectState();
      seen = {s.p1, s.previewed_p1, SpinnerPosition(dialog, IDC_BC_BRIGHTNESS_SPIN)};
      shown = TextOf(dialog, IDC_BC_BRIGHTNESS_EDIT);
    });
    Press(IDOK);
    const KimImageRef result = Run(KIM_EFFECT_BRIGHTNESS_CONTRAST, image_.Get());
    EXPECT_NE(first_preview, 0u);
    EXPECT_EQ(seen, std::vector<int>(3, c.position));
    EXPECT_EQ(shown, std::to_wstring(c.position));
    ASSERT_NE(result.Get(), 0u);
    std::vector<BYTE> expected = PixelBytes(image_.Get());
    for (size_t i = 0; i + 2 < expected.size(); i += 3) {
      KimAdjustBrightnessContrast(&expected[i + 2], &expected[i + 1], &expected[i], 0, c.position);
    }
    EXPECT_EQ(PixelBytes(result.Get()), expected);
  }
}

// Tinted grey on the picture as it is, and two colours on a 1-bit picture, through their dialogs.
TEST_F(EffectDialogsOpen, TintedGreyAsIsAndTwoColors) {
  // 24 bits: brightness on the pixels, no tint.
  Do({Action::kText, IDC_TINT_BRIGHTNESS_EDIT, L"20"});
  Press(IDOK);
  const KimImageRef tinted = Run(KIM_EFFECT_TINTED_GREY, image_.Get(), 1);
  ASSERT_NE(tinted.Get(), 0u);
  std::vector<BYTE> expected = PixelBytes(image_.Get());
  for (size_t i = 0; i + 2 < expected.size(); i += 3) {
    KimAdjustBrightnessContrast(&expected[i + 2], &expected[i + 1], &expected[i], 0, 20);
  }
  EXPECT_EQ(PixelBytes(tinted.Get()), expected);

  // 8 bits: the palette becomes the black tint's grey ramp, then the brightness applies.
  const KimImageRef grey(KIMColorConvert(image_.Get(), 8, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 1, nullptr, nullptr));
  Do({Action::kText, IDC_TINT_BRIGHTNESS_EDIT, L"-40"});
  Press(IDOK);
  const KimImageRef ramp = Run(KIM_EFFECT_TINTED_GREY, grey.Get(), 1);
  ASSERT_NE(ramp.Get(), 0u);
  EXPECT_EQ(PixelBytes(ramp.Get()), PixelBytes(grey.Get()));
  for (const int i : {0, 40, 100, 255}) {
    BYTE r = static_cast<BYTE>(i), g = r, b = r;
    KimAdjustBrightnessContrast(&r, &g, &b, 0, -40);
    EXPECT_EQ(PaletteEntry(ramp.Get(), i).rgbRed, r) << i;
    EXPECT_EQ(PaletteEntry(ramp.Get(), i).rgbBlue, b) << i;
  }

  // 1 bit: pixels kept, the two entries black and white.
  const KimImageRef mono(KIMColorConvert(image_.Get(), 1, 2, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
  Press(IDOK);
  const KimImageRef two = Run(KIM_EFFECT_TWO_COLORS, mono.Get());
  ASSERT_NE(two.Get(), 0u);
  EXPECT_EQ(PixelBytes(two.Get()), PixelBytes(mono.Get()));
  EXPECT_EQ(KIMGetColorFromPalette(two.Get(), 0) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(KIMGetColorFromPalette(two.Get(), 1) & 0xFFFFFF, RGB(255, 255, 255));
}

// A click on a preview view shows the picture at 1:1 and a new preview; a second one fits it again.
TEST_F(EffectDialogsOpen, PreviewClickTogglesTheZoom) {
  std::vector<int> zooms;
  std::vector<bool> previews;
  for (int i = 0; i < 2; ++i) {
    Step([](HWND dialog) {
      PostMessageW(GetDlgItem(dialog, IDC_EDGES_RESULT), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    });
    Step([&](HWND) {
      zooms.push_back(KimEffectState().zoom);
      previews.push_back(KimEffectState().preview_result != 0 && KimEffectState().previewed_p1 == 0);
    });
  }
  Press(IDCANCEL);
  Run(KIM_EFFECT_EDGES, image_.Get());
  EXPECT_EQ(zooms, (std::vector<int>{1, 0}));
  EXPECT_EQ(previews, (std::vector<bool>{true, true}));
}

}  // namespace

namespace {

int g_result_paints = 0;
WNDPROC g_view_procedure = nullptr;
LRESULT CountingView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_result_paints;
  return CallWindowProcW(g_view_procedure, window, message, wParam, lParam);
}

// The chain of notifications that one trackbar move causes (trackbar, spinner, edit box, the
// refreshes each posts) computes and paints one new preview.
TEST_F(EffectDialogsOpen, OneTrackbarMoveOneComputation) {
  int paints = -1;
  Step([](HWND dialog) {
    const HWND view = GetDlgItem(dialog, IDC_BC_RESULT);
    g_view_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingView)));
    g_result_paints = 0;
    const HWND trackbar = GetDlgItem(dialog, IDC_BC_CONTRAST_SLIDER);
    PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(trackbar));
  });
  Step([&](HWND) { paints = g_result_paints; });
  Press(IDCANCEL);
  Run(KIM_EFFECT_BRIGHTNESS_CONTRAST, image_.Get());
  EXPECT_EQ(paints, 1);
}

// Help goes to the owner with the template id as its context.
TEST_F(EffectDialogsOpen, HelpGoesToTheOwner) {
  null_host::MessageLog log{L"EffectOwner"};
  const HWND owner = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                     nullptr, nullptr, nullptr, nullptr);
  HELPINFO help{};
  Step(HelpRequestOf(IDC_MOSAIC_EDIT, help));
  Press(IDCANCEL);
  KimImageRef(KIMBitmapEffect(owner, image_.Get(), KIM_EFFECT_MOSAIC, 0, nullptr));
  EXPECT_EQ(help.dwContextId, static_cast<DWORD_PTR>(IDD_EFFECT_MOSAIC));
  EXPECT_EQ(help.iCtrlId, 0);
  EXPECT_FALSE(log.Messages({WM_HELP}).empty());
  DestroyWindow(owner);
}

// The colour choice starts from the fixed colour, not the current one; cancelling it changes
// nothing, a choice becomes the base colour and its swatch's colour.
TEST_F(EffectDialogsOpen, ColorChoice) {
  struct Case {
    int answer;
    COLORREF p3;
  };
  for (const Case c : {Case{IDCANCEL, RGB(128, 128, 128)}, Case{IDOK, RGB(83, 97, 153)}}) {
    SCOPED_TRACE(c.answer);
    Press(IDC_EFFECT_COLOR);
    Step([&](HWND chooser) { PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(c.answer, BN_CLICKED), 0); });
    COLORREF first = 0;
    Step([&](HWND) { first = KimEffectState().first_color; });
    Press(IDCANCEL);
    Run(KIM_EFFECT_EMBOSS, image_.Get());
    EXPECT_EQ(first & 0xFFFFFF, c.p3);
  }
}

}  // namespace
