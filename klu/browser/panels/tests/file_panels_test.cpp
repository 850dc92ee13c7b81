// SPDX-License-Identifier: GPL-3.0-or-later
// The file panel holder and the preview panel on the headless host, with the coordinator's real
// shared preview following a real browser over ImageMagick photos: the active panel is stored by
// its stable command number and restored, the panels take turns, the panel commands answer
// update requests, failed activations keep the old panel, the view's caption names the current
// photo and is not rewritten when it stays the same, an option that decides decoding loads the
// current photo anew and lets go of the others, panels refuse a parent that is no holder,
// the caption's play-position suffixes, the preview's still-image commands and its media state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/panels/file_panel_holder.h"
#include "klu/browser/panels/file_preview_panel.h"
#include "klu/browser/panels/tests/file_panel_test.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/utils/control_window.h"
#include "klu/viewer/shared_preview.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kViewKey[] = L"FilePanelTest\\View";
constexpr wchar_t kActivePanel[] = L"ActivePanelID";
constexpr UINT kPreview = CKluFilePanelHolder::kPreviewCommand;
constexpr UINT kInformation = CKluFilePanelHolder::kInformationCommand;

// Stands in for the information panel as the table's second entry.
class StandInPanel : public CKluFilePanelBase {
  DECLARE_DYNCREATE(StandInPanel)

 public:
  void OnSelect(Entry*) override {}
  void OnImageReady(Entry*) override {}
  void OnClear(BOOL) override {}
};
// Gives the class a runtime class object that can build it by name, which is what the holder's
// table and ActivatePanel take.
IMPLEMENT_DYNCREATE(StandInPanel, CKluFilePanelBase)

