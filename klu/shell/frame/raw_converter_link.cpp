// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/raw_converter_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kba/debug_log.h"
#include "klu/browser/browser_frame.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/raw_converter_files.h"
#include "klu/utils/burn_project.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/ipc.h"
#include "platform/ui/rebar.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr char kProgramName[] = "kdrk";

// Writes the bytes into a new file of its own name "kdrk<unique>.tmp" in the folder (the
// converter reads a command-line file as a hand-off by its extension); its path, or empty when
// it cannot be written whole (nothing stays behind then).
std::string WriteHandOffFile(const std::string& folder, const std::string& bytes) {
  // The array holds five chars counting its final zero, so sizeof minus 1 gives mkostemps the four
  // suffix chars to leave alone after XXXXXX.
  constexpr char kExtension[] = ".tmp";
  std::string path = folder + "kdrkXXXXXX" + kExtension;
  // mkostemps creates the file exclusively and writes the unique letters back into path, so path
  // names the real file from here on. O_CLOEXEC keeps the descriptor out of started programs.
  const int fd = mkostemps(path.data(), static_cast<int>(sizeof(kExtension) - 1), O_CLOEXEC);
  if (fd < 0) return {};
  // A short write counts as failure, since a truncated hand-off must not reach the converter. The
  // close runs before either result is tested, so the descriptor is released on both paths and an
  // error reported only at close still counts.
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool closed = close(fd) == 0;
  if (written && closed) return path;
  unlink(path.c_str());
  return {};
}

}  // namespace

void DeclareRawConverterMessages() {
  // A title unit takes two bytes in UTF-16, so 520 units need 1040 bytes.
  kp::ui::ipc::DeclareMessage(WM_KLU_RAWCONVERTER, static_cast<DWORD>(raw_converter::kMaxTitle * 2));
  kp::ui::ipc::DeclareMessage(WM_KLU_RAWCONVERTERKEY, 0);
  // The rebar panel asks a hosted rebar its height; the frame tells it the icon size.
  kp::ui::ipc::DeclareMessage(RB_GETBARHEIGHT, 0);
  kp::ui::ipc::DeclareMessage(WM_KLU_LARGEICONS, 0);
  kp::ui::ipc::DeclareMessage(WM_CLOSE, 0);
}

// Closes only the link's own duplicates. Converters that still run are not ended by this.
CRawConverterLink::~CRawConverterLink() {
  for (const Started& started : m_started) CloseHandle(started.process);
}

std::wstring CRawConverterLink::FilesFolder() { return raw_converter::FilesFolder(); }

namespace {

// The element naming the frame's window, with its line end.
std::string FrameElement(HWND frame) {
  // A 64-bit value needs at most 16 hex digits and a final zero, so 32 chars suffice. A window of
  // value 0x1a2b gives <klu mainframe="1a2b" />.
  char window[32] = {};
  std::snprintf(window, sizeof(window), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frame)));
  return std::string("<klu mainframe=\"") + window + "\" />\r\n";
}

// Paths go inside quoted attributes, where a raw quote or ampersand would break the element, so
// they are escaped before being encoded.
std::string EscapedUtf8(const std::wstring& text) { return kp::WideToUtf8(XmlEscape(text)); }

}  // namespace

std::string CRawConverterLink::HandOffText(HWND frame, const std::wstring& path) {
  return FrameElement(frame) + "<files filescount=\"1\">\r\n<file path=\"" + EscapedUtf8(path) + "\" />\r\n</files>";
}

std::string CRawConverterLink::HandOffListText(HWND frame, const std::vector<std::wstring>& paths,
                                               const std::wstring& focus) {
  // The count comes from the same vector as the elements below, so the two agree: two paths give
  // filescount="2" and two file elements.
  std::string text = FrameElement(frame) + "<files filescount=\"" + std::to_string(paths.size()) + "\"";
  if (!focus.empty()) text += " focus=\"" + EscapedUtf8(focus) + "\"";
  text += ">\r\n";
  for (const std::wstring& path : paths) text += "<file path=\"" + EscapedUtf8(path) + "\"/>\r\n";
  return text + "</files>";
}

std::wstring CRawConverterLink::ImagePath(const std::wstring& folder, uint64_t window) {
  return raw_converter::ImagePath(folder, window);
}

std::wstring CRawConverterLink::NotePath(const std::wstring& folder, uint64_t window) {
  return raw_converter::NotePath(folder, window);
}

std::wstring CRawConverterLink::ReadNote(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(kp::WideToUtf8(path)), std::ios::binary);
  char block[raw_converter::kNoteBytes] = {};
  // Reading fewer than 2048 bytes sets the stream's fail state, so a missing or short note ends
  // here. Bytes beyond the first block are ignored.
  if (!file.read(block, sizeof(block))) return {};
  // The string ends at its first zero unit, which must lie within the block.
  for (size_t unit = 0; unit + 1 < sizeof(block); unit += 2) {
    // Stepping by whole units matters: the bytes 41 00 00 01 hold two zeros side by side, but they
    // belong to two different characters. At the match, unit is the byte length of the text
    // without its terminator.
    if (block[unit] == 0 && block[unit + 1] == 0) return kp::Utf16LEBytesToWide(block, unit);
  }
  return {};
}

