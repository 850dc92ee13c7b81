// SPDX-License-Identifier: GPL-3.0-or-later
// File lists on the desktop's clipboard, with xclip as the other program: the list this
// program puts is what xclip reads as a list of file addresses, and a list xclip puts is what
// this program reads back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <cwchar>
#include <filesystem>
#include <string>

#include "klu/shell/files/clipboard_files.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/xclip_run.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::string_literals;

constexpr int kWaitMs = 15000;  // only a failing test waits this long

using kelvo::test::RunXclip;

// A multi-string up to and with its closing empty text.
std::wstring MultiString(const wchar_t* list) {
  std::wstring text;
  for (const wchar_t* name = list; name && *name; name += std::wcslen(name) + 1) text += std::wstring(name) + L'\0';
  return list ? text + L'\0' : text;
}

class DesktopClipboardFiles : public testing::Test {
 protected:
  kp::ui::qt_host::Scope host_;
};

TEST_F(DesktopClipboardFiles, AnotherProgramReadsTheFilesThisProgramPuts) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("clip");
  const std::wstring first = kp::Utf8ToWide((folder / "a b.jpg").string());
  const std::wstring second = kp::Utf8ToWide((folder / "\xc3\xa9t\xc3\xa9.tif").string());
  ASSERT_TRUE(PutFilesOnClipboard((first + L'\0' + second + L'\0' + L'\0').c_str()));
  const QString list =
      QString::fromUtf8(RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                  QStringLiteral("-t"), QStringLiteral("text/uri-list")}));
  const QStringList lines = list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << list.toStdString();
  EXPECT_EQ(lines[0].toStdString(), "file://" + (folder / "a%20b.jpg").string());
  EXPECT_EQ(lines[1].toStdString(), "file://" + (folder / "%C3%A9t%C3%A9.tif").string());
}

TEST_F(DesktopClipboardFiles, TheFilesAnotherProgramPutsComeBackAsAList) {
  // xclip keeps serving the clipboard in the background until another owner takes it.
  RunXclip({QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("text/uri-list")},
           QByteArray("file:///photos/one.jpg\r\nfile:///photos/two%20words.png\r\n"));
  // Until the desktop tells this process of the new owner, the clipboard holds what it was.
  const std::wstring expected = L"/photos/one.jpg\0/photos/two words.png\0\0"s;
  std::wstring read;
  const QDeadlineTimer deadline(kWaitMs);
  while (read != expected && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    wchar_t* list = GetClipboardFileList();
    read = MultiString(list);
    delete[] list;
  }
  EXPECT_EQ(read, expected);
}

}  // namespace
