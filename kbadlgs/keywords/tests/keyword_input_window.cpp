// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree answering a user on a real desktop, in a dialog, over a keywords.xml: through
// the X server (XTEST) a keyword's row is clicked and becomes the selection, a new name is typed
// into the edit bar and Enter opens the keyword dialog with it, a description is typed there and
// the screen is photographed, and Enter adds the keyword; the file is read back by a second
// store and checked by xmllint. Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kbadlgs/keywords/keyword_dialog.h"
#include "kbadlgs/keywords/keyword_tree.h"
#include "kbadlgs/keywords/tests/tree_window.h"
#include "klu/tests/scripted_window.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// At 250 ms a tick, the 240 ticks the script is given come to 60 seconds, and a patience of 12
// ticks to 3 seconds.
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 240;
constexpr int kPatience = 12;
constexpr int kMinColours = 16;
// An X11 keysym and not a Win32 virtual key code, because the key goes to the X server rather than
// into the message queue.
constexpr unsigned kReturnKeysym = 0xFF0D;

// The starting file holds no "harbour", so finding that name afterwards proves that the dialog
// added it. Prague and Kyoto lie in different categories, both nested under Places.
const char kKeywords[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\">"
    "<keyword name=\"Europe\" category=\"yes\"><keyword name=\"Prague\" category=\"no\"/>"
    "<keyword name=\"Vienna\" category=\"no\"/><keyword name=\"Lisbon\" category=\"no\"/></keyword>"
    "<keyword name=\"Asia\" category=\"yes\"><keyword name=\"Kyoto\" category=\"no\"/></keyword></keyword>"
    "<keyword name=\"People\" category=\"yes\"><keyword name=\"Anna\" category=\"no\"/>"
    "<keyword name=\"Tom\" category=\"no\"/></keyword>"
    "<keyword name=\"beach\" category=\"no\"/><keyword name=\"sunset\" category=\"no\"/>"
    "</hierarchy></keywords>";

// The keyword dialog while it is open, else null.
HWND KeywordDialog() {
  // Goes through the top-level windows and knows the dialog by a visible window that has the name
  // field. The search is repeated at each call, so no caller keeps a handle after the dialog has
  // closed.
  for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, nullptr); window;
       window = FindWindowExW(nullptr, window, nullptr, nullptr)) {
    if (IsWindowVisible(window) && GetDlgItem(window, CKwgKeywordsNewDlg::kNameId)) return window;
  }
  return nullptr;
}

// Without an open dialog the text is empty, so a check that waits for "harbour" simply does not
// hold yet.
std::wstring DialogText(int id) {
  const HWND dialog = KeywordDialog();
  return dialog ? WindowTextOf(GetDlgItem(dialog, id)) : std::wstring();
}

// Types the text over whatever the field holds, so that sending it again gives the same text.
void TypeOver(HWND field, const wchar_t* text) {
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  // The selection is set in the given field, but the typed keys go to whichever window has the
  // keyboard focus. The step before must therefore have clicked into the same field.
  qt::FakeTyping(text);
}

