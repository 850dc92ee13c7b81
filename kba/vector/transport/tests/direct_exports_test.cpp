// SPDX-License-Identifier: GPL-3.0-or-later
// The document's own file exports through ExportFile: metafiles read back by wmf2svg and
// emf2svg-conv and rendered by rsvg-convert, PDF documents checked by qpdf and rendered by
// pdftoppm, the placeable header worked out by hand, and a failing export that leaves the
// earlier file as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "kba/kim_image_ref.h"
#include "kba/vector/tests/image_target.h"
#include "kba/vector/transport/direct_exports.h"
#include "kba/vector/transport/tests/plugin_fixture.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

class DirectExports : public PlugInTest {
 protected:
  // A box (black pen, grey fill) on page 1.
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_EQ(Import(File("page.kvt", "KVT1 100 1\nbox 1000 1000 201000 101000\n")), S_OK);
  }
  HRESULT Export(const fs::path& path, std::vector<uint32_t> ids = {200}, std::vector<intptr_t> values = {1},
                 int32_t selection_only = 0) {
    return core_->ExportFile(path.wstring().c_str(), 1, selection_only, 0, ids.data(), values.data(),
                             static_cast<uint32_t>(ids.size()));
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The colour ImageMagick reads at a point given as fractions of the image's size, as "r,g,b".
  static std::string ColourAt(const fs::path& image, double fx = 0.5, double fy = 0.5) {
    char point[64];
    std::snprintf(point, sizeof point, "p{w*%.4f,h*%.4f}", fx, fy);
    const std::string p(point);
    const kelvo::test::RunResult probe =
        RunProgram("/usr/bin/convert", {image.string(), "-alpha", "off", "-format",
                                        "%[fx:int(255*" + p + ".r)],%[fx:int(255*" + p + ".g)],%[fx:int(255*" + p + ".b)]",
                                        "info:"});
    return probe.exit_code == 0 ? probe.out : "failed: " + probe.err;
  }
  // The page's content drawn by the document into a white 200 × 100 image (the box's shape).
  void DrawContent(const fs::path& file) {
    const KimImageRef image(DrawnContent(200, 100));
    WritePpm(image.Get(), file);
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".XXXXXX") == std::string::npos && name.find('.', name.find('.') + 1) != std::string::npos)
        names.push_back(name);
    }
    return names;
  }
};

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

}  // namespace

// The header's box in document units halved (with its units per inch) until it fits 32000; the
// XOR of all eleven words is 0.
TEST(PlaceableHeader, HalvesLargePagesAndChecksItself) {
  struct Case {
    int32_t width, height;
    uint16_t right, bottom, units;
  };
  for (const Case& c : {Case{100000, 50000, 25000, 12500, 6350}, Case{8000, 4000, 8000, 4000, 25400},
                        Case{32000, 32001, 16000, 16000, 12700}, Case{10, 64001, 5, 32000, 12700}, Case{70000, 10, 17500, 2, 6350}}) {
    uint8_t header[22];
    KvdPlaceableHeader(c.width, c.height, header);
    const std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    EXPECT_EQ(Word(bytes, 0) | Word(bytes, 2) << 16, 0x9AC6CDD7u);
    EXPECT_EQ(Word(bytes, 10), c.right) << c.width;
    EXPECT_EQ(Word(bytes, 12), c.bottom) << c.height;
    EXPECT_EQ(Word(bytes, 14), c.units) << c.width;
    uint16_t all = 0;
    for (size_t at = 0; at < 22; at += 2) all ^= Word(bytes, at);
    EXPECT_EQ(all, 0) << c.width;
  }
}

// Each metafile form is read back by a tool of its own and rendered: the picture covers the box,
// with its grey fill at the centre, and looks like the document's own drawing of it.
TEST_F(DirectExports, MetafilesReadBackAndRenderTheBox) {
  struct Case {
    const char* name;
    const char* reader;
    bool placeable;
  };
  for (const Case& c : {Case{"box.wmf", "/usr/bin/wmf2svg", true}, Case{"BOX.WMF", "/usr/bin/wmf2svg", true},
                        Case{"box.emf", "/usr/bin/emf2svg-conv", false}}) {
    const fs::path file = folder_ / c.name;
    ASSERT_EQ(Export(file), S_OK) << c.name;
    const std::string bytes = Read(file);
    ASSERT_GT(bytes.size(), 22u) << c.name;
    EXPECT_EQ(bytes.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0, c.placeable) << c.name;
    const fs::path svg = folder_ / (std::string(c.name) + ".svg"), png = folder_ / (std::string(c.name) + ".png");
    const kelvo::test::RunResult reading = std::string(c.reader).find("emf") != std::string::npos
                               ? RunProgram(c.reader, {"-i", file.string(), "-o", svg.string()})
                               : RunProgram(c.reader, {"-o", svg.string(), file.string()});
    ASSERT_EQ(reading.exit_code, 0) << c.name << reading.err;
    const kelvo::test::RunResult rendered =
        RunProgram("/usr/bin/rsvg-convert", {"-w", "200", "-h", "100", "-b", "white", "-o", png.string(), svg.string()});
    ASSERT_EQ(rendered.exit_code, 0) << c.name << rendered.err;
    int r = 0, g = 0, b = 0;
    const std::string centre = ColourAt(png);
    ASSERT_EQ(std::sscanf(centre.c_str(), "%d,%d,%d", &r, &g, &b), 3) << c.name << centre;
    EXPECT_TRUE(r == g && g == b && r > 60 && r < 230) << c.name << " " << centre;
    DrawContent(folder_ / "ours.ppm");
    const double difference = MagickMeanDifference(folder_ / "ours.ppm", png);
    EXPECT_GE(difference, 0) << c.name;
    EXPECT_LT(difference, 0.05) << c.name;
  }
}

