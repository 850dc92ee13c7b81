// SPDX-License-Identifier: GPL-3.0-or-later
// An XMP packet as a file held it, parsed on first use, with typed access to its properties
// over the XMP toolkit (Exempi). Property texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kba/metadata/side_files.h"
#include "platform/win/types.h"

struct _Xmp;

// The namespace of the suite's own properties. The host is under the ".invalid" top-level
// domain, which is reserved and never resolves, so the URI can be nobody else's.
inline constexpr char kKelvoXmpNamespace[] = "http://ns.kelvo.invalid/1.0/";
inline constexpr char kKelvoXmpPrefix[] = "kelvo";
// The namespace of the TIFF properties (tiff:Orientation and the like).
inline constexpr char kXmpTiffNamespace[] = "http://ns.adobe.com/tiff/1.0/";

// Starts the XMP layer and registers the suite's namespace; false when the toolkit cannot
// start. Any other use of the layer starts it as well. The toolkit stays started until the
// process ends, because packets held by images may outlive the library's stop; calling it
// again is harmless.
bool KXMPInit();
// Makes the layer's namespace registry at the library's start, without starting the toolkit
// (its first use does).
void KXMPPrepare();
// Forgets the namespaces registered for custom fields (the toolkit keeps its own table, and
// the suite's namespace stays).
void KXMPDone();
// Registers a namespace with its preferred prefix and answers the prefix in use (the toolkit
// picks another one when the preferred prefix names another namespace); empty on failure.
std::string KimXMPRegisterNamespace(const std::string& uri, const std::string& prefix);
// The namespaces registered through KimXMPRegisterNamespace since the last KXMPDone, as
// URI and prefix pairs.
std::vector<std::pair<std::string, std::string>> KimXMPRegisteredNamespaces();

// A rational of XMP text: "n/d", an integer or a decimal number ("2.8" is 28/10; fraction
// digits past nine are dropped), either with a sign. False for other texts and denominator 0.
bool KimXMPParseRational(std::string_view text, int64_t& numerator, int64_t& denominator);

// Kinds of XMP arrays: unordered (bag), ordered (seq) and alternatives (alt).
enum class KimXMPArray { kBag, kSeq, kAlt };

struct KimXMPData {
  KimXMPData() = default;
  KimXMPData(const KimXMPData& other);
  KimXMPData& operator=(const KimXMPData& other);
  ~KimXMPData();

  // A new packet keeping a copy of `length` bytes; null when memory fails or the length is
  // negative.
  static std::unique_ptr<KimXMPData> Create(const BYTE* bytes, int32_t length);

  // Empties the record: the parsed tree, the bytes and the side-car record go; the record
  // itself stays.
  void Free();
  // Takes a copy of the bytes as the packet: 1; 0 for null bytes or a length of 0 or less,
  // which leave the record unchanged.
  int SetRawPacket(const BYTE* bytes, int length);

  // Makes sure the parsed tree exists (parsing the bytes, or starting an empty tree when there
  // are none); a TIFF orientation property in it is set to 1, since the pixels are written as
  // they are shown. From then on the packet serialises from the tree. Bytes that the toolkit
  // cannot parse (read as an empty tree) or would not write back whole (shared RDF nodes) are
  // kept as they are, never replaced. False when memory fails.
  bool Parse();
  // The serialised packet: 1 with its bytes; 0 and no bytes when it is longer than `limit` or
  // cannot be serialised. A packet that was only read (never parsed by Parse nor changed)
  // answers its own bytes.
  int Serialize(std::vector<BYTE>& bytes, uint32_t limit) const;
  // The packet as a side-car file holds it: a changed tree without the packet wrapper, else
  // the bytes as they were read. False when it cannot be serialised.
  bool SerializeSideFile(std::vector<BYTE>& bytes) const;

  // Typed access to one property of namespace `ns`. Reading parses the bytes when needed but
  // changes nothing; getters answer false when the property is absent or not of the form.
  // Setters answer false when the toolkit refuses the value or the packet's bytes are kept as
  // they are (see Parse).
  bool Has(const char* ns, const char* name) const;
  bool GetText(const char* ns, const char* name, std::string& value) const;
  bool SetText(const char* ns, const char* name, std::string_view value);
  bool Remove(const char* ns, const char* name);
  // Removes every property of the namespace; false when there was none (or the packet's bytes
  // are kept as they are).
  bool RemoveNamespace(const char* ns);
  // The "x-default" item of a language alternative.
  bool GetLangAlt(const char* ns, const char* name, std::string& value) const;
  bool SetLangAlt(const char* ns, const char* name, std::string_view value);
  // The items of an array (a simple property reads as a list of one).
  bool GetList(const char* ns, const char* name, std::vector<std::string>& values) const;
  bool SetList(const char* ns, const char* name, const std::vector<std::string>& values, KimXMPArray kind);
  // ISO 8601 dates ("YYYY", "YYYY-MM", "YYYY-MM-DD", with "Thh:mm", ":ss" and a fraction) as
  // a FILETIME of the wall-clock time they state; a zone is left aside, as EXIF dates keep
  // local time. Written as "YYYY-MM-DDThh:mm:ss" (with ".fff" when there are milliseconds).
  bool GetDate(const char* ns, const char* name, FILETIME& time) const;
  bool SetDate(const char* ns, const char* name, const FILETIME& time);
  bool GetInteger(const char* ns, const char* name, int32_t& value) const;
  bool SetInteger(const char* ns, const char* name, int32_t value);
  bool GetRational(const char* ns, const char* name, int64_t& numerator, int64_t& denominator) const;
  bool SetRational(const char* ns, const char* name, int64_t numerator, int64_t denominator);
  // The TIFF orientation property as an integer; 0 when absent or not a number.
  int GetOrientation() const;
  // Whether the toolkit could parse the packet's bytes (a packet without bytes can).
  bool Readable() const;

  std::vector<BYTE> packet;  // the bytes as the file held them
  // The side-car file the packet was read from, or null.
  std::unique_ptr<KimSideFileRecord> side_file;

 private:
  struct TreeDeleter {
    void operator()(_Xmp* tree) const;
  };
  // The parsed tree, made on first use; null when memory fails. The caller holds lock_.
  _Xmp* Tree() const;
  // Runs a change on the tree and marks the packet changed; false when there is no tree or
  // the change failed.
  template <typename Change>
  bool Modify(Change change);
  // Runs a reading of the tree; false when there is no tree or the reading failed.
  template <typename Reading>
  bool Read(Reading reading) const;
  bool SerializeWith(uint32_t options, std::vector<BYTE>& bytes, uint32_t limit) const;

  mutable std::mutex lock_;
  mutable std::unique_ptr<_Xmp, TreeDeleter> tree_;
  bool changed_ = false;             // the tree, not the bytes, is the packet's content
  // The bytes did not parse, or hold what the toolkit would not write back whole; they are
  // kept as they are and take no change.
  mutable bool keep_bytes_ = false;
  mutable bool unparsed_ = false;  // the bytes did not parse
};

using CXMPPacket = KimXMPData;
