// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that check signatures share: a test authority and its signer made by
// the reference tool (openssl, through the signing tests' script), installed where the signing
// layer finds them under the data folder of this process and of the programs it starts, photos
// signed with that signer, and a byte changed after signing.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim_signatures.h"
#include "klu/tests/child_program.h"

namespace window_program {

// Makes the authority in `pki` and installs its signer, revocation list and trust anchor into
// `data`, the XDG_DATA_HOME of this process; false when the reference tool fails.
inline bool InstallTestSigner(const std::filesystem::path& pki, const std::filesystem::path& data) {
  namespace fs = std::filesystem;
  fs::create_directories(pki);
  fs::create_directories(data / "kelvo" / "certs");
  fs::create_directories(data / "kelvo" / "anchors");
  const fs::path script = fs::path(KELVO_SOURCE_DIR) / "kba/metadata/tests/make_test_pki.sh";
  if (Child({"sh", script.string(), pki.string()}).ExitCodeWithin(std::chrono::seconds(60)) != 0) return false;
  fs::copy_file(pki / "signer.p12", data / "kelvo" / "certs" / "signer.p12");
  fs::copy_file(pki / "ca.crl", data / "kelvo" / "certs" / "root.crl");
  fs::copy_file(pki / "ca.pem", data / "kelvo" / "anchors" / "root.pem");
  return true;
}

// Signs each photo with the first certificate of the installed ones; false when one is not signed.
inline bool SignPhotos(const std::vector<std::wstring>& photos) {
  KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
  KimDSEnumCertificates(nullptr, buffer);
  KimCertificate* signer = KimDSGetCertificateByID(0, buffer);
  bool signedAll = signer != nullptr;
  for (const std::wstring& photo : photos) signedAll = signedAll && KimDSAddSignature(photo.c_str(), signer);
  KimDSFreeCertificate(signer);
  KimDSDeleteCertificateBuffer(buffer);
  return signedAll;
}

// Turns one bit of the byte ten bytes before the end of the file.
inline void ChangeByteNearEnd(const std::filesystem::path& file) {
  std::fstream changed(file, std::ios::in | std::ios::out | std::ios::binary);
  changed.seekg(-10, std::ios::end);
  const char byte = static_cast<char>(changed.get() ^ 1);
  changed.seekp(-10, std::ios::end);
  changed.put(byte);
}

}  // namespace window_program
