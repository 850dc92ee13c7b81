// SPDX-License-Identifier: GPL-3.0-or-later
// Page data on the desktop's clipboard: a stream copied here is offered under the engine's own
// type and as a file list, which xclip reads, and another process of the suite pastes the
// stream, the file's descriptor and contents, and the file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/vector_clipboard.h"
#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/ole.h"
#include "platform/ui/tests/xclip_run.h"
#include "platform/win/global_memory.h"
#include "tests/support/page_streams.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kWaitMs = 15000;  // only a failing test waits this long

// A missing file yields an empty vector rather than an error, so a comparison with real content
// fails on it.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

QStringList XclipLines(const char* type) {
  const QByteArray out = kelvo::test::RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                QString::fromLatin1(type)});
  // A URI list ends its lines with CR LF; splitting on runs of both and dropping empty parts
  // leaves one entry for one file.
  return QString::fromUtf8(out).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

class DesktopEngineClipboard : public testing::Test {
 protected:
  kp::ui::qt_host::Scope host_;
};

TEST_F(DesktopEngineClipboard, APageCopiedHereIsPastedInAnotherProcess) {
  kp::ComPtr<IDataObject> data;
  ASSERT_EQ(KvdCreateDataObject(data.Put()), S_OK);
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \xbc
  // would also swallow the b and e of "ber".
  const std::string name = "Page \xc3\xbc" "ber";
  ASSERT_EQ(kelvo::test::SetGlobal(data.Get(), CF_TEXT, name.c_str(), name.size() + 1), S_OK);
  const Bytes stream = kelvo::test::PageStream(700, 500, 0);
  ASSERT_EQ(kelvo::test::SetGlobal(data.Get(), RegisterClipboardFormatW(kKvdClipboardFormatName), stream.data(),
                                   stream.size()),
            S_OK);
  ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
  // The file is expected to hold only the stream's first 500 bytes, while the engine's own type
  // carries the whole stream.
  const Bytes file_bytes(stream.begin(), stream.begin() + 500);

  const QStringList targets = XclipLines("TARGETS");
  // The braces of the registered name appear percent-encoded, { as %7B and } as %7D.
  EXPECT_TRUE(targets.contains(QStringLiteral("application/x-kelvo-KVD4%7B65F2E155-0799-4ebd-866A-4B63312348C9%7D")))
      << targets.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(targets.contains(QStringLiteral("text/uri-list")));
  const QStringList uris = XclipLines("text/uri-list");
  ASSERT_EQ(uris.size(), 1);
  // toLocalFile undoes the URL's percent-encoding, so the name compares as plain UTF-8.
  const fs::path file = QUrl(uris[0]).toLocalFile().toStdString();
  EXPECT_EQ(file.filename().string(), name + ".kvd");
  EXPECT_EQ(FileBytes(file), file_bytes);

  const fs::path out = kelvo::test::MakeTempDir("paste");
  QProcess peer;
  peer.start(QString::fromStdString((kelvo::test::TestBinDir() / "kba_vector_clipboard_paste_peer").string()),
             {QString::fromStdString(out.string())});
  ASSERT_TRUE(peer.waitForStarted());
  // The peer gives up by itself after 15 s with exit code 1; twice that time lets its own code
  // arrive before this loop ends.
  const QDeadlineTimer deadline(kWaitMs * 2);
  while (peer.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    // Short waits alternate with event handling: one long blocking wait would leave the peer's
    // requests unanswered, and it would find no stream.
    peer.waitForFinished(10);
    QCoreApplication::processEvents();  // this process serves the clipboard it owns
  }
  ASSERT_EQ(peer.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  EXPECT_EQ(FileBytes(out / "stream.bin"), stream);
  EXPECT_EQ(FileBytes(out / "contents.bin"), file_bytes);
  const QStringList lines = QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'));
  // The peer ends its output with a newline, so the split gives a third, empty part.
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0].toStdString(), name + ".kvd");
  // The pasted file list names the same path that xclip read from the URI list.
  EXPECT_EQ(lines[1].toStdString(), file.string());
}

}  // namespace
