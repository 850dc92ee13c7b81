// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's selection-load and image-properties dialogs on a real desktop, opened by their
// commands in an editor frame with a photo and driven through the X server (XTEST). Loading a
// selection: the open dialog takes the typed path of a grey picture ImageMagick drew, the
// selection-load dialog's invert box and its bottom-right placement are clicked, OK; the
// selection then holds ImageMagick's Rec. 709 grey of the picture, negated, in the photo's
// bottom-right corner (within 3 levels) and nothing elsewhere, as one step, its outline on the
// screen. The properties: a title typed into the dialog and Return record one step. Each
// dialog and the outline are photographed. Exits 0 only when every check passes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "klu/controls/anchor_grid.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/editor/undo_history.h"
#include "klu/tests/editor_frame_program.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/window_program.h"
#include "platform/com/unknown.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kTickMs = 100;
constexpr int kMinColours = 64;
constexpr int kSettle = 10;  // ticks for a window that just came to be painted
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 700};
constexpr SIZE kPhoto{320, 240}, kMask{160, 120};
constexpr unsigned kReturn = 0xFF0D;
constexpr unsigned kLoadStep = 31615, kPropertiesStep = 31575;
constexpr int kLevels = 3;  // the engine's grey weights against Rec. 709's
constexpr int kBottomRight = 8;   // the placement grid's cell
constexpr int kTitleField = 42500;  // the properties dialog's title field
constexpr const wchar_t* kTitle = L"Harbour at dusk";
constexpr uint32_t kTitleItem = 4;  // the metadata's title

