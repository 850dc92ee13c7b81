// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL support: the graphics check program beside the main program decides once per
// process (a stand-in script records each start and ends with a chosen status), the real check
// program permits OpenGL under a virtual X server, and the driver's texts are read as the
// support library reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/runtime/opengl_texts.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A folder with the probe program and, when `check_status` is not empty, a check program that
// notes each start in "starts" and ends with that status.
fs::path ProbeFolder(const std::string& check_status) {
  const fs::path dir = kelvo::test::MakeTempDir("opengl");
  fs::copy_file(kelvo::test::TestBinDir() / "kba_opengl_probe", dir / "kba_opengl_probe");
  if (!check_status.empty()) {
    kelvo::test::WriteFileBytes(dir / "gfxcheck", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/starts\"\nexit " +
                                                      check_status + "\n");
    fs::permissions(dir / "gfxcheck", fs::perms::owner_all);
  }
  return dir;
}

std::string Starts(const fs::path& dir) {
  return fs::exists(dir / "starts") ? kelvo::test::ReadFileBytes(dir / "starts") : std::string();
}

TEST(OpenGLSupport, TheCheckProgramDecidesOncePerProcess) {
  struct Case {
    std::string status;  // empty: no check program
    std::string answers;
    std::string starts;
  };
  // On the headless host OpenGL may be allowed, but no window has a pixel format.
  const Case cases[] = {
      {"", "allowed 2 ten-bit 0 provider 1 lock 0 red bits 0 and 0\n", ""},
      {"167", "allowed 2 ten-bit 0 provider 1 lock 0 red bits 0 and 0\n", "started\n"},
      {"0", "allowed 0 ten-bit 0 provider 1 lock 0 red bits 0 and 0\n", "started\n"},
      {"1", "allowed 0 ten-bit 0 provider 1 lock 0 red bits 0 and 0\n", "started\n"},
  };
  for (const Case& c : cases) {
    const fs::path dir = ProbeFolder(c.status);
    const kelvo::test::RunResult run = kelvo::test::RunProgram(dir / "kba_opengl_probe", {"headless"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.answers) << "check status " << c.status;
    EXPECT_EQ(Starts(dir), c.starts) << "check status " << c.status;
  }
}

TEST(OpenGLSupport, TheRealCheckProgramAllowsOpenGLOnADisplay) {
  const fs::path dir = ProbeFolder("");
  fs::copy_file(fs::path(KELVO_BIN_DIR) / "gfxcheck", dir / "gfxcheck");
  // A screen of 24 bits has no 10-bit format, so a context asked for with 10 bits gets 8; one
  // of 30 bits has it. The virtual display's software driver names no card maker.
  struct Case {
    const char* depth;
    const char* answers;
  };
  const Case cases[] = {
      {"24", "allowed 2 ten-bit 0 provider 1 lock 1 red bits 8 and 8\n"},
      {"30", "allowed 2 ten-bit 2 provider 1 lock 1 red bits 8 and 10\n"},
  };
  for (const Case& c : cases) {
    const kelvo::test::RunResult run =
        kelvo::test::RunProgram(kelvo::test::SourceDir() / "tools" / "with-xvfb",
                                {(dir / "kba_opengl_probe").string(), "desktop"},
                                {{"QT_QPA_PLATFORM", "xcb"}, {"KELVO_XVFB_DEPTH", c.depth}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.answers) << "depth " << c.depth << "\n" << run.err;
  }

  const kelvo::test::RunResult without_display = kelvo::test::RunProgram(dir / "gfxcheck", {}, {{"DISPLAY", ""}});
  EXPECT_EQ(without_display.exit_code, 1) << "no display: OpenGL is forbidden";
}

TEST(OpenGLSupport, VendorTextsNameTheMakerInTheirOrder) {
  struct Case {
    const char* vendor;
    Kba::OglProvider provider;
  };
  const Case cases[] = {
      {"NVIDIA Corporation", Kba::OglProviderNvidia},  // "Corporation" holds "ati" too
      {"ATI Technologies Inc.", Kba::OglProviderAti},
      {"amd", Kba::OglProviderAti},
      {"Intel", Kba::OglProviderIntel},
      {"Intel Corporation", Kba::OglProviderAti},
      {"S3 Graphics", Kba::OglProviderS3},
      {"Mesa", Kba::OglProviderOther},
      {"", Kba::OglProviderOther},
      {nullptr, Kba::OglProviderOther},
  };
  for (const Case& c : cases) EXPECT_EQ(Kba::ProviderOfVendor(c.vendor), c.provider) << (c.vendor ? c.vendor : "null");
}

TEST(OpenGLSupport, AnExtensionCountsOnlyAsAWholeName) {
  struct Case {
    const char* list;
    bool listed;
  };
  const Case cases[] = {
      {"WGL_ARB_extensions_string WGL_ARB_pixel_format", true},
      {"WGL_ARB_pixel_format", true},
      {"  WGL_ARB_pixel_format  ", true},
      {"WGL_ARB_pixel_format_float WGL_ARB_pixel_formats", false},
      {"XWGL_ARB_pixel_format", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kba::ListsExtension(c.list, "WGL_ARB_pixel_format"), c.listed) << (c.list ? c.list : "null");
  }
}

}  // namespace
