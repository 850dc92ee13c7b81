// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the XML document arbitrary text and then a script of cursor moves, finds, edits and
// removals: nothing may fail or read outside the text. The input is the document's UTF-8 text,
// a zero byte, then one byte per script step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/xml_document.h"
#include "platform/win/text.h"

namespace {

// Splits the input at its first zero byte, gives the part before it to SetDoc and passes each
// later byte to Step in order. All steps act on one document, so what one byte edits decides what
// later bytes find. No answer is checked; a run is good when it reaches its end.
const wchar_t* const kNames[] = {nullptr, L"", L"a", L"b", L"?xml", L"x y"};
const wchar_t* const kTexts[] = {L"", L"t", L"<&>\"'", L"]]>", L"-->"};

void Step(CEDOMW& doc, uint8_t op) {
  const wchar_t* name = kNames[(op >> 5) % std::size(kNames)];
  const wchar_t* text = kTexts[(op >> 5) % std::size(kTexts)];
  // The low five bits pick the call, the top three its arguments. Byte 72 is 2 * 32 + 8, so it
  // calls SetAttrib with the entries at index 2. The modulo wraps the lists: top bits of 6 give
  // the null name again.
  switch (op & 31) {
    case 0: doc.ResetPos(); break;
    case 1: doc.IntoElem(); break;
    case 2: doc.OutOfElem(); break;
    case 3: doc.FindElem(name); break;
    case 4: doc.FindChildElem(name); break;
    // Top bits of 0 stand for 254, the kinds of bits 1 to 7 together; top bits of 3 ask for kind 1
    // << 3, which is 8.
    case 5: doc.FindNode(op >> 5 ? 1 << (op >> 5) : 254); break;
    case 6: doc.GetData(); doc.GetChildData(); doc.GetTagName(); doc.GetChildTagName(); break;
    case 7: doc.GetAttrib(name); doc.GetAttribName(op >> 5); doc.GetChildAttrib(name); break;
    case 8: doc.SetAttrib(name, text); break;
    case 9: doc.SetChildAttrib(name, text); break;
    case 10: doc.RemoveAttrib(name); break;
    case 11: doc.RemoveChildAttrib(name); break;
    case 12: doc.SetData(text, op & 32); break;
    case 13: doc.SetChildData(text, op & 64); break;
    case 14: doc.AddElem(name, text); break;
    case 15: doc.InsertElem(name); break;
    case 16: doc.AddChildElem(name, text); break;
    case 17: doc.InsertChildElem(name, text); break;
    case 18: doc.AddNode(1 << (op >> 5), text); break;
    case 19: doc.InsertNode(1 << (op >> 5), text); break;
    case 20: doc.RemoveElem(); break;
    case 21: doc.RemoveNode(); break;
    case 22: doc.RemoveChildElem(); break;
    case 23: doc.AddHeader(); break;
    case 24: doc.ResetMainPos(); break;
    case 25: doc.ResetChildPos(); break;
    case 26: doc.FindSetData(name, text, 0); break;
    default: doc.FindGetData(name); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  CEDOMW doc;
  doc.SetDoc(kp::Utf8ToWide(input.substr(0, split)));
  // With no zero byte, substr has already taken the whole input as the document, and there is no
  // script.
  if (split == std::string::npos) return 0;
  for (size_t i = split + 1; i < input.size(); ++i) Step(doc, static_cast<uint8_t>(input[i]));
  doc.GetSaveSizeMax();
  return 0;
}
