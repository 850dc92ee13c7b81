// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's download into the product's folder: complete only when the file has the
// length the server announced, recorded beside it ("<target>.size", 4 bytes little-endian) so a
// later run reuses it. A file without a length, a short one or a stopped one is removed.
#pragma once

#include <string>

#include "helpers/autoupdate/https_transfer.h"

// "<folder>/KLU13_Update_Build%02d.exe".
std::string InstallerPath(const std::string& folder, int build);

// Downloads into the target: S_OK with the size record written; E_FAIL when the size differs
// from the announced one or the record cannot be written (the target is removed); the
// transfer's error otherwise.
HRESULT DownloadInstaller(const std::string& url, const STransferOptions& options, const std::string& target);

// Keeps the target only when its size equals its size record; removes it otherwise. True when
// a complete download is there.
bool KeepCompleteDownload(const std::string& target);
