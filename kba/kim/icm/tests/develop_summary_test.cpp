// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/develop_summary.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <clocale>
#include <string>

#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// A develop settings package: a zip archive holding "settings.xml" with the elements given.
std::string Package(const std::string& elements, const char* entry = "settings.xml") {
  const auto dir = kelvo::test::MakeTempDir();
  const std::string path = (dir / "package.zip").string();
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr);
  const std::string xml = "<?xml version=\"1.0\"?><kdv:develop xmlns:kdv=\"x\">" + elements + "</kdv:develop>";
  EXPECT_EQ(zipOpenNewFileInZip(zip, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
  EXPECT_EQ(zipWriteInFileInZip(zip, xml.data(), static_cast<unsigned>(xml.size())), ZIP_OK);
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
  return kelvo::test::ReadFileBytes(dir / "package.zip");
}

std::wstring Summary(const std::string& package) {
  InfoItemDetails details{};
  details.id = kKimDevelopSettingsItem;
  details.size = static_cast<uint32_t>(package.size());
  wchar_t buffer[256] = {};
  const int written = KimInfoGetDetailsAsStringW(&details, package.data(), buffer, 256, L',');
  EXPECT_EQ(written, static_cast<int>(std::wstring(buffer).size()));
  return buffer;
}

class DevelopSummary : public StartedLibrary {};

TEST_F(DevelopSummary, SummarisesExposureWhiteBalanceAndHdr) {
  const struct {
    const char* name;
    std::string elements;
    const wchar_t* summary;
  } cases[] = {
      {"all groups on",
       "<kdv:expcomp>0.54</kdv:expcomp><kdv:groupexposure>1</kdv:groupexposure><kdv:groupwb>1</kdv:groupwb>"
       "<kdv:temperature>6100</kdv:temperature><kdv:tint>-4</kdv:tint><kdv:grouphdrshadows>1</kdv:grouphdrshadows>",
       L"Exposure: 0.5, White balance: 6100K -4, HDR: on"},
      {"white balance from the camera",
       "<kdv:groupwb>0</kdv:groupwb><kdv:temperature>3000</kdv:temperature><kdv:camtemperature>5200</kdv:camtemperature>"
       "<kdv:camtint>2</kdv:camtint>",
       L"Exposure: 0.0, White balance: 5200K 2, HDR: off"},
      {"exposure group off", "<kdv:expcomp>1.5</kdv:expcomp><kdv:groupexposure>0</kdv:groupexposure>",
       L"Exposure: 0.0, White balance: 0K 0, HDR: off"},
      {"nothing set", "", L"Exposure: 0.0, White balance: 0K 0, HDR: off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(Package(c.elements)), c.summary);
  }
}

TEST_F(DevelopSummary, MissingPartsGiveNothingAndTheLocaleStays) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  EXPECT_EQ(Summary(Package("<kdv:expcomp>1</kdv:expcomp>", "other.xml")), L"");
  EXPECT_EQ(Summary("not a zip archive"), L"");
  // Settings larger than settings are: the size the package claims is not believed.
  EXPECT_EQ(Summary(Package("<kdv:expcomp>1</kdv:expcomp><!--" + std::string(2 << 20, 'x') + "-->")), L"");
  InfoItemDetails details{};
  details.id = kKimDevelopSettingsItem;
  wchar_t buffer[16] = {};
  EXPECT_EQ(KimFormatDevelopSummary(&details, "x", buffer, 16), 0);  // no data length
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

}  // namespace
