// SPDX-License-Identifier: GPL-3.0-or-later
// Data objects on the desktop's clipboard, with xclip as the other program: files put with
// OleSetClipboard and a preferred effect of copy or move are what xclip reads as a list of
// addresses and as the desktop's list of copied or cut files; a list xclip puts comes back
// through OleGetClipboard with its files and its effect; and while the clipboard holds what a
// data object put, OleGetClipboard answers that object.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/xclip_run.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

// Limits both the polling for xclip's data and the wait for its process to end, each on its own
// clock.
constexpr int kWaitMs = 15000;  // only a failing test waits this long

using kelvo::test::RunXclip;

QByteArray ReadWithXclip(const char* type) {
  return RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                   QStringLiteral("-t"), QString::fromLatin1(type)});
}

// Only the names matter. The space, the '#' and the non-ASCII letters must survive
// percent-encoding both ways: a bare '#' would start a URL fragment, and toLocalFile would lose
// the rest of the name.
const std::vector<std::wstring>& Paths() {
  static const std::vector<std::wstring> paths = {L"/tmp/kelvo ole/a photo #1.jpg",
                                                  L"/tmp/kelvo ole/\u00dcberg\u00e4nge \u5199\u771f.png"};
  return paths;
}

// Builds a CF_HDROP block: the header, each path with its terminator, then one more null that ends
// the list. Paths "a" and "bc" become a\0bc\0\0, six characters after the header.
std::vector<uint8_t> DropFilesOf(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  // The first field is the offset of the list from the block's start, here right behind the
  // header; the final TRUE marks the names as wide characters.
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::vector<uint8_t> bytes(sizeof header + list.size() * sizeof(wchar_t));
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  return bytes;
}

// The reverse of DropFilesOf. It expects wide characters directly after the header and doesn't
// consult the header's offset or wide flag. A block shorter than the header gives no paths.
std::vector<std::wstring> PathsOfDropFiles(const std::vector<uint8_t>& bytes) {
  std::vector<std::wstring> paths;
  if (bytes.size() < sizeof(DROPFILES)) return paths;
  std::wstring path;
  // The bound leaves out an incomplete character at the end of the block.
  for (size_t at = sizeof(DROPFILES); at + sizeof(wchar_t) <= bytes.size(); at += sizeof(wchar_t)) {
    wchar_t unit = 0;
    std::memcpy(&unit, bytes.data() + at, sizeof unit);
    // A null with no path collected is the list's end, so this test must come before the one that
    // stores a path. In a\0bc\0\0 the first two nulls store "a" and "bc", the third stops the
    // loop, and padding behind it is never read.
    if (unit == L'\0' && path.empty()) break;
    // The exchange leaves the path empty, which is how the next null can be recognized as the end.
    if (unit == L'\0') paths.push_back(std::exchange(path, {}));
    else path.push_back(unit);
  }
  return paths;
}

UINT PreferredEffectFormat() { return RegisterClipboardFormatW(L"Preferred DropEffect"); }

std::vector<uint8_t> EffectBytes(DWORD effect) {
  std::vector<uint8_t> bytes(sizeof effect);
  std::memcpy(bytes.data(), &effect, sizeof effect);
  return bytes;
}

// The bytes a data object gives for a format as global memory; empty when it gives none.
std::vector<uint8_t> DataOf(IDataObject* data, UINT format) {
  // Index -1 asks for the whole content, and TYMED_HGLOBAL accepts global memory only.
  FORMATETC request{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&request, &medium) != S_OK) return {};
  std::vector<uint8_t> bytes;
  if (const auto* memory = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal))) {
    bytes.assign(memory, memory + GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
  }
  // The bytes have been copied out by now, so the medium can go, even if the lock failed.
  ReleaseStgMedium(&medium);
  return bytes;
}

// Every address ends in CR LF, the last one too, as text/uri-list has it.
QByteArray UriList() {
  QByteArray list;
  for (const std::wstring& path : Paths()) list += QUrl::fromLocalFile(QString::fromStdWString(path)).toEncoded() + "\r\n";
  return list;
}

class OleClipboardTest : public ::testing::Test {
 protected:
  kp::ui::qt_host::Scope host_;
};

struct EffectCase {
  DWORD effect;
  const char* verb;  // the first line of the desktop's list
};
// The effect is a set of bits: copy with link is 1 | 4 = 5, and must still read as "copy".
constexpr EffectCase kEffects[] = {{DROPEFFECT_COPY, "copy"},
                                   {DROPEFFECT_MOVE, "cut"},
                                   {DROPEFFECT_COPY | DROPEFFECT_LINK, "copy"}};

