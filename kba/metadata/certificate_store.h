// SPDX-License-Identifier: GPL-3.0-or-later
// The personal certificate store: a folder of PKCS #12 files and revocation lists, with the
// folder of trusted anchors beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/metadata/certificate.h"

// Asks the user for the password of the named PKCS #12 file; false when the user cancelled.
// The answer lives only while the file is read and is wiped afterwards.
using CertificatePasswordPrompt = std::function<bool(const std::wstring& file_name, std::string& password)>;

// Replaces the prompt (the default is the modal password prompt over the active window);
// answers the earlier one. Without a prompt only files without a password are read.
CertificatePasswordPrompt SetCertificatePasswordPrompt(CertificatePasswordPrompt prompt);

// "$XDG_DATA_HOME/kelvo/certs", or "~/.local/share/kelvo/certs".
std::filesystem::path CertificateStoreFolder();
// The folder "anchors" beside the store.
std::filesystem::path TrustedAnchorsFolder();

// The PKCS #12 files of the store, in name order.
std::vector<std::filesystem::path> PersonalStoreFiles();

// The certificate, key and chain of a PKCS #12 file; null when the file cannot be read, holds
// no key with its certificate, or the user did not give its password.
std::unique_ptr<KimCertificate> ReadPkcs12File(const std::filesystem::path& file);

// A trust store of the system's anchors, the anchors folder and the store's revocation lists.
openssl::Store MakeTrustStore();
