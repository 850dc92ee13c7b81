// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures of the user over bytes, and the user's personal certificate store.
//
// A signature is a detached PKCS #7 SignedData over the bytes, digest SHA-1, signature
// algorithm sha1WithRSAEncryption, with the signer's certificate (and the chain its PKCS #12
// file carries) included. The personal store is the folder "$XDG_DATA_HOME/kelvo/certs"
// ("~/.local/share/kelvo/certs" when the variable is unset): every PKCS #12 file in it
// (".p12" or ".pfx") holding a key and its certificate is one signing certificate, and the
// certificate revocation lists in it (".crl", PEM or DER) are the revocation answers of
// verification. Chains are built against the system's trust store and the certificates
// (".pem", ".crt" or ".cer") of the folder "anchors" beside the store; nothing is fetched over
// the network. A PKCS #12 file with a password asks for it in a modal prompt; the password is
// kept only while the file is read.
//
// A certificate's identifier is its SHA-1 thumbprint (20 bytes); its name is the issuer's
// name (UTF-8, at most 255 bytes with the terminating zero).
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// A certificate, with its private key when it comes from the personal store.
struct KimCertificate;
// The certificates of the personal store as EnumCertificates listed them, by row.
struct KimCertificateBuffer;

inline constexpr uint32_t kKimCertificateIdSize = 20;
inline constexpr uint32_t kKimCertificateNameSize = 256;

// Results of SignData.
inline constexpr int kKimSignOk = 0;
inline constexpr int kKimSignFailed = 1;  // also a buffer too small
inline constexpr int kKimSignNoMemory = 2;

// Bits of the status of VerifySignature; 0 is a valid signature.
inline constexpr uint32_t kKimSignatureDataChanged = 0x1;
inline constexpr uint32_t kKimSignatureNoSigner = 0x2;
inline constexpr uint32_t kKimSignatureUntrustedRoot = 0x4;  // or a partial chain
inline constexpr uint32_t kKimSignatureNotTimeValid = 0x8;
inline constexpr uint32_t kKimSignatureRevocationFailed = 0x10;  // no list, or listed
inline constexpr uint32_t kKimSignatureChainError = 0x20;        // any other error, also revoked
inline constexpr uint32_t kKimSignatureRevocationUnknown = 0x40;

// Flags of VerifySignature: check the revocation of the signer's certificate only; check no
// revocation at all (no revocation bit is then set, and any other chain error keeps its bits).
inline constexpr uint32_t kKimVerifySignerOnly = 0x1;
inline constexpr uint32_t kKimVerifyNoRevocation = 0x2;

// Signs `length` bytes with the certificate's key. `reserved` is 0. `*signature_length` is the
// capacity of `signature` on the way in and the signature's length on the way out.
// kKimSignOk; kKimSignFailed (no key, a failure, or a buffer too small: the length becomes 0);
// kKimSignNoMemory.
extern "C" KBA_API int SignData(const BYTE* data, uint32_t length, const KimCertificate* certificate, int reserved,
                                BYTE* signature, uint32_t* signature_length);

// Verifies a signature made by SignData over `length` bytes and writes the status bits; the
// chain's revocation is checked for the signer only (kKimVerifySignerOnly), for the whole chain,
// or not at all (kKimVerifyNoRevocation). A missing revocation list sets
// kKimSignatureRevocationFailed when the whole chain is checked and
// kKimSignatureRevocationUnknown for the signer only; a revoked certificate sets
// kKimSignatureRevocationFailed and kKimSignatureChainError. With `signer` not null it receives
// the signer's certificate (freed by FreeCertificate) or null. Always 0; a null status leaves
// everything undone.
extern "C" KBA_API int VerifySignature(const BYTE* data, uint32_t length, const BYTE* signature,
                                       uint32_t signature_length, uint32_t flags, uint32_t* status,
                                       KimCertificate** signer);

// The signer's certificate that the signature carries, or null (freed by FreeCertificate).
extern "C" KBA_API KimCertificate* GetSignerCertificate(const BYTE* signature, uint32_t length);

extern "C" KBA_API void FreeCertificate(KimCertificate* certificate);

// Writes the owner's name (the subject's common name, else the whole subject) as wide text,
// cut to `capacity` characters with its terminating zero.
extern "C" KBA_API void GetCertificateOwner(const KimCertificate* certificate, wchar_t* text, int capacity);

extern "C" KBA_API KimCertificateBuffer* CreateCertBuff();
extern "C" KBA_API void DeleteCertBuff(KimCertificateBuffer* buffer);

// Reads the personal store into the buffer (replacing what it held), one row per PKCS #12 file
// that could be opened, in file-name order. With a list-view window the list is emptied and
// gets one row per certificate: owner, issuer and the end of validity, the first row selected.
// Nonzero on success, also for an empty store; 0 for a null buffer.
extern "C" KBA_API int EnumCertificates(HWND list, KimCertificateBuffer* buffer);

// The certificate of a row with its key (freed by FreeCertificate), or null.
extern "C" KBA_API KimCertificate* GetCertificateByID(int row, KimCertificateBuffer* buffer);

// The identifier (at most 20 bytes, `*length` set) and name of a row; nonzero when the row
// exists and its file is still in the store.
extern "C" KBA_API int GetCertificateInfo(int row, KimCertificateBuffer* buffer, BYTE* id, uint32_t* length,
                                          char* name);

// The row of the certificate with that identifier and name, or -1.
extern "C" KBA_API int GetCertificateID(KimCertificateBuffer* buffer, const BYTE* id, uint32_t length,
                                        const char* name);

// The certificate of the personal store with that identifier (and, when `name` is not empty,
// that issuer name), with its key; null when the store has none.
extern "C" KBA_API KimCertificate* GetCertificateByInfo(const BYTE* id, uint32_t length, const char* name);

// Shows the certificate in the modal certificate dialog (subject, issuer, validity and
// thumbprint) over the active window.
extern "C" KBA_API void ShowCertificateDirect(const KimCertificate* certificate);
// Shows the certificate of a row that way.
extern "C" KBA_API void ShowCertificate(int row, KimCertificateBuffer* buffer);
