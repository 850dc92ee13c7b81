// SPDX-License-Identifier: GPL-3.0-or-later
// The small filter dialog on the headless host: the last used chain and a single filter by
// its "#@" key run over an editor's image and give the engine's result, a stored chain writes
// the browser's files, the full dialog may be asked for instead, and a run stopped or
// cancelled half-way ends its worker before the dialog goes.
#include "klu/filters/small_filter_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using element_test::Image;
using filters_test::FileNames;
using filters_test::MakePhoto;
using filters_test::SamePixels;
using filters_test::Wide;

using SmallFilterDialogTest = filters_test::FilterDialogFixture;

// Each pass runs the dialog on one picture and compares its result with the same element run
// directly. A null key takes the stored LastUsed chain, here Negative; "#@QuickFix" names the
// element itself, so the stored chain plays no part.
TEST_F(SmallFilterDialogTest, TheLastUsedChainAndAFilterByItsKeyGiveTheEnginesResult) {
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Negative");
  Image source(Load(MakePhoto(dir_ / "a.jpg", "64x48", "plasma:", {"-seed", "5"})));
  // The cases below hold bare pointers to these two elements, so both must outlive the loop.
  auto negative = element_test::Element(L"Negative");
  auto quickFix = element_test::Element(L"QuickFix");
  const struct {
    const wchar_t* key;
    CFilterBaseClass* engine;
  } cases[] = {{nullptr, negative.get()}, {L"#@QuickFix", quickFix.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key != nullptr ? "quick fix" : "last used");
    // TRUE starts the run at once, which is why DoModal returns here without a button being
    // pressed.
    CSmallFilterDialog2 dialog(Owner(), c.key, nullptr, TRUE);
    const HIMAGE images[] = {source.Get()};
    dialog.AddImages(images, nullptr, nullptr, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK) << "a run started at once ends the dialog";
    EXPECT_FALSE(dialog.SwitchToFull());
    Image expected(RunElement(*c.engine, source.Get()));
    EXPECT_TRUE(SamePixels(dialog.GetResultImage(), expected.Get()));
  }
}

TEST_F(SmallFilterDialogTest, AStoredChainWritesTheBrowsersFilesOrTheFullDialogIsAskedFor) {
  const fs::path out = dir_ / "out";
  StoreChain(L"Dialogs\\Filter2\\Preset0", L"Negative | Path PPFolderR=1 PPFolder=" + Wide(out));
  const std::wstring a = Wide(MakePhoto(dir_ / "a.jpg")), b = Wide(MakePhoto(dir_ / "b.jpg"));
  const wchar_t* names[] = {a.c_str(), b.c_str()};
  // The order matters: the full dialog pass expects no output, and files written by an earlier
  // IDOK pass would still be there.
  for (const int button : {CSmallFilterDialog2::kFullDialogId, IDOK}) {
    SCOPED_TRACE(button);
    CSmallFilterDialog2 dialog(Owner(), L"Preset0", L"Darkroom", FALSE);
    dialog.AddFiles(names, nullptr, 2);
    // DoModal blocks, so the press is queued beforehand, and the window handle is read only when
    // the callback runs.
    null_host::WhenIdle([&, button] { Press(dialog.m_hWnd, button); });
    // Both buttons end with IDOK; only SwitchToFull tells them apart.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.SwitchToFull(), button == CSmallFilterDialog2::kFullDialogId);
    EXPECT_EQ(dialog.GetTitle(), L"Darkroom");
    EXPECT_EQ(fs::exists(out) ? FileNames(out) : std::vector<std::string>{},
              button == IDOK ? (std::vector<std::string>{"a.jpg", "b.jpg"}) : std::vector<std::string>{});
  }
}

TEST_F(SmallFilterDialogTest, AStoppedRunKeepsTheRestAndACancelledOneEndsItsWorkerFirst) {
  // A wide blur over twelve 800x600 pictures keeps the worker busy, so that the second press finds
  // the run unfinished.
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Blur Type=1 Blur=40 | Path PPFolderR=1 PPFolder=" + Wide(dir_ / "out"));
  std::vector<std::wstring> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(Wide(MakePhoto(dir_ / ("p" + std::to_string(i) + ".jpg"), "800x600")));
  std::vector<const wchar_t*> names;
  // The pointers are taken only once paths is complete, since a growing vector may move its
  // strings.
  for (const auto& p : paths) names.push_back(p.c_str());
  for (const int second : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(second);
    // Files left by the first pass would otherwise be counted in the second.
    fs::remove_all(dir_ / "out");
    auto dialog = std::make_unique<CSmallFilterDialog2>(Owner(), nullptr, nullptr, FALSE);
    dialog->AddFiles(names.data(), nullptr, static_cast<int>(names.size()));
    std::wstring stopped;
    // Each step queues the next: OK starts the run, then OK stops it or Cancel ends it. A stopped
    // dialog stays open, so a third step reads the button's text before cancelling.
    null_host::WhenIdle([&, second] {
      Press(dialog->m_hWnd, IDOK);
      null_host::WhenIdle([&, second] {
        Press(dialog->m_hWnd, second);  // Stop, or Cancel
        if (second == IDOK) {
          null_host::WhenIdle([&] {
            stopped = ItemText(dialog->m_hWnd, IDOK);
            Press(dialog->m_hWnd, IDCANCEL);
          });
        }
      });
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    // A run ended before its first file may leave no folder, which counts as zero written.
    const size_t written = fs::exists(dir_ / "out") ? FileNames(dir_ / "out").size() : 0;
    EXPECT_LT(written, paths.size()) << "the run stopped before the last file";
    if (second == IDOK) EXPECT_EQ(stopped, Text(30509)) << "a stopped run offers to go on";
    dialog.reset();  // waits for nothing: the worker has ended
  }
}

}  // namespace
