// SPDX-License-Identifier: GPL-3.0-or-later
// The import that vexport_package_import_bench times as a whole process, as small as the peer
// it runs beside: unpacks a package's content entry and converts every packet back to its
// run-time form. Exits 0 when every packet was converted.
#include <cstdio>
#include <vector>

#include "vexport/plugins/package_archive.h"
#include "vexport/plugins/package_stream.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexport_package_importer <package>\n");
    return 2;
  }
  std::vector<uint8_t> content;
  if (vexport::ReadPackageArchive(argv[1], &content) != S_OK) return 1;
  vexport::PackageStreamReader reader;
  if (reader.Open(content.data(), content.size()) != S_OK) return 1;
  vexport::RunTimeRecord record;
  HRESULT result;
  while ((result = reader.Next(&record)) == S_OK) {
  }
  return result == S_FALSE ? 0 : 1;
}
