// SPDX-License-Identifier: GPL-3.0-or-later
// The information text of real photos: metadata values written by exiftool come out of the
// template escaped, so the text painter draws them as the characters they are, pixel for
// pixel, with no style, line break or link of their own; which links may be opened; and the
// values of the corpus photos against exiftool's reading of the same files.
#include "klu/browser/items/info_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "kba/html_text.h"
#include "klu/browser/items/tests/item_photos.h"
#include "tests/support/text_canvas.h"

namespace {

using klu::browser::ExpandInfoText;
using klu::browser::IsInfoLinkAllowed;

using kelvo::test::Canvas;
constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 40;

class InfoTextTest : public ItemPhotosTest {
 protected:
  std::wstring Expanded(const std::filesystem::path& photo, const std::wstring& info_template) {
    kp::ComPtr<IKdaItem> item = Item(photo);
    EXPECT_TRUE(item);
    // A helper that returns a value cannot use the ASSERT macros, so a missing item is recorded as
    // a failure, and the check below keeps it from being dereferenced.
    std::wstring text;
    if (item) {
      EXPECT_EQ(ExpandInfoText(item.Get(), info_template, &text), S_OK);
    }
    return text;
  }
};

TEST_F(InfoTextTest, HostileValuesAreDrawnAsTheirCharacters) {
  // Each title tries another way to be taken for markup. The second already looks escaped, so its
  // ampersands must be escaped again, or it would be drawn as the characters it names.
  const char* const titles[] = {
      "<b>bold</b> and <i>italic</i>",
      "&lt;entity&gt; &amp; &quot;",
      "<a href=\"javascript:alert(1)\">click</a>",
      "<a href=\"menu://Delete\">tidy up</a>",
      "one<br />two",
      "<h>found</h> <alb>x</alb>",
      "a \"quoted\" \\ back'slash",
  };
  int n = 0;
  for (const char* title : titles) {
    const auto photo = Photo("hostile" + std::to_string(n++) + ".jpg", {std::string("-XMP-dc:Title=") + title});
    const std::wstring value = kp::Utf8ToWide(title);
    const std::wstring text = Expanded(photo, L"{T}");
    // The template holds no markup of its own, so a "<" could only come from the title.
    EXPECT_EQ(text.find(L'<'), std::wstring::npos) << title << " gave " << kp::WideToUtf8(text);

    // One canvas gets the expanded text through the HTML painter, the other the raw title through
    // TextOutW at the same origin. Equal pixels mean that no style was applied and no character
    // lost.
    Canvas drawn(kCanvasWidth, kCanvasHeight), plain(kCanvasWidth, kCanvasHeight);
    int height = 0;
    void* links = nullptr;
    ASSERT_EQ(Kba::HtmlTextOut(drawn.dc(), 0, 0, text.c_str(), -1, &height, &links), 1);
    TextOutW(plain.dc(), 0, 0, value.c_str(), static_cast<int>(value.size()));
    TEXTMETRICW metrics{};
    GetTextMetricsW(plain.dc(), &metrics);
    int one_line = 0;
    // Measures the height of one line. The letter is drawn below the canvas's last row, so it
    // leaves the pixels compared below alone.
    Kba::HtmlTextOut(plain.dc(), 0, kCanvasHeight, L"x", -1, &one_line, nullptr);
    EXPECT_EQ(height, one_line) << title << ": one line";
    EXPECT_TRUE(drawn.Pixels() == plain.Pixels()) << title << " is not drawn as its characters";
    // Probes along the middle of the line at every second pixel, so a link of two pixels or more
    // would be hit.
    for (int x = 0; x < kCanvasWidth; x += 2)
      EXPECT_EQ(Kba::HtmlHitTestUrl(links, POINT{x, metrics.tmHeight / 2}), nullptr) << title << " made a link";
    // Each pass gets a handle of its own, which must outlive the hit tests above.
    Kba::HtmlFreeHitTestHandle(links);
  }
}

TEST_F(InfoTextTest, TemplateMarkupStaysMarkupAroundEscapedValues) {
  const auto photo = Photo("styled.jpg", {"-XMP-dc:Title=<i>x</i>", "-XMP-dc:Description=a&b"});
  // Only the values are escaped: the template's bold tag, line break and link come through
  // unchanged, and a value inside the link stays plain text.
  EXPECT_EQ(Expanded(photo, L"<b>Title:</b> {T}\r\n<a href=\"menu://Rotate\">{D}</a>"),
            L"<b>Title:</b> &lt;i&gt;x&lt;/i&gt;\r\n<a href=\"menu://Rotate\">a&amp;b</a>");
  EXPECT_EQ(Expanded(photo, L"{X_UNKNOWN_TOKEN}"), L"") << "nothing to show stays empty";
}

TEST(InfoLinks, OnlyWebAndMailAddressesAndTheTemplatesOwnCommands) {
  const std::wstring info_template = L"{T} <a href=\"menu://Rotate\">turn</a>";
  const struct Case {
    const wchar_t* address;
    bool allowed;
  } cases[] = {
      {L"http://example.org/a", true},
      {L"HTTPS://example.org/", true},
      {L"mailto:someone@example.org", true},
      {L"menu://Rotate", true},
      {L"MENU://Rotate", false},
      {L"menu://RotateAll", false},
      {L"menu://Delete", false},
      {L"javascript:alert(1)", false},
      {L"file:///etc/passwd", false},
      {L"data:text/html,x", false},
      {L"/usr/bin/xterm", false},
      {L"http://example.org/\nmenu://Rotate", false},
      {L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInfoLinkAllowed(c.address, info_template), c.allowed) << kp::WideToUtf8(c.address);
}

// An exposure time as the template writes it ("1/213.4 s", "4 s") in seconds; 0 for none.
double Seconds(const std::string& text) {
  // std::stod throws on empty text, so a missing time is caught here.
  if (text.empty()) return 0;
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  // std::stod stops at the first character that is not part of the number, so the trailing " s"
  // does no harm: "1/213.4 s" gives about 0.0047.
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// A decimal figure without trailing zeros ("14.0" gives "14", "6.70" gives "6.7").
std::string Trimmed(std::string figure) {
  // Without this, a whole number such as "400" would lose its zeros. Past it, the point always
  // stops the loop.
  if (figure.find('.') == std::string::npos) return figure;
  while (figure.back() == '0') figure.pop_back();
  if (figure.back() == '.') figure.pop_back();
  return figure;
}

// exiftool's figures for one photo from its EXIF block (maker notes may disagree): exposure
// time in seconds, f-number, ISO and image size, "-" for a figure it lacks.
struct ToolFigures {
  std::string exposure, fnumber, iso, size;
};

ToolFigures ReadWithExiftool(const std::filesystem::path& photo) {
  // With -s3 only values are printed, and -f prints "-" for a missing tag, so each value keeps its
  // line. The "#" asks for plain numbers instead of formatted ones.
  const auto tool = kelvo::test::RunProgram(
      "/usr/bin/exiftool",
      {"-s3", "-f", "-ExifIFD:ExposureTime#", "-ExifIFD:FNumber#", "-ExifIFD:ISO", "-ImageSize", photo.string()});
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < tool.out.size()) {
    const size_t end = tool.out.find('\n', start);
    lines.push_back(tool.out.substr(start, end - start));
    // Without a final newline the last piece runs to the end of the output. Leaving here matters,
    // since npos + 1 wraps to 0 and the loop would start over.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Short output is padded, so the four reads below stay in range.
  lines.resize(4, "-");
  return {lines[0], lines[1], lines[2], lines[3]};
}

TEST_F(InfoTextTest, CorpusPhotosShowWhatExiftoolReads) {
  KELVO_NEED_CORPORA();
  const auto folder = kelvo::test::CorporaDir() / "exiftool-images";
  // Photos that are not there are skipped, so the count keeps the test from passing without
  // comparing anything.
  int compared = 0;
  for (const char* name : {"Canon.jpg", "Nikon.jpg", "Olympus.jpg", "Pentax.jpg", "Sony.jpg", "FujiFilm.jpg",
                           "Panasonic.jpg", "Kodak.jpg"}) {
    const auto photo = folder / name;
    if (!std::filesystem::exists(photo)) continue;
    const ToolFigures tool = ReadWithExiftool(photo);
    // The bars keep the fields apart even when one is empty: a photo without an ISO value still
    // gives four pieces. Width and height are joined by "x", as exiftool writes the size.
    const std::string text = kp::WideToUtf8(Expanded(photo, L"{ET}|{F}|{ISO}|{W}x{H}"));
    std::vector<std::string> ours;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
      ours.push_back(text.substr(start, bar - start));
    ours.push_back(text.substr(start));
    ASSERT_EQ(ours.size(), 4u) << name << ": " << text;
    // The template writes a rounded fraction, so one percent is allowed: 0.004 s may differ by
    // 0.00004. A time exiftool lacks must give exactly 0, which is what Seconds returns for empty
    // text.
    EXPECT_NEAR(Seconds(ours[0]), tool.exposure == "-" ? 0 : std::stod(tool.exposure),
                tool.exposure == "-" ? 0 : std::stod(tool.exposure) * 0.01)
        << name << ": " << ours[0];
    // Our missing value is empty and exiftool's is "-", so ours is mapped before comparing. The
    // tool's "14.0" is trimmed to the template's "14".
    EXPECT_EQ(ours[1].empty() ? "-" : ours[1], tool.fnumber == "-" ? "-" : Trimmed(tool.fnumber)) << name;
    EXPECT_EQ(ours[2].empty() ? "-" : ours[2], tool.iso) << name;
    EXPECT_EQ(ours[3], tool.size) << name;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no corpus camera photo found in " << folder;
}

}  // namespace
