// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own controls together in one dialog on a real desktop, in the dark scheme: the
// curves page's controls (the curves editor over its histogram, the multi-thumb sliders, spin
// edits, colour buttons, the gradient stop editor, the floating histogram over a preview pane),
// the symbol font combo over the character map, the medium folder tree with check boxes, the
// location chooser, the font combo and the image list, filled from pictures ImageMagick makes
// and from a web server this program starts on loopback. Input goes through the X server
// (XTEST), one step at a time, each waiting for the control's answer: a curve point is dragged,
// a number typed into a spin edit, a folder ticked, and the font combo opened. The program
// checks the values, photographs the screen with the font combo open and checks that the
// picture is not blank. Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_events.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/fonts/charmap_ctrl.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/controls/fonts/font_combo_ex.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/tests/curves_page_controls.h"
#include "klu/tests/folder_tree_controls.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSymbolsId = 601, kMapId = 602, kTreeId = 603, kCountsId = 604, kLocationId = 605, kFontId = 606,
              kPicturesId = 607, kOkId = 1;
constexpr UINT kTickMs = 100;
constexpr int kMaxTicks = 1200;
constexpr int kPatience = 30;
constexpr int kMinColours = 200;
constexpr int kLocalPictures = 4;
constexpr int kWebCells = 2;
constexpr RECT kPlace{8, 8, 1272, 900};  // the dialog on the 1280 x 1024 screen

kp::ui::DialogSpec ControlsTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.cx = 400;
  spec.cy = 300;
  spec.title = L"Controls";
  return spec;
}

// The pictures of the image list: photo-like files, and one served by the web server.
std::vector<std::wstring> MakePictures(const fs::path& folder) {
  window_program::ConvertPicture({"rose:", "-resize", "240x180!"}, folder / "web.png");
  return window_program::MakePhotoSeries(folder, kLocalPictures, 3, 3);
}

class ControlsDialog : public ScriptedDialog<CExtDialog> {
 public:
  struct Inputs {
    fs::path folder;                    // the scratch folder: the photo folders and the pictures
    std::vector<std::wstring> pictures; // local picture files
    int port = 0;                       // the web server's
    tagKdaContext* media = nullptr;
  };

  ControlsDialog(Inputs inputs, std::string screenshot)
      : ScriptedDialog(0), inputs_(std::move(inputs)), screenshot_(std::move(screenshot)), folders_(inputs_.folder) {}

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    SetWindowPos(nullptr, kPlace.left, kPlace.top, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(&client);
    curves_.Create(*this, POINT{0, 0});
    AddSymbols(RECT{730, 16, client.right - 16, 366});
    folders_.Create(*this, RECT{16, 384, 296, 640}, kTreeId, kCountsId);
    Text(L"Static", L"", 0, kCountsId, RECT{16, 648, 296, 664});
    AddLocationAndFont();
    AddPictures(RECT{310, 420, 710, client.bottom - 48});
    Text(L"Button", L"OK", BS_PUSHBUTTON | WS_TABSTOP, kOkId,
         RECT{client.right - 96, client.bottom - 36, client.right - 16, client.bottom - 12});
    std::vector<ScriptStep> steps = {
        {"every picture arrived", [this] { pictures_.Invalidate(FALSE); }, [this] { return AllPicturesIn(); }}};
    for (std::vector<ScriptStep> group : {curves_.Steps(), folders_.Steps()}) {
      steps.insert(steps.end(), group.begin(), group.end());
    }
    // A click on the open combo closes it: it goes again only while the list is closed.
    steps.push_back({"a click opens the font combo",
                     [this] {
                       if (!font_.GetDroppedState()) kp::ui::qt_host::FakeClick(FontFieldCentre());
                     },
                     [this] {
                       // The open list holds the mouse until it closes.
                       return font_.GetDroppedState() && font_.GetPreviewWindow() &&
                              ::IsWindowVisible(font_.GetPreviewWindow());
                     }});
    script_.SetSteps(std::move(steps));
    StartTicks(kTickMs);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    KdaCheckForEvents(0);
    if (!script_.Tick()) Finish();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND: curves_.NoteCommand(wParam); break;
      case WM_FOLDERTREE_CHANGED: folders_.NoteChange(); return 0;
      case WM_CHARMAP_NOTIFY:
        if (wParam == kCharmapClick) map_.SelectChar(static_cast<int>(lParam), FALSE);
        return 0;
      case WM_DESTROY: curves_.Unsubclass(); break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  // A child with a text in the dialog's font.
  HWND Text(const wchar_t* cls, const wchar_t* text, DWORD style, int id, const RECT& r) {
    const HWND child = curves_page::MakeChild(m_hWnd, cls, style, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::SetWindowTextW(child, text);
    ::SendMessageW(child, WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    return child;
  }

  // The symbol font combo on the arrows, whose characters fill the map below it.
  void AddSymbols(const RECT& r) {
    symbols_.SubclassWindow(curves_page::MakeChild(
        m_hWnd, L"ComboBox", WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, kSymbolsId,
        r.left, r.top, 250, 240));
    symbols_.Init(FALSE, TRUE, nullptr);
    int arrows = -1;
    symbols_.FindItemByValue(CFontComboEx::kCategoryItem, &arrows);
    symbols_.SetCurSel(arrows);
    curves_page::MakeChild(m_hWnd, L"Static", 0, kMapId, r.left, r.top + 30, r.right - r.left, r.bottom - r.top - 30);
    map_.CreateFromControl(kMapId, this);
    map_.SetData(symbols_.GetSymbols(arrows));
  }

  // The location chooser on the photo folders, over the computer's volumes, and the font combo,
  // whose open list and sample take the space below and right of it.
  void AddLocationAndFont() {
    location_.Create(this, RECT{310, 384, 710, 408}, kLocationId, 0);
    location_.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    location_.AddMyComputer(nullptr);
    location_.SelectPath(PhotoFolders().Get());
    font_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                     CBS_HASSTRINGS,
                 RECT{730, 384, 980, 684}, this, kFontId);
    font_.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  }

  // The local pictures, then two cells of one web address.
  void AddPictures(const RECT& r) {
    pictures_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON, r, this, kPicturesId);
    pictures_.SetThumbnailSize(68, 50, 5, 1, TRUE, inputs_.media);
    for (const std::wstring& picture : inputs_.pictures) {
      pictures_.AddFile(fs::path(picture).filename().wstring().c_str(), picture.c_str(), FALSE, nullptr, TRUE);
    }
    const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(inputs_.port) + L"/image/web.png";
    pictures_.AddFile(L"web one", address.c_str(), FALSE, nullptr, TRUE);
    pictures_.AddFile(L"web two", address.c_str(), FALSE, nullptr, TRUE);
    pictures_.RequestRedraw(TRUE);
  }

  // The location of the photo folders' root; null when it cannot be made.
  kp::ComPtr<IKluPath> PhotoFolders() const {
    kp::ComPtr<IKluPath> path;
    KluCreateShellPathFromPath((inputs_.folder / "Photos").wstring().c_str(), path.Put());
    return path;
  }

  // The middle of the font combo's closed field on the screen.
  POINT FontFieldCentre() const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    font_.GetComboBoxInfo(&info);
    return ScreenPoint(font_.m_hWnd, (info.rcItem.left + info.rcItem.right) / 2,
                       (info.rcItem.top + info.rcItem.bottom) / 2);
  }

