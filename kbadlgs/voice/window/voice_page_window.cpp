// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note page on a real desktop, in a sheet of a dialog: a JPEG photo that ImageMagick
// makes carries a three-second note (a tone that swells and fades) put in by the support
// library, so the page shows its waveform. Through the X server (XTEST) the panel's play button
// is clicked, the marker moves while the note plays on the fake sound device, the screen is
// photographed, the stop button ends it and OK closes the dialog. Exits 0 only when every step
// showed its effect.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_audio_notes.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "kbadlgs/res/voice_ids.h"
#include "kbadlgs/tests/window_script.h"
#include "kbadlgs/voice/audio_page.h"
#include "kbadlgs/voice/voice_files.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/media/fake_device.h"
#include "platform/ui/afx/afxdlg.h"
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

// Runs the voice page through a list of scripted steps in a modal dialog and returns the outcome
// as the exit code. Run makes a photo with a note inside, installs a fake sound device that a
// second thread pumps, and opens VoiceDialog. While the dialog's message loop runs, a timer calls
// OnTick, which advances the script through the globals below. Teardown follows a fixed order:
// dialog, device, pump thread, photo item, then the libraries.
constexpr int kMaxTicks = 200;
constexpr int kRate = 22050;
constexpr double kSeconds = 3.0;

// Makes OnOK callable from VoiceDialog, which passes its own OK on to the page.
class ShownPage : public CAudioPP {
 public:
  using CAudioPP::OnOK;
};

// Hosts the page in a child property sheet. The item is a plain pointer that the dialog does not
// release, so the caller must keep it alive for as long as the dialog exists.
class VoiceDialog : public CDialog {
 public:
  explicit VoiceDialog(IKdaItem* item) : item_(item) {}
  ShownPage page;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    sheet_.AddPage(&page);
    CreatePropertySheetEx(&sheet_, this, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT);
    RECT client{};
    GetClientRect(&client);
    // Leaves 8 pixels at the left, top and right, and 42 below the sheet for the OK button: a
    // client height of 400 gives a sheet from 8 to 358.
    sheet_.SetWindowPos(nullptr, 8, 8, client.right - 16, client.bottom - 50, SWP_NOZORDER);
    page.LoadData(item_);
    return TRUE;
  }
  void OnOK() override {
    // The page handles OK first, while the dialog and its child windows still exist; the base call
    // then ends the dialog.
    page.OnOK();
    CDialog::OnOK();
  }

 private:
  IKdaItem* item_;
  // Declared after page, so it is destroyed first and never outlives the page it was given.
  CKbaDlgsSizeablePropertySheet sheet_;
};


// A timer callback is a plain function without a context argument, so the script, the dialog and
// the failure list reach OnTick through these pointers. Run sets them before it starts the timer.
StepScript* g_script = nullptr;
VoiceDialog* g_dialog = nullptr;
std::vector<std::string>* g_failures = nullptr;
bool g_photographed = false;

void OnTick(HWND, UINT, UINT_PTR timer, DWORD) {
  // True means that steps remain and the timer goes on. Otherwise the timer is stopped, the
  // unfinished steps are recorded as failures, and a dialog that is still open is ended so that
  // the modal loop returns.
  if (g_script->Tick()) return;
  ::KillTimer(nullptr, timer);
  const std::vector<std::string> unfinished = g_script->Unfinished();
  g_failures->insert(g_failures->end(), unfinished.begin(), unfinished.end());
  if (g_dialog && g_dialog->m_hWnd) g_dialog->EndDialog(IDABORT);
}

// A photo with its voice note inside, in a folder of its own.
fs::path MakePhoto() {
  // The process id in the name keeps runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("voice_page_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path photo = dir / "harbour.jpg";
  const std::string make = "convert -size 160x100 gradient:navy-orange " + photo.string();
  if (std::system(make.c_str()) != 0) throw std::runtime_error("the photo could not be made");
  // A 330 Hz tone whose loudness swells and fades twice.
  const int count = static_cast<int>(kSeconds * kRate);
  // Two bytes per sample: 3 s at 22050 Hz is 66150 samples, or 132300 bytes. SetData takes the
  // buffer over, so it has to come from new[] and is not deleted here.
  auto* samples = new BYTE[count * 2];
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Goes from 0.15 to 1.0 and back every 1.5 s, with peaks at 0.75 s and 2.25 s. The largest
    // sample is therefore 26000, inside the 16-bit range.
    const double loudness = 0.15 + 0.85 * std::fabs(std::sin(M_PI * t / 1.5));
    const auto value = static_cast<int16_t>(26000 * loudness * std::sin(2 * M_PI * 330 * t));
    // Low byte first, the order of 16-bit PCM in a WAVE file.
    samples[2 * i] = static_cast<BYTE>(value);
    samples[2 * i + 1] = static_cast<BYTE>(value >> 8);
  }
  CWaveFileText note;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  // A length of 0 ms only sets the formats; the samples come from SetData.
  if (!note.CreateEmpty(&format, 0) || !note.SetData(samples, count * 2)) throw std::runtime_error("no note");
  const fs::path wav = dir / "note.wav";
  if (!WriteSoundFile(note, wav.wstring().c_str()) ||
      !KbaJpegIntegrateAudioW(photo.wstring().c_str(), wav.wstring().c_str()))
    throw std::runtime_error("the note could not be put into the photo");
  // With the sound file gone, the copy inside the photo is the only one left for the page to show.
  fs::remove(wav);
  return photo;
}

