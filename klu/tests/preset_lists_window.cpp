// SPDX-License-Identifier: GPL-3.0-or-later
// The preset, preferences and PDF slide show lists and the puzzle shape combo on a real
// desktop. Through the X server the check box of a mixed preset group is clicked (the group
// and its entries become unchecked), then one entry's (the group becomes mixed); a page of the
// preferences list is clicked and Down moves to the next; a page of the slide show list is
// clicked; the puzzle combo is opened (photographed open) and a shape is clicked in its list.
// The slide show pages are pictures ImageMagick makes, with their thumbnails from the media
// services. The program checks every value and photographs the window; exits 0 only when
// every check passes.
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/controls/lists/pdf_slideshow_list.h"
#include "klu/controls/lists/preset_list_ctrl.h"
#include "klu/controls/puzzle_combo.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kPresetId = 401, kPreferencesId = 402, kSlidesId = 403, kPuzzleId = 404;
constexpr unsigned kDownKey = 0xFF54;
constexpr int kShapes = 7;
constexpr int kChosenShape = 4;
constexpr int kShapeHeight = 40;
constexpr POINT kFramePlace{20, 20};
constexpr SIZE kFrameSize{640, 500};

// A preset row: "H" a head, "E" a checked entry, "e" an unchecked one (greyed, as the list
// keeps unchecked rows).
struct PresetRow {
  const wchar_t* kind;
  const wchar_t* text;
};
constexpr PresetRow kPresetRows[] = {
    {L"H", L"Sharpen"}, {L"E", L"Soft edges"}, {L"e", L"Strong"}, {L"E", L"Unsharp mask"},
    {L"H", L"Colours"}, {L"E", L"Warm"},       {L"E", L"Cool"},   {L"H", L"Frames"},
    {L"e", L"Thin"},    {L"e", L"Wide"},
};
constexpr const wchar_t* kPreferencePages[] = {L"General", L"Browser", L"Editor", L"Metadata", L"Colour management"};

struct SlidePage {
  int transition;
  float seconds;
};
constexpr SlidePage kSlides[] = {{14, 3.0f}, {10, 5.5f}, {0, 2.0f}};

std::vector<std::wstring> MakePictures(const fs::path& folder) {
  std::vector<std::wstring> paths;
  for (size_t i = 0; i < std::size(kSlides); ++i) {
    paths.push_back(window_program::ConvertPicture(
        window_program::PlasmaPhoto(i % 2 ? "300x400" : "480x360", static_cast<int>(i) + 11),
        folder / ("slide" + std::to_string(i + 1) + ".jpg")));
  }
  return paths;
}

class ListsFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  CPresetListCtrl presets;
  CPreferencesList preferences;
  CPDFSlideshowList slides;
  CPuzzleComboBox puzzle;
  std::vector<std::pair<UINT, LPARAM>> checkNotices;  // (list id, row) of code 3
  std::set<UINT> currentChanged;                      // lists that told a new current item
  int shapeChanges = 0;

  void Fill(const std::vector<std::wstring>& pictures) {
    for (const PresetRow& row : kPresetRows) {
      ExtListItem* item = NewExtListItem();
      item->file = new CString(row.text);
      item->head = item->expanded = row.kind[0] == L'H';
      item->level = item->head ? 0 : 1;
      item->check = item->enabled = row.kind[0] != L'e';
      presets.AddItem(item, FALSE, TRUE);
    }
    presets.UpdateGroupChecks();
    for (const wchar_t* page : kPreferencePages) {
      ExtListItem* item = NewExtListItem();
      item->file = new CString(page);
      preferences.AddItem(item, FALSE, TRUE);
    }
    slides.AddFiles(pictures);
    for (int i = 0; i < static_cast<int>(std::size(kSlides)); ++i) {
      slides.SetItemSettings(i, kSlides[i].transition, kSlides[i].seconds);
    }
    for (int shape = 0; shape < kShapes; ++shape) puzzle.AddString(L"");
    puzzle.SetCurSel(1);
  }
  // The check states of all preset rows, one digit each.
  std::string PresetStates() const {
    std::string states;
    for (int i = 0; i < presets.GetAllItemCount(); ++i) states += static_cast<char>('0' + presets.GetAllItem(i)->check);
    return states;
  }
  // The first group's four rows hold these states.
  bool GroupReads(const char* states) const { return PresetStates().compare(0, 4, states) == 0; }
  bool AllThumbnailsIn() const {
    for (int i = 0; i < slides.GetItemCount(); ++i) {
      if (!slides.GetItem(i)->thumbnail) return false;
    }
    return true;
  }
  void ClickCheckBox(int row) {
    const RECT box = presets.GetCheckBoxRect(row);
    qt::FakeClick(ScreenPoint(presets.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  }
  static void ClickRow(const CExtListCtrl& list, int row) {
    const RECT r = list.GetItemRect(row);
    qt::FakeClick(ScreenPoint(list.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  bool Noticed(UINT id, LPARAM row) const {
    for (const auto& [from, value] : checkNotices) {
      if (from == id && value == row) return true;
    }
    return false;
  }
  // The centre of a shape's entry in the open list, on the screen.
  POINT ShapeInList(int shape) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    puzzle.GetComboBoxInfo(&info);
    RECT item{};
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, shape, reinterpret_cast<LPARAM>(&item));
    return ScreenPoint(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }
  int ListSelection() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    puzzle.GetComboBoxInfo(&info);
    return static_cast<int>(::SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0));
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_EXTLIST_NOTIFY) {
      const UINT id = LOWORD(wParam);
      if (HIWORD(wParam) == kExtListCheckToggled) checkNotices.emplace_back(id, lParam);
      if (HIWORD(wParam) == kExtListCurrentChanged) currentChanged.insert(id);
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kPuzzleId && HIWORD(wParam) == CBN_SELCHANGE) ++shapeChanges;
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  void Check() override {
    // Sharpen was mixed, its click unchecked it with its entries; then Strong was checked.
    if (PresetStates() != "2010111000") failures_.push_back("the preset rows hold " + PresetStates());
    if (presets.GetAllItem(0)->enabled == 0) failures_.push_back("the mixed head is greyed");
    if (presets.GetAllItem(7)->enabled != 0) failures_.push_back("the unchecked Frames head is not greyed");
    for (int i = 0; i < static_cast<int>(std::size(kSlides)); ++i) {
      int type = -1;
      float seconds = -1;
      wchar_t path[MAX_PATH]{};
      slides.GetItemInfo(i, &type, &seconds, path);
      if (type != kSlides[i].transition || seconds != kSlides[i].seconds || path[0] == 0) {
        failures_.push_back("slide " + std::to_string(i) + " holds " + std::to_string(type) + ", " +
                           std::to_string(seconds) + " s");
      }
    }
    if (!slides.IsItemSelected(1) || slides.IsItemSelected(0) || slides.GetCurSel() != 1) {
      failures_.push_back("the clicked slide is not the one selected");
    }
    if (preferences.GetCurSel() != 2) failures_.push_back("the preferences list's current page is not the third");
    if (!currentChanged.count(kPreferencesId) || !currentChanged.count(kSlidesId)) {
      failures_.push_back("a list did not tell its parent of its new current item");
    }
    if (puzzle.GetCurSel() != kChosenShape) {
      failures_.push_back("the puzzle combo shows shape " + std::to_string(puzzle.GetCurSel()));
    }
  }
};

// The open-list photograph beside the final one: "x.png" gives "x_open.png".
std::string OpenListScreenshot(const std::string& screenshot) {
  fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "_open" + path.extension().string())).string();
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("preset-lists-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoPresetListsWindow", .media = true,
                                         .scheme = 0, .language = true});
  // This program stands for the application whose media context the slide list asks.
  SetAppMediaContext(session.media());
  const std::vector<std::wstring> pictures = MakePictures(scratch.path());
  std::vector<std::string> failures;
  {
    ListsFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Lists", kFramePlace, kFrameSize);
    if (!frame.presets.Create(RECT{10, 10, 250, 280}, &frame, kPresetId, TRUE) ||
        !frame.preferences.Create(RECT{10, 290, 250, 460}, &frame, kPreferencesId, TRUE) ||
        !frame.slides.Create(RECT{260, 10, 620, 250}, &frame, kSlidesId, TRUE)) {
      throw std::runtime_error("the lists could not be made");
    }
    if (!frame.puzzle.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                             RECT{260, 270, 520, 470}, &frame, kPuzzleId)) {
      throw std::runtime_error("the puzzle combo could not be made");
    }
    frame.puzzle.SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kShapeHeight);
    frame.puzzle.SendMessage(CB_SETITEMHEIGHT, 0, kShapeHeight);
    frame.Fill(pictures);
    frame.SetSteps({
        {"every thumbnail arrived", [&] { frame.slides.Invalidate(FALSE); }, [&] { return frame.AllThumbnailsIn(); }},
        // The check boxes toggle: each click goes again only while its group has not changed.
        {"a click on the mixed head's check box unchecks its group",
         [&] {
           if (!frame.GroupReads("0000")) frame.ClickCheckBox(0);
         },
         [&] { return frame.GroupReads("0000") && frame.Noticed(kPresetId, 0) && !::GetCapture(); }},
        {"a click on one entry's check box makes its head mixed",
         [&] {
           if (frame.GroupReads("0000")) frame.ClickCheckBox(2);
         },
         [&] { return frame.GroupReads("2010") && frame.Noticed(kPresetId, 2) && !::GetCapture(); }},
        {"a click makes the second preferences page current", [&] { ListsFrame::ClickRow(frame.preferences, 1); },
         [&] {
           return frame.preferences.GetCurSel() == 1 && ::GetFocus() == frame.preferences.m_hWnd && !::GetCapture();
         }},
        // Down moves on from the current page: sent again only while the second is still current.
        {"Down moves to the third page",
         [&] {
           if (frame.preferences.GetCurSel() == 1) qt::FakeKey(kDownKey);
         },
         [&] { return frame.preferences.GetCurSel() == 2; }},
        {"a click selects the second slide", [&] { ListsFrame::ClickRow(frame.slides, 1); },
         [&] { return frame.slides.GetCurSel() == 1 && frame.slides.IsItemSelected(1) && !::GetCapture(); }},
        // The click opens and closes the list: sent again only while it is closed.
        {"a click opens the puzzle combo",
         [&] {
           if (!frame.puzzle.GetDroppedState()) qt::FakeClick(CentreOf(frame.puzzle.m_hWnd));
         },
         [&] { return frame.puzzle.GetDroppedState() != FALSE; }},
        {"the screen photographed with the shapes open",
         [&] { frame.Photograph(OpenListScreenshot(screenshot)); }, [] { return true; }},
        {"the pointer over a shape marks it in the open list",
         [&] { qt::FakeMouse(frame.ShapeInList(kChosenShape), 0, false); },
         [&] { return frame.ListSelection() == kChosenShape; }},
        {"a click on the shape chooses it and closes the list",
         [&] { qt::FakeClick(frame.ShapeInList(kChosenShape)); },
         [&] {
           return frame.puzzle.GetCurSel() == kChosenShape && frame.puzzle.GetDroppedState() == FALSE &&
                  frame.shapeChanges > 0 && !::GetCapture();
         }},
    });
    // The lists take their keys before dispatch.
    failures = frame.Run(true);
  }
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_preset_lists_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preset_lists_window", Run); }
