// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the PDF writer's files: fonts from the system's font configuration embedded whole
// (TrueType, a face of a collection as a font file of its own, CFF outlines as OpenType), read
// back by pdffonts, pdftotext, fontTools' ttx and pypdf with FreeType's advances; the font table
// that records a face once; the placement operators; and a font whose licence forbids embedding,
// whose text becomes outlines.
#include <fontconfig/fontconfig.h>

#include <array>
#include <cmath>

#include "kba/vector/pdf/tests/pdf_test_support.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

const RECT kPage{0, 0, 400, 200};

LOGFONTA Font(const char* face, int height, int weight = 400, int italic = 0) {
  LOGFONTA font{};
  font.lfHeight = -height;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic);
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face);
  return font;
}

// Draws the text on one line from (x, y) at angle 0, each character after the advance of the one
// before as the drawing layer measures it.
EXPORT_ERROR Line(CExportPDF& writer, const std::wstring& text, const LOGFONTA& font, int x, int y, int colour = 0) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HFONT handle = CreateFontW(font.lfHeight, 0, 0, 0, font.lfWeight, font.lfItalic, 0, 0, 0, 0, 0, 0, 0,
                                   kp::Utf8ToWide(font.lfFaceName).c_str());
  const HGDIOBJ previous = SelectObject(dc, handle);
  std::vector<POINT> positions;
  for (size_t i = 0; i < text.size(); ++i) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i), &extent);
    positions.push_back({x + extent.cx, y});
  }
  SelectObject(dc, previous);
  DeleteObject(handle);
  DeleteDC(dc);
  const std::vector<float> angles(text.size(), 0.0f);
  return writer.DrawText(positions.data(), angles.data(), text.c_str(), static_cast<unsigned>(text.size()), &font,
                         colour);
}

// Checks every embedded font with pypdf: its program parses with fontTools, its /W widths are
// FreeType's linear (design) advances of the same program scaled to 1000, and a TrueType program is no
// collection. Prints "ok" or what is wrong.
constexpr char kFontCheck[] = R"(
import io, sys, freetype, pypdf
from fontTools.ttLib import TTFont
reader = pypdf.PdfReader(sys.argv[1])
bad = []
seen = 0
for page in reader.pages:
    for name, ref in page['/Resources'].get('/Font', {}).items():
        font = ref.get_object()
        cid = font['/DescendantFonts'][0].get_object()
        descriptor = cid['/FontDescriptor'].get_object()
        stream = (descriptor.get('/FontFile2') or descriptor.get('/FontFile3')).get_object()
        data = stream.get_data()
        if data[:4] == b'ttcf': bad.append(name + ' is a collection')
        TTFont(io.BytesIO(data))
        face = freetype.Face(io.BytesIO(data))
        face.set_char_size(1000 * 64)
        w = cid['/W']; i = 0; widths = {}
        while i < len(w):
            first = int(w[i])
            if isinstance(w[i + 1], pypdf.generic.ArrayObject):
                for k, v in enumerate(w[i + 1]): widths[first + k] = int(v)
                i += 2
            else:
                for g in range(first, int(w[i + 1]) + 1): widths.setdefault(g, int(w[i + 2]))
                i += 3
        cmap = dict((g, c) for c, g in face.get_chars())
        for glyph, width in widths.items():
            if glyph not in cmap: continue
            face.load_glyph(glyph, freetype.FT_LOAD_NO_HINTING)
            want = int(face.glyph.linearHoriAdvance / 65536 + 0.5)
            if abs(want - width) > 0: bad.append('%s glyph %d: %d for %d' % (name, glyph, width, want)); break
        seen += 1
print('ok %d' % seen if not bad else '\n'.join(bad))
)";

std::string FontsVerdict(const std::filesystem::path& path) {
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", kFontCheck, path.string()});
  return run.exit_code == 0 ? run.out : run.err;
}

