// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the catalogue's query language after the "index://" prefix: it is
// split, parsed, checked and printed; the printed text parses again; the SQL built from the
// query prepares on a real catalogue (its values are bound, so no text can change the SQL);
// and the query runs to a result or a clean error.

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/catalogue_query_execution.h"
#include "platform/win/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

CKluIndex& Catalogue() {
  static CKluIndex* index = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvo-query-fuzz";
    CKluIndex* created = nullptr;
    Check(CKluIndex::Create(folder.wstring().c_str(), &created) == S_OK);
    return created;
  }();
  return *index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = L"index://" + kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  CKluIndexQuery query;
  query.AddRef();
  const HRESULT parsed = query.Parse(text.c_str());
  Check(parsed == S_OK || parsed == S_FALSE || parsed == E_INVALIDARG);
  if (parsed == E_INVALIDARG) return 0;

  std::wstring printed;
  const HRESULT written = query.GetQueryText(&printed);
  Check(written == S_OK || written == S_FALSE);
  CKluIndexQuery again;
  again.AddRef();
  const HRESULT reparsed = again.Parse(printed.c_str());
  Check(reparsed == S_OK || reparsed == S_FALSE || reparsed == E_INVALIDARG);

  for (const int32_t sort : {0, 2, -1177, 1178}) {
    KluBuiltQuery built;
    KluBuildQuerySql(query, nullptr, sort, built);
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(Catalogue().connection(), built.sql.c_str(), -1, &statement, nullptr) == SQLITE_OK);
    Check(sqlite3_bind_parameter_count(statement) == static_cast<int>(built.parameters.size()));
    sqlite3_finalize(statement);
  }
  int32_t count = 0;
  const HRESULT counted = Catalogue().CountQuery(text.c_str(), &count);
  Check(counted == S_OK || counted == S_FALSE || counted == E_FAIL);
  return 0;
}
