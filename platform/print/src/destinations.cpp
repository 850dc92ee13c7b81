// SPDX-License-Identifier: GPL-3.0-or-later
// The printer list: fake printers for tests, else the CUPS destinations with their media
// databases, margins, resolution and colour.
#include "platform/print/src/destinations.h"


#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/print/src/cups_functions.h"
#include "platform/win/text.h"

namespace kp::print {

namespace {

// One record behind one lock: active picks the printer source for ListDestinations, while jobs has
// its own life and outlasts a switch back to CUPS until TakeFakeJobs empties it.
struct FakeState {
  std::mutex lock;
  bool active = false;
  std::vector<Destination> destinations;
  std::vector<FakeJob> jobs;
};

// The static inside the function is built on the first call, thread-safely, so callers need no
// set-up order.
FakeState& Fake() {
  static FakeState state;
  return state;
}

// An option the destination lacks reads as "". Cups() is used unchecked here and in
// ReadDestinationInfo; the null test in CupsDestinations covers both.
std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = Cups()->cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

Media FromCupsSize(const cups_size_t& size) {
  return Media{size.media, size.width, size.length, size.left, size.bottom, size.right, size.top};
}

// The media database of a destination, its default paper, resolution and colour.
void ReadDestinationInfo(cups_dest_t* dest, Destination* out) {
  cups_dinfo_t* info = Cups()->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  // Without this information the printer is still listed, with no papers, 300 dpi and colour;
  // GeometryFor then finds no paper for it.
  if (info == nullptr) return;
  const int count = Cups()->cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    // A size that cannot be read is skipped, so a paper's index in out->media may be lower than
    // its CUPS index. Paper codes count places in out->media.
    if (Cups()->cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
      out->media.push_back(FromCupsSize(size));
    }
  }
  cups_size_t size{};
  if (Cups()->cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    out->default_media = size.media;
  }
  if (ipp_attribute_t* resolution = Cups()->cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = Cups()->ippGetResolution(resolution, 0, &y, &units);
    // Both values must be positive before either is stored, so a bad answer leaves the 300 dpi
    // defaults and never a zero resolution.
    if (x > 0 && y > 0) {
      // Dots per centimetre become dots per inch, times 2.54 rounded to nearest: 118 gives (29972
      // + 50) / 100 = 300.
      out->x_dpi = units == IPP_RES_PER_CM ? (x * 254 + 50) / 100 : x;
      out->y_dpi = units == IPP_RES_PER_CM ? (y * 254 + 50) / 100 : y;
    }
  }
  out->color =
      Cups()->cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR) != 0;
  Cups()->cupsFreeDestInfo(info);
}

Destination FromCupsDest(cups_dest_t* dest) {
  Destination out;
  out.name = dest->name;
  out.is_default = dest->is_default != 0;
  out.info = Option(*dest, "printer-info");
  out.location = Option(*dest, "printer-location");
  out.make_and_model = Option(*dest, "printer-make-and-model");
  out.device_uri = Option(*dest, "device-uri");
  ReadDestinationInfo(dest, &out);
  return out;
}

// Instances (name/instance) are not offered: the suite names printers by queue.
std::vector<Destination> CupsDestinations() {
  if (!Cups()) return {};
  Cups()->cupsSetServer(nullptr);  // the server named now (CUPS_SERVER), not the one a thread saw first
  cups_dest_t* dests = nullptr;
  const int count = Cups()->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<Destination> list;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance == nullptr) list.push_back(FromCupsDest(&dests[i]));
  }
  // The listed records hold their own copies of the strings, so the CUPS array can go before they
  // are returned.
  Cups()->cupsFreeDests(count, dests);
  return list;
}

struct StandardPaper {
  const char* media;
  SHORT code;
};
// Names must match in full; a variant of a standard size under another name gets a DMPAPER_USER
// code instead.
constexpr StandardPaper kStandardPapers[] = {
    {"na_letter_8.5x11in", DMPAPER_LETTER}, {"na_legal_8.5x14in", DMPAPER_LEGAL}, {"iso_a3_297x420mm", DMPAPER_A3},
    {"iso_a4_210x297mm", DMPAPER_A4},       {"iso_a5_148x210mm", DMPAPER_A5},     {"jis_b5_182x257mm", DMPAPER_B5},
};

// The capacity includes the terminator and must be at least 1, or capacity - 1 wraps round. A
// longer name is cut, so the result is always terminated.
void CopyName(WCHAR* out, size_t capacity, const std::string& name) {
  const std::wstring wide = kp::Utf8ToWide(name);
  const size_t count = std::min(wide.size(), capacity - 1);
  std::wmemcpy(out, wide.data(), count);
  out[count] = L'\0';
}

// 0 is also the answer for an empty media list, so the caller checks for that before using it as
// an index.
size_t DefaultMediaIndex(const Destination& destination) {
  for (size_t i = 0; i < destination.media.size(); ++i) {
    if (destination.media[i].name == destination.default_media) return i;
  }
  return 0;
}