TEST(PdfText, TextComesBackFromEveryKindOfEmbeddedFont) {
  const auto folder = kelvo::test::MakeTempDir("pdf");
  const auto path = folder / "text.pdf";
  {
    CompressionTypes types;
    types.content = 1;
    types.fonts = 1;
    auto writer = pdf_test::MakeWriter(path, &types);
    writer->BeginPage(kPage, kPage);
    EXPECT_EQ(Line(*writer, L"Hello PDF", Font("DejaVu Sans", 20), 10, 40), EXPORT_OK);
    EXPECT_EQ(Line(*writer, L"Bold", Font("DejaVu Sans", 20, 700), 10, 80), EXPORT_OK);
    EXPECT_EQ(Line(*writer, L"微米黑", Font("WenQuanYi Micro Hei", 20), 10, 120), EXPORT_OK);
    EXPECT_EQ(Line(*writer, L"Nimbus", Font("Nimbus Sans", 20), 10, 160), EXPORT_OK);
    // a slanted face of its own, and a bold that the drawing layer makes from the regular face
    EXPECT_EQ(Line(*writer, L"Oblique", Font("DejaVu Sans", 20, 400, 1), 200, 40), EXPORT_OK);
    EXPECT_EQ(Line(*writer, L"米黑", Font("WenQuanYi Micro Hei", 20, 700), 200, 120), EXPORT_OK);
    // characters beyond 16 bits (Old Italic)
    EXPECT_EQ(Line(*writer, L"\U00010300\U00010301", Font("DejaVu Sans", 20), 200, 160), EXPORT_OK);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const auto fonts = pdf_test::Tool("pdffonts", {path.string()});
  // name, type, encoding, emb, sub, uni for each of the four fonts
  for (const char* row : {"DejaVuSans                           CID TrueType      Identity-H       yes no  yes",
                          "DejaVuSans                           CID TrueType      Identity-H       yes no  yes",
                          "WenQuanYiMicroHei                    CID TrueType      Identity-H       yes no  yes",
                          "NimbusSans                           CID Type 0C (OT)  Identity-H       yes no  yes"}) {
    EXPECT_NE(fonts.out.find(row), std::string::npos) << row << "\n" << fonts.out;
  }
  const auto text = pdf_test::Tool("pdftotext", {"-raw", path.string(), "-"});
  EXPECT_EQ(text.out, "Hello PDF\nBold\n微米黑\nNimbus\nOblique\n米黑\n\U00010300\U00010301\n\f");
  EXPECT_EQ(FontsVerdict(path), "ok 6\n");
  const std::string bytes = pdf_test::Bytes(path);
  EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.6");  // an OpenType font program
  EXPECT_NE(bytes.find("/ItalicAngle 0.0\n"), std::string::npos);
  EXPECT_NE(bytes.find("/ItalicAngle -11.0\n"), std::string::npos);
  EXPECT_NE(bytes.find("/BaseFont /WenQuanYiMicroHei,Bold\n"), std::string::npos);
  // Four TrueType programs for five TrueType fonts: the made-up bold shares the regular face's.
  size_t programs = 0;
  for (size_t at = bytes.find("/Length1 "); at != std::string::npos; at = bytes.find("/Length1 ", at + 1)) ++programs;
  EXPECT_EQ(programs, 4u);
}

TEST(PdfText, OneFaceIsOneFontAndGlyphsArePlacedByTheirPositions) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "table.pdf";
  {
    auto writer = pdf_test::MakeWriter(path);
    writer->BeginPage(kPage, kPage);
    Line(*writer, L"A B", Font("DejaVu Sans", 10), 10, 20);
    Line(*writer, L"C", Font("DejaVu Sans", 24, 450), 10, 60);  // same record: size and a near weight
    Line(*writer, L" ", Font("DejaVu Sans", 10, 700), 10, 60);  // a lone space writes nothing
    const POINT positions[2] = {{100, 100}, {120, 90}};
    const float angles[2] = {0.5f, 0.5f};
    const LOGFONTA font = Font("DejaVu Sans", 10);
    writer->DrawText(positions, angles, L"DE", 2, &font, 0x0000FF);
    // a character beyond 16 bits that the face lacks, whose low 16 bits are the F's
    writer->DrawText(positions, angles, L"\U00010046", 1, &font, 0);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  const std::string content = pdf_test::PageContent(path);
  EXPECT_EQ(content,
            "1.00 0 0 -1.00 0 200.00 cm\n0.0000 0.0000 0.0000 rg\nBT\n/FNT0 10 Tf\n1.00 -0.00 -0.00 -1.00 10 20 Tm <0024>Tj\n"
            "10 0 Td <0025>Tj\nET\n0.0000 0.0000 0.0000 rg\nBT\n/FNT0 24 Tf\n1.00 -0.00 -0.00 -1.00 10 60 Tm <0026>Tj\nET\n"
            "1.0000 0.0000 0.0000 rg\nBT\n/FNT0 10 Tf\n0.88 -0.48 -0.48 -0.88 100 100 Tm <0027>Tj\n"
            "0.88 -0.48 -0.48 -0.88 120 90 Tm <0028>Tj\nET\n0.0000 0.0000 0.0000 rg\nBT\n/FNT0 10 Tf\nET\n");
  const std::string bytes = pdf_test::Bytes(path);
  EXPECT_EQ(bytes.find("/FNT1"), std::string::npos);
  EXPECT_NE(bytes.find("\t\t/ProcSet [/PDF /Text]\n\t\t/Font << /FNT0 "), std::string::npos);
}

TEST(PdfText, AFontThatMayNotBeEmbeddedIsDrawnAsOutlines) {
  const auto folder = kelvo::test::MakeTempDir("fonts");
  const auto restricted = folder / "restricted.ttf";
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
       "f['OS/2'].fsType = 2\nfor r in f['name'].names:\n    if r.nameID in (1, 4, 16): r.string = 'Kelvo Restricted'\n"
       "    if r.nameID == 6: r.string = 'KelvoRestricted'\nf.save(sys.argv[1])\n",
       restricted.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_TRUE(FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(restricted.c_str())));
  const auto path = folder / "outlines.pdf";
  {
    auto writer = pdf_test::MakeWriter(path);
    writer->BeginPage(kPage, kPage);
    writer->SetFillColor(0x0000FF);
    writer->Rectangle(300, 10, 390, 50);
    EXPECT_EQ(Line(*writer, L"Io", Font("Kelvo Restricted", 100), 20, 150, 0x00FF00), EXPORT_OK);
    writer->SetFillColor(0x0000FF);
    writer->Rectangle(300, 100, 390, 150);
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  const std::string bytes = pdf_test::Bytes(path);
  EXPECT_EQ(bytes.find("/FontFile"), std::string::npos);
  EXPECT_EQ(bytes.find("/Font <<"), std::string::npos);
  const std::string content = pdf_test::PageContent(path);
  EXPECT_EQ(content.find("BT"), std::string::npos);
  EXPECT_NE(content.find(" c\n"), std::string::npos);  // the o's curves
  // The outlines land where the glyphs would: the I's stem stands left of the o, on the baseline.
  const auto stem = folder / "render";
  pdf_test::Tool("pdftoppm", {"-r", "72", "-singlefile", path.string(), stem.string()});
  const std::string ppm = pdf_test::Bytes(stem.string() + ".ppm");
  const size_t start = ppm.size() - 400 * 200 * 3;
  const auto pixel = [&](int x, int y) {
    const size_t at = start + (static_cast<size_t>(y) * 400 + x) * 3;
    return std::array<int, 3>{static_cast<uint8_t>(ppm[at]), static_cast<uint8_t>(ppm[at + 1]),
                              static_cast<uint8_t>(ppm[at + 2])};
  };
  EXPECT_EQ(pixel(33, 120), (std::array<int, 3>{0, 255, 0}));      // inside the I's stem
  EXPECT_EQ(pixel(33, 160), (std::array<int, 3>{255, 255, 255}));  // below the baseline
  // The fill after the text writes its colour again, though it did not change.
  EXPECT_EQ(pixel(350, 125), (std::array<int, 3>{255, 0, 0}));
}

}  // namespace
