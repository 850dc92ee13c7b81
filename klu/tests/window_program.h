// SPDX-License-Identifier: GPL-3.0-or-later
// What the suite's real-window programs set up around their windows: the support library with
// a registry root of the program's own, the media services with a context, the desktop host
// with the standard controls, the theme manager in a colour scheme and the language module
// beside the program as the resource handle; a scratch folder with pictures ImageMagick makes;
// the making and the message loop of a frame window.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/child_program.h"
#include "klu/tests/run_quietly.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace window_program {

// What a program needs started; each part is left alone unless asked for.
struct Setup {
  const char* registryRoot = nullptr;  // starts the support library with this root
  bool media = false;                  // starts the media services and opens a context
  int scheme = -1;                     // initialises the theme manager in this colour scheme
  bool language = false;               // KLURes.res beside the program becomes the resource handle
};

// The parts of a `Setup`, started in the order of its fields after the support library and
// the desktop host, and stopped in the reverse order when the session ends. Throws
// std::runtime_error when a part does not start.
class Session {
 public:
  explicit Session(const Setup& setup) : setup_(setup) {
    if (setup.registryRoot) {
      KbaInit();
      KbaSetRegRoot(setup.registryRoot);
    }
    if (setup.media) {
      if (KdaInit() != 1) throw std::runtime_error("the media services did not start");
      context_ = KdaContextCreate_V6W(0, 0);
    }
    host_.emplace();
    if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
    if (setup.scheme >= 0) theThemeManager.Initialize(setup.scheme, 0, 100, 0);
    if (setup.language) {
      texts_ = LoadLibraryW((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "KLURes.res")
                                .wstring()
                                .c_str());
      if (!texts_) throw std::runtime_error("the language module KLURes.res is missing");
      AfxSetResourceHandle(texts_);
    }
  }
  ~Session() {
    if (texts_) {
      AfxSetResourceHandle(nullptr);
      FreeLibrary(texts_);
    }
    if (setup_.scheme >= 0) theThemeManager.Release();
    if (context_) KdaContextClose(context_);
    if (setup_.media) KdaDone();
    if (setup_.registryRoot) KbaDone();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The media context, null unless the setup asked for the media services.
  tagKdaContext* media() const { return context_; }

 private:
  const Setup setup_;
  tagKdaContext* context_ = nullptr;
  std::optional<kp::ui::qt_host::Scope> host_;
  HMODULE texts_ = nullptr;
};

// A folder of the program's own under the temporary folder, named after the program and its
// process, made empty and removed with everything in it when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  const std::filesystem::path path_;
};

// ImageMagick's arguments for a picture with the look of a photograph: a blurred plasma
// fractal of `size` ("480x360") grown from `seed`.
inline std::vector<std::string> PlasmaPhoto(const std::string& size, int seed) {
  return {"-size", size, "-seed", std::to_string(seed), "plasma:fractal", "-blur", "0x2"};
}

// Writes `path` with ImageMagick's convert from `source` (PlasmaPhoto's arguments, or a
// built-in picture with its options: {"rose:", "-resize", "240x180!"}); answers the path.
// Throws when convert fails.
inline std::wstring ConvertPicture(std::vector<std::string> source, const std::filesystem::path& path) {
  source.insert(source.begin(), "convert");
  source.push_back(path.string());
  if (!RunQuietly(source)) throw std::runtime_error("ImageMagick's convert could not make " + path.string());
  return path.wstring();
}

// `count` photo-like JPEG files photo1.jpg, photo2.jpg ... in `folder`, grown from seeds
// `firstSeed` onwards, each `uprightEvery`-th one upright; answers their paths.
inline std::vector<std::wstring> MakePhotoSeries(const std::filesystem::path& folder, int count, int firstSeed,
                                                 int uprightEvery) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(ConvertPicture(PlasmaPhoto((i + 1) % uprightEvery == 0 ? "300x400" : "480x360", firstSeed + i),
                                   folder / ("photo" + std::to_string(i + 1) + ".jpg")));
  }
  return paths;
}

// The pixels of a picture file; throws when it does not load.
inline HIMAGE LoadPicture(const std::filesystem::path& path) {
  const HIMAGE image = KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  if (!image) throw std::runtime_error(path.string() + " did not load");
  return image;
}

// Types what a field lacks of `wanted`, given the text it shows: all of `wanted` when the whole
// shown text is selected (typing replaces it), else the end of `wanted` past the shown text when
// `wanted` starts with it, and nothing otherwise. A step sent again while its first typing is
// still on its way so types no character twice.
inline void TypeMissing(const std::wstring& wanted, const std::wstring& shown, bool wholeSelected = false) {
  if (wholeSelected && !shown.empty()) {
    kp::ui::qt_host::FakeTyping(wanted);
  } else if (wanted.compare(0, shown.size(), shown) == 0) {
    kp::ui::qt_host::FakeTyping(wanted.substr(shown.size()));
  }
}

// Makes a program's top-level window, captioned `title`, at `place` on the screen; throws when
// it cannot.
inline void CreateFrameWindow(CWnd& frame, const wchar_t* title, POINT place, SIZE size) {
  if (!frame.CreateEx(0, nullptr, title, WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, place.x, place.y,
                      size.cx, size.cy, nullptr, nullptr)) {
    throw std::runtime_error("the window could not be made");
  }
}

// Makes the frame as CreateFrameWindow does with one push button `text` (command `id`) near
// its top left corner, the button that starts the program's work; throws when it cannot.
inline void CreateFrameWithButton(CWnd& frame, const wchar_t* title, POINT place, SIZE size, CButton& button,
                                  const wchar_t* text, UINT id) {
  CreateFrameWindow(frame, title, place, size);
  if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20, 200, 50}, &frame, id)) {
    throw std::runtime_error("the button could not be made");
  }
}

// Runs the thread's messages until WM_QUIT, as a frame window's program does. With `controlsOf`
// that window's controls take their messages before dispatch, as in the application's message
// pump.
inline void RunMessageLoop(HWND controlsOf = nullptr) {
  MSG msg{};
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (controlsOf && CWnd::WalkPreTranslateTree(controlsOf, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// The message box open over the frame (the active window, holding the item `item` that every
// message box has), or null.
inline HWND OpenMessageBox(HWND frame, int item = 0xFFFF) {
  const HWND active = ::GetActiveWindow();
  return active && active != frame && ::GetDlgItem(active, item) ? active : nullptr;
}
// The text of the message box open over the frame.
inline std::wstring OpenMessageBoxText(HWND frame) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(OpenMessageBox(frame), 0xFFFF, text, 1024);
  return text;
}

// The caption of the thread's active window (empty when none is active).
inline std::wstring ActiveCaption() {
  wchar_t caption[256] = {};
  ::GetWindowTextW(::GetActiveWindow(), caption, 256);
  return caption;
}

// The relative path and bytes of every file and folder below the root ("<folder>" for a
// folder), sorted; entries named `leaveOut` are left out.
inline std::vector<std::pair<std::string, std::string>> FolderTree(const std::filesystem::path& root,
                                                                   const std::string& leaveOut = {}) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!leaveOut.empty() && entry.path().filename() == leaveOut) continue;
    std::string bytes = "<folder>";
    if (!entry.is_directory()) {
      std::ifstream file(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    entries.emplace_back(std::filesystem::relative(entry.path(), root).string(), bytes);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace window_program