// ImageMagick's Rec. 709 grey of the picture, negated, as bytes top row first; empty when it
// could not make them.
std::vector<uint8_t> NegatedGrey(const fs::path& picture, const fs::path& folder) {
  const fs::path raw = folder / "expected.gray";
  if (!RunQuietly({"convert", picture.string(), "-grayscale", "Rec709Luma", "-negate", "-depth", "8",
                                   "gray:" + raw.string()})) {
    return {};
  }
  std::ifstream in(raw, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Stage { kOpen, kFileDialog, kLoadDialog, kLoaded, kProperties, kPropertiesClosed };

class SelectionFrame : public StagedEditorFrame<Stage> {
 public:
  SelectionFrame(fs::path photo, fs::path mask, std::vector<uint8_t> expected, std::string screenshot)
      : photo_(std::move(photo)), mask_(std::move(mask)), expected_(std::move(expected)),
        screenshot_(std::move(screenshot)) {}

 private:
  CKluImageDocument& Document() { return editor.View().Document(); }
  std::string Shot(const char* name) const {
    return fs::path(screenshot_).replace_filename(std::string("editor_selection_") + name + ".png").string();
  }
  // The active dialog over the frame, or null.
  HWND Dialog() const {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && ::IsWindowVisible(active) ? active : nullptr;
  }
  // A window of that id anywhere under the window, or null.
  static HWND Descendant(HWND window, int id) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::GetDlgCtrlID(child) == id) return child;
      if (const HWND found = Descendant(child, id)) return found;
    }
    return nullptr;
  }
  static POINT Inside(HWND control, int fifthsX, int fifthsY) {
    RECT r{};
    ::GetWindowRect(control, &r);
    return POINT{r.left + (r.right - r.left) * fifthsX / 5, r.top + (r.bottom - r.top) * fifthsY / 5};
  }
  void Command(UINT id) { ::PostMessageW(editor.GetSafeHwnd(), WM_COMMAND, id, 0); }

  void Tick() override {
    switch (stage_) {
      case Stage::kOpen:
        if (!editor.LoadPath(photo_.wstring().c_str())) return Fail("the photo did not open");
        reach_ = Document().UndoReach();
        Command(IDM_EDITOR_SELECTION_LOAD);
        return Next(Stage::kFileDialog);
      case Stage::kFileDialog:
        return FileDialogTick();
      case Stage::kLoadDialog:
        return LoadDialogTick();
      case Stage::kLoaded:
        return LoadedTick();
      case Stage::kProperties:
        return PropertiesTick();
      case Stage::kPropertiesClosed:
        if (Dialog() != nullptr) return Wait("Return did not close the properties dialog");
        CheckStep(kPropertiesStep, 2, "the typed title");
        if (StoredTitle() != kTitle) failures.push_back("the document does not hold the typed title");
        return Finish();
    }
  }

  // The picture's path typed into the name field, then Return.
  void FileDialogTick() {
    const HWND dialog = Dialog();
    if (dialog == nullptr || ::GetDlgItem(dialog, kFileListId) == nullptr) {
      return Wait("the selection-load command opened no open dialog");
    }
    if (++step_ < kSettle) return;
    qt::FakeClick(Inside(::GetDlgItem(dialog, kFileNameId), 1, 2));
    qt::FakeKey('a', 0xFFE3);  // Ctrl+A: the field's text replaced by the path
    qt::FakeTyping(kp::Utf8ToWide(mask_.string()));
    qt::FakeKey(kReturn);
    Next(Stage::kLoadDialog);
  }

  // The invert box, the bottom-right placement, the photograph and OK.
  void LoadDialogTick() {
    const HWND dialog = Dialog();
    if (dialog == nullptr || ::GetDlgItem(dialog, CDlgSelectionLoad::kInvertCheck) == nullptr) {
      return Wait("the typed path did not lead to the selection-load dialog");
    }
    ++step_;
    if (step_ < kSettle) return;
    if (step_ == kSettle) {
      qt::FakeClick(Inside(::GetDlgItem(dialog, CDlgSelectionLoad::kInvertCheck), 1, 2));
      const HWND picker = ::GetDlgItem(dialog, CDlgSelectionLoad::kPlacementPicker);
      POINT corner = AnchorGridOf(picker).Point(kBottomRight);
      ::ClientToScreen(picker, &corner);
      qt::FakeClick(corner);
      return;
    }
    if (::IsDlgButtonChecked(dialog, CDlgSelectionLoad::kInvertCheck) != BST_CHECKED) {
      return Wait("a click on the invert box did not check it");
    }
    if (step_ < 2 * kSettle) return;
    PhotographScreen(screenshot_, kMinColours, failures);
    qt::FakeClick(Inside(::GetDlgItem(dialog, IDOK), 2, 2));
    Next(Stage::kLoaded);
  }

  void LoadedTick() {
    if (Dialog() != nullptr) return Wait("OK did not close the selection-load dialog");
    if (++step_ < kSettle) return;
    CheckStep(kLoadStep, 1, "the loaded selection");
    CheckMask();
    PhotographScreen(Shot("outline"), kMinColours, failures);
    Command(IDM_EDITOR_IMAGEPROPERTIES);
    Next(Stage::kProperties);
  }

  // A click in the title field; once it has the focus the title typed; once it shows there
  // the photograph and Return.
  void PropertiesTick() {
    const HWND dialog = Dialog();
    const HWND title = dialog != nullptr ? Descendant(dialog, kTitleField) : nullptr;
    if (title == nullptr) return Wait("the image-properties command opened no dialog with a title field");
    const HWND edit = ::GetWindow(title, GW_CHILD);  // the combo's edit
    ++step_;
    if (step_ < 2 * kSettle) return;
    if (step_ == 2 * kSettle) {
      if (!::IsWindowEnabled(title) || edit == nullptr) return Fail("the properties dialog's title field is disabled");
      qt::FakeClick(Inside(edit, 1, 2));
      return;
    }
    if (!typed_) {
      if (::GetFocus() != edit) return Wait("a click in the title field did not give it the focus");
      qt::FakeTyping(kTitle);
      typed_ = true;
      return;
    }
    wchar_t text[64] = {};
    ::GetWindowTextW(title, text, 64);
    if (text != std::wstring_view(kTitle)) return Wait("the typed title did not reach its field");
    PhotographScreen(Shot("properties"), kMinColours, failures);
    qt::FakeKey(kReturn);
    Next(Stage::kPropertiesClosed);
  }

  // The title the document's metadata holds.
  std::wstring StoredTitle() {
    kp::ComPtr<IKdaItem> item;
    if (FAILED(Document().CreateMediaItem(nullptr, item.Put()))) return L"";
    wchar_t text[64] = {};
    InfoItemDetails details{};
    details.id = kTitleItem;
    details.size = sizeof text;
    return item->GetDetailValue(text, &details) == S_OK ? text : L"";
  }

  // The step of that name on top of the history, `steps` after the photo opened.
  void CheckStep(unsigned name, int steps, const char* what) {
    std::vector<std::wstring> names;
    Document().ListUndoNames(names);
    if (Document().UndoReach() != reach_ + steps || names.empty() || names.front() != KluUndoTitle(name)) {
      failures.push_back(std::string(what) + " made no undo step of its own");
    }
  }

  // The stored selection against ImageMagick's negated grey in the bottom-right corner.
  void CheckMask() {
    HIMAGE mask = 0;
    if (Document().CopyOutSelectionMask(&mask) != S_OK || mask == 0 || KIMWidth(mask) != kPhoto.cx ||
        KIMHeight(mask) != kPhoto.cy) {
      if (mask != 0) KIMDeleteImage(mask);
      failures.push_back("the document holds no selection of the photo's size");
      return;
    }
    int worst = 0, outside = 0;
    const int left = kPhoto.cx - kMask.cx, top = kPhoto.cy - kMask.cy;
    for (int y = 0; y < kPhoto.cy; ++y) {
      const BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(kPhoto.cy - 1 - y) * KIMGetScanBytes(mask);
      for (int x = 0; x < kPhoto.cx; ++x) {
        if (x < left || y < top) {
          outside += row[x] != 0;
          continue;
        }
        const int wanted = expected_[static_cast<size_t>(y - top) * kMask.cx + (x - left)];
        worst = std::max(worst, std::abs(row[x] - wanted));
      }
    }
    KIMDeleteImage(mask);
    std::printf("editor_selection_window: the loaded mask is at most %d levels from ImageMagick's\n", worst);
    if (worst > kLevels) failures.push_back("the loaded selection differs from ImageMagick's negated grey");
    if (outside != 0) failures.push_back(std::to_string(outside) + " pixels outside the corner are selected");
  }

  const fs::path photo_, mask_;
  const std::vector<uint8_t> expected_;
  const std::string screenshot_;
  int reach_ = 0;
  bool typed_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("editor-selection-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEditorSelectionWindow", .media = true, .scheme = 1, .language = true});
  const EditorProgramSettings settings(session.media());
  const fs::path photo =
      window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 17), scratch.path() / "harbour.jpg");
  const fs::path mask =
      window_program::ConvertPicture(window_program::PlasmaPhoto("160x120", 5), scratch.path() / "mask.png");
  const std::vector<uint8_t> expected = NegatedGrey(mask, scratch.path());
  std::vector<std::string> failures;
  if (expected.size() != static_cast<size_t>(kMask.cx) * kMask.cy) {
    failures.push_back("ImageMagick made no grey of the mask");
  } else {
    SelectionFrame frame(photo, mask, expected, screenshot);
    failures = RunEditorFrame(frame, kFramePlace, kFrameSize, kTickMs);
  }
  return window_program::ReportFailures("editor_selection_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_selection_window", Run); }
