// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the personal store's certificate list, and filling a list view with the rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kba/metadata/certificate.h"

struct CertificateRow {
  std::filesystem::path file;
  CertificateId id;
  std::string issuer;        // the name that goes with the identifier
  std::string serial;        // what the list shows: the serial number,
  std::string issuer_shown;  // the issuer in the openssl tool's form
  std::string valid_to;      // and the end of validity, "YYYY-MM-DD"
};

// Empties the list view and inserts one row per certificate (serial, issuer, end of validity),
// the first row selected and focused.
void FillCertificateListView(HWND list, const std::vector<CertificateRow>& rows);
