// SPDX-License-Identifier: GPL-3.0-or-later
// The file-information block and the information and custom information pages on a real
// desktop: a photo that ImageMagick makes and exiftool gives camera values and a position,
// custom fields from a custom information file written here. Through the X server (XTEST) the
// exposure time's value is double-clicked and 1/250 typed into its editor, Enter takes it, the
// screen is photographed, Ctrl+Tab moves to the custom information page, which is photographed
// too, the copy button puts the information report on the desktop's clipboard, where xclip reads
// it whole, and the OK button saves the photo; exiftool reads the new exposure time back. Exits
// 0 only when every step showed its effect.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "kbadlgs/properties/custom_info_page.h"
#include "kbadlgs/properties/file_information.h"
#include "kbadlgs/properties/file_information_report.h"
#include "kbadlgs/properties/information_page.h"
#include "kbadlgs/properties/sizeable_property_sheet.h"
#include "kbadlgs/properties/tests/custom_fields_fixture.h"
#include "kbadlgs/res/file_information_ids.h"
#include "kbadlgs/tests/window_script.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kMaxTicks = 240;
// The item number RowOfItem searches the information list for. The row it returns is looked up at
// run time, so the steps do not depend on the list's order.
constexpr uint32_t kExposureTime = 16;
// In pixels, while the template places the block above it in dialog units, its last row ending at
// 6 + 5 * 10 + 9 = 65. A further row or a larger font needs a larger value here.
constexpr int kSheetTop = 96;
constexpr int kCopyButton = 1600;
const wchar_t* const kMapLink = L"https://maps.example/?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}";

// A small stand-alone dialog around the two pages. The pages are declared before the sheet, which
// is given their addresses, so the sheet is destroyed first. Run's steps reach into the public
// members to drive the pages and check them.
class InformationDialog : public CDialog {
 public:
  explicit InformationDialog(IKdaItem* item) : item_(item) {}

  CInformationPP information;
  CCustomInfoPP custom;
  CKbaDlgsSizeablePropertySheet sheet;
  // Stays 0 unless OnOK ran and everything was written, so a dialog ended with IDABORT also counts
  // as not saved.
  int saved = 0;
  bool copied = false;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    sheet.AddPage(&information);
    sheet.AddPage(&custom);
    CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    // Leaves 8 pixels at either side and 40 below for the buttons: a client area of 500 x 480
    // gives a sheet of 484 x 344.
    sheet.SetWindowPos(nullptr, 8, kSheetTop, client.right - 16, client.bottom - kSheetTop - 40, SWP_NOZORDER);
    // Both pages are shown once before LoadData fills them. Page 0 comes last because the first
    // steps work on it and the Ctrl+Tab step sends its key only while index 0 is active.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    FillFileInformation(m_hWnd, item_);
    UpdateMapButton(m_hWnd, item_, kMapLink);
    information.LoadData(item_);
    custom.LoadData(item_);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Other commands, IDOK among them, must go on to the base class, or OnOK would not be reached.
    if (LOWORD(wParam) == kCopyButton && HIWORD(wParam) == BN_CLICKED) {
      copied = CopyInformationReport(m_hWnd, item_);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnOK() override {
    // The chain stops at the first failure, so changes are committed only after both pages have
    // stored theirs in the item. The dialog closes either way, and Run learns of a failure from
    // this field alone.
    saved = information.SaveData(item_) && custom.SaveData(item_) && SUCCEEDED(item_->CommitChanges());
    CDialog::OnOK();
  }

 private:
  IKdaItem* item_;
};

// Builds the template in memory, in dialog units. The control numbers must be those the block's
// functions and the steps look up with GetDlgItem.
kp::ui::DialogSpec DialogTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_CENTER;
  spec.cx = 330;
  spec.cy = 290;
  spec.title = L"Image Properties";
  const struct {
    const wchar_t* label;
    int id;
  } rows[] = {{L"File &name:", IDC_FI_NAME_LABEL}, {L"File size:", IDC_FI_SIZE_LABEL},
              {L"Dimensions:", IDC_FI_DIMENSIONS_LABEL}, {L"Bit depth:", IDC_FI_BIT_DEPTH_LABEL},
              {L"Created:", IDC_FI_CREATED_LABEL}, {L"Modified:", IDC_FI_MODIFIED_LABEL}};
  SHORT y = 6;
  for (const auto& row : rows) {
    spec.items.push_back(kp::ui::DialogItem(L"STATIC", row.label, row.id, 0, 8, y, 56, 9));
    // The value's number is taken as the label's plus one, so each pair in the ids header must
    // stay consecutive: the first step reads IDC_FI_DIMENSIONS, which exists only as
    // IDC_FI_DIMENSIONS_LABEL + 1.
    spec.items.push_back(kp::ui::DialogItem(L"STATIC", L"", row.id + 1, 0, 66, y, 200, 9));
    y = static_cast<SHORT>(y + 10);
  }
  spec.items.push_back(kp::ui::DialogItem(L"BUTTON", L"&Map", IDC_FI_MAP, BS_PUSHBUTTON | WS_TABSTOP, 272, 6, 50, 14));
  spec.items.push_back(
      kp::ui::DialogItem(L"BUTTON", L"&Copy information", kCopyButton, BS_PUSHBUTTON | WS_TABSTOP, 8, 270, 80, 14));
  spec.items.push_back(
      kp::ui::DialogItem(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 272, 270, 50, 14));
  return spec;
}

