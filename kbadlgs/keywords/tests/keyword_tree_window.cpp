// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree on a real desktop, in a dialog, over a keywords.xml of a few categories in
// the dark scheme, with its edit bar: through the X server (XTEST) the scroll bar's lower arrow
// is clicked and the rows move down a tenth of the page; the screen is photographed. Exits 0
// only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kbadlgs/keywords/keyword_tree.h"
#include "kbadlgs/keywords/tests/tree_window.h"
#include "klu/tests/scripted_window.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// Builds the keyword tree inside a dialog and lets a timer drive it: OnInitDialog makes and fills
// the control, then the ticks move a StepScript forward until it has no more to do and Finish
// closes the dialog. The steps share one tree_, so their order counts: the picture is taken after
// the rows have scrolled. Setup problems throw, while failed checks gather in failures_, read
// through Failures().
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 200;
// At 250 ms a tick, 200 ticks last 50 seconds and 8 ticks last 2 seconds.
constexpr int kPatience = 8;
constexpr int kMinColours = 16;

const char kKeywords[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\">"
    "<keyword name=\"Europe\" category=\"yes\"><keyword name=\"Prague\" category=\"no\"/>"
    "<keyword name=\"Vienna\" category=\"no\"/><keyword name=\"Lisbon\" category=\"no\"/></keyword>"
    "<keyword name=\"Asia\" category=\"yes\"><keyword name=\"Kyoto\" category=\"no\"/></keyword></keyword>"
    "<keyword name=\"People\" category=\"yes\"><keyword name=\"Family\" category=\"yes\">"
    "<keyword name=\"Anna\" category=\"no\"/><keyword name=\"Tom\" category=\"no\"/></keyword>"
    "<keyword name=\"Friends\" category=\"no\"/></keyword>"
    "<keyword name=\"Events\" category=\"yes\"><keyword name=\"Birthday\" category=\"no\"/>"
    "<keyword name=\"Wedding\" category=\"no\"/></keyword>"
    "<keyword name=\"beach\" category=\"no\"/><keyword name=\"sunset\" category=\"no\"/>"
    "<keyword name=\"night\" category=\"no\"/><keyword name=\"portrait\" category=\"no\"/>"
    "<keyword name=\"landscape\" category=\"no\"/>"
    "</hierarchy></keywords>";

// The move with button 0 comes first, so the pointer is already in place when button 1 goes down
// and up.
void Click(POINT at) {
  qt::FakeMouse(at, 0, false);
  qt::FakeMouse(at, 1, true);
  qt::FakeMouse(at, 1, false);
}

class TreeDialog : public ScriptedWindow<CDialog> {
 public:
  TreeDialog(fs::path folder, std::string screenshot)
      : folder_(std::move(folder)), screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    const RECT place = tree_window::TakePlaceholder(*this);
    tree_.UseTheme(1);
    tree_.EnableFocusMonitor(1);
    tree_.EnableCaption(1);
    if (tree_.Create(place, this, WS_VISIBLE | WS_BORDER, 0) != S_OK) {
      throw std::runtime_error("the tree could not be made");
    }
    tree_.EnableEditBar(true);
    // The storage has to be set before Place is called, since Place throws for a name that is not
    // in the set.
    tree_.Store().SetKeywordStorage(folder_.wstring().c_str());
    // Prague lies under Europe, which lies under Places, so both have to be open for its row to
    // show. The flags are written straight into the nodes, and Layout runs after the last of them.
    for (const wchar_t* name : {L"Places", L"Europe", L"People"}) Place(name)->value.payload.collapsed = 0;
    Place(L"Prague")->value.payload.selected = 1;
    Place(L"beach")->value.payload.grayed = 1;
    tree_.Layout();
    SetSteps();
    StartTicks(kTickMs);
    return TRUE;
  }
  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  // Never returns null: a name without an entry or a node throws, so callers use the result
  // directly.
  CKwgKeywordTree::Node* Place(const wchar_t* name) {
    KwgKeywordSet::Entry* entry = tree_.Set().FindKeyword(name);
    if (!entry || !entry->value->place) throw std::runtime_error("a keyword of the file is missing");
    return entry->value->place;
  }
  // The text of the edit-bar button's tip.
  std::wstring ButtonTip() {
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = tree_.EditButton().m_hWnd;
    tool.lpszText = text;
    tree_.EditButton().GetToolTip().SendMessage(TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
  // Half an arrow's height up from the bar's bottom edge: with a bar 200 high and an SM_CYVSCROLL
  // of 16, y is 192.
  POINT LowerArrow() {
    RECT bar{};
    ::GetClientRect(tree_.ScrollBar().m_hWnd, &bar);
    return ScreenPoint(tree_.ScrollBar().m_hWnd, bar.right / 2, bar.bottom - ::GetSystemMetrics(SM_CYVSCROLL) / 2);
  }
  void SetSteps() {
    script_.SetSteps({
        {"the tree is on the screen with its scroll bar and its window text", [] {},
         [this] {
           return ::IsWindowVisible(tree_.m_hWnd) && tree_.ScrollBarShown() &&
                  WindowTextOf(tree_.m_hWnd) == L"Keywords";
         }},
        // Each click scrolls on: sent again only while the rows are still at the top.
        {"a click on the lower arrow scrolls the rows down a tenth of the page",
         [this] {
           if (tree_.ScrollPosition() == 0) Click(LowerArrow());
         },
         [this] {
           const RECT tree = tree_.TreeRect();
           // Adding 5 rounds the tenth to the nearest pixel: a page of 234 gives 23, one of 235
           // gives 24. The match is exact, so scrolling too far does not pass, and the capture
           // must be free again, as it is once the arrow is let go.
           return tree_.ScrollPosition() == (tree.bottom - tree.top + 5) / 10 && ::GetCapture() == nullptr;
         }},
        {"the tree is photographed",
         [this] {
           PhotographScreen(screenshot_, kMinColours, failures_);
           // Set whatever the picture is like, so that the step can end.
           photographed_ = true;
         },
         [this] { return photographed_; }},
    });
  }
  // The ticks stop first, so that none reaches a finished script. Steps left undone become
  // failures, and the dialog ends with IDOK either way, so the outcome lies in failures_ alone.
  void Finish() {
    StopTicks();
    const std::vector<std::string> unfinished = script_.Unfinished();
    failures_.insert(failures_.end(), unfinished.begin(), unfinished.end());
    // OnInitDialog marked Prague; the click on the scroll bar must leave that mark alone.
    if (tree_.Set().FindKeyword(L"Prague")->value->place->value.payload.selected != 1) {
      failures_.push_back("the selection was lost");
    }
    EndDialog(IDOK);
  }

  const fs::path folder_;
  const std::string screenshot_;
  StepScript script_;
  CKwgKeywordTree tree_;
  bool photographed_ = false;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  return tree_window::RunTreeDialog<TreeDialog>("keyword_tree_window", screenshot, kKeywords);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "keyword_tree_window", Run); }