// A PDF document passes qpdf's check and shows the box; a page range of one page, or a first
// page alone, gives one page.
TEST_F(DirectExports, PdfDocumentsPassQpdfAndShowTheBox) {
  // A second box well inside the page, which the document's page rectangle frames.
  const LONG x = page_.left, y = page_.top;
  ASSERT_EQ(Import(File("inside.kvt", "KVT1 100 1\nbox " + std::to_string(x + 50000) + " " + std::to_string(y + 60000) +
                                          " " + std::to_string(x + 150000) + " " + std::to_string(y + 140000) + "\n")),
            S_OK);
  const fs::path file = folder_ / "box.pdf";
  ASSERT_EQ(Export(file, {304}, {1}), S_OK);
  const kelvo::test::RunResult check = RunProgram("/usr/bin/qpdf", {"--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--show-npages", file.string()}).out, "1\n");
  ASSERT_EQ(RunProgram("/usr/bin/pdftoppm", {"-png", "-r", "30", "-singlefile", file.string(),
                                            (folder_ / "box").string()})
                .exit_code,
            0);
  // The box's centre on the page, and a point of the page below it.
  const RECT box{x + 50000, y + 60000, x + 150000, y + 140000};
  const double width = page_.right - page_.left, height = page_.bottom - page_.top;
  const std::string inside = ColourAt(folder_ / "box.png", ((box.left + box.right) / 2.0 - page_.left) / width,
                                      ((box.top + box.bottom) / 2.0 - page_.top) / height);
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(inside.c_str(), "%d,%d,%d", &r, &g, &b), 3) << inside;
  EXPECT_TRUE(r == g && g == b && r > 60 && r < 230) << inside;
  const double below = (box.bottom - page_.top) / height + 0.05;
  if (below < 1) EXPECT_EQ(ColourAt(folder_ / "box.png", 0.5, below), "255,255,255");
  ASSERT_EQ(Export(file, {304, 305}, {1, 1}), S_OK);
  EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--show-npages", file.string()}).out, "1\n");
}

// A failing export (a full disk: files may not grow beyond a few bytes; a page range that ends
// before it starts or runs past the document's last page) leaves the file that was there and no
// half-written file beside it.
TEST_F(DirectExports, AFailingExportKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    std::vector<uint32_t> ids;
    std::vector<intptr_t> values;
    bool full;
  };
  for (const Case& c : {Case{"kept.wmf", {200}, {1}, true}, Case{"kept.emf", {200}, {1}, true},
                        Case{"kept.pdf", {200}, {1}, true}, Case{"range.pdf", {200, 304, 305}, {1, 2, 1}, false},
                        Case{"past.pdf", {200, 304, 305}, {1, 1, 9}, false}}) {
    const fs::path file = folder_ / c.name;
    std::ofstream(file) << "earlier";
    testing::internal::CaptureStderr();
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const rlimit full{64, saved.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (c.full) ::setrlimit(RLIMIT_FSIZE, &full);
    const HRESULT failed = Export(file, c.ids, c.values);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    const char* name = c.name;
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FAILED(failed)) << name;
    EXPECT_EQ(Read(file), "earlier") << name;
    EXPECT_NE(message.find("could not be exported"), std::string::npos) << name << "[" << message << "]";
  }
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "temporary files left";
}

// Nothing selected on the page: nothing is written and the user is told. A raster format's
// settings step answers cancel: nothing is written.
TEST_F(DirectExports, NothingToExportWritesNothing) {
  selection_->DeselectAll();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Export(folder_ / "empty.wmf", {200}, {1}, 1), S_OK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing to export"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "empty.wmf"));
  EXPECT_EQ(Export(folder_ / "page.png"), S_FALSE);
  EXPECT_FALSE(fs::exists(folder_ / "page.png"));
}

}  // namespace kelvo::test
