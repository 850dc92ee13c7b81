// SPDX-License-Identifier: GPL-3.0-or-later
// The process's clipboard and another desktop program's, both ways: images, file lists and
// text that this process puts are what the other program reads, and what the other program
// puts is what this process reads through OpenClipboard and GetClipboardData.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/tests/clipboard_put.h"
#include "platform/ui/tests/clipboard_read.h"
#include "tests/support/test_support.h"

namespace {

// Checks clipboard exchange with a second process, clipboard_peer, by putting contents on one side
// and comparing what the other side reads. A peer that reads runs to its end in RunPeer; one that
// puts stays alive as a ServingPeer while this process reads. Both wait in ServeUntil, which keeps
// Qt's events running, because this process must answer requests while the peer works. The helpers
// between them and the tests build and take apart the clipboard's byte formats. The last test
// counts the notifications a viewer window gets.
constexpr int kWidth = 7;
constexpr int kHeight = 5;
constexpr int kWaitMs = 15000;  // only a failing test waits this long

// Red grows with the column and green with the row, so a flipped, shifted or channel-swapped
// picture fails the comparison. The largest values, 6 * 36 = 216 and 4 * 60 = 240, still fit a
// byte.
QRgb PixelAt(int x, int y) { return qRgb(x * 36, y * 60, (x * y * 23 + 11) % 256); }

QString Peer() { return QString::fromStdString((kelvo::test::TestBinDir() / "clipboard_peer").string()); }

// Runs Qt's events, so that this process answers the peer's clipboard requests, until `done`
// holds; false when the peer ended first or the wait took kWaitMs. The peer's end is looked
// at through its state: the events may reap it, after which waitForFinished answers false.
bool ServeUntil(QProcess& peer, const std::function<bool()>& done) {
  const QDeadlineTimer deadline(kWaitMs);
  // The condition is asked before the peer's state, so a peer whose end is itself what the caller
  // waits for counts as success, as in RunPeer.
  while (!done()) {
    if (peer.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
    // Waits at most 10 ms for output, which keeps the loop from spinning yet returns to the event
    // loop often enough to answer the peer.
    peer.waitForReadyRead(10);
    QCoreApplication::processEvents();
  }
  return true;
}

struct PeerResult {
  // Stays -1 when the peer did not start, ran out of time or crashed, so such a run cannot pass
  // for exit code 0.
  int exit_code = -1;
  QString out;
};
PeerResult RunPeer(const QStringList& arguments) {
  QProcess peer;
  peer.start(Peer(), arguments);
  if (!peer.waitForStarted()) return {};
  if (!ServeUntil(peer, [&] { return peer.state() == QProcess::NotRunning; })) {
    peer.kill();
    // Waits for the killed process to end, so that the QProcess is not destroyed while its program
    // still runs.
    peer.waitForFinished();
    return {};
  }
  return {peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1,
          QString::fromUtf8(peer.readAllStandardOutput())};
}

// A peer that owns the desktop's clipboard until it is taken from it; the process's
// clipboard holds its contents once `format` is there.
class ServingPeer {
 public:
  ServingPeer(const QStringList& arguments, UINT format) {
    // Emptying first publishes an empty clipboard, so the format can only come from the peer.
    EXPECT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
    peer_.start(Peer(), arguments);
    bool ready = false;
    const bool arrived = ServeUntil(peer_, [&] {
      // The word is remembered because readAll consumes the output: a later pass would no longer
      // find it while the format is still on its way.
      ready = ready || peer_.readAll().contains("ready");
      return ready && IsClipboardFormatAvailable(format);
    });
    if (!arrived) ADD_FAILURE() << "the peer's contents never arrived";
  }
  ~ServingPeer() {
    peer_.kill();
    peer_.waitForFinished();
  }
  ServingPeer(const ServingPeer&) = delete;
  ServingPeer& operator=(const ServingPeer&) = delete;

 private:
  QProcess peer_;
};

// The buffer has room for one more wchar_t, left zero as the terminator: two characters take three
// units.
std::vector<uint8_t> WideText(const std::wstring& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(wchar_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

// Terminators are kept as characters, so callers that compare whole contents must expect the
// closing NUL too. The offset is in bytes, not characters.
std::wstring TextOf(const std::vector<uint8_t>& bytes, size_t offset = 0) {
  std::wstring text((bytes.size() - std::min(offset, bytes.size())) / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data() + offset, text.size() * sizeof(wchar_t));
  return text;
}

// DROPFILES with wide names: offset 20, point, fNC, fWide, then the double-NUL list.
std::vector<uint8_t> DropFiles(const std::vector<std::wstring>& paths) {
  std::wstring list;
  // Each path brings its own NUL and WideText adds the one that closes the list: paths a and b
  // become a, NUL, b, NUL, NUL.
  for (const std::wstring& path : paths) list += path + L'\0';
  const DWORD header[5] = {20, 0, 0, FALSE, TRUE};
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), header, sizeof header);
  const std::vector<uint8_t> names = WideText(list);
  bytes.insert(bytes.end(), names.begin(), names.end());
  return bytes;
}

std::vector<std::wstring> PathsOfDropFiles(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 20) return {};
  DWORD header[5] = {};
  std::memcpy(header, bytes.data(), sizeof header);
  EXPECT_EQ(header[4], static_cast<DWORD>(TRUE));  // wide names
  std::vector<std::wstring> paths;
  // The header's first field is the byte offset of the names, so the list is found from it and not
  // from a fixed header size.
  const std::wstring list = TextOf(bytes, header[0]);
  // An empty name marks the end of the list. For a, NUL, b, NUL, NUL the names start at 0 and 2,
  // and the loop stops at 4.
  for (size_t start = 0; start < list.size() && list[start] != L'\0';) {
    const size_t end = list.find(L'\0', start);
    paths.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

// A packed DIB of the test picture with 24 or 32 bits per pixel.
std::vector<uint8_t> PictureDib(WORD bit_count, bool bottom_up) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kWidth;
  // A negative height is how a DIB says that its first row is the top one.
  header.biHeight = bottom_up ? kHeight : -kHeight;
  header.biPlanes = 1;
  header.biBitCount = bit_count;
  header.biCompression = BI_RGB;
  const size_t pixel_bytes = bit_count / 8u;
  // DIB rows are padded to a multiple of four bytes: seven pixels take 21 bytes at 24 bits, padded
  // to 24, and exactly 28 at 32 bits.
  const size_t stride = (kWidth * pixel_bytes + 3) / 4 * 4;
  std::vector<uint8_t> dib(sizeof header + stride * kHeight, 0);
  std::memcpy(dib.data(), &header, sizeof header);
  for (int y = 0; y < kHeight; ++y) {
    // In a bottom-up DIB the top line of the picture is stored last: y = 0 goes to row 4 of 5.
    const int row = bottom_up ? kHeight - 1 - y : y;
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t pixel = PixelAt(x, y) & 0x00FFFFFF;
      // On a little-endian machine the low bytes come first, so the copy lays down blue, green,
      // red, the order a DIB wants. At 24 bits the fourth byte is left out.
      std::memcpy(dib.data() + sizeof header + size_t(row) * stride + size_t(x) * pixel_bytes, &pixel, pixel_bytes);
    }
  }
  return dib;
}

// The picture as a device-dependent bitmap: 32-bit rows, top row first.
HBITMAP PictureBitmap() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y) & 0x00FFFFFF);
  }
  return CreateBitmap(kWidth, kHeight, 1, 32, pixels.data());
}

