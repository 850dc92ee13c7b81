// SPDX-License-Identifier: GPL-3.0-or-later
// The update server of the tests: the test's own authority (made with openssl), a certificate
// for 127.0.0.1 signed by it, two installer signers ("publisher" and "other") and the HTTPS
// server script on a free loopback port, serving the folder www/ of the suite's folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

class UpdateServerTest : public ::testing::Test {
 protected:
  static void RunTool(const std::vector<std::string>& args) {
    const auto result = kelvo::test::RunProgram(args[0], {args.begin() + 1, args.end()});
    ASSERT_EQ(result.exit_code, 0) << args[0] << ": " << result.err;
  }

  static void SetUpTestSuite() {
    dir_ = kelvo::test::MakeTempDir("autoupdate");
    const std::string d = dir_.string() + "/";
    RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Test authority", "-keyout", d + "ca.key", "-out", d + "ca.pem"});
    RunTool({"/usr/bin/openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
             d + "server.key", "-out", d + "server.csr"});
    kelvo::test::WriteFileBytes(dir_ / "san.ext", "subjectAltName=IP:127.0.0.1\n");
    RunTool({"/usr/bin/openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", d + "san.ext", "-out", d + "server.pem"});
    for (const char* signer : {"publisher", "other"}) {
      RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
               std::string("/CN=") + signer, "-keyout", d + signer + ".key", "-out", d + signer + ".pem"});
    }
    std::filesystem::create_directories(dir_ / "www");
    kelvo::test::WriteFileBytes(dir_ / "www" / "reply.xml", "<autoupdate><patch build=\"6\"/></autoupdate>");
    kelvo::test::WriteFileBytes(dir_ / "www" / "body", std::string(5000, 'k'));
    kelvo::test::WriteFileBytes(dir_ / "www" / "trickle", std::string(300, 't'));
    const std::string portFile = d + "port";
    const std::filesystem::path script = kelvo::test::SourceDir() / "helpers/autoupdate/tests/https_server.py";
    server_ = kelvo::test::StartTiedProcess(
        {"/usr/bin/python3", script.string(), d + "www", d + "server.pem", d + "server.key", portFile}, {}, true);
    for (int i = 0; i < 200 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    base_ = "https://127.0.0.1:" + kelvo::test::ReadFileBytes(portFile);
  }
  static void TearDownTestSuite() { kelvo::test::StopProcess(server_); }

  // Signs the file with `openssl cms -sign -nodetach` as the signer, into DER at `out`.
  static void Sign(const std::filesystem::path& in, const char* signer, const std::filesystem::path& out) {
    const std::string d = dir_.string() + "/";
    RunTool({"/usr/bin/openssl", "cms", "-sign", "-nodetach", "-binary", "-in", in.string(), "-signer",
             d + signer + ".pem", "-inkey", d + signer + ".key", "-outform", "DER", "-out", out.string()});
  }

  static inline std::filesystem::path dir_;
  static inline std::string base_;
  static inline int server_ = -1;
};
