// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/output_encodings.h"

#include "platform/win/text.h"

// Holds a fixed table of encoding names and Windows code pages, tests whether the system can
// convert to a given code page, and builds the text that shows a table row. The table is not
// filtered by the test, so a row can name a code page that fails on the running system, and a
// caller has to ask about each code page it means to write. A name can stand in several rows and
// so can a code page, so neither one alone identifies a row.
const std::vector<OutputEncoding>& OutputEncodings() {
  // Built on the first call and then shared: callers get a reference to the same vector, and the
  // names point at string literals, so both stay valid for the rest of the run. Rows are returned
  // in the order written here, which is only roughly alphabetical. A new row moves the positions
  // of those after it, which matters to code that holds an index instead of a code page.
  static const std::vector<OutputEncoding> encodings{
      {L"asmo-708", 708}, {L"big5", 950}, {L"cp1025", 21025}, {L"cp1026", 1026}, {L"cp866", 866}, {L"cp870", 870},
      {L"cp875", 875}, {L"cp930", 930}, {L"cp933", 933}, {L"cp935", 935}, {L"cp937", 937}, {L"cp939", 939},
      {L"csiso2022jp", 50221}, {L"dos-720", 720}, {L"dos-862", 862}, {L"ebcdic-cp-us", 37}, {L"euc-cn", 51936},
      {L"euc-jp", 51932}, {L"euc-jp", 20932}, {L"euc-kr", 51949}, {L"gb18030", 54936}, {L"gb2312", 936},
      {L"hz-gb-2312", 52936}, {L"ibm00858", 858}, {L"ibm00924", 20924}, {L"ibm01047", 1047}, {L"ibm01140", 1140},
      {L"ibm01141", 1141}, {L"ibm01142", 1142}, {L"ibm01143", 1143}, {L"ibm01144", 1144}, {L"ibm01145", 1145},
      {L"ibm01146", 1146}, {L"ibm01147", 1147}, {L"ibm01148", 1148}, {L"ibm01149", 1149}, {L"ibm037", 37},
      {L"ibm1026", 1026}, {L"ibm273", 20273}, {L"ibm277", 20277}, {L"ibm278", 20278}, {L"ibm280", 20280},
      {L"ibm284", 20284}, {L"ibm285", 20285}, {L"ibm290", 20290}, {L"ibm297", 20297}, {L"ibm420", 20420},
      {L"ibm423", 20423}, {L"ibm424", 20424}, {L"ibm437", 437}, {L"ibm500", 500}, {L"ibm737", 737}, {L"ibm775", 775},
      {L"ibm850", 850}, {L"ibm852", 852}, {L"ibm855", 855}, {L"ibm857", 857}, {L"ibm860", 860}, {L"ibm861", 861},
      {L"ibm863", 863}, {L"ibm864", 864}, {L"ibm865", 865}, {L"ibm869", 869}, {L"ibm870", 870}, {L"ibm871", 20871},
      {L"ibm880", 20880}, {L"ibm905", 20905}, {L"ibm-thai", 20838}, {L"iso-2022-jp", 50220}, {L"iso-2022-jp", 50222},
      {L"iso-2022-kr", 50225}, {L"iso-8859-1", 28591}, {L"iso-8859-2", 28592}, {L"iso-8859-3", 28593},
      {L"iso-8859-4", 28594}, {L"iso-8859-5", 28595}, {L"iso-8859-6", 28596}, {L"iso-8859-7", 28597},
      {L"iso-8859-8", 28598}, {L"iso-8859-8-i", 38598}, {L"iso-8859-9", 28599}, {L"iso-8859-13", 28603},
      {L"iso-8859-15", 28605}, {L"johab", 1361}, {L"koi8-r", 20866}, {L"koi8-u", 21866}, {L"ks_c_5601-1987", 949},
      {L"macintosh", 10000}, {L"shift_jis", 932}, {L"unicode", 1200}, {L"unicodefffe", 1201}, {L"us-ascii", 20127},
      {L"utf-7", 65000}, {L"utf-8", 65001}, {L"windows-1250", 1250}, {L"windows-1251", 51251},
      {L"windows-1251", 1251}, {L"windows-1252", 1252}, {L"windows-1253", 51253}, {L"windows-1253", 1253},
      {L"windows-1254", 1254}, {L"windows-1255", 1255}, {L"windows-1256", 51256}, {L"windows-1256", 1256},
      {L"windows-1257", 1257}, {L"windows-1258", 1258}, {L"windows-874", 874}, {L"x-cp20001", 20001},
      {L"x-cp20003", 20003}, {L"x-cp20004", 20004}, {L"x-cp20005", 20005}, {L"x-cp20261", 20261},
      {L"x-cp20269", 20269}, {L"x-cp20936", 20936}, {L"x-cp20949", 20949}, {L"x-cp21027", 21027},
      {L"x-cp50227", 50227}, {L"x-cp50229", 50229}, {L"x-ebcdic-arabic", 20420}, {L"x-ebcdic-cp-us-euro", 1140},
      {L"x-ebcdic-cyrillicrussian", 20880}, {L"x-ebcdic-cyrillicserbianbulgarian", 21025},
      {L"x-ebcdic-denmarknorway", 20277}, {L"x-ebcdic-denmarknorway-euro", 1142}, {L"x-ebcdic-finlandsweden", 20278},
      {L"x-ebcdic-finlandsweden-euro", 1143}, {L"x-ebcdic-finlandsweden-euro", 1143}, {L"x-ebcdic-france-euro", 1147},
      {L"x-ebcdic-germany", 20273}, {L"x-ebcdic-germany-euro", 1141}, {L"x-ebcdic-greek", 20423},
      {L"x-ebcdic-greekmodern", 875}, {L"x-ebcdic-hebrew", 20424}, {L"x-ebcdic-icelandic", 20871},
      {L"x-ebcdic-icelandic-euro", 1149}, {L"x-ebcdic-international-euro", 1148}, {L"x-ebcdic-italy", 20280},
      {L"x-ebcdic-italy-euro", 1144}, {L"x-ebcdic-japaneseandjapaneselatin", 50939},
      {L"x-ebcdic-japaneseandkana", 50930}, {L"x-ebcdic-japaneseanduscanada", 50931},
      {L"x-ebcdic-japanesekatakana", 20290}, {L"x-ebcdic-koreanandkoreanextended", 50933},
      {L"x-ebcdic-koreanextended", 20833}, {L"x-ebcdic-simplifiedchinese", 50935}, {L"x-ebcdic-spain", 20284},
      {L"x-ebcdic-spain-euro", 1145}, {L"x-ebcdic-thai", 20838}, {L"x-ebcdic-traditionalchinese", 50937},
      {L"x-ebcdic-turkish", 20905}, {L"x-ebcdic-uk", 20285}, {L"x-ebcdic-uk-euro", 1146}, {L"x-europa", 29001},
      {L"x-chinese-cns", 20000}, {L"x-chinese-eten", 20002}, {L"x-ia5", 20105}, {L"x-ia5-german", 20106},
      {L"x-ia5-norwegian", 20108}, {L"x-ia5-swedish", 20107}, {L"x-iscii-as", 57006}, {L"x-iscii-be", 57003},
      {L"x-iscii-de", 57002}, {L"x-iscii-gu", 57010}, {L"x-iscii-ka", 57008}, {L"x-iscii-ma", 57009},
      {L"x-iscii-or", 57007}, {L"x-iscii-pa", 57011}, {L"x-iscii-ta", 57004}, {L"x-iscii-te", 57005},
      {L"x-mac-arabic", 10004}, {L"x-mac-ce", 10029}, {L"x-mac-croatian", 10082}, {L"x-mac-cyrillic", 10007},
      {L"x-mac-greek", 10006}, {L"x-mac-hebrew", 10005}, {L"x-mac-chinesesimp", 10008}, {L"x-mac-chinesetrad", 10002},
      {L"x-mac-icelandic", 10079}, {L"x-mac-japanese", 10001}, {L"x-mac-korean", 10003}, {L"x-mac-romanian", 10010},
      {L"x-mac-thai", 10021}, {L"x-mac-turkish", 10081}, {L"x-mac-ukrainian", 10017},
  };
  return encodings;
}

// Tries a real conversion of one letter and looks only at whether it produced bytes. A code page
// that is unknown or not installed makes the call return 0, hence false. The UTF-16 rows 1200 and
// 1201 also give false, because this Windows function does not convert to them.
bool IsUsableCodePage(UINT codePage) {
  char bytes[8] = {};
  // The flags have to be 0 and both default-character arguments null: UTF-7 refuses any flag, and
  // UTF-7 and UTF-8 refuse a default character, so other arguments would make usable code pages
  // look missing. For 65001 the letter becomes one byte, and 1 > 0 gives true.
  return ::WideCharToMultiByte(codePage, 0, L"a", 1, bytes, sizeof(bytes), nullptr, nullptr) > 0;
}

// The number in brackets tells rows with the same name apart: the two euc-jp rows become "euc-jp
// [51932]" and "euc-jp   [20932]". The name must not be null, since a std::wstring is constructed
// from it.
std::wstring OutputEncodingText(const OutputEncoding& encoding) {
  return std::wstring(encoding.name) + L"   [" + std::to_wstring(encoding.codePage) + L"]";
}
