// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/signed_installer.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "helpers/autoupdate/write_all.h"

// Handed to posix_spawn below, so the installer runs with this process's environment.
extern char** environ;

namespace {

// Makes the OpenSSL free function part of the type, so a unique_ptr needs no stored function
// pointer and can't be built with the wrong one.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// Frees the stack and every certificate in it, so a certificate pushed onto the stack must not be
// freed elsewhere.
void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCertificates>>;

X509Ptr ReadCertificate(const std::string& path) {
  BioPtr file(BIO_new_file(path.c_str(), "r"));
  // Null when the file can't be opened or holds no PEM certificate. Only the first certificate in
  // it is read.
  return X509Ptr(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is the normal outcome here. Only a read error counts as failure.
  return !in.bad();
}

// Writes the content as <new private folder>/installer; empty on failure (nothing left behind).
std::string WritePrivateProgram(const std::string& root, const std::string& content) {
  std::string folder = root + "/install.XXXXXX";
  // Replaces the six X characters in place, so from here on the string holds the real folder name.
  if (!mkdtemp(folder.data())) return {};  // mkdtemp makes it 0700
  const std::string program = folder + "/installer";
  const int fd = open(program.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  const bool written = fd >= 0 && WriteAll(fd, content.data(), content.size());
  const bool closed = fd >= 0 && close(fd) == 0;
  // The descriptor must be closed before the program is started: Linux refuses to execute a file
  // that is still open for writing.
  if (written && closed) return program;
  unlink(program.c_str());
  // rmdir removes only an empty folder, hence the unlink before it.
  rmdir(folder.c_str());
  return {};
}

}  // namespace

bool VerifySignedInstaller(std::string_view signedData, const std::string& publisherCertificate,
                           std::string* content) {
  content->clear();
  X509Ptr publisher = ReadCertificate(publisherCertificate);
  // The BIO reads the caller's bytes without copying them, so they must stay valid until the
  // parsing is done.
  BioPtr input(BIO_new_mem_buf(signedData.data(), static_cast<int>(signedData.size())));
  if (!publisher || !input) return false;
  CmsPtr cms(d2i_CMS_bio(input.get(), nullptr));
  // CMS also has other content types, such as plain or encrypted data. Anything but SignedData is
  // refused before the signature is looked at.
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return false;
  CertificatesPtr signers(sk_X509_new_null());
  if (!signers || !sk_X509_push(signers.get(), publisher.get())) return false;
  // The release comes only after the push succeeded. Earlier, a failed push would leak the
  // certificate; without it, both owners would free it.
  publisher.release();  // now owned by the stack
  BioPtr output(BIO_new(BIO_s_mem()));
  // Only the named certificate may be the signer (no certificate carried in the data counts);
  // it is pinned itself, so no chain to an authority is asked for.
  const unsigned int flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
  // No detached content is passed, so the program must be inside the data. CMS_BINARY keeps its
  // bytes free of line-end conversion.
  if (!output || CMS_verify(cms.get(), signers.get(), nullptr, nullptr, output.get(), flags) != 1) return false;
  char* data = nullptr;
  const long size = BIO_get_mem_data(output.get(), &data);
  if (size <= 0) return false;
  // The data pointer leads into the output BIO's own memory, so the content is copied before that
  // BIO is freed.
  content->assign(data, static_cast<size_t>(size));
  return true;
}

bool StartSignedInstaller(const std::string& downloadPath, const std::string& publisherCertificate,
                          const std::string& privateRoot, pid_t* pid) {
  std::string signedData, content;
  // The download is read once, and what is verified is this copy in memory. Changing the file
  // afterwards doesn't alter what gets started.
  if (!ReadWholeFile(downloadPath, &signedData) ||
      !VerifySignedInstaller(signedData, publisherCertificate, &content))
    return false;
  const std::string program = WritePrivateProgram(privateRoot, content);
  if (program.empty()) return false;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  // posix_spawn returns an error number instead of setting errno. On success the caller has the
  // process id and the duty to wait for it.
  return posix_spawn(pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}