// The dialog drives its own test: timer ticks run the script's steps against the tree, and
// failures are gathered as text instead of ending the run at the first one.
class TreeDialog : public ScriptedWindow<CDialog> {
 public:
  TreeDialog(fs::path folder, std::string screenshot)
      : folder_(std::move(folder)), screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    const RECT place = tree_window::TakePlaceholder(*this);
    tree_.UseTheme(1);
    tree_.EnableFocusMonitor(1);
    // The tree must exist before the edit bar and the storage are set on it; without it no step
    // could run, so the exception ends the run here.
    if (tree_.Create(place, this, WS_VISIBLE | WS_BORDER, 0) != S_OK) throw std::runtime_error("no tree");
    tree_.EnableEditBar(1);
    tree_.SetKeywordStorage(folder_.wstring().c_str());
    // The rows of Prague and Kyoto can be seen and clicked once Places and their own categories
    // are open. The names are found after the storage is set, since they come from its file.
    for (const wchar_t* name : {L"Places", L"Europe", L"Asia"}) tree_.ExpandKeyword(tree_.FindKeyword(name));
    // Starting from Prague makes the later click on Kyoto show both halves of its effect: Kyoto
    // selected and Prague deselected.
    tree_.SelectKeyword(tree_.FindKeyword(L"Prague"));
    // The steps have to be in place before the first tick asks for them.
    SetSteps();
    StartTicks(kTickMs);
    return TRUE;
  }
  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    // Ticks must keep arriving while the keyword dialog is open above this one, because several
    // steps act inside it. Once Tick returns false there is nothing left to run, whether or not
    // the steps succeeded.
    if (!script_.Tick()) Finish();
  }

 private:
  // The row must be in view for the click to hit it. The point lies 90 pixels from the tree's left
  // edge and halfway down the row, then is converted to screen coordinates.
  POINT RowCentre(const wchar_t* name) {
    RECT row{};
    tree_.RowRect(tree_.FindKeyword(name), &row);
    return ScreenPoint(tree_.m_hWnd, 90, (row.top + row.bottom) / 2);
  }
  // The selected names joined by spaces, so comparing with "Kyoto" also proves that nothing else
  // is selected. At most 8 handles are asked for, and the count returned stays within that.
  std::string Selection() {
    std::string names;
    KwgKeywordHandle nodes[8] = {};
    const int count = tree_.DumpSelection(nodes, 8);
    for (int i = 0; i < count; ++i) names += (i ? " " : "") + kp::WideToUtf8(tree_.GetKeywordName(nodes[i]));
    return names;
  }
  // A step is a title, an action and a check. Their order matters: each click leaves the focus
  // where the next typing or Enter needs it. The checks for no mouse capture make sure that the
  // click is over, with the button released, before the script goes on.
  void SetSteps() {
    script_.SetSteps({
        {"the tree is on the screen with Prague selected", [] {},
         [this] { return ::IsWindowVisible(tree_.m_hWnd) && Selection() == "Prague"; }},
        {"a click on Kyoto's row selects it alone", [this] { qt::FakeClick(RowCentre(L"Kyoto")); },
         [this] { return Selection() == "Kyoto" && ::GetCapture() == nullptr; }},
        {"a click into the edit bar's field gives it the keyboard focus",
         [this] { qt::FakeClick(CentreOf(tree_.EditField().m_hWnd)); },
         [this] { return tree_.HasInplaceEditFocus() == 1 && ::GetCapture() == nullptr; }},
        {"a name typed into the edit bar", [this] { TypeOver(tree_.EditField().m_hWnd, L"harbour"); },
         [this] { return WindowTextOf(tree_.EditField().m_hWnd) == L"harbour"; }},
        {"Enter in the edit bar opens the keyword dialog with the name",
         [] { qt::FakeKey(kReturnKeysym); },
         [] { return DialogText(CKwgKeywordsNewDlg::kNameId) == L"harbour"; }},
        {"a click into the dialog's description field gives it the focus",
         [] { qt::FakeClick(CentreOf(::GetDlgItem(KeywordDialog(), CKwgKeywordsNewDlg::kDescriptionId))); },
         [] { return ::GetFocus() == ::GetDlgItem(KeywordDialog(), CKwgKeywordsNewDlg::kDescriptionId); }},
        {"a description typed into the dialog",
         [] { TypeOver(::GetDlgItem(KeywordDialog(), CKwgKeywordsNewDlg::kDescriptionId), L"boats at rest"); },
         [] { return DialogText(CKwgKeywordsNewDlg::kDescriptionId) == L"boats at rest"; }},
        {"the dialog is put beside the tree, which shows the clicked row",
         [this] {
           // SWP_NOACTIVATE leaves the focus in the description field, which the final Enter
           // relies on; SWP_NOSIZE makes the two zero sizes ignored. With this window's right edge
           // at 500 the dialog's left edge goes to 512.
           RECT outer{};
           ::GetWindowRect(m_hWnd, &outer);
           ::SetWindowPos(KeywordDialog(), nullptr, outer.right + 12, outer.top, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         },
         [this] {
           RECT outer{}, dialog{};
           ::GetWindowRect(m_hWnd, &outer);
           ::GetWindowRect(KeywordDialog(), &dialog);
           return dialog.left == outer.right + 12;
         }},
        {"the dialog and the tree are photographed",
         [this] {
           // The flag is set whatever the picture turns out to be, so the script still reaches the
           // final Enter; a bad picture is reported through failures_.
           PhotographScreen(screenshot_, kMinColours, failures_);
           photographed_ = true;
         },
         [this] { return photographed_; }},
        {"Enter adds the keyword, selected alone", [] { qt::FakeKey(kReturnKeysym); },
         [this] { return KeywordDialog() == nullptr && Selection() == "harbour"; }},
    });
  }
  void Finish() {
    // No further tick may start a step while the run is being wound up.
    StopTicks();
    // A keyword dialog still open (a step failed) is closed first, so that this one can end.
    if (const HWND open = KeywordDialog()) ::PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
    // The file is checked even when steps were left undone, so one run can report both the step
    // that stuck and what it left on disk.
    const std::vector<std::string> unfinished = script_.Unfinished();
    failures_.insert(failures_.end(), unfinished.begin(), unfinished.end());
    CheckSavedFile();
    EndDialog(IDOK);
  }
  // The saved file as another store reads it, and as xmllint reads it.
  void CheckSavedFile() {
    // A store of its own reads from the disk, so nothing the tree merely holds in memory can pass
    // the check.
    CKwgKeywordStore other;
    if (!other.Load(folder_.wstring().c_str())) return failures_.push_back("the saved file does not load");
    const KwgKeywordSet::Entry* harbour = other.Set().FindKeyword(L"harbour");
    // Three cases fail here: no such keyword, a keyword without a place in the hierarchy, and one
    // placed under a parent. A null parent means the top level.
    if (!harbour || !harbour->value->place || harbour->value->place->value.parent) {
      failures_.push_back("the saved file has no harbour at the top level");
    } else if (harbour->value->description != L"boats at rest") {
      failures_.push_back("the saved description is \"" + kp::WideToUtf8(harbour->value->description) + "\"");
    }
    // The quotes keep a folder path with spaces together as one shell argument.
    const std::string check = "xmllint --noout '" + (folder_ / "keywords.xml").string() + "'";
    // The result is also nonzero when xmllint cannot be started, so the program has to be
    // installed for the test to pass.
    if (std::system(check.c_str()) != 0) failures_.push_back("xmllint refuses the saved file");
  }

  const fs::path folder_;
  const std::string screenshot_;
  StepScript script_;
  CKwgKeywordTree tree_;
  bool photographed_ = false;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  return tree_window::RunTreeDialog<TreeDialog>("keyword_input_window", screenshot, kKeywords);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "keyword_input_window", Run); }
