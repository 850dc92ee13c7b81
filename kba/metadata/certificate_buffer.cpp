// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the personal store that the certificate choice lists, and finding a certificate
// of the store by its identifier.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/metadata/certificate_list_view.h"
#include "kba/metadata/certificate_store.h"

// Keeps a snapshot of the personal store's certificates, so that a caller can go from a list row
// to an identifier with issuer name, and back to a certificate. EnumCertificates must run first,
// and row numbers hold only until it runs again. The rows carry no keys, so handing out a
// certificate means reading its file anew. GetCertificateByInfo needs no buffer and searches the
// files directly.
struct KimCertificateBuffer {
  std::vector<CertificateRow> rows;
};

namespace {

CertificateRow RowOf(const std::filesystem::path& file, const KimCertificate& handle) {
  X509* certificate = handle.certificate.get();
  std::string issuer = NameText(X509_get_issuer_name(certificate));
  // The cut leaves room for the terminator in a name buffer of kKimCertificateNameSize. Searches
  // compare with this same cut form, so a long name handed out earlier still matches.
  if (issuer.size() >= kKimCertificateNameSize) issuer.resize(kKimCertificateNameSize - 1);
  return {file,
          CertificateThumbprint(certificate),
          issuer,
          SerialText(certificate),
          DisplayNameText(X509_get_issuer_name(certificate)),
          ValidToText(certificate)};
}

bool Matches(const CertificateRow& row, const BYTE* id, uint32_t length, const char* name) {
  // The length is compared first, so the identifier is never read past its stated end. A null or
  // empty name leaves the identifier alone to decide.
  return length == row.id.size() && std::equal(row.id.begin(), row.id.end(), id) &&
         (!name || !*name || row.issuer == name);
}

const CertificateRow* RowAt(const KimCertificateBuffer* buffer, int row) {
  // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
  // returned is valid until the rows change.
  if (!buffer || row < 0 || static_cast<size_t>(row) >= buffer->rows.size()) return nullptr;
  return &buffer->rows[static_cast<size_t>(row)];
}

}  // namespace

KimCertificateBuffer* CreateCertBuff() try { return new KimCertificateBuffer; } catch (...) {
  return nullptr;
}

void DeleteCertBuff(KimCertificateBuffer* buffer) { delete buffer; }

int EnumCertificates(HWND list, KimCertificateBuffer* buffer) try {
  if (!buffer) return 0;
  buffer->rows.clear();
  for (const auto& file : PersonalStoreFiles()) {
    // A file that does not open gets no row, so row numbers can differ from file positions.
    if (const auto handle = ReadPkcs12File(file)) buffer->rows.push_back(RowOf(file, *handle));
  }
  if (list) FillCertificateListView(list, buffer->rows);
  return 1;
} catch (...) {
  return 0;
}

KimCertificate* GetCertificateByID(int row, KimCertificateBuffer* buffer) try {
  const CertificateRow* entry = RowAt(buffer, row);
  if (!entry) return nullptr;
  auto handle = ReadPkcs12File(entry->file);
  // The file may have been replaced since the rows were filled; the thumbprint makes sure that the
  // chosen certificate is the one returned. The caller then owns the handle.
  if (!handle || CertificateThumbprint(handle->certificate.get()) != entry->id) return nullptr;
  return handle.release();
} catch (...) {
  return nullptr;
}

int GetCertificateInfo(int row, KimCertificateBuffer* buffer, BYTE* id, uint32_t* length, char* name) try {
  const CertificateRow* entry = RowAt(buffer, row);
  std::error_code error;
  // With the error code, a failed file check counts as false instead of throwing. The outputs stay
  // untouched when 0 is returned.
  if (!entry || !id || !length || !name || !std::filesystem::is_regular_file(entry->file, error)) return 0;
  std::copy(entry->id.begin(), entry->id.end(), id);
  *length = static_cast<uint32_t>(entry->id.size());
  std::memcpy(name, entry->issuer.c_str(), entry->issuer.size() + 1);
  return 1;
} catch (...) {
  return 0;
}

int GetCertificateID(KimCertificateBuffer* buffer, const BYTE* id, uint32_t length, const char* name) {
  if (!buffer || !id) return -1;
  const auto found = std::find_if(buffer->rows.begin(), buffer->rows.end(),
                                  [&](const CertificateRow& row) { return Matches(row, id, length, name); });
  // If two files hold the same certificate, the row of the first in name order is answered.
  return found == buffer->rows.end() ? -1 : static_cast<int>(found - buffer->rows.begin());
}

// The store's files are read in order until one holds the certificate, which is handed out as
// read: a locked file is asked for once, and files after the one found not at all.
KimCertificate* GetCertificateByInfo(const BYTE* id, uint32_t length, const char* name) try {
  if (!id) return nullptr;
  for (const auto& file : PersonalStoreFiles()) {
    auto handle = ReadPkcs12File(file);
    if (handle && Matches(RowOf(file, *handle), id, length, name)) return handle.release();
  }
  return nullptr;
} catch (...) {
  return nullptr;
}