// Button 0 only moves the pointer, so the press lands on the window already under it. With twice
// set, two press and release pairs follow without a pause, close enough to count as a double
// click.
void Click(POINT at, bool twice = false) {
  qt::FakeMouse(at, 0, false);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    qt::FakeMouse(at, 1, true);
    qt::FakeMouse(at, 1, false);
  }
}

// A timer callback gets no pointer of its own, so OnTick finds Run's local objects through these.
// They are set before the timer starts.
StepScript* g_script = nullptr;
InformationDialog* g_dialog = nullptr;
std::vector<std::string>* g_failures = nullptr;

void OnTick(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_script->Tick()) return;
  ::KillTimer(nullptr, timer);
  // Reached once, as the timer is already stopped; a further tick would add the same unfinished
  // steps again.
  const std::vector<std::string> unfinished = g_script->Unfinished();
  g_failures->insert(g_failures->end(), unfinished.begin(), unfinished.end());
  if (g_dialog && g_dialog->m_hWnd) g_dialog->EndDialog(IDABORT);
}

// Returns what the command printed, without trailing line ends; inner ones stay. A command that
// cannot start gives an empty string and the exit status is not looked at, so callers notice a
// failure by comparing the text.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The size is what the first step expects as "320 x 200", and the position is what enables the map
// button. No exposure time is written, so the 1/250 read back at the end can come only from the
// dialog.
fs::path MakePhoto(const fs::path& dir) {
  const std::string path = (dir / "harbour.jpg").string();
  const std::string make = "convert -size 320x200 gradient:navy-orange " + path;
  const std::string tag = "exiftool -q -overwrite_original '-EXIF:Make=Test Camera Works' -EXIF:Model=TC-1 "
                          "-EXIF:ISO=200 -EXIF:FNumber=5.6 '-EXIF:DateTimeOriginal=2023:05:17 08:09:10' "
                          "-GPSLatitude=53.5 -GPSLatitudeRef=N -GPSLongitude=9.98 -GPSLongitudeRef=E " +
                          path;
  if (std::system(make.c_str()) != 0 || std::system(tag.c_str()) != 0) {
    throw std::runtime_error("the photo could not be made");
  }
  return path;
}