// The size is asserted first, as the loop would otherwise ask for pixels outside a smaller or null
// image. The top byte is masked off because only the colours are compared.
void ExpectPicture(const QImage& image) {
  ASSERT_EQ(image.width(), kWidth);
  ASSERT_EQ(image.height(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, PixelAt(x, y) & 0xFFFFFF) << x << "," << y;
  }
}

// Reads only uncompressed 32-bit DIBs whose pixels directly follow the header; at four bytes a
// pixel the rows need no padding. Data that is too short gives a null image, which then fails the
// size check in ExpectPicture.
QImage ImageOfDib(const std::vector<uint8_t>& dib) {
  BITMAPINFOHEADER header{};
  if (dib.size() < sizeof header) return {};
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, BI_RGB);
  const int width = header.biWidth;
  const int height = std::abs(header.biHeight);
  if (dib.size() < sizeof header + size_t(width) * size_t(height) * 4) return {};
  QImage image(width, height, QImage::Format_RGB32);
  for (int row = 0; row < height; ++row) {
    // A positive height means bottom-up storage, so row 0 is the picture's last line.
    const int y = header.biHeight > 0 ? height - 1 - row : row;
    std::memcpy(image.scanLine(y), dib.data() + sizeof header + size_t(row) * size_t(width) * 4, size_t(width) * 4);
  }
  return image;
}

// Spaces, umlauts and Chinese characters are there to show any loss in quoting or encoding. The
// tests do not create these files: only their names travel.
const std::vector<std::wstring>& Paths() {
  static const std::vector<std::wstring> paths = {L"/tmp/kelvo clip/a file with spaces.jpg",
                                                  L"/tmp/kelvo clip/\u00dcberg\u00e4nge \u5199\u771f.png",
                                                  L"/tmp/plain.tif"};
  return paths;
}

