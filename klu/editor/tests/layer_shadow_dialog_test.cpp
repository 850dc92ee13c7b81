// SPDX-License-Identifier: GPL-3.0-or-later
// The floating layer's shadow dialog opened by the editor's command while a paste tool places a
// picture over an ImageMagick photo: each control reaches its field of the layer's shadow once
// the queue is idle, and the view's blend shows it; OK leaves one step that undo takes back,
// Cancel puts the layer back byte for byte and records nothing, and with another tool current
// the command opens nothing.
#include "klu/editor/layer_shadow_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CEditor_LayerEffects_Shadow;
using Edit = CKluImageDocument::EditTransaction;

// The shadow the layer starts with: on, dark blue, 60 %, Multiply, 135 degrees, 9 and 4 pixels.
constexpr STIELayer_EffectsInfo kStart{1, 0x402010, 0.6f, 1, static_cast<ETIEImageBlendMode>(2), 135.0f, 9, 4};

bool Same(const STIELayer_EffectsInfo& a, const STIELayer_EffectsInfo& b) {
  return a.bEnabled == b.bEnabled && a.crColor == b.crColor && a.fOpacity == b.fOpacity &&
         a.bRelativeOpacity == b.bRelativeOpacity && a.eBlendMode == b.eBlendMode && a.fAngle == b.fAngle &&
         a.nDistance == b.nDistance && a.nSize == b.nSize;
}

class LayerShadowTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    OpenPlasma(4, "120x90");
    view_->SelectTool(kToolPasteImage);
    CKluImageDocument& document = view_->Document();
    Edit* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
    ASSERT_EQ(document.TemporaryLayer_InitAsFloatingImage(edit), S_OK);
    // A white 40 x 30 picture placed at (30, 20): its shadow falls on the photo beside it.
    Pixels white(40 * 30 * 3, 0xFF);
    STIEImageDataBufferEx buffer = RowsBuffer(white.data(), 40, 30, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document.TemporaryLayer_UpdateImageAndAlpha(edit, &buffer, nullptr), S_OK);
    STIELayer_FloatingImage_WarpInfo warp{};
    warp.corners[0] = STIEDoublePoint(30, 20);
    warp.corners[1] = STIEDoublePoint(70, 20);
    warp.corners[2] = STIEDoublePoint(70, 50);
    warp.corners[3] = STIEDoublePoint(30, 50);
    warp.center = STIEDoublePoint(50, 35);
    ASSERT_EQ(document.Engine()->TemporaryLayer_FloatingImage_UpdateWarpInfo(warp), S_OK);
    ASSERT_EQ(document.TemporaryLayer_SetEffectsInfo(edit, kStart), S_OK);
    // Half opaque, so that the shadow's opacity following the layer's shows.
    ASSERT_EQ(document.TemporaryLayer_SetOpacity(edit, 0.5f), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Pasted"), S_OK);
    ASSERT_EQ(view_->CurrentToolId(), kToolPasteImage);
  }

  STIELayer_EffectsInfo LayerShadow() {
    STIELayer_EffectsInfo info{};
    EXPECT_EQ(view_->Document().GetLayerEffects(info), S_OK);
    return info;
  }

  // The layers blended as the view shows them.
  Pixels Blended() {
    Pixels rows(120 * 90 * 3);
    STIEImageDataBufferEx buffer = RowsBuffer(rows.data(), 120, 90, TIEImageBufferType_BGR8, {0, 0});
    EXPECT_EQ(view_->Document().CopyBlendedTo(&buffer, 1), S_OK);
    return rows;
  }

  // Runs the command; `act` works on the open dialog, then the clock moves on past the dialog's
  // write timer (a timer's shortest period) and `end` (OK or Cancel) is clicked. The layer's
  // shadow and blend as they stood before the click.
  void RunDialog(const std::function<void(D&)>& act, int end, STIELayer_EffectsInfo* live, Pixels* liveBlend) {
    null_host::WhenIdle([&] { act(*static_cast<D*>(CWnd::FromHandle(::GetActiveWindow()))); });
    null_host::WhenIdle([&, end] {
      null_host::AdvanceClock(USER_TIMER_MINIMUM);
      if (live != nullptr) *live = LayerShadow();
      if (liveBlend != nullptr) *liveBlend = Blended();
      ::SendDlgItemMessageW(::GetActiveWindow(), end, BM_CLICK, 0, 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_EFFECTS, 0);
  }
};

// The item of the list whose data is the mode; the list is sorted by name, so its place differs.
int ItemOfMode(HWND dialog, int mode) {
  const HWND combo = ::GetDlgItem(dialog, D::kBlendMode);
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int item = 0; item < count; ++item) {
    if (::SendMessageW(combo, CB_GETITEMDATA, item, 0) == mode) return item;
  }
  return -1;
}

