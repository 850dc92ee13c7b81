// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's command line: one photo, or a hand-off file from the main application
// naming the photos to show and the main application's frame window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kdrk {

struct HandOff {
  uint64_t host_window = 0;  // the main application's frame, 0 when running on its own
  std::vector<std::wstring> paths;
  std::wstring focus;  // the file to show first, or empty
};

// What a hand-off file says: the frame from `klu mainframe` (hexadecimal), at most
// `files filescount` non-empty `file path` values in document order and `files focus`.
// UTF-16LE after the mark FF FE, else UTF-8; numbers in the C locale. Nothing for text that
// is not a hand-off.
HandOff ParseHandOff(std::string_view bytes);

// The main application's private folder for hand-off files, ending with "/"; empty when it
// cannot be had.
std::string HandOffFolder();

// Reads the command line (double quotes removed). A path that is no existing file gives
// nothing. A file with the extension .xml, .xmp or .tmp (any case) that is a regular file of
// this user lying in the hand-off folder is a hand-off: it is read and then deleted, readable
// or not. Any other file is one photo and is left alone.
HandOff ReadCommandLine(std::wstring command_line);

}  // namespace kdrk
