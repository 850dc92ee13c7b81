// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/certificate_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/provider.h>

#include "kba/metadata/certificate_viewer.h"
#include "platform/win/text.h"

namespace {

constexpr int kPasswordAttempts = 3;

CertificatePasswordPrompt& Prompt() {
  static CertificatePasswordPrompt prompt = AskCertificatePassword;
  return prompt;
}

std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The regular files of a folder whose extension is one of `extensions`, in name order.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder,
                                           std::initializer_list<const char*> extensions) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string extension = LowerExtension(entry.path());
    if (std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; }))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wipes a password before its memory is given back.
struct PasswordScope {
  std::string text;
  ~PasswordScope() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Older exporters encrypt PKCS #12 files with RC2 or triple DES, which OpenSSL 3 keeps in its
// legacy provider. It is loaded once, beside the default provider (which stays available), and
// unloaded at exit; where the installation lacks it, such files do not open.
void LoadLegacyAlgorithms() {
  struct Provider {
    OSSL_PROVIDER* loaded = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    ~Provider() {
      if (loaded) OSSL_PROVIDER_unload(loaded);
    }
  };
  static const Provider legacy;
  ERR_clear_error();
}

std::unique_ptr<KimCertificate> Parse(PKCS12* pkcs12, const char* password) {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* chain = nullptr;
  if (!PKCS12_parse(pkcs12, password, &key, &certificate, &chain)) return nullptr;
  const openssl::Key owned_key(key);
  const openssl::X509Ptr owned_certificate(certificate);
  const openssl::CertificateStack owned_chain(chain);
  if (!key || !certificate || X509_check_private_key(certificate, key) != 1) return nullptr;
  return MakeCertificateHandle(certificate, key, chain);
}

// Adds every certificate (PEM, several per file, or one DER) or revocation list of a file.
template <typename Item, Item* (*ReadPem)(BIO*, Item**, pem_password_cb*, void*), Item* (*ReadDer)(BIO*, Item**),
          int (*Add)(X509_STORE*, Item*), void (*Free)(Item*)>
void AddFileItems(X509_STORE* store, const std::filesystem::path& file) {
  const std::string bytes = ReadBytes(file);
  const bool pem = bytes.find("-----BEGIN") != std::string::npos;
  openssl::Bio bio = openssl::MemoryBio(bytes.data(), bytes.size());
  while (bio) {
    Item* item = pem ? ReadPem(bio.get(), nullptr, nullptr, nullptr) : ReadDer(bio.get(), nullptr);
    if (!item) break;
    Add(store, item);
    Free(item);
    if (!pem) break;
  }
  ERR_clear_error();
}

// The value of the environment variable OpenSSL names for a setting, else its built-in default.
const char* SystemSetting(const char* variable, const char* fallback) {
  const char* value = variable ? std::getenv(variable) : nullptr;
  return value && *value ? value : fallback ? fallback : "";
}

// The system's trust bundle (OpenSSL's default certificate file), read on first use and kept
// for the process: parsing its few hundred certificates costs far more than a verification,
// which needs them every time. The anchors folder, the revocation lists and the system's
// hashed certificate folder are still read by every verification. The certificates are never
// freed, so that no exit order can free them after libcrypto.
const std::vector<X509*>& SystemAnchors() {
  static const std::vector<X509*>* anchors = [] {
    auto* read = new std::vector<X509*>;
    const std::string bytes =
        ReadBytes(SystemSetting(X509_get_default_cert_file_env(), X509_get_default_cert_file()));
    openssl::Bio bio = openssl::MemoryBio(bytes.data(), bytes.size());
    while (bio) {
      X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
      if (!certificate) break;
      read->push_back(certificate);
    }
    ERR_clear_error();
    return read;
  }();
  return *anchors;
}

}  // namespace

CertificatePasswordPrompt SetCertificatePasswordPrompt(CertificatePasswordPrompt prompt) {
  std::swap(Prompt(), prompt);
  return prompt;
}

std::filesystem::path CertificateStoreFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data_home && *data_home) {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home ? home : "") / ".local" / "share";
  }
  return base / "kelvo" / "certs";
}

std::filesystem::path TrustedAnchorsFolder() { return CertificateStoreFolder().parent_path() / "anchors"; }

std::vector<std::filesystem::path> PersonalStoreFiles() { return FilesOf(CertificateStoreFolder(), {".p12", ".pfx"}); }

std::unique_ptr<KimCertificate> ReadPkcs12File(const std::filesystem::path& file) {
  LoadLegacyAlgorithms();
  const std::string bytes = ReadBytes(file);
  openssl::Bio bio = openssl::MemoryBio(bytes.data(), bytes.size());
  openssl::Pkcs12 pkcs12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
  if (!pkcs12) {
    ERR_clear_error();
    return nullptr;
  }
  // A file without a password is read at once; another asks for its password.
  std::unique_ptr<KimCertificate> handle;
  if (!PKCS12_mac_present(pkcs12.get()) || PKCS12_verify_mac(pkcs12.get(), nullptr, 0))
    handle = Parse(pkcs12.get(), nullptr);
  else if (PKCS12_verify_mac(pkcs12.get(), "", 0))
    handle = Parse(pkcs12.get(), "");
  for (int attempt = 0; !handle && attempt < kPasswordAttempts && Prompt(); ++attempt) {
    PasswordScope password;
    if (!Prompt()(kp::Utf8ToWide(file.filename().string()), password.text)) break;
    if (PKCS12_verify_mac(pkcs12.get(), password.text.c_str(), -1)) handle = Parse(pkcs12.get(), password.text.c_str());
  }
  ERR_clear_error();
  return handle;
}

openssl::Store MakeTrustStore() {
  openssl::Store store(X509_STORE_new());
  if (!store) return store;
  for (X509* anchor : SystemAnchors()) X509_STORE_add_cert(store.get(), anchor);
  X509_STORE_load_path(store.get(), SystemSetting(X509_get_default_cert_dir_env(), X509_get_default_cert_dir()));
  for (const auto& file : FilesOf(TrustedAnchorsFolder(), {".pem", ".crt", ".cer"}))
    AddFileItems<X509, PEM_read_bio_X509, d2i_X509_bio, X509_STORE_add_cert, X509_free>(store.get(), file);
  for (const auto& file : FilesOf(CertificateStoreFolder(), {".crl"}))
    AddFileItems<X509_CRL, PEM_read_bio_X509_CRL, d2i_X509_CRL_bio, X509_STORE_add_crl, X509_CRL_free>(store.get(),
                                                                                                   file);
  ERR_clear_error();
  return store;
}