TEST_F(LayerShadowTest, EachControlReachesItsFieldLiveAndOkMakesOneStep) {
  struct Case {
    const char* what;
    std::function<void(D&)> act;
    std::function<void(STIELayer_EffectsInfo&)> expect;  // the start changed as the control says
  };
  const Case cases[] = {
      {"opacity at 35", [](D& d) { d.Slider(D::kOpacity).SetValue(35); },
       [](STIELayer_EffectsInfo& e) { e.fOpacity = 0.35f; }},
      {"distance and size cut to whole pixels",
       [](D& d) {
         d.Slider(D::kDistance).SetValue(40.7f);
         d.Slider(D::kSize).SetValue(12.6f);
       },
       [](STIELayer_EffectsInfo& e) {
         e.nDistance = 40;
         e.nSize = 12;
       }},
      {"direction", [](D& d) { d.Angle().SetAngle(45); }, [](STIELayer_EffectsInfo& e) { e.fAngle = 45; }},
      {"blend mode Screen by its item's data",
       [](D& d) {
         ::SendDlgItemMessageW(d.m_hWnd, D::kBlendMode, CB_SETCURSEL, ItemOfMode(d.m_hWnd, 6), 0);
         ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(D::kBlendMode, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, D::kBlendMode)));
       },
       [](STIELayer_EffectsInfo& e) { e.eBlendMode = static_cast<ETIEImageBlendMode>(6); }},
      {"colour",
       [](D& d) {
         d.ColourButton().SetColor(0x00C0FF);
         ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(D::kColour, BN_CLICKED), 0);
       },
       [](STIELayer_EffectsInfo& e) { e.crColor = 0x00C0FF; }},
      {"the second switch off",
       [](D& d) { ::SendDlgItemMessageW(d.m_hWnd, D::kRelative, BM_CLICK, 0, 0); },
       [](STIELayer_EffectsInfo& e) { e.bRelativeOpacity = 0; }},
      {"the shadow off", [](D& d) { ::SendDlgItemMessageW(d.m_hWnd, D::kEnabled, BM_CLICK, 0, 0); },
       [](STIELayer_EffectsInfo& e) { e.bEnabled = 0; }},
  };
  const Pixels before = Blended();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    STIELayer_EffectsInfo expected = kStart;
    c.expect(expected);
    STIELayer_EffectsInfo live{};
    Pixels liveBlend;
    RunDialog(c.act, IDOK, &live, &liveBlend);
    EXPECT_TRUE(Same(live, expected));
    EXPECT_NE(liveBlend, before);
    EXPECT_TRUE(Same(LayerShadow(), expected));
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(NewestStep(), L"Effects...");
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
    EXPECT_TRUE(Same(LayerShadow(), kStart));
    EXPECT_EQ(Blended(), before);
  }
}