int Run(const std::string& screenshot) {
  qt::Scope host;
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  theThemeManager.Initialize(0, 0, 100, 0);
  // Found beside the program itself, so the current directory does not matter.
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const HMODULE resources = LoadLibraryW((bin / "KBARes.res").wstring().c_str());
  if (!resources) throw std::runtime_error("the resource module is missing");
  AfxSetResourceHandle(resources);
  // The process id keeps runs at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("information_pages_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path fields = dir / "custominfo.xml";
  if (FILE* file = std::fopen(fields.c_str(), "w")) {
    std::fputs(kCustomFields, file);
    std::fclose(file);
  }
  KimSetCustomInfoXMLPath(kp::Utf8ToWide(fields.string()).c_str(), 1);
  const fs::path photo = MakePhoto(dir);
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, kp::Utf8ToWide(photo.string()).c_str(), 0));
  if (!item) throw std::runtime_error("no item for the photo");

  // For shot.png this gives shot_custom.png in the same folder.
  const std::string custom_png = fs::path(screenshot).replace_filename(
      fs::path(screenshot).stem().string() + "_custom.png").string();
  std::vector<std::string> failures;
  int result = 0;
  {
    auto dialog = std::make_unique<InformationDialog>(item.Get());
    g_dialog = dialog.get();
    CMetadataListCtrl& list = dialog->information.list;
    // Filled in by the first step's check and captured by reference, so the later steps use the
    // row found there.
    int exposure = -1;
    bool photographed = false, customPhotographed = false;
    const std::wstring fraction = L"1/250";
    const auto editorText = [&] {
      // With no editor open the result must not be empty: an empty text means an open editor with
      // nothing typed, which lets the first character be sent.
      return list.GetTextEditor() ? WindowTextOf(list.GetTextEditor()->m_hWnd) : std::wstring(L"\x1");
    };
    StepScript script(kMaxTicks, kPatience);
    std::vector<ScriptStep> steps = {
        {"the block and the information page show the photo", [] {},
         [&] {
           exposure = RowOfItem(list, kExposureTime);
           return exposure >= 0 && WindowTextOf(::GetDlgItem(dialog->m_hWnd, IDC_FI_DIMENSIONS)) == L"320 x 200" &&
                  ::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_FI_MAP)) && ::IsWindowVisible(list.m_hWnd);
         }},
        {"a double click on the exposure time opens its editor",
         [&] {
           const RECT cell = list.ValueRect(exposure);
           Click(ScreenPoint(list.m_hWnd, cell.left + 12, (cell.top + cell.bottom) / 2), true);
         },
         [&] { return list.GetTextEditor() != nullptr && ::GetCapture() == nullptr; }},
    };
    for (size_t i = 0; i < fraction.size(); ++i) {
      // The index is captured by value because the loop variable is gone when the step runs. For i
      // = 2 the key "2" is sent only while the editor shows "1/", and the step is done at "1/2",
      // so a repeated action cannot type a character twice.
      steps.push_back({"a character of the exposure time is typed",
                       [&, i] {
                         if (editorText().size() == i) qt::FakeKey(static_cast<unsigned>(fraction[i]));
                       },
                       [&, i] { return editorText() == fraction.substr(0, i + 1); }});
    }
    // Enter once the editor has closed would reach the dialog's default button.
    steps.push_back({"Enter takes the exposure time",
                     [&] {
                       if (list.GetTextEditor()) qt::FakeKey(kReturnKeysym);
                     },
                     [&] {
                       // The list shows the value with its unit, so this text proves the entry was
                       // parsed and formatted again, not just copied from the editor.
                       return list.GetTextEditor() == nullptr && list.GetItemText(exposure, 1) == L"1/250 s" &&
                              dialog->information.IsModified();
                     }});
    steps.push_back({"the information page is photographed",
                     [&] {
                       PhotographScreen(screenshot, kMinColours, failures);
                       photographed = true;
                     },
                     [&] { return photographed; }});
    // Ctrl+Tab goes on from the page shown: sent again only while the first page is still shown.
    steps.push_back({"Ctrl+Tab moves to the custom information page",
                     [&] {
                       if (dialog->sheet.GetActiveIndex() != 0) return;
                       // Keys go to the focused window, so the focus is first put inside the
                       // sheet.
                       list.SetFocus();
                       qt::FakeKey(kTabKeysym, kControlKeysym);
                     },
                     [&] {
                       return dialog->sheet.GetActiveIndex() == 1 && ::IsWindowVisible(dialog->custom.list.m_hWnd) &&
                              dialog->custom.list.GetItemCount() == 3;
                     }});
    steps.push_back({"the custom information page is photographed",
                     [&] {
                       PhotographScreen(custom_png, kMinColours, failures);
                       customPhotographed = true;
                     },
                     [&] { return customPhotographed; }});
    steps.push_back({"the copy button puts the information report on the clipboard",
                     [&] { Click(CentreOf(::GetDlgItem(dialog->m_hWnd, kCopyButton))); },
                     [&] { return dialog->copied && ::GetCapture() == nullptr; }});
    // xclip asks this program for the text, which the message loop answers meanwhile.
    std::thread reader;
    // Set after pasted is complete. The check reads pasted only once this is true, which keeps the
    // two threads from touching the string together.
    std::atomic<bool> read{false};
    std::string pasted;
    steps.push_back({"xclip reads the whole report from the desktop's clipboard",
                     [&] {
                       // The action may run again while xclip is still working; one reader is
                       // enough, and assigning over a joinable thread would end the program.
                       if (reader.joinable()) return;
                       reader = std::thread([&] {
                         // The time limit also bounds the join after the dialog has closed.
                         pasted = Output("timeout 20 xclip -o -selection clipboard -t UTF8_STRING");
                         read = true;
                       });
                     },
                     [&] {
                       if (!read) return false;
                       // Output has cut the trailing line ends from the pasted text, so they are
                       // cut here too before the exact comparison.
                       std::string report = kp::WideToUtf8(BuildInformationReport(dialog->m_hWnd, item.Get()));
                       while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.pop_back();
                       return pasted == report;
                     }});
    steps.push_back({"the OK button saves the photo and closes the dialog",
                     [&] { Click(CentreOf(::GetDlgItem(dialog->m_hWnd, IDOK))); },
                     [&] { return !dialog->m_hWnd; }});
    script.SetSteps(std::move(steps));
    g_script = &script;
    g_failures = &failures;
    ::SetTimer(nullptr, 0, kTickMs, &OnTick);
    result = RunScriptedDialog("information_pages_window", *dialog, DialogTemplate(), [&] { return failures; });
    // A thread still joinable when destroyed ends the program, and this one writes to locals of
    // this block. It is not joinable if the xclip step was never reached.
    if (reader.joinable()) reader.join();
    if (!dialog->saved) {
      std::fprintf(stderr, "information_pages_window: the photo was not saved\n");
      result = 1;
    }
    // Cleared before the dialog is destroyed at the end of the block, as OnTick tests this
    // pointer.
    g_dialog = nullptr;
  }
  item.Reset();
  // A separate program reads the file, so this checks what reached the disk and not what the item
  // holds in memory.
  const std::string exposure = Output("exiftool -s3 -EXIF:ExposureTime " + photo.string());
  if (exposure != "1/250") {
    std::fprintf(stderr, "information_pages_window: exiftool reads the exposure time as '%s'\n", exposure.c_str());
    result = 1;
  }
  // The path is withdrawn before its file is deleted below.
  KimSetCustomInfoXMLPath(nullptr, 1);
  theThemeManager.Release();
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  fs::remove_all(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "information_pages_window", Run); }
