// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/gallery_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <utility>

namespace gallery {
namespace {

// Turns strings, colours, paths and picture sizes into the forms gallery pages need. Each function
// works from its arguments and constants alone, so there is no call order to keep and no state to
// share. Escaping runs through the one replacement routine, which also enforces the length limit
// by throwing. The path functions only cut and join characters at this separator; they never look
// at the disk, and a backslash is an ordinary character to them. The picture functions turn the
// four corners of a rectangle and derive boxes or link areas from them, rounding only at the end.
constexpr wchar_t kSeparator = L'/';

// v + 0.5 truncated toward zero.
int32_t Round(double v) { return static_cast<int32_t>(v + 0.5); }

// The turn used for pictures: (x cos a + y sin a, -x sin a + y cos a).
std::pair<double, double> Turn(double angle, double x, double y) {
  // The cosine and sine take radians while callers pass degrees. At 90 degrees the point (40, 0)
  // goes to (0, -40), apart from a tiny floating-point remainder in x.
  const double radians = angle * M_PI / 180.0;
  return {x * std::cos(radians) + y * std::sin(radians), -x * std::sin(radians) + y * std::cos(radians)};
}

}  // namespace

// Matches are taken from left to right without overlap, and inserted text is not searched again:
// replacing "aa" by "b" in "aaa" gives "ba". The length limit applies only once a match is found;
// a text without one comes back unchanged whatever its length.
std::wstring ReplaceAll(std::wstring text, const std::wstring& search, const std::wstring& replacement) {
  // An empty search would match at every position without moving forward, so the loop below could
  // not advance.
  if (search.empty()) return text;
  size_t at = text.find(search);
  if (at == std::wstring::npos) return text;
  // Built in one pass, so many occurrences cost no more than the text's length.
  std::wstring result;
  size_t from = 0;
  for (; at != std::wstring::npos; at = text.find(search, from)) {
    // Checked before appending, so the result never exceeds the limit, even for a moment; reaching
    // it exactly is allowed.
    if (result.size() + (at - from) + replacement.size() > kMaxTextLength) {
      throw std::length_error("the text would grow beyond " + std::to_string(kMaxTextLength) + " characters");
    }
    result.append(text, from, at - from).append(replacement);
    from = at + search.size();
  }
  // The tail after the last match counts towards the limit as well.
  if (result.size() + (text.size() - from) > kMaxTextLength) {
    throw std::length_error("the text would grow beyond " + std::to_string(kMaxTextLength) + " characters");
  }
  // When the last match ends the text, from equals its size and nothing is appended.
  return result.append(text, from, std::wstring::npos);
}

// The order of the steps matters. The ampersand goes first, or the "&lt;" made from "<" would
// become "&amp;lt;". The line breaks go after the angle brackets, or the inserted <BR> would
// itself be escaped. Quotes and a lone carriage return pass through unchanged.
std::wstring SafeHtml(const std::wstring& text) {
  std::wstring safe = ReplaceAll(text, L"&", L"&amp;");
  safe = ReplaceAll(std::move(safe), L"<", L"&lt;");
  safe = ReplaceAll(std::move(safe), L">", L"&gt;");
  // The pair goes before the single line feed; otherwise each Windows line break would leave its
  // carriage return in front of the <BR>.
  safe = ReplaceAll(std::move(safe), L"\r\n", L"<BR>");
  return ReplaceAll(std::move(safe), L"\n", L"<BR>");
}

// Builds the format first and then applies it: width 5 makes "%05d", so 42 gives "00042" and -42
// gives "-0042", the sign counting towards the width. A longer number is not cut.
std::wstring IntToStr(int32_t value, int32_t width) {
  wchar_t format[32];
  std::swprintf(format, 32, L"%%0%dd", width);
  wchar_t text[64];
  const int length = std::swprintf(text, 64, format, value);
  // swprintf returns a negative value when the text and its terminator do not fit in 64
  // characters, so a width of 64 or more yields an empty string.
  return length < 0 ? std::wstring() : std::wstring(text, static_cast<size_t>(length));
}

// Red sits in the lowest byte, as RgbColor packs it, while the text puts red first: RgbColor(30,
// 90, 200) gives "#1E5AC8". Bits above the third byte are ignored, which keeps the text at seven
// characters plus the terminator.
std::wstring HexColor(int32_t colour) {
  wchar_t text[8];
  std::swprintf(text, 8, L"#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

// Components wrap instead of being clamped: 256 becomes 0 and -1 becomes 255.
int32_t RgbColor(int32_t red, int32_t green, int32_t blue) {
  return (red & 255) | ((green & 255) << 8) | ((blue & 255) << 16);
}

// The slash itself is dropped, so "a/b.txt" gives "a" and "/b.txt" gives an empty string. A path
// without a slash is returned whole, not as an empty folder.
std::wstring GetFilePath(const std::wstring& path) {
  const size_t slash = path.rfind(kSeparator);
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

// A path that ends in a slash gives an empty name.
std::wstring StripFilePath(const std::wstring& path) {
  const size_t slash = path.rfind(kSeparator);
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The folder is removed first, so a dot in a folder name cannot cut the result. Only the last
// extension goes: "x/a.tar.gz" gives "a.tar".
std::wstring GetFileName(const std::wstring& path) {
  const std::wstring name = StripFilePath(path);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// The extension comes without its dot and with its case kept; without a dot in the path the result
// is empty.
std::wstring GetFileExt(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

// Unlike GetFileName this keeps the folder: "a/b.txt" gives "a/b".
std::wstring StripFileExt(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(0, dot);
}

// An empty path becomes "/", which makes it the root and not the current folder.
std::wstring ForceSlash(const std::wstring& path) {
  return !path.empty() && path.back() == kSeparator ? path : path + kSeparator;
}

// Removes one slash at most: "a//" gives "a/", and "/" gives an empty string.
std::wstring StripSlash(const std::wstring& path) {
  return !path.empty() && path.back() == kSeparator ? path.substr(0, path.size() - 1) : path;
}

// Replaces each run of characters between slashes by ".." and keeps the slashes, giving the way
// back up from a relative folder: "img/big/" gives "../../". Without the final slash the result
// has none either.
std::wstring ReturnPath(const std::wstring& path) {
  std::wstring result;
  bool inName = false;
  for (const wchar_t c : path) {
    if (c == kSeparator) {
      result += kSeparator;
      inName = false;
    } else if (!inName) {
      result += L"..";
      inName = true;
    }
  }
  return result;
}

// A 40 by 30 picture at 90 degrees has corners near (0, 0), (30, 0), (30, -40) and (0, -40). The
// result is 0, -39, 30, 0, because Round moves -40 to -39.5 and then truncates.
Bounds RotatedBounds(double angle, int32_t width, int32_t height) {
  const std::pair<double, double> corners[] = {
      {0.0, 0.0}, Turn(angle, 0, height), Turn(angle, width, height), Turn(angle, width, 0)};
  // Starting at zero is right because the corner at the origin stays there at every angle.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& [x, y] : corners) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  return {Round(minX), Round(minY), Round(maxX), Round(maxY)};
}

// Divides the square of each side by the matching span of the turned box. At angle 0 a 40 by 30
// picture keeps its size; at 90 degrees the spans are 30 and 39, giving 53 and 23.
Bounds BoundsBeforeRotate(double angle, int32_t width, int32_t height) {
  const Bounds turned = RotatedBounds(angle, width, height);
  const double spanX = turned.right - turned.left, spanY = turned.bottom - turned.top;
  Bounds before;
  // The product is formed in double because width * width could overflow int32_t. A zero span, as
  // with a zero width at angle 0, gives 0 instead of a division by zero.
  before.right = spanX == 0 ? 0 : static_cast<int32_t>(static_cast<double>(width) * width / spanX);
  before.bottom = spanY == 0 ? 0 : static_cast<int32_t>(static_cast<double>(height) * height / spanY);
  return before;
}

// Writes the four turned corners as "x,y" pairs, shifted so that the leftmost lies at x and the
// topmost at y. The vertical axis is flipped, as image map coordinates grow downwards. A 40 by 30
// picture at angle 0, placed at (10, 20), gives "10,50,10,20,50,20,50,50".
std::wstring RotatedImageMap(int32_t width, int32_t height, double angle, int32_t x, int32_t y) {
  const std::pair<double, double> corners[] = {
      {0.0, 0.0}, Turn(angle, 0, height), Turn(angle, width, height), Turn(angle, width, 0)};
  double minX = 0, minY = 0, maxY = 0;
  for (const auto& [cx, cy] : corners) {
    minX = std::min(minX, cx);
    minY = std::min(minY, cy);
    maxY = std::max(maxY, cy);
  }
  std::wstring map;
  for (const auto& [cx, cy] : corners) {
    if (!map.empty()) map += L',';
    // Extreme and corner are rounded separately with the same rule, so the outermost corners land
    // exactly on x and y.
    map += std::to_wstring(x - Round(minX) + Round(cx)) + L',' + std::to_wstring(y + Round(maxY) - Round(cy));
  }
  return map;
}

namespace {

// The name points to a string literal, so rows own nothing.
struct Charset {
  UINT codePage;
  const wchar_t* name;
};

// Character set names by code page, sorted by name; where a code page has several rows the
// last one counts.
constexpr Charset kCharsets[] = {
    {708, L"asmo-708"},
    {950, L"big5"},
    {21025, L"cp1025"},
    {1026, L"cp1026"},
    {866, L"cp866"},
    {870, L"cp870"},
    {875, L"cp875"},
    {930, L"cp930"},
    {933, L"cp933"},
    {935, L"cp935"},
    {937, L"cp937"},
    {939, L"cp939"},
    {50221, L"csiso2022jp"},
    {720, L"dos-720"},
    {862, L"dos-862"},
    {37, L"ebcdic-cp-us"},
    {51936, L"euc-cn"},
    {51932, L"euc-jp"},
    {20932, L"euc-jp"},
    {51949, L"euc-kr"},
    {54936, L"gb18030"},
    {936, L"gb2312"},
    {52936, L"hz-gb-2312"},
    {858, L"ibm00858"},
    {20924, L"ibm00924"},
    {1047, L"ibm01047"},
    {1140, L"ibm01140"},
    {1141, L"ibm01141"},
    {1142, L"ibm01142"},
    {1143, L"ibm01143"},
    {1144, L"ibm01144"},
    {1145, L"ibm01145"},
    {1146, L"ibm01146"},
    {1147, L"ibm01147"},
    {1148, L"ibm01148"},
    {1149, L"ibm01149"},
    {37, L"ibm037"},
    {1026, L"ibm1026"},
    {20273, L"ibm273"},
    {20277, L"ibm277"},
    {20278, L"ibm278"},
    {20280, L"ibm280"},
    {20284, L"ibm284"},
    {20285, L"ibm285"},
    {20290, L"ibm290"},
    {20297, L"ibm297"},
    {20420, L"ibm420"},
    {20423, L"ibm423"},
    {20424, L"ibm424"},
    {437, L"ibm437"},
    {500, L"ibm500"},
    {737, L"ibm737"},
    {775, L"ibm775"},
    {850, L"ibm850"},
    {852, L"ibm852"},
    {855, L"ibm854"},
    {857, L"ibm857"},
    {860, L"ibm860"},
    {861, L"ibm861"},
    {863, L"ibm863"},
    {864, L"ibm864"},
    {865, L"ibm865"},
    {869, L"ibm869"},
    {870, L"ibm870"},
    {20871, L"ibm871"},
    {20880, L"ibm880"},
    {20905, L"ibm905"},
    {20838, L"ibm-thai"},
    {50220, L"iso-2022-jp"},
    {50222, L"iso-2022-jp"},
    {50225, L"iso-2022-kr"},
    {28591, L"iso-8859-1"},
    {28592, L"iso-8859-2"},
    {28593, L"iso-8859-3"},
    {28594, L"iso-8859-4"},
    {28595, L"iso-8859-5"},
    {28596, L"iso-8859-6"},
    {28597, L"iso-8859-7"},
    {28598, L"iso-8859-8"},
    {38598, L"iso-8859-8-i"},
    {28599, L"iso-8859-9"},
    {28603, L"iso-8859-13"},
    {28605, L"iso-8859-15"},
    {1361, L"johab"},
    {20866, L"koi8-r"},
    {21866, L"koi8-u"},
    {949, L"ks_c_5601-1987"},
    {10000, L"macintosh"},
    {932, L"shift_jis"},
    {1200, L"unicode"},
    {1201, L"unicodefffe"},
    {20127, L"us-ascii"},
    {65000, L"utf-7"},
    {65001, L"utf-8"},
    {1250, L"windows-1250"},
    {51251, L"windows-1251"},
    {1251, L"windows-1251"},
    {1252, L"windows-1252"},
    {51253, L"windows-1253"},
    {1253, L"windows-1253"},
    {1254, L"windows-1254"},
    {1255, L"windows-1255"},
    {51256, L"windows-1256"},
    {1256, L"windows-1256"},
    {1257, L"windows-1257"},
    {1258, L"windows-1258"},
    {874, L"windows-874"},
    {20001, L"x-cp20001"},
    {20003, L"x-cp20003"},
    {20004, L"x-cp20004"},
    {20005, L"x-cp20005"},
    {20261, L"x-cp20261"},
    {20269, L"x-cp20269"},
    {20936, L"x-cp20936"},
    {20949, L"x-cp20949"},
    {21027, L"x-cp21027"},
    {50227, L"x-cp50227"},
    {50229, L"x-cp50229"},
    {20420, L"x-ebcdic-arabic"},
    {1140, L"x-ebcdic-cp-us-euro"},
    {20880, L"x-ebcdic-cyrillicrussian"},
    {21025, L"x-ebcdic-cyrillicserbianbulgarian"},
    {20277, L"x-ebcdic-denmarknorway"},
    {1142, L"x-ebcdic-denmarknorway-euro"},
    {20278, L"x-ebcdic-finlandsweden"},
    {1143, L"x-ebcdic-finlandsweden-euro"},
    {1143, L"x-ebcdic-finlandsweden-euro"},
    {1147, L"x-ebcdic-france-euro"},
    {20273, L"x-ebcdic-germany"},
    {1141, L"x-ebcdic-germany-euro"},
    {20423, L"x-ebcdic-greek"},
    {875, L"x-ebcdic-greekmodern"},
    {20424, L"x-ebcdic-hebrew"},
    {20871, L"x-ebcdic-icelandic"},
    {1149, L"x-ebcdic-icelandic-euro"},
    {1148, L"x-ebcdic-international-euro"},
    {20280, L"x-ebcdic-italy"},
    {1144, L"x-ebcdic-italy-euro"},
    {50939, L"x-ebcdic-japaneseandjapaneselatin"},
    {50930, L"x-ebcdic-japaneseandkana"},
    {50931, L"x-ebcdic-japaneseanduscanada"},
    {20290, L"x-ebcdic-japanesekatakana"},
    {50933, L"x-ebcdic-koreanandkoreanextended"},
    {20833, L"x-ebcdic-koreanextended"},
    {50935, L"x-ebcdic-simplifiedchinese"},
    {20284, L"x-ebcdic-spain"},
    {1145, L"x-ebcdic-spain-euro"},
    {20838, L"x-ebcdic-thai"},
    {50937, L"x-ebcdic-traditionalchinese"},
    {20905, L"x-ebcdic-turkish"},
    {20285, L"x-ebcdic-uk"},
    {1146, L"x-ebcdic-uk-euro"},
    {29001, L"x-europa"},
    {20000, L"x-chinese-cns"},
    {20002, L"x-chinese-eten"},
    {20105, L"x-ia5"},
    {20106, L"x-ia5-german"},
    {20108, L"x-ia5-norwegian"},
    {20107, L"x-ia5-swedish"},
    {57006, L"x-iscii-as"},
    {57003, L"x-iscii-be"},
    {57002, L"x-iscii-de"},
    {57010, L"x-iscii-gu"},
    {57008, L"x-iscii-ka"},
    {57009, L"x-iscii-ma"},
    {57007, L"x-iscii-or"},
    {57011, L"x-iscii-pa"},
    {57004, L"x-iscii-ta"},
    {57005, L"x-iscii-te"},
    {10004, L"x-mac-arabic"},
    {10029, L"x-mac-ce"},
    {10082, L"x-mac-croatian"},
    {10007, L"x-mac-cyrillic"},
    {10006, L"x-mac-greek"},
    {10005, L"x-mac-hebrew"},
    {10008, L"x-mac-chinesesimp"},
    {10002, L"x-mac-chinesetrad"},
    {10079, L"x-mac-icelandic"},
    {10001, L"x-mac-japanese"},
    {10003, L"x-mac-korean"},
    {10010, L"x-mac-romanian"},
    {10021, L"x-mac-thai"},
    {10081, L"x-mac-turkish"},
    {10017, L"x-mac-ukrainian"},
};

}  // namespace

// An unknown code page gives an empty string, which callers must expect.
std::wstring CharsetName(UINT codePage) {
  std::wstring name;
  for (const Charset& row : kCharsets) {
    // The scan must not stop at the first hit: 37 meets "ebcdic-cp-us" first, but the later row
    // makes the answer "ibm037". Reordering rows that share a code page therefore changes the
    // result.
    if (row.codePage == codePage) name = row.name;
  }
  return name;
}

}  // namespace gallery
