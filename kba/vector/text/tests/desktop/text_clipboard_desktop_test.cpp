// SPDX-License-Identifier: GPL-3.0-or-later
// The text editor's clipboard on the desktop: a selection copied here is read by xclip as
// UTF-8 text with CR LF line ends, and text that xclip put there is pasted as paragraphs.
#include <QByteArray>
#include <QStringList>

#include "kba/text_data.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/xclip_run.h"

namespace {

class DesktopTextClipboard : public kelvo::test::TextFixture {
 protected:
  kp::ui::qt_host::Scope host_;
};

std::vector<std::wstring> Texts(COrvTextEngine* engine) {
  std::vector<std::wstring> out(1);
  for (const TextChar& c : engine->Chars()) {
    out.back().push_back(c.code);
    if (c.code == 13) out.emplace_back();
  }
  return out;
}

TEST_F(DesktopTextClipboard, CopiesToAndPastesFromAnotherProgram) {
  const uint32_t font = Font("DejaVu Sans", 12);
  COrvTextEngine* engine = Engine();
  Load(engine, Frame(200000, 50000), Paragraph(0, 1.0f, font), font, {L"Gr\u00fc\u00dfe aus\r", L"Zeile zwei"});
  ASSERT_EQ(engine->Layout(), S_OK);
  IOrvTextEditor* editor = nullptr;
  ASSERT_EQ(engine->GetEditor(&editor), S_OK);
  // "Grüße aus", its mark and "Ze".
  ASSERT_EQ(editor->TextStart(FALSE), S_OK);
  for (int i = 0; i < 12; ++i) ASSERT_EQ(editor->CharRight(TRUE), S_OK);
  ASSERT_EQ(editor->Copy(FALSE), S_OK);
  const QByteArray copied = kelvo::test::RunXclip(
      {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
       QStringLiteral("UTF8_STRING")});
  EXPECT_EQ(copied.toStdString(), "Gr\xc3\xbc\xc3\x9f" "e aus\r\nZe");
  // Another program's text replaces the selection; its line ends become paragraphs.
  const QByteArray theirs("eins\nzwei \xe2\x82\xac");
  kelvo::test::RunXclip({QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, theirs);
  // xclip takes the clipboard from a child of its own, a moment after it returns.
  for (int i = 0; i < 100 && kelvo::test::RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"),
                                                     QStringLiteral("clipboard")}) != theirs;
       ++i) {
  }
  EXPECT_EQ(editor->Paste(TRUE), S_OK);
  ASSERT_EQ(editor->Paste(FALSE), S_OK);
  EXPECT_EQ(Texts(engine), (std::vector<std::wstring>{L"eins\r", L"zwei \u20acile zwei"}));
  editor->Release();
  engine->Release();
}

}  // namespace