const std::wstring kText = L"Gr\u00fc\u00dfe, \u4e16\u754c \u2713\ttabbed\nnext line";

class DesktopClipboardTest : public ::testing::Test {
 protected:
  // Built before each test's body and destroyed after it, so the host spans all of a test's
  // clipboard calls and peers.
  kp::ui::qt_host::Scope host_;
};

TEST_F(DesktopClipboardTest, AnotherProgramReadsTheImageThisProcessPuts) {
  // The same picture in three forms, covering both row orders, both pixel sizes and a bitmap
  // handle. The peer's answer must not depend on which one was put.
  const std::pair<const char*, std::function<void()>> forms[] = {
      {"32-bit bottom-up DIB", [] { ASSERT_TRUE(PutOnClipboard(CF_DIB, PictureDib(32, true))); }},
      {"24-bit top-down DIB", [] { ASSERT_TRUE(PutOnClipboard(CF_DIB, PictureDib(24, false))); }},
      {"bitmap", [] {
         ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard());
         ASSERT_TRUE(SetClipboardData(CF_BITMAP, PictureBitmap()));
         ASSERT_TRUE(CloseClipboard());
       }},
  };
  const std::filesystem::path folder = kelvo::test::MakeTempDir("clip");
  for (const auto& [name, put] : forms) {
    SCOPED_TRACE(name);
    put();
    const std::filesystem::path out = folder / (std::string(name) + ".png");
    // The peer writes what it read to a PNG, which is lossless, so the pixels can be compared
    // exactly.
    const PeerResult result = RunPeer({QStringLiteral("get-image"), QString::fromStdString(out.string())});
    ASSERT_EQ(result.exit_code, 0);
    ExpectPicture(QImage(QString::fromStdString(out.string())));
  }
}

TEST_F(DesktopClipboardTest, ThisProcessReadsTheImageAnotherProgramPuts) {
  const std::filesystem::path png = kelvo::test::MakeTempDir("clip") / "put.png";
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, PixelAt(x, y));
  }
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string()), "PNG"));
  const ServingPeer peer({QStringLiteral("put-image"), QString::fromStdString(png.string())}, CF_DIB);
  ExpectPicture(ImageOfDib(ClipboardBytes(CF_DIB)));
}

TEST_F(DesktopClipboardTest, AnotherProgramReadsTheFilesThisProcessPuts) {
  ASSERT_TRUE(PutOnClipboard(CF_HDROP, DropFiles(Paths())));
  const PeerResult result = RunPeer({QStringLiteral("get-files")});
  ASSERT_EQ(result.exit_code, 0);
  QString expected;
  // The peer's output is compared as one path per line, in the order put, with a newline after the
  // last one too.
  for (const std::wstring& path : Paths()) expected += QString::fromStdWString(path) + QLatin1Char('\n');
  EXPECT_EQ(result.out, expected);
}

TEST_F(DesktopClipboardTest, ThisProcessReadsTheFilesAnotherProgramPuts) {
  QStringList arguments{QStringLiteral("put-files")};
  for (const std::wstring& path : Paths()) arguments << QString::fromStdWString(path);
  const ServingPeer peer(arguments, CF_HDROP);
  EXPECT_EQ(PathsOfDropFiles(ClipboardBytes(CF_HDROP)), Paths());
}

TEST_F(DesktopClipboardTest, TextGoesBothWays) {
  ASSERT_TRUE(PutOnClipboard(CF_UNICODETEXT, WideText(kText)));
  const PeerResult read = RunPeer({QStringLiteral("get-text")});
  ASSERT_EQ(read.exit_code, 0);
  EXPECT_EQ(read.out.toStdWString(), kText);

  // The emoji lies outside the 16-bit range, so a conversion that cuts characters to 16 bits would
  // show here.
  const std::wstring theirs = L"\u00e9t\u00e9 \u2014 \U0001F600 summer";
  const ServingPeer peer({QStringLiteral("put-text"), QString::fromStdWString(theirs)}, CF_UNICODETEXT);
  EXPECT_EQ(TextOf(ClipboardBytes(CF_UNICODETEXT)), theirs + L'\0');
}