  bool AllPicturesIn() const {
    for (int i = 0; i < kLocalPictures + kWebCells; ++i) {
      if (!pictures_.GetItemRecord(i)->image) return false;
    }
    return true;
  }

  void Finish() {
    StopTicks();
    failures_ = script_.Unfinished();
    PhotographScreen(screenshot_, kMinColours, failures_);
    curves_.Check(failures_);
    folders_.Check(failures_);
    CheckOthers();
    font_.ShowDropDown(FALSE);
    pictures_.StopLoading();
    EndDialog(IDOK);
  }

  // The character map, the location chooser, the font combo and the web server's count.
  void CheckOthers() {
    if (map_.GetCellCount() == 0) failures_.push_back("the arrows gave the character map no characters");
    kp::ComPtr<IKluPath> selected;
    location_.GetSelectedPathPart(0, selected.Put());
    const kp::ComPtr<IKluPath> photos = PhotoFolders();
    if (!selected || !photos || selected->IsEqual(photos.Get()) != S_OK) {
      failures_.push_back("the location chooser does not show the photo folders");
    }
    if (font_.GetCount() == 0) failures_.push_back("the font combo lists no fonts");
    const auto hits =
        klu::web::HttpGet({.url = "http://127.0.0.1:" + std::to_string(inputs_.port) + "/imagehits/web.png"});
    if (std::string(hits.body.begin(), hits.body.end()) != "1") {
      failures_.push_back("the served picture was asked " + std::string(hits.body.begin(), hits.body.end()) + " times");
    }
  }

  const Inputs inputs_;
  const std::string screenshot_;
  curves_page::Controls curves_;
  folder_tree::Controls folders_;
  CFontComboEx symbols_;
  CCharmapCtrl map_;
  CDriveComboBox location_;
  CFontCombo font_;
  CImageListCtrl pictures_;
  StepScript script_{kMaxTicks, kPatience};
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("controls-dialog-window");
  // The captions of the symbol items, the font sample and the chooser's headings come from the
  // language module.
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoControlsDialog", .media = true, .scheme = 3, .language = true});
  const std::vector<std::wstring> pictures = MakePictures(scratch.path());
  klu::test::LoopbackServer server;
  if (!server.Start({"/usr/bin/python3", KELVO_WEB_TEST_SERVER}, "PORT ", scratch.path())) {
    throw std::runtime_error("the web server did not start");
  }
  ControlsDialog dialog({scratch.path(), pictures, server.port(), session.media()}, screenshot);
  return RunScriptedDialog("controls_dialog_window", dialog, ControlsTemplate(), [&] { return dialog.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "controls_dialog_window", Run); }