// Sets code, size and form name together so that they describe one paper. Sizes go from hundredths
// to tenths of a millimetre: A4's 21000 x 29700 becomes 2100 x 2970.
void SetPaper(const Destination& destination, size_t index, DEVMODEW* devmode) {
  const Media& media = destination.media[index];
  devmode->dmPaperSize = PaperCode(destination, index);
  devmode->dmPaperWidth = static_cast<SHORT>(media.width / 10);
  devmode->dmPaperLength = static_cast<SHORT>(media.length / 10);
  CopyName(devmode->dmFormName, CCHFORMNAME, media.name);
}

// The printer's paper the input names by form name, else none.
std::optional<size_t> MediaByFormName(const Destination& destination, const DEVMODEW& input) {
  const std::string name = kp::WideToUtf8(input.dmFormName);
  for (size_t i = 0; i < destination.media.size(); ++i) {
    if (destination.media[i].name == name) return i;
  }
  return std::nullopt;
}

// The reverse of PaperCode, found by computing each paper's code. DMPAPER_USER + 2 therefore
// matches nothing when the paper at index 2 is a standard one, which has its own code.
std::optional<size_t> MediaIndexForPaper(const Destination& destination, SHORT paper) {
  for (size_t i = 0; i < destination.media.size(); ++i) {
    if (PaperCode(destination, i) == paper) return i;
  }
  return std::nullopt;
}

// An inch is 2540 hundredths of a millimetre; adding half of that rounds to nearest. A4's width at
// 300 dpi is (6300000 + 1270) / 2540 = 2480. The product is 64-bit so that a large sheet at high
// resolution cannot overflow.
int Pixels(int hundredths_mm, int dpi) { return static_cast<int>((int64_t{hundredths_mm} * dpi + 1270) / 2540); }

}  // namespace

void UseFakeDestinations(std::vector<Destination> destinations) {
  FakeState& fake = Fake();
  const std::lock_guard<std::mutex> guard(fake.lock);
  fake.active = true;
  fake.destinations = std::move(destinations);
}

void UseCupsDestinations() {
  FakeState& fake = Fake();
  const std::lock_guard<std::mutex> guard(fake.lock);
  fake.active = false;
  fake.destinations.clear();
}

// The answer is a snapshot: another thread may switch the source as soon as the lock is released.
bool UsingFakeDestinations() {
  FakeState& fake = Fake();
  const std::lock_guard<std::mutex> guard(fake.lock);
  return fake.active;
}

std::vector<FakeJob> TakeFakeJobs() {
  FakeState& fake = Fake();
  const std::lock_guard<std::mutex> guard(fake.lock);
  // Taking and emptying happen under one lock, so a job recorded meanwhile is neither lost nor
  // returned twice.
  return std::exchange(fake.jobs, {});
}

void RecordFakeJob(FakeJob job) {
  FakeState& fake = Fake();
  const std::lock_guard<std::mutex> guard(fake.lock);
  fake.jobs.push_back(std::move(job));
}

std::vector<Destination> ListDestinations() {
  {
    FakeState& fake = Fake();
    // The inner block ends the lock before CupsDestinations runs, so queries to the print server
    // do not hold up other users of the fake state.
    const std::lock_guard<std::mutex> guard(fake.lock);
    if (fake.active) {
      std::vector<Destination> list = fake.destinations;
      // One default at the most: the first marked.
      bool seen = false;
      // Works on the copy; the stored list keeps its marks. Marks of false, true, true come out as
      // false, true, false.
      for (Destination& destination : list) {
        destination.is_default = destination.is_default && !seen;
        seen = seen || destination.is_default;
      }
      return list;
    }
  }
  return CupsDestinations();
}

// Builds the whole list on each call, which with CUPS reads every listed printer's media again.
// *out is left untouched when the name is unknown, and a null out only tests for the name.
bool FindDestination(const std::string& name, Destination* out) {
  for (Destination& destination : ListDestinations()) {
    if (destination.name == name) {
      if (out) *out = std::move(destination);
      return true;
    }
  }
  return false;
}

// The index must be within the media list. A code for a non-standard paper depends on the list's
// order: index 3 gives 259, and means another paper if the order changes.
SHORT PaperCode(const Destination& destination, size_t index) {
  for (const StandardPaper& paper : kStandardPapers) {
    if (destination.media[index].name == paper.media) return paper.code;
  }
  return static_cast<SHORT>(DMPAPER_USER + index);
}

// The pointer leads into destination.media, so it lasts only as long as that list lives unchanged.
const Media* MediaForPaper(const Destination& destination, SHORT paper) {
  const std::optional<size_t> index = MediaIndexForPaper(destination, paper);
  return index ? &destination.media[*index] : nullptr;
}

