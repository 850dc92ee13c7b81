// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's transfers: one GET over HTTPS only, with the server's certificate and host
// name checked against the system's authorities and, when a machine setting names one, an
// extra authority file. A plain http address, a redirect elsewhere than https or a certificate
// that does not check fails before any byte of the body is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/hresult.h"

// WinINet's codes for the failures the updater reports, ORed into 0x80070000.
constexpr DWORD kErrorInternetNameNotResolved = 12007;
constexpr DWORD kErrorInternetCannotConnect = 12029;
constexpr DWORD kErrorInternetConnectionReset = 12031;
constexpr DWORD kErrorInternetSecureFailure = 12175;
constexpr DWORD kErrorInternetUnrecognizedScheme = 12006;

struct STransferOptions {
  std::string extraCaFile;                    // empty: the system's authorities only
  const std::atomic<bool>* cancel = nullptr;  // tested after every block
  // Told the bytes received so far and the announced length, while a length is announced.
  std::function<void(uint64_t received, uint64_t total)> progress;
};

// S_OK when the server answered 200 and the body was read (a body that ends early still counts:
// the download checks the size); E_FAIL for another status; E_ABORT when cancelled (the body is
// emptied); 0x80070000 | one of the codes above when no answer could be had.
HRESULT HttpGetToMemory(const std::string& url, const STransferOptions& options, std::string* body);

// The same into a new file (created 0600, replacing none: an existing file fails with its
// system error). `length` is the length the server announced (0 without one). Every failure
// removes the file, so no partial file stays.
HRESULT HttpGetToFile(const std::string& url, const STransferOptions& options, const std::string& path,
                      uint64_t* length);