TEST_F(OleClipboardTest, AnotherProgramReadsTheFilesAndWhetherTheyAreCut) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.effect);
    const kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject(
        {{CF_HDROP, {}, DropFilesOf(Paths())}, {0, L"Preferred DropEffect", EffectBytes(c.effect)}});
    ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_OK);
    // Trimming the whole reply drops the last line end, which would otherwise split off a third,
    // empty entry. Splitting at LF leaves a CR on the first address, hence the second trim below.
    const QList<QByteArray> uris = ReadWithXclip("text/uri-list").trimmed().split('\n');
    ASSERT_EQ(uris.size(), 2);
    for (size_t i = 0; i < Paths().size(); ++i) {
      EXPECT_EQ(QUrl::fromEncoded(uris[qsizetype(i)].trimmed()).toLocalFile().toStdWString(), Paths()[i]);
    }
    const QList<QByteArray> copied = ReadWithXclip("x-special/gnome-copied-files").split('\n');
    // The verb and two addresses, with no line end after the last; address i is therefore at index
    // i + 1.
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0], QByteArray(c.verb));
    EXPECT_EQ(QUrl::fromEncoded(copied[2]).toLocalFile().toStdWString(), Paths()[1]);
  }
}

TEST_F(OleClipboardTest, ThisProcessReadsTheFilesAndTheEffectAnotherProgramPuts) {
  struct Put {
    const char* type;
    QByteArray text;
    DWORD effect;
  };
  // Each address brings its own leading line feed, so a verb put in front gives
  // "cut\n<first>\n<second>".
  QByteArray urls;
  for (const std::wstring& path : Paths()) urls += '\n' + QUrl::fromLocalFile(QString::fromStdWString(path)).toEncoded();
  // The plain address list carries no verb, so its expected effect is 0, which is also what a
  // missing effect format is read as below.
  const Put puts[] = {{"x-special/gnome-copied-files", "cut" + urls, DROPEFFECT_MOVE},
                      {"x-special/gnome-copied-files", "copy" + urls, DROPEFFECT_COPY},
                      {"text/uri-list", UriList(), 0}};
  for (const Put& put : puts) {
    SCOPED_TRACE(put.text.toStdString());
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);  // so the files can only come from xclip
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QString::fromLatin1(put.type)});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write(put.text);
    // End of input tells xclip that the data is complete.
    xclip.closeWriteChannel();
    // xclip serves the selection from the background once it has taken it.
    kp::ComPtr<IDataObject> data;
    const QDeadlineTimer deadline(kWaitMs);
    std::vector<std::wstring> paths;
    // The clipboard starts out empty and xclip takes it at some later moment, so early rounds may
    // find no files. Events are processed in each round to let the host notice the new owner, and
    // a fresh data object is fetched each time.
    while (paths != Paths() && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
      ASSERT_EQ(OleGetClipboard(data.Put()), S_OK);
      paths = PathsOfDropFiles(DataOf(data.Get(), CF_HDROP));
    }
    EXPECT_EQ(paths, Paths());
    const std::vector<uint8_t> effect = DataOf(data.Get(), PreferredEffectFormat());
    EXPECT_EQ(effect.empty() ? 0u : *reinterpret_cast<const DWORD*>(effect.data()), put.effect);
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE);
    // QProcess kills a process still running when it is destroyed, so the started one gets time to
    // exit first.
    xclip.waitForFinished(kWaitMs);
  }
}

TEST_F(OleClipboardTest, TheClipboardAnswersTheObjectThatPutItsDataUntilItChanges) {
  const kp::ComPtr<IDataObject> data =
      kp::ui::MakeItemsDataObject({{CF_HDROP, {}, DropFilesOf(Paths())}, {0, L"Preferred DropEffect", EffectBytes(2)}});
  ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
  kp::ComPtr<IDataObject> got;
  ASSERT_EQ(OleGetClipboard(got.Put()), S_OK);
  EXPECT_EQ(got.Get(), data.Get());  // a paste can tell the cut's source what it did

  // Three characters: "hi" and its terminator.
  const HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, sizeof(wchar_t) * 3);
  std::memcpy(GlobalLock(text), L"hi", sizeof(wchar_t) * 3);
  GlobalUnlock(text);
  // The order matters: the clipboard must be open before it is emptied, and emptying drops the
  // data object's formats before the text goes in. Once SetClipboardData succeeds the memory
  // belongs to the clipboard, so the test doesn't free it.
  ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, text) && CloseClipboard());
  EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE);
  ASSERT_EQ(OleGetClipboard(got.Put()), S_OK);
  // The first object is still held here, so its address can't have been reused and a different
  // pointer means a different object.
  EXPECT_NE(got.Get(), data.Get());
  EXPECT_TRUE(DataOf(got.Get(), CF_HDROP).empty());
  EXPECT_EQ(DataOf(got.Get(), CF_UNICODETEXT).size(), sizeof(wchar_t) * 3);

  ASSERT_EQ(OleSetClipboard(nullptr), S_OK);  // empties it
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

}  // namespace