std::string PaperDisplayName(const Media& media) {
  // class_name_size[_variant]: the class ("iso", "na", "custom") is left out; a custom paper
  // repeats its size as its name.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = media.name.find('_'); at != std::string::npos; at = media.name.find('_', start)) {
    parts.push_back(media.name.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(media.name.substr(start));
  // A name with fewer than three parts does not follow the pattern and is shown as it is.
  if (parts.size() < 3) return media.name;
  std::string name = parts[1];
  std::replace(name.begin(), name.end(), '-', ' ');
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  // "iso_a4_210x297mm" becomes "A4 210x297mm", while "custom_210x297mm_210x297mm" shows its size
  // once.
  std::string shown = name == parts[2] ? name : name + " " + parts[2];
  for (size_t i = 3; i < parts.size(); ++i) shown += " " + parts[i];
  return shown;
}

DEVMODEW DefaultDevMode(const Destination& destination) {
  DEVMODEW devmode{};
  CopyName(devmode.dmDeviceName, CCHDEVICENAME, destination.name);
  devmode.dmSpecVersion = DM_SPECVERSION;
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmFields = DM_ORIENTATION | DM_COPIES | DM_COLLATE | DM_COLOR | DM_PRINTQUALITY | DM_YRESOLUTION | DM_SCALE;
  devmode.dmOrientation = DMORIENT_PORTRAIT;
  devmode.dmScale = 100;
  devmode.dmCopies = 1;
  devmode.dmCollate = DMCOLLATE_FALSE;
  devmode.dmColor = destination.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  devmode.dmDuplex = DMDUP_SIMPLEX;
  devmode.dmPrintQuality = static_cast<SHORT>(destination.x_dpi);
  devmode.dmYResolution = static_cast<SHORT>(destination.y_dpi);
  // The paper bits are set only when there is a paper to describe; otherwise those fields stay
  // zero and unclaimed in dmFields.
  if (!destination.media.empty()) {
    devmode.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
    SetPaper(destination, DefaultMediaIndex(destination), &devmode);
  }
  return devmode;
}

// Starts from the printer's defaults and takes over only the fields handled below, so an input's
// resolution, scale, duplex or custom paper size has no effect. An unknown orientation or paper
// rejects the whole input.
std::optional<DEVMODEW> MergeDevMode(const Destination& destination, const DEVMODEW& input) {
  DEVMODEW out = DefaultDevMode(destination);
  const DWORD fields = input.dmFields;
  if (fields & DM_ORIENTATION) {
    if (input.dmOrientation != DMORIENT_PORTRAIT && input.dmOrientation != DMORIENT_LANDSCAPE) return std::nullopt;
    out.dmOrientation = input.dmOrientation;
  }
  // The paper code wins over the form name when both bits are set; the name is then not looked at.
  if (fields & DM_PAPERSIZE) {
    const std::optional<size_t> index = MediaIndexForPaper(destination, input.dmPaperSize);
    if (!index) return std::nullopt;
    SetPaper(destination, *index, &out);
  } else if (fields & DM_FORMNAME) {
    const std::optional<size_t> index = MediaByFormName(destination, input);
    if (!index) return std::nullopt;
    SetPaper(destination, *index, &out);
  }
  // Zero or negative copies become 1.
  if (fields & DM_COPIES) out.dmCopies = std::clamp<SHORT>(input.dmCopies, 1, 9999);
  if (fields & DM_COLLATE) out.dmCollate = input.dmCollate == DMCOLLATE_TRUE ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  // A printer without colour stays monochrome whatever the input asks, without refusing it.
  if ((fields & DM_COLOR) && destination.color) {
    out.dmColor = input.dmColor == DMCOLOR_MONOCHROME ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  }
  return out;
}

std::optional<PageGeometry> GeometryFor(const Destination& destination, const DEVMODEW& devmode) {
  const Media* media = MediaForPaper(destination, devmode.dmPaperSize);
  if (media == nullptr) return std::nullopt;
  PageGeometry page;
  page.x_dpi = destination.x_dpi;
  page.y_dpi = destination.y_dpi;
  page.landscape = devmode.dmOrientation == DMORIENT_LANDSCAPE;
  page.media = media->name;
  // The media size stays portrait even for a landscape page; only the page's own width, height and
  // margins are turned.
  page.media_width = media->width;
  page.media_length = media->length;
  // Landscape content is turned a quarter counter-clockwise onto the sheet: its top lies along
  // the sheet's left edge, its left along the sheet's bottom.
  int width = media->width, length = media->length;
  int left = media->left, top = media->top, right = media->right, bottom = media->bottom;
  if (page.landscape) {
    std::swap(width, length);
    // left is overwritten first, so its old value is kept for top. Portrait margins left 100, top
    // 200, right 300, bottom 400 become left 400, top 100, right 200, bottom 300.
    const int was_left = left;
    left = bottom;
    bottom = right;
    right = top;
    top = was_left;
  }
  page.width = Pixels(width, page.x_dpi);
  page.height = Pixels(length, page.y_dpi);
  page.offset_x = Pixels(left, page.x_dpi);
  page.offset_y = Pixels(top, page.y_dpi);
  // Each margin is rounded by itself: A4 at 300 dpi with side margins of 423 leaves 2480 - 50 - 50
  // = 2380 pixels. Margins wider than the sheet give 0 rather than a negative size.
  page.printable_width = std::max(0, page.width - page.offset_x - Pixels(right, page.x_dpi));
  page.printable_height = std::max(0, page.height - page.offset_y - Pixels(bottom, page.y_dpi));
  return page;
}

}  // namespace kp::print