// The narrow form is UTF-8 both ways: put alone it is the desktop's text, and the desktop's
// text is also answered in it.
TEST_F(DesktopClipboardTest, NarrowTextGoesBothWaysAsUtf8) {
  const std::wstring ours = L"gr\u00fc\u00dfe \U0001F600";
  const std::string utf8 = QString::fromStdWString(ours).toStdString();
  std::vector<uint8_t> narrow(utf8.begin(), utf8.end());
  // The terminator is part of the data put on the clipboard; the peer's text is then compared
  // without it.
  narrow.push_back(0);
  ASSERT_TRUE(PutOnClipboard(CF_TEXT, narrow));
  const PeerResult read = RunPeer({QStringLiteral("get-text")});
  ASSERT_EQ(read.exit_code, 0);
  EXPECT_EQ(read.out.toStdWString(), ours);

  const std::wstring theirs = L"\u00e9t\u00e9 \u2014 summer";
  const ServingPeer peer({QStringLiteral("put-text"), QString::fromStdWString(theirs)}, CF_TEXT);
  const std::string expected = QString::fromStdWString(theirs).toStdString();
  // Going one past size() takes in the NUL that c_str() guarantees, as the narrow form is read
  // back with its terminator.
  EXPECT_EQ(ClipboardBytes(CF_TEXT), std::vector<uint8_t>(expected.c_str(), expected.c_str() + expected.size() + 1));
}

// A registered format travels by its name: each program numbers its formats itself, so this one
// registers others first, and the peer knows the format only by its MIME type.
TEST_F(DesktopClipboardTest, RegisteredFormatsTravelByNameBothWays) {
  RegisterClipboardFormatW(L"Kelvo Format Registered Before");
  const UINT items = RegisterClipboardFormatW(L"Kelvo Items");
  // The format's name is the last part of the type, with its space percent-encoded.
  const QString type = QStringLiteral("application/x-kelvo-Kelvo%20Items");
  // A zero in the middle and a 0xFF, which is never valid in UTF-8, would be cut off or altered if
  // the data were handled as text.
  const std::vector<uint8_t> ours = {'i', 't', 'e', 'm', 0, 0xFF, 0x01, 'z'};
  ASSERT_TRUE(PutOnClipboard(items, ours));
  const PeerResult read = RunPeer({QStringLiteral("get-data"), type});
  ASSERT_EQ(read.exit_code, 0);
  // The peer prints the bytes as hex digits, so they come unchanged through RunPeer's UTF-8
  // decoding.
  EXPECT_EQ(read.out, QStringLiteral("6974656d00ff017a")) << "the bytes as they stand";

  // Zeros at both ends show whether leading or trailing bytes get lost.
  const ServingPeer peer({QStringLiteral("put-data"), type, QStringLiteral("00c0ffee00")}, items);
  EXPECT_EQ(ClipboardBytes(items), (std::vector<uint8_t>{0x00, 0xC0, 0xFF, 0xEE, 0x00}));
}

TEST_F(DesktopClipboardTest, AnEmptyDesktopClipboardHasNothingForThePeer) {
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
  for (const char* what : {"get-image", "get-files", "get-text"}) {
    EXPECT_NE(RunPeer({QString::fromLatin1(what), QStringLiteral("/dev/null")}).exit_code, 0) << what;
  }
}

}  // namespace

namespace {

int g_viewer_told = 0;

LRESULT ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWCLIPBOARD) ++g_viewer_told;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches what reached this thread's queue.
void DispatchWaiting() {
  // PeekMessageW returns at once when the queue is empty, so this never waits for messages still
  // to come.
  for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
}

// A clipboard viewer hears of another program's new contents (the desktop may report one change
// more than once).
TEST_F(DesktopClipboardTest, AClipboardViewerHearsOfAnotherProgramsContents) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ViewerProc;
  window_class.lpszClassName = L"KelvoClipboardViewerTest";
  RegisterClassW(&window_class);
  const HWND viewer = CreateWindowExW(0, window_class.lpszClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
  // The previous viewer is kept because ChangeClipboardChain needs it below to close the gap this
  // window leaves.
  const HWND next = SetClipboardViewer(viewer);
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
  DispatchWaiting();
  // Joining the chain and emptying the clipboard can notify the viewer as well. Those messages are
  // dispatched first and the count then cleared, so that only later changes are counted.
  g_viewer_told = 0;
  // Not a ServingPeer, whose constructor empties the clipboard itself and could so add a
  // notification that is not the peer's.
  QProcess peer;
  peer.start(Peer(), {QStringLiteral("put-text"), QStringLiteral("for the viewer")});
  bool ready = false;
  EXPECT_TRUE(ServeUntil(peer, [&] {
    ready = ready || peer.readAll().contains("ready");
    return ready && IsClipboardFormatAvailable(CF_UNICODETEXT);
  }));
  // The contents can be available while the viewer's message is still queued, so the queue is
  // emptied before the count is checked.
  DispatchWaiting();
  EXPECT_GE(g_viewer_told, 1);
  peer.kill();
  peer.waitForFinished();
  // The window leaves the chain while its handle is still valid, and only then is it destroyed.
  ASSERT_TRUE(ChangeClipboardChain(viewer, next));
  DestroyWindow(viewer);
}

}  // namespace
