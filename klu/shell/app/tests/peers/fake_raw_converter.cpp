// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the RAW converter in the tests of the main frame's link to it. Started on a
// hand-off file, it reads the source path from the file, finds the main frame through the
// message service, asks it with code 1 to host its window, writes a developed image (a TIFF made
// by ImageMagick's "convert") and its note beside the hand-off file, sends code 2 for it and then
// code 4 with the title "Kdrk - <source>". It writes the three answers as "host <answer>",
// "image <answer>" and "title <answer>" into "<hand-off file>.answers" and exits 0; 2 when the
// file, the frame or the image is missing. Its window's class is published, so the frame's
// window calls on it arrive as requests carried out here while it waits for code 1; what they
// did to the window goes one a line into "<hand-off file>.requests": "style <hex>" for a new
// style, "size <width> <height>" for a new size, "shown <0 or 1>" for a change of visibility.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ipc.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

extern char** environ;

namespace {

constexpr UINT kConverterMessage = 0x8006;
constexpr WPARAM kHostMe = 1;
constexpr WPARAM kImageReady = 2;
constexpr WPARAM kTitleChanged = 4;
constexpr size_t kNoteBytes = 2048;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The path attribute of the hand-off file's one file, its entities read back.
std::string SourcePath(const std::string& handOff) {
  const std::string marker = "<file path=\"";
  const size_t start = handOff.find(marker);
  if (start == std::string::npos) return {};
  const size_t end = handOff.find('"', start + marker.size());
  const std::string escaped = handOff.substr(start + marker.size(), end - start - marker.size());
  const std::pair<const char*, char> entities[] = {{"&amp;", '&'},  {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'},
                                                   {"&gt;", '>'},   {"&#13;", '\r'}, {"&#10;", '\n'}};
  std::string path;
  for (size_t i = 0; i < escaped.size();) {
    bool matched = false;
    for (const auto& [entity, c] : entities) {
      if (escaped.compare(i, std::char_traits<char>::length(entity), entity) != 0) continue;
      path += c;
      i += std::char_traits<char>::length(entity);
      matched = true;
      break;
    }
    if (!matched) path += escaped[i++];
  }
  return path;
}

bool MakeTiff(const std::string& path) {
  std::vector<std::string> arguments{"convert", "-size", "16x12", "xc:orange", "-depth", "8", path};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "convert", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void WriteNote(const std::string& path, const std::string& source) {
  std::string block = kp::WideToUtf16LEBytes(kp::Utf8ToWide(source), true);
  block.resize(kNoteBytes, '\0');
  std::ofstream(path, std::ios::binary) << block;
}

std::ostringstream g_requests;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_STYLECHANGED && wParam == static_cast<WPARAM>(GWL_STYLE)) {
    g_requests << "style " << std::hex << reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew << std::dec << "\n";
  } else if (message == WM_WINDOWPOSCHANGED) {
    const auto* place = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!(place->flags & SWP_NOSIZE)) g_requests << "size " << place->cx << " " << place->cy << "\n";
  } else if (message == WM_SHOWWINDOW) {
    g_requests << "shown " << (wParam ? 1 : 0) << "\n";
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Send(HWND frame, WPARAM code, uint64_t window, const std::string& payload) {
  const auto* bytes = reinterpret_cast<const BYTE*>(payload.data());
  return kp::ui::ipc::SendToPeer(frame, kConverterMessage, code, static_cast<LPARAM>(window), {bytes, payload.size()},
                                 kp::ui::ipc::kSendTimeoutMs)
      .value_or(-1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string handOffPath = argv[1];
  const std::string source = SourcePath(ReadFile(handOffPath));
  const std::string folder = handOffPath.substr(0, handOffPath.rfind('/') + 1);
  kp::ui::ipc::DeclareMessage(kConverterMessage, 1040);
  const HWND frame = FindWindowW(L"KLU13_MAIN_FRAME", nullptr);
  if (source.empty() || frame == nullptr) return 2;
  // The value that names this converter's window; the frame uses only its number.
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = L"KelvoFakeConverter";
  RegisterClassW(&windowClass);
  if (!kp::ui::ipc::PublishWindowClass(L"KelvoFakeConverter")) return 2;
  const HWND own = CreateWindowExW(0, L"KelvoFakeConverter", L"Kdrk", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
  const auto window = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(own));
  char name[32] = {};
  std::snprintf(name, sizeof(name), "%llx", static_cast<unsigned long long>(window));
  g_requests.str("");
  const LRESULT host = Send(frame, kHostMe, window, {});
  std::ofstream(handOffPath + ".requests") << g_requests.str();
  if (!MakeTiff(folder + name + ".tif")) return 2;
  WriteNote(folder + name + ".nfo", source);
  const LRESULT image = Send(frame, kImageReady, window, {});
  const LRESULT title = Send(frame, kTitleChanged, window, kp::WideToUtf16LEBytes(L"Kdrk - " + kp::Utf8ToWide(source), false));
  std::ofstream(handOffPath + ".answers") << "host " << host << "\nimage " << image << "\ntitle " << title << "\n";
  return 0;
}
