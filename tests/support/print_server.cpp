// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/print_server.h"

#include <gtest/gtest.h>

namespace kelvo::test {

PrintServer::PrintServer(const std::filesystem::path& folder, const std::vector<std::string>&) : folder_(folder) {
  ADD_FAILURE() << "the private print server is not built yet";
}

PrintServer::~PrintServer() = default;

std::filesystem::path PrintServer::OutputPath(const std::string& queue) const { return folder_ / "out" / (queue + ".pdf"); }
std::string PrintServer::Client(const std::string&, const std::vector<std::string>&) const { return {}; }
bool PrintServer::WaitUntilIdle() const { return false; }
std::string PrintServer::ErrorLog() const { return {}; }

}  // namespace kelvo::test
