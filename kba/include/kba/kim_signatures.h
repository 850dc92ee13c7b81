// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures of the user inside JPEG and TIFF files: listing and choosing signing
// certificates, signing, checking, showing the signer and removing a signature. The
// cryptography is the signing layer's (kba/kim_signing.h), reached through the support
// library's own module by name. Every rewrite of a file replaces it through a temporary file
// beside it, so a failure leaves the earlier content in place.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_signing.h"
#include "platform/win/types.h"

// 1 when the support library's module could be bound (signing is available).
extern "C" KBA_API int KimDSIsSupportedByOS();
// 1 when the extension names a JPEG or TIFF file.
extern "C" KBA_API int KimDSCanBeSigned(const wchar_t* path);
// Signs the file with the certificate: 1 signed, 0 not. A TIFF file without a signature area
// is saved again with one, but only when the new file keeps every page and every field of the
// old one; otherwise it is left alone and 0 answered.
extern "C" KBA_API int KimDSAddSignature(const wchar_t* path, const KimCertificate* certificate);
// 1 removed (or, for TIFF, nothing to remove), 0 not.
extern "C" KBA_API int KimDSRemoveSignature(const wchar_t* path);
// 1 when the file's signature verifies (status 0, or only the revocation test failed); the
// status is -1 when no signature was found or the check did not run. `signer` (may be null)
// receives the signer's certificate, freed with KimDSFreeCertificate.
extern "C" KBA_API int KimDSIsValidSignature(const wchar_t* path, int32_t& status, KimCertificate** signer,
                                             uint32_t flags);
// The signer's certificate of the file's signature, or null.
KBA_API KimCertificate* KimDSGetCertificate(const wchar_t* path);
// The certificate of the personal store with that identifier and name, or null.
KBA_API KimCertificate* KimDSGetCertificate(const BYTE* id, uint32_t length, const char* name);
// Shows the signer's certificate of the file: 1 when shown.
KBA_API int KimDSShowCertificate(const wchar_t* path);
KBA_API void KimDSShowCertificate(int row, KimCertificateBuffer* buffer);

extern "C" KBA_API int KimDSGetCertificateListInfo(int row, KimCertificateBuffer* buffer, BYTE* id, uint32_t* length,
                                                   char* name);
extern "C" KBA_API int KimDSGetCertificateID(KimCertificateBuffer* buffer, const BYTE* id, uint32_t length,
                                             const char* name);
extern "C" KBA_API KimCertificateBuffer* KimDSCreateCertificateBuffer();
extern "C" KBA_API void KimDSDeleteCertificateBuffer(KimCertificateBuffer* buffer);
extern "C" KBA_API int KimDSEnumCertificates(HWND list, KimCertificateBuffer* buffer);
extern "C" KBA_API KimCertificate* KimDSGetCertificateByID(int row, KimCertificateBuffer* buffer);
extern "C" KBA_API void KimDSGetCertificateOwner(const KimCertificate* certificate, wchar_t* text, int capacity);
extern "C" KBA_API void KimDSFreeCertificate(KimCertificate* certificate);

// The user's chosen signing certificate, kept for the process: an identifier of up to 20
// bytes and a name of at most 255 bytes. 0 for a null argument or a length above 20.
extern "C" KBA_API int KimDSSetCertificateInfo(const BYTE* id, int length, const char* name);
extern "C" KBA_API int KimDSGetCertificateInfo(BYTE* id, int* length, char* name);

#pragma pack(push, 1)
// The family as a table; the caller sets the version to 1.
struct KimDSFnInterface {
  uint32_t version;
  int (*is_supported_by_os)();
  int (*can_be_signed)(const wchar_t*);
  int (*add_signature)(const wchar_t*, const KimCertificate*);
  int (*remove_signature)(const wchar_t*);
  int (*is_valid_signature)(const wchar_t*, int32_t&, KimCertificate**, uint32_t);
  KimCertificateBuffer* (*create_certificate_buffer)();
  void (*delete_certificate_buffer)(KimCertificateBuffer*);
  void (*show_certificate_by_row)(int, KimCertificateBuffer*);
  int (*enum_certificates)(HWND, KimCertificateBuffer*);
  KimCertificate* (*get_certificate_by_id)(int, KimCertificateBuffer*);
  int (*set_certificate_info)(const BYTE*, int, const char*);
  int (*get_certificate_info)(BYTE*, int*, char*);
  KimCertificate* (*get_certificate_by_info)(const BYTE*, uint32_t, const char*);
  int (*get_certificate_list_info)(int, KimCertificateBuffer*, BYTE*, uint32_t*, char*);
  int (*get_certificate_id)(KimCertificateBuffer*, const BYTE*, uint32_t, const char*);
  void (*free_certificate)(KimCertificate*);
  int (*show_certificate_by_path)(const wchar_t*);
  KimCertificate* (*get_certificate_by_path)(const wchar_t*);
  void (*get_certificate_owner)(const KimCertificate*, wchar_t*, int);
};
#pragma pack(pop)
static_assert(sizeof(KimDSFnInterface) == 4 + 19 * 8);

// Fills the table: 1; 0 for null or a version other than 1.
extern "C" KBA_API int KimDSGetFnInterface(KimDSFnInterface* table);
