// SPDX-License-Identifier: GPL-3.0-or-later
// The link to the separate RAW converter program: its start on one file or on a browser's
// photos through a hand-off file, and the files of a developed image it hands back. Both kinds
// of file live in a folder of the user's own that nobody else may enter; the converter is
// started from its argument list (never through a shell) and only a converter this link
// started may hand an image back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

// The converter's message to the main frame: wParam a code, lParam the converter's window.
constexpr UINT WM_KLU_RAWCONVERTER = 0x8006;
// A key the converter's thread saw, offered to the main frame first: wParam the virtual key,
// lParam the key flags as a keyboard hook gets them; nonzero when the frame used it.
constexpr UINT WM_KLU_RAWCONVERTERKEY = 0x8007;
namespace raw_converter {
constexpr WPARAM kHostMe = 1;
constexpr WPARAM kImageReady = 2;
constexpr WPARAM kClosing = 3;
constexpr WPARAM kTitleChanged = 4;
constexpr WPARAM kToolBarHeight = 8;
// The main frame's questions to a hosted converter: its tool window and its rebar window.
constexpr WPARAM kToolWindow = 6;
constexpr WPARAM kRebarWindow = 7;
// A converter in another process sends its title with code 4 (UTF-16LE), as its window's text
// cannot be read from here.
constexpr size_t kMaxTitle = 520;
// The note beside a developed image: the source file's path, UTF-16, zero-terminated and
// padded with zeros to one block.
constexpr size_t kNoteBytes = 2048;
}  // namespace raw_converter

// Lets the converter's messages (and the host's WM_CLOSE to the converter's window) cross
// between processes; both sides call it.
void DeclareRawConverterMessages();

class CRawConverterLink {
 public:
  CRawConverterLink() = default;
  ~CRawConverterLink();
  CRawConverterLink(const CRawConverterLink&) = delete;
  CRawConverterLink& operator=(const CRawConverterLink&) = delete;

  // The folder of the hand-off and developed-image files, ending in "/"; made with mode 0700 in
  // the user's private runtime folder. Empty when it cannot be made or is not the user's alone.
  static std::wstring FilesFolder();
  // The hand-off text for the frame's window and one path, as UTF-8 without a byte-order mark.
  static std::string HandOffText(HWND frame, const std::wstring& path);
  // The hand-off text for the frame's window and a browser's photos in their order, naming the
  // focused one when `focus` is not empty.
  static std::string HandOffListText(HWND frame, const std::vector<std::wstring>& paths, const std::wstring& focus);
  // The developed image ("<hex>.tif") and its note ("<hex>.nfo") of a converter window.
  static std::wstring ImagePath(const std::wstring& folder, uint64_t window);
  static std::wstring NotePath(const std::wstring& folder, uint64_t window);
  // The source path a note holds: only a whole block with a terminated string counts; empty
  // otherwise (a missing, short or unterminated note).
  static std::wstring ReadNote(const std::wstring& path);
  // The tab texts of a converter title: the full text drops everything up to and including the
  // character after the first "-"; the caption is the full text after its last "/" or "\\".
  static std::wstring TitleFullText(const std::wstring& title);
  static std::wstring TitleCaption(const std::wstring& fullText);

  // Writes the hand-off file for the path and starts the program `kdrk` beside the running
  // program on it. The new process's handle in `process` (the caller owns it); FALSE when the
  // file cannot be written or the program not started (the file is then removed).
  BOOL Start(HWND frame, const std::wstring& path, HANDLE* process);
  // The same for a browser's photos and the focused one (HandOffListText).
  BOOL StartOnList(HWND frame, const std::vector<std::wstring>& paths, const std::wstring& focus, HANDLE* process);
  // Whether the process is a converter this link started that still runs.
  bool IsStartedConverter(DWORD process);
  // Whether any converter this link started still runs; ended ones are forgotten.
  bool AnyRunning();

 private:
  struct Started {
    DWORD id;
    HANDLE process;  // our own handle, to tell whether the process still runs
  };
  void ForgetEnded();
  // Writes the hand-off text into a file of its own and starts the program on it.
  BOOL StartOn(const std::string& text, HANDLE* process);

  std::vector<Started> m_started;
};