std::wstring CRawConverterLink::TitleFullText(const std::wstring& title) {
  // The first dash counts, so later ones in a file name survive: "RAW - /p/a-b.nef" has its dash
  // at 4 and yields "/p/a-b.nef" from position 6. A title without a dash is used whole, and one
  // with nothing after the skipped character gives an empty text.
  const size_t dash = title.find(L'-');
  if (dash == std::wstring::npos) return title;
  return dash + 2 >= title.size() ? std::wstring() : title.substr(dash + 2);
}

std::wstring CRawConverterLink::TitleCaption(const std::wstring& fullText) {
  // "/p/a.nef" gives "a.nef"; a text ending in a separator gives an empty caption.
  const size_t separator = fullText.find_last_of(L"/\\");
  return separator == std::wstring::npos ? fullText : fullText.substr(separator + 1);
}

BOOL CRawConverterLink::Start(HWND frame, const std::wstring& path, HANDLE* process) {
  return StartOn(HandOffText(frame, path), process);
}

BOOL CRawConverterLink::StartOnList(HWND frame, const std::vector<std::wstring>& paths, const std::wstring& focus,
                                    HANDLE* process) {
  return StartOn(HandOffListText(frame, paths, focus), process);
}

BOOL CRawConverterLink::StartOn(const std::string& text, HANDLE* process) {
  const std::wstring folder = FilesFolder();
  // The program's folder, with its trailing '/'.
  const std::string programFolder = kp::WideToUtf8(kp::ProgramDirectory());
  if (folder.empty() || programFolder.empty()) return FALSE;
  const std::string handOff = WriteHandOffFile(kp::WideToUtf8(folder), text);
  if (handOff.empty()) return FALSE;
  PROCESS_INFORMATION info{};
  const std::vector<std::string> arguments{programFolder + kProgramName, handOff};
  // The hand-off file is removed here only if the start fails. After a successful start it must
  // stay, because the new program has yet to read it.
  if (!kp::CreateDetachedProcess(arguments, programFolder, &info)) {
    unlink(handOff.c_str());
    return FALSE;
  }
  CloseHandle(info.hThread);
  HANDLE own = nullptr;
  // The caller gets info.hProcess and may close it at any time, so the list keeps a separate
  // handle. If duplication fails the start still succeeds, but the process is not listed and
  // IsStartedConverter answers false for it.
  if (DuplicateHandle(GetCurrentProcess(), info.hProcess, GetCurrentProcess(), &own, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    m_started.push_back({info.dwProcessId, own});
  }
  *process = info.hProcess;
  return TRUE;
}

void CRawConverterLink::ForgetEnded() {
  std::erase_if(m_started, [](const Started& started) {
    // A zero timeout only polls: a process handle is signalled once the process has ended. The
    // handle is closed just before its entry is erased, so the destructor never sees it again.
    if (WaitForSingleObject(started.process, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(started.process);
    return true;
  });
}

bool CRawConverterLink::IsStartedConverter(DWORD process) {
  // Ended converters go first, because the system may give their process id to an unrelated
  // program. Id 0, which marks a message from this process, never matches.
  ForgetEnded();
  return process != 0 && std::any_of(m_started.begin(), m_started.end(),
                                     [process](const Started& started) { return started.id == process; });
}

bool CRawConverterLink::AnyRunning() {
  ForgetEnded();
  return !m_started.empty();
}

// The main frame's side of the link.

BOOL CMainFrame::StartRawConverter(const wchar_t* path, CKluBrowser* browser) {
  // With a browser given, it does the whole job and path is not looked at.
  if (browser != nullptr) return browser->OpenInRawConverter();
  if (path == nullptr || *path == L'\0') return FALSE;
  HANDLE process = nullptr;
  if (!m_pRawLink->Start(m_hWnd, path, &process)) return FALSE;
  WatchRawConverter(process);
  return TRUE;
}

BOOL CMainFrame::StartRawConverterOn(const std::vector<std::wstring>& paths, const std::wstring& focus) {
  HANDLE process = nullptr;
  if (paths.empty() || !m_pRawLink->StartOnList(m_hWnd, paths, focus, &process)) return FALSE;
  WatchRawConverter(process);
  return TRUE;
}

void CMainFrame::WatchRawConverter(HANDLE process) {
  // Takes over the handle from the caller: it is closed here when the watch does not accept it.
  // The pending state is set either way and is cleared when a RAW tab opens or a converter's
  // window is detached.
  if (!WatchProcess(process)) CloseHandle(process);
  theModuleTabSet.SetRawPending(TRUE);
}

// The window must be the converter's own value, since both file names are built from it.
void CMainFrame::OpenDevelopedImage(uint64_t window) {
  const std::wstring folder = CRawConverterLink::FilesFolder();
  if (folder.empty()) return;
  const std::wstring image = CRawConverterLink::ImagePath(folder, window);
  const std::wstring note = CRawConverterLink::NotePath(folder, window);
  std::error_code error;
  if (std::filesystem::is_regular_file(kp::WideToUtf8(image), error)) {
    if (auto* editor = dynamic_cast<CKluEditor*>(OpenPathInEditor(image.c_str()))) {
      // The note has to be read before the removal below. The editor then carries the source's
      // name instead of the temporary image's, and is marked modified.
      const std::wstring source = CRawConverterLink::ReadNote(note);
      editor->SetSaveFormat(kDevelopedImageSaveFormat);
      editor->SetFileName(source.c_str());
      editor->SetModified(TRUE);
    }
  }
  // Both files go whether or not an editor opened. The error_code overload does not throw when a
  // file is missing.
  std::filesystem::remove(kp::WideToUtf8(note), error);
  std::filesystem::remove(kp::WideToUtf8(image), error);
}

namespace {

// The title of a converter in another process comes with the message; one of this process is
// read from its window.
std::wstring ConverterTitle(HWND converter) {
  // A payload is cut to kMaxTitle units whatever length the sender gave it.
  if (const std::vector<BYTE>* payload = kp::ui::ipc::ReceivedPayload()) {
    return kp::Utf16LEBytesToWide(payload->data(), payload->size()).substr(0, raw_converter::kMaxTitle);
  }
  wchar_t title[raw_converter::kMaxTitle + 1] = {};
  ::GetWindowTextW(converter, title, static_cast<int>(std::size(title)));
  return title;
}

}  // namespace

LRESULT CMainFrame::OnRawConverterMessage(WPARAM code, LPARAM window) {
  if (window == 0) return 0;
  // A converter of another process names its window by its own value: this process's handle for
  // it addresses everything after.
  const bool foreign = kp::ui::ipc::ReceivedSenderProcess() != 0;
  const HWND converter = foreign ? kp::ui::ipc::PeerWindowHandle(nullptr, static_cast<uint64_t>(window))
                                 : reinterpret_cast<HWND>(window);
  switch (code) {
    case raw_converter::kImageReady:
      if (!m_pRawLink->IsStartedConverter(kp::ui::ipc::ReceivedSenderProcess())) {
        Kba::DebugLogPrintFW(Kba::DltGeneral, L"A developed image from a program not started here is refused");
        return 0;
      }
      // Passes the raw message value, not converter: for another process that handle is local to
      // this one and would lead to different file names.
      OpenDevelopedImage(static_cast<uint64_t>(window));
      return 1;
    case raw_converter::kClosing:
      theModuleTabSet.DetachRawWindow(converter);
      return 1;
    case raw_converter::kTitleChanged: {
      const std::wstring fullText = CRawConverterLink::TitleFullText(ConverterTitle(converter));
      theModuleTabSet.SetRawTabTexts(converter, fullText.c_str(), CRawConverterLink::TitleCaption(fullText).c_str());
      return 1;
    }
    case raw_converter::kHostMe:
      // Only a converter started here is hosted; one that hears FALSE (also when its window
      // cannot be embedded) goes on as a window of its own.
      if (foreign && !m_pRawLink->IsStartedConverter(kp::ui::ipc::ReceivedSenderProcess())) return 0;
      // Before this returns, OpenRawTab sends kToolWindow and kRebarWindow to the converter, which
      // must be able to answer them while its own request is still open.
      return theModuleTabSet.OpenRawTab(converter);
    case raw_converter::kToolBarHeight:
      theModuleTabSet.Layout();
      return 0;
    default:
      // kToolWindow and kRebarWindow also end here, as they are questions the frame asks and not
      // ones it answers.
      return 0;
  }
}

LRESULT CMainFrame::OnRawConverterKey(WPARAM key, LPARAM flags) {
  // The converter's keys reach its own thread only: the modifiers it saw go into this thread's
  // key state, which the tab set's keys read.
  constexpr LPARAM kReleased = LPARAM{1} << 31;
  for (const int modifier : {VK_CONTROL, VK_SHIFT, VK_MENU}) {
    if (key != static_cast<WPARAM>(modifier)) continue;
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // The high bit of an entry means the key is down. Only this modifier's entry changes, as the
    // rest of the table was just read from the thread. Ctrl released arrives with bit 31 set and
    // stores 0.
    state[modifier] = (flags & kReleased) ? 0 : 0x80;
    ::SetKeyboardState(state);
  }
  // Modifiers are offered to the tab set too, after the state is updated, so HandleKey sees the
  // table with this key already applied.
  return theModuleTabSet.HandleKey(static_cast<UINT>(key), flags);
}