// Cancel writes the opening shadow back itself, before the command's edit is put back; through
// the command nothing is recorded.
TEST_F(LayerShadowTest, CancelPutsTheLayerBackAndRecordsNothing) {
  const Pixels before = Blended();
  const auto change = [](D& d) {
    d.Slider(D::kOpacity).SetValue(90);
    d.Slider(D::kDistance).SetValue(120);
  };
  CKluImageDocument& document = view_->Document();
  Edit* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
  {
    D dialog(view_.get(), &document, edit);
    STIELayer_EffectsInfo live{};
    null_host::WhenIdle([&] { change(dialog); });
    null_host::WhenIdle([&] {
      null_host::AdvanceClock(USER_TIMER_MINIMUM);
      live = LayerShadow();
      ::SendDlgItemMessageW(dialog.m_hWnd, IDCANCEL, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(live.nDistance, 120);
    EXPECT_TRUE(Same(LayerShadow(), kStart));
    EXPECT_EQ(Blended(), before);
  }
  document.AbortEdit(&edit);

  STIELayer_EffectsInfo live{};
  RunDialog(change, IDCANCEL, &live, nullptr);
  EXPECT_EQ(live.nDistance, 120);
  EXPECT_TRUE(Same(LayerShadow(), kStart));
  EXPECT_EQ(Blended(), before);
  EXPECT_EQ(Steps(), 1);
}

TEST_F(LayerShadowTest, TheControlsShowTheLayersShadow) {
  RunDialog(
      [](D& d) {
        EXPECT_EQ(d.Slider(D::kOpacity).GetValue(), 60);
        EXPECT_EQ(d.Slider(D::kDistance).GetValue(), 9);
        EXPECT_EQ(d.Slider(D::kSize).GetValue(), 4);
        EXPECT_EQ(d.Angle().GetAngle(), 135);
        EXPECT_EQ(d.ColourButton().GetColor(), 0x402010u);
        const LRESULT item = ::SendDlgItemMessageW(d.m_hWnd, D::kBlendMode, CB_GETCURSEL, 0, 0);
        EXPECT_EQ(::SendDlgItemMessageW(d.m_hWnd, D::kBlendMode, CB_GETITEMDATA, item, 0), 2);
        EXPECT_NE(item, 2);  // sorted by name, Multiply is not the third
        EXPECT_TRUE(Same(d.FromControls(), kStart));
      },
      IDCANCEL, nullptr, nullptr);
}

// While the pasted picture waits only the tools its state allows can be chosen: zoom does not
// open the dialog, the paste tool does.
TEST_F(LayerShadowTest, OnlyThePasteToolsOpenTheDialog) {
  for (const int tool : {kToolZoom, kToolPasteImage}) {
    SCOPED_TRACE(tool);
    view_->SelectTool(tool);
    const bool paste = tool == kToolPasteImage || tool == kToolPasteText || tool == kToolPasteSymbol;
    EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_LAYER_EFFECTS), paste ? 1 : 0);
    bool opened = false;
    null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      opened = dialog != top_ && dynamic_cast<D*>(CWnd::FromHandle(dialog)) != nullptr;
      if (opened) ::SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_EFFECTS, 0);
    null_host::PumpMessages();
    EXPECT_EQ(opened, paste);
  }
}

// Without an edit holding the temporary layer the dialog's writes are refused and the layer keeps
// its shadow.
TEST_F(LayerShadowTest, ARefusedWriteLeavesTheLayer) {
  CKluImageDocument& document = view_->Document();
  Edit* selection = nullptr;
  ASSERT_EQ(document.BeginEdit(&selection, KluChange_Selection), S_OK);
  for (Edit* edit : {static_cast<Edit*>(nullptr), selection}) {
    D dialog(view_.get(), &document, edit);
    null_host::WhenIdle([&] { dialog.Slider(D::kSize).SetValue(30); });
    null_host::WhenIdle([&] {
      null_host::AdvanceClock(USER_TIMER_MINIMUM);
      ::SendDlgItemMessageW(dialog.m_hWnd, IDOK, BM_CLICK, 0, 0);
    });
    dialog.DoModal();
    EXPECT_TRUE(Same(LayerShadow(), kStart));
  }
  EXPECT_EQ(document.TemporaryLayer_SetEffectsInfo(nullptr, kStart), E_INVALIDARG);
  EXPECT_EQ(document.TemporaryLayer_SetEffectsInfo(selection, kStart), E_ACCESSDENIED);
  document.AbortEdit(&selection);
}

}  // namespace