// A file panel whose window cannot be made.
class RefusingPanel : public StandInPanel {
  DECLARE_DYNCREATE(RefusingPanel)

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Answering WM_CREATE with -1 makes the window creation fail after the C++ object already
    // exists, a later point of failure than a class that cannot be made at all.
    return message == WM_CREATE ? -1 : StandInPanel::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(RefusingPanel, StandInPanel)

// A window that is no file panel.
class PlainWindow : public CWnd {
  // Can be created by name just like a panel, so only its not deriving from CKluFilePanelBase sets
  // it apart.
  DECLARE_DYNCREATE(PlainWindow)
};
IMPLEMENT_DYNCREATE(PlainWindow, CWnd)

class TwoPanelHolder : public CKluFilePanelHolder {
 public:
  // The span points into this object's own array, so it is valid only as long as the holder lives.
  std::span<const Panel> Panels() const override { return panels; }
  const Panel panels[2] = {{kPreview, RUNTIME_CLASS(CKluFilePreviewPanel)},
                           {kInformation, RUNTIME_CLASS(StandInPanel)}};
};

// Stands for the panel view: counts how often its caption is set.
class CaptionWindow : public CWnd {
 public:
  int setTexts = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counts each WM_SETTEXT, even one that brings the same text, and still passes it on so that
    // the caption can be read back.
    if (message == WM_SETTEXT) ++setTexts;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A preview window showing an entry the test stages.
class StagedPreview : public CKluFilePreviewPanel_Preview {
 public:
  Entry* GetCurrentEntry() override { return staged; }
  Entry* staged = nullptr;
};

class Request : public CCmdUI {
 public:
  explicit Request(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  // -1 marks a state that no handler has set, so a command left unanswered matches neither FALSE
  // nor 0.
  int enabled = -1;
  int checked = -1;
};

std::wstring TextOf(HWND window) {
  wchar_t text[CKluFilePanelHolder::kTitleSize] = {};
  ::GetWindowTextW(window, text, CKluFilePanelHolder::kTitleSize);
  return text;
}

class FilePanels : public FilePanelTest<CaptionWindow, TwoPanelHolder> {
 protected:
  FilePanels()
      : FilePanelTest("Software\\KelvoFilePanelsTest", L"FilePanelsTestMain", "filepanels", L"FilePanelTestView",
                      SIZE{400, 300}) {}
  void SetUp() override {
    // Has to come first: the base creates the folder the photos are written to.
    FilePanelTest::SetUp();
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(photos_ / name, "320x240");
  }
  void Open() { FilePanelTest::Open("a.jpg", L"b.jpg"); }
  CKluFilePreviewPanel* PreviewPanel() { return dynamic_cast<CKluFilePreviewPanel*>(holder_.GetActivePanel()); }
};

TEST_F(FilePanels, StoresTheActivePanelByItsStableNumberAndRestoresIt) {
  struct Case {
    int stored;
    UINT active;
    int saved;
  };
  // An unknown or missing number gives the preview.
  const Case cases[] = {{235, kInformation, 235}, {234, kPreview, 234}, {0, kPreview, 234}, {999, kPreview, 234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    KbaSaveRegIntW(kViewKey, kActivePanel, c.stored, 0);
    holder_.LoadActivePanel(kViewKey);
    EXPECT_EQ(holder_.GetActivePanelId(), c.active);
    // The key is deleted between loading and saving, so the number read below can only come from
    // SaveActivePanel: 999 loads as the preview and comes back as 234. A value that was not
    // written would read as -1.
    KbaDeleteRegKeyRecursiveW(kViewKey, 0);
    holder_.SaveActivePanel(kViewKey);
    EXPECT_EQ(KbaLoadRegIntW(kViewKey, kActivePanel, -1, INT32_MIN, INT32_MAX, 0), c.saved);
  }
}

TEST_F(FilePanels, RestoringThePanelAlreadyShownKeepsItsWindow) {
  const std::pair<int, UINT> cases[] = {{234, kPreview}, {235, kInformation}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    ::SendMessageW(holder_.m_hWnd, WM_COMMAND, shown, 0);
    ASSERT_NE(holder_.GetActivePanel(), nullptr);
    const HWND window = holder_.GetActivePanel()->m_hWnd;
    KbaSaveRegIntW(kViewKey, kActivePanel, stored, 0);
    holder_.LoadActivePanel(kViewKey);
    ASSERT_NE(holder_.GetActivePanel(), nullptr);
    // The window handle is compared because the panel's number would be the same even if the panel
    // had been destroyed and made again.
    EXPECT_EQ(holder_.GetActivePanel()->m_hWnd, window);
    EXPECT_EQ(holder_.GetActivePanelId(), shown);
  }
}

TEST_F(FilePanels, NextPanelTakesTurnsAndDestroysTheOldPanel) {
  HWND previous = nullptr;
  // A fresh holder starts with the preview, and the third step shows the wrap from the last table
  // entry back to the first.
  for (UINT expected : {kPreview, kInformation, kPreview}) {
    holder_.NextPanel();
    EXPECT_EQ(holder_.GetActivePanelId(), expected);
    ASSERT_NE(holder_.GetActivePanel(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(holder_.GetActivePanel()->m_hWnd));
    if (previous) {
      EXPECT_FALSE(::IsWindow(previous));
    }
    previous = holder_.GetActivePanel()->m_hWnd;
  }
}

TEST_F(FilePanels, PanelCommandsShowTheirPanelAndAnswerUpdatesWithTheActiveOneChecked) {
  ::SendMessageW(holder_.m_hWnd, WM_COMMAND, kPreview, 0);
  ASSERT_EQ(holder_.GetActivePanelId(), kPreview);
  for (const auto& [id, checked] : {std::pair{kInformation, 0}, std::pair{kPreview, 1}}) {
    Request request(id);
    // CN_UPDATE_COMMAND_UI asks for the command's state without running it, so the preview stays
    // active through both rounds.
    EXPECT_TRUE(holder_.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &request, nullptr));
    EXPECT_EQ(request.enabled, TRUE) << id;
    EXPECT_EQ(request.checked, checked) << id;
  }
  ::SendMessageW(holder_.m_hWnd, WM_COMMAND, kInformation, 0);
  EXPECT_EQ(holder_.GetActivePanelId(), kInformation);
}

TEST_F(FilePanels, AFailedActivationKeepsTheOldPanel) {
  holder_.NextPanel();
  CKluFilePanelBase* old = holder_.GetActivePanel();
  ASSERT_NE(old, nullptr);
  struct Case {
    const CRuntimeClass* panelClass;
    HRESULT result;
  };
  // The panel base itself cannot be made by name.
  const Case cases[] = {{RUNTIME_CLASS(PlainWindow), E_INVALIDARG},
                        {nullptr, E_INVALIDARG},
                        {RUNTIME_CLASS(CKluFilePanelBase), E_OUTOFMEMORY},
                        {RUNTIME_CLASS(RefusingPanel), E_FAIL}};
  for (const Case& c : cases) {
    // The number passed is always the information panel's while the preview is active, so a holder
    // that took over the number before the panel was made would fail the check on the active
    // number.
    EXPECT_EQ(holder_.ActivatePanel(c.panelClass, kInformation), c.result);
    EXPECT_EQ(holder_.GetActivePanel(), old);
    EXPECT_EQ(holder_.GetActivePanelId(), kPreview);
    EXPECT_TRUE(::IsWindowVisible(old->m_hWnd));
  }
}

TEST_F(FilePanels, TheCaptionNamesTheCurrentPhotoAndIsSetOnlyWhenItChanges) {
  holder_.NextPanel();
  Open();
  Focus(L"a.jpg");
  EXPECT_EQ(TextOf(view_.m_hWnd), L"a.jpg");
  // The same photo told again leaves the caption alone.
  const int sets = view_.setTexts;
  // Both notifications are called directly with the entry that is already current. The count is
  // compared, since setting the same name again would leave the text equal.
  holder_.OnSelect(cache_->GetCurrent());
  holder_.OnImageReady(cache_->GetCurrent());
  EXPECT_EQ(view_.setTexts, sets);
  Focus(L"b.jpg");
  EXPECT_EQ(TextOf(view_.m_hWnd), L"b.jpg");
  // The preview window shows the photo.
  ASSERT_NE(PreviewPanel(), nullptr);
  EXPECT_EQ(PreviewPanel()->GetPreview().GetCurrentEntry(), cache_->GetCurrent());
}

TEST_F(FilePanels, AnOptionThatDecidesDecodingLoadsTheCurrentPhotoAloneAnew) {
  holder_.NextPanel();
  Open();
  Focus(L"a.jpg");
  Focus(L"b.jpg");
  const auto holds = [&](const wchar_t* name) {
    for (int i = 0; i < cache_->GetCount(); ++i) {
      if (fs::path(cache_->GetEntry(i)->filePath).filename().wstring() == name) return true;
    }
    return false;
  };
  // Without the first photo still in the cache here, its absence at the end would prove nothing.
  ASSERT_TRUE(holds(L"a.jpg"));
  // The changed option is told through the coordinator's mask, as both message parameters are 0.
  // SendMessage returns only after the message was handled, so the mask can be reset right after
  // it.
  coordinator_.ChangeMask = OC_RAW;
  ::SendMessageW(holder_.m_hWnd, WM_KLU_OPTIONSCHANGED, 0, 0);
  coordinator_.ChangeMask = 0;
  // The photo may still be loading when the message returns, so the test waits for a current entry
  // that is no longer pending.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return cache_->GetCurrent() && !cache_->GetCurrent()->pending; }, true));
  EXPECT_EQ(fs::path(cache_->GetCurrent()->filePath).filename().wstring(), L"b.jpg");
  EXPECT_FALSE(holds(L"a.jpg"));
  EXPECT_EQ(TextOf(view_.m_hWnd), L"b.jpg");
}

TEST_F(FilePanels, APanelIsMadeOnlyInsideAHolder) {
  // The view is a plain window and the holder is not; CWnd* is spelled out so that both pairs have
  // the same type.
  for (const auto& [parent, made] : {std::pair<CWnd*, BOOL>{&view_, FALSE}, std::pair<CWnd*, BOOL>{&holder_, TRUE}}) {
    CKluFilePreviewPanel panel;
    EXPECT_EQ(CreateControlWindow(panel, L"KluFilePanel", 0, WS_CHILD, RECT{0, 0, 200, 100}, parent, 0), made);
    EXPECT_EQ(::IsWindow(panel.GetPreview().m_hWnd), made);
    EXPECT_EQ(panel.GetHolder(), made ? &holder_ : nullptr);
    // The refused panel has no window left to destroy.
    if (panel.m_hWnd) panel.DestroyWindow();
  }
}

TEST(FilePreviewTitle, AddsTheFrameOrThePlayPosition) {
  struct Case {
    int kind;
    float duration;
    float position;
    const wchar_t* suffix;
  };
  // Position 3725.4 is 3600 + 120 + 5 seconds and shows as 1:02:05, without the fraction. Hours
  // follow the position, not the duration: 3599 of 3600 still reads 59:59. Frames are stored from
  // 0 and shown from 1, so position 4 with duration 29 reads 5/30.
  const Case cases[] = {
      {KDA_LOADED_VIDEO, 4000, 3725.4f, L" (1:02:05)"}, {KDA_LOADED_VIDEO, 120, 65, L" (01:05)"},
      {KDA_LOADED_AUDIO, 3600, 3599, L" (59:59)"},      {KDA_LOADED_FRAMES, 11, 0, L" (1/12)"},
      {KDA_LOADED_ANIMATION, 29, 4, L" (5/30)"},        {KDA_LOADED_IMAGE, 0, 0, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayPositionSuffix(c.kind, c.duration, c.position), c.suffix) << c.kind << " " << c.position;
  }
}

TEST_F(FilePanels, TheExposureAndHistogramCommandsServeStillImagesOnly) {
  holder_.NextPanel();
  ASSERT_NE(PreviewPanel(), nullptr);
  StagedPreview preview;
  ASSERT_TRUE(preview.Create(L"KluFileStagedPreview", WS_CHILD, RECT{0, 0, 200, 100}, PreviewPanel(), 0));
  CKluPreviewImageCache::Entry entry;
  preview.staged = &entry;
  for (int kind : {KDA_LOADED_IMAGE, KDA_LOADED_FRAMES, KDA_LOADED_AUDIO, KDA_LOADED_VIDEO}) {
    // Only the kind changes on the one staged entry. Both commands answer the update for each kind
    // and differ just in being enabled.
    entry.kind = kind;
    for (UINT id : {CKluFilePreviewPanel_Preview::kExposureWarningCommand, CKluFilePreviewPanel_Preview::kHistogramCommand}) {
      Request request(id);
      EXPECT_TRUE(preview.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &request, nullptr));
      EXPECT_EQ(request.enabled, kind == KDA_LOADED_IMAGE ? TRUE : FALSE) << kind << " " << id;
    }
  }
  ::SendMessageW(preview.m_hWnd, WM_COMMAND, CKluFilePreviewPanel_Preview::kExposureWarningCommand, 0);
  // The entry still has the video kind from the loop's last round, and the command sent above is
  // expected to set the check all the same.
  Request warning(CKluFilePreviewPanel_Preview::kExposureWarningCommand);
  preview.OnCmdMsg(warning.m_nID, CN_UPDATE_COMMAND_UI, &warning, nullptr);
  EXPECT_EQ(warning.checked, 1);
  // The entry is a local of this test, so it is unstaged before the window goes and messages sent
  // during destruction no longer find it.
  preview.staged = nullptr;
  preview.DestroyWindow();
}

TEST_F(FilePanels, ThePreviewKeepsTheResumePlayStateAcrossPanels) {
  for (int state : {0, 1, 2}) {
    // The state is stored before the panel is made and read after it is destroyed, so a panel that
    // replaced it with a state of its own in between would fail.
    KbaSaveRegIntW(L"Preferences", L"FilePreviewPanel_MediaState", state, 0);
    ASSERT_EQ(holder_.ActivatePanel(RUNTIME_CLASS(CKluFilePreviewPanel), kPreview), S_OK);
    holder_.DestroyPanel();
    EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"FilePreviewPanel_MediaState", -1, INT32_MIN, INT32_MAX, 0), state);
  }
}

}  // namespace