uint64_t RealMs() {
  // The steady clock never runs backwards, so a change of the system time cannot disturb playback.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Run(const std::string& screenshot) {
  qt::Scope host;
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  theThemeManager.Initialize(0, 0, 100, 0);
  // The resource file is looked for beside the program, so the current directory does not matter.
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const HMODULE resources = LoadLibraryW((bin / "KBARes.res").wstring().c_str());
  if (!resources) throw std::runtime_error("the resource module is missing");
  AfxSetResourceHandle(resources);
  const fs::path photo = MakePhoto();
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, photo.wstring().c_str(), 0));
  if (!item) throw std::runtime_error("no item for the photo");

  // The note plays on the fake device, moved on the real clock.
  kp::media::FakeDevice device(RealMs);
  std::atomic<bool> done{false};
  // Playback advances only when the device is pumped. A thread of its own does this, so the user
  // interface thread stays free for the dialog.
  std::thread pump([&] {
    while (!done) {
      device.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Installed before the dialog exists, so that its playback goes to the fake device from the
  // start.
  CDSWnd::UseDevice(&device);

  std::vector<std::string> failures;
  int result = 0;
  {
    VoiceDialog dialog(item.Get());
    g_dialog = &dialog;
    CAudioDlg& panel = dialog.page.Panel();
    // The handle is looked up on each call, because these helpers are made before the panel has a
    // window.
    const auto button = [&](int id) { return ::GetDlgItem(panel.m_hWnd, id); };
    const auto busy = [&] { return panel.Sound() && panel.Sound()->IsBusy(); };
    StepScript script(kMaxTicks, kPatience);
    // Each step has a name, an action and a condition that shows its effect. The conditions on
    // GetCapture make sure that a button has let go of the mouse before the next click is sent.
    script.SetSteps({
        {"the photo's note is shown inside the image file", [] {},
         [&] {
           return dialog.page.CurrentSource() == CAudioPP::kInside && panel.Sound() && panel.SoundWindow() &&
                  ::IsWindowEnabled(button(IDC_AUDIO_PLAY)) &&
                  WindowTextOf(button(IDC_AUDIO_POSITION)) == L"3.00 s";
         }},
        {"a click on play plays the note", [&] { ClickThroughServer(CentreOf(button(IDC_AUDIO_PLAY))); },
         [&] {
           return busy() && !::IsWindowEnabled(button(IDC_AUDIO_PLAY)) && ::IsWindowEnabled(button(IDC_AUDIO_STOP)) &&
                  ::GetCapture() == nullptr;
         }},
        {"the marker moves while it plays", [] {}, [&] { return panel.WaveView().Marker() > 30; }},
        {"the page is photographed while the note plays",
         [&] {
           PhotographScreen(screenshot, kMinColours, failures);
           g_photographed = true;
         },
         [] { return g_photographed; }},
        {"a click on stop ends it", [&] { ClickThroughServer(CentreOf(button(IDC_AUDIO_STOP))); },
         [&] {
           return !busy() && ::IsWindowEnabled(button(IDC_AUDIO_PLAY)) && panel.WaveView().Marker() == 0 &&
                  !device.TakePlayed().empty() && ::GetCapture() == nullptr;
         }},
        {"OK closes the dialog", [&] { ClickThroughServer(CentreOf(::GetDlgItem(dialog.m_hWnd, IDOK))); },
         [&] { return !dialog.m_hWnd; }},
    });
    g_script = &script;
    g_failures = &failures;
    ::SetTimer(nullptr, 0, kTickMs, &OnTick);
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_CENTER;
    spec.cx = 300;
    spec.cy = 236;
    spec.title = L"Image Properties";
    spec.items.push_back(kp::ui::DialogItem(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 243, 216, 50, 14));
    result = RunScriptedDialog("voice_page_window", dialog, spec, [&] { return failures; });
    if (dialog.page.Panel().SoundWindow()) failures.push_back("the sound thread still runs");
    // OnTick tests this pointer before it ends the dialog, so it is cleared while the dialog
    // object still exists.
    g_dialog = nullptr;
  }
  CDSWnd::UseDevice(nullptr);
  // The pump thread uses the device and this flag, both locals of this function, so it is joined
  // before they go out of scope.
  done = true;
  pump.join();
  // Released by hand, since its destructor would run only after the context is closed.
  item = nullptr;
  theThemeManager.Release();
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  fs::remove_all(photo.parent_path());
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "voice_page_window", Run); }
