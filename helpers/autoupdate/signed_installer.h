// SPDX-License-Identifier: GPL-3.0-or-later
// The downloaded installer is CMS SignedData with the program inside. It runs only when its
// signature checks against the one publisher certificate a machine setting names; then only
// the verified content, written into a new private folder, is started. Another signer, a
// changed byte or a truncated file starts nothing (the dialog shows text 31833).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// The signed content when `signedData` (DER) is SignedData signed by the certificate in the PEM
// file `publisherCertificate`; false otherwise, with `content` empty.
bool VerifySignedInstaller(std::string_view signedData, const std::string& publisherCertificate,
                           std::string* content);

// Verifies the file, writes the content as a new executable file into a new folder (mode 0700)
// below `privateRoot` and starts it with no arguments. False, with nothing started, when the
// file does not verify or cannot be written or started; `pid` is the started process.
bool StartSignedInstaller(const std::string& downloadPath, const std::string& publisherCertificate,
                          const std::string& privateRoot, pid_t* pid);
