// Scratch files of the model instance: the matrix, instruction-code and solution files
// that pass between the modelling system and the link. One handle type serves every
// layout; the six-digit scratch file type decides the layout and which optional fields
// the records carry.
//
// Layouts (units digit of the file type): 0 text (6 to 9 too), one record a line, fields
// separated by one blank; 1 and 4 binary, 800-byte records all payload; 2 binary, each
// record framed by the 32-bit integer 792 before and after 792 payload bytes; 3 binary,
// framed by FF and the 32-bit integer 790 before and 790 and FF after 790 payload bytes;
// 5 the data-exchange scratch file, whose records go to the handle's data-exchange object
// (gdutils_vrk.h); the string and memory entries do not take it.
// Binary items are little-endian; an item may run across a record end.
//
// Usage (reading a file, or a buffer through the string entry):
//   std::int32_t rc;
//   gdutils::modfileptr h = gdutils::crmat(rc, filetype, scaleopt, priorityopt, name);
//   if (!h) report(rc);                               // the system's error number
//   // ... record readers of gdutils_records.h; each gives false once the file failed:
//   if (!ok) report(h->errmsg);                       // names the file and line or record
//   (void)gdutils::closemod(h);
//
//   gdutils::modfileptr t = gdutils::parsemat(rc, filetype, 0, 0, bytes, "test");
//
// Usage (writing a file, or a buffer with the memory entry):
//   gdutils::modfileptr w = gdutils::cwcod(rc, filetype, name);
//   ...
//   if (gdutils::closemod(w) != 0) report();          // a failed write or final flush
//   gdutils::modfileptr m = gdutils::memwrite(rc, filetype, "test");
//   std::string bytes = gdutils::closemem(m);
//
// Errors never throw: a reading handle keeps the first problem (malformed or missing
// text number, a binary read past the end, an unknown binary code) in `failed` and
// `errmsg`; later reads give zeros. A writing handle keeps the first failed write and
// later writes do nothing; closemod returns it.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "frame/q5utils.h"

namespace scrvrk {
class tscratchvrk;
}

namespace gdutils {

inline constexpr std::int32_t recordsize = 800;
inline constexpr std::int32_t vrklayout = 5;

// Open result of a negative file type: the system's "Invalid argument".
inline constexpr std::int32_t badfiletype = 22;
// Open result of a data-exchange scratch file that cannot be opened.
inline constexpr std::int32_t vrkopenfailed = 5;

inline constexpr std::string_view openmodfor = "*** OpenMod for ";
inline constexpr std::string_view openmodfailed = " failed: ";
inline constexpr std::string_view vrknotavailable =
    "data-exchange scratch files (file type 5) are read and written as files only";
inline constexpr std::string_view cannotwritevrkcode =
    "*** Cannot write VRK instruction scratch file with filetype 5";

// A reading handle takes its file's bytes front to back through one buffer of this
// size, refilled as the records use it up: the memory of a read does not grow with the
// file, and a file cut while it is read only ends early (a record or number cut there is
// reported as any short file is). A record or a number that straddles two fills is
// joined: the unread bytes move to the buffer's front before the next read.
inline constexpr std::size_t readbuffersize = std::size_t{1} << 16;

// One open scratch file, for reading or for writing. Each field belongs to one of four
// parts: both sides (the file type and what it asks of the records, the file, the first
// problem), the record of the binary layouts (both sides), the reading side (in) and the
// writing side (out).
struct tmodfile {
  tmodfile() = default;
  ~tmodfile();
  tmodfile(const tmodfile&) = delete;
  tmodfile& operator=(const tmodfile&) = delete;

  // ---- both sides ----
  q5rt::sstr name;
  std::int32_t openrc = 0;
  bool reading = false;  // the side: in when true, else out
  // The file type and what its digits and the open ask of the records.
  std::int32_t filetype = 0;
  std::int32_t layout = 0;
  std::int32_t scales = 0;
  bool duals = false;
  bool nzcount = false;
  bool scalevalues = false;
  bool scaledsol = false;
  bool matches = false;
  bool priority = false;
  bool slacks = false;
  // undefined, not available, +infinity, -infinity, epsilon, acronym base.
  std::array<double, 6> specials{};
  // The file: a reader's in every layout but 5, a writer's in the binary layouts.
  q5rt::untypedfile binary;
  std::unique_ptr<scrvrk::tscratchvrk> vrk;  // layout 5
  // Layout 5: where the solution file's head and tail and its records stand.
  std::int32_t htcounter = 0;
  bool rowsdone = false;
  bool pasthead = false;
  // The first problem of the file.
  bool failed = false;
  q5rt::sstr errmsg;

  // ---- the binary layouts, both sides ----
  // The record at hand, framing and payload: a reader loads it whole from in's bytes, a
  // writer fills it and writes it whole. The payload is bytes first..last (0-based).
  struct binaryrecord {
    std::array<unsigned char, recordsize> bytes{};
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t payload = 0;             // last - first + 1
    std::int32_t pos = 0;                 // next byte of bytes
    std::array<unsigned char, 8> cell{};  // the item moved by wrbuf / rdbuf
  } record;

  // ---- reading ----
  // The bytes at hand and the cursor in them. A file's (in `binary`) pass through buffer;
  // a string entry's stand in bytes whole, or come through buffer from feed.
  struct readside {
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::string_view bytes;
    std::size_t pos = 0;       // next byte of bytes (binary: the next record's first)
    std::string_view feed;     // bytes of a string entry still to come
    bool end = true;           // no bytes are still to come
    std::int64_t size = -1;    // the bytes of the file at the open; -1 unknown (a pipe)
    std::int32_t line = 1;     // text: line being read
    std::int64_t records = 0;  // binary: records loaded
    // Binary: a last record that the file's end cuts is read with zeros behind its bytes
    // and without a failure (a reader that finds the cut itself).
    bool zerofill = false;
  } in;

  // ---- writing ----
  // To a file (text layout through text, binary layouts through binary) or into memory.
  struct writeside {
    q5rt::textfile text;
    bool createnew = false;  // a new file only (cwcodnew)
    int descriptor = -1;     // open already: written through, never opened by name (cwsolthrough)
    bool tomemory = false;
    std::string memory;
    bool linestart = true;  // text: no blank before the next field
    std::int32_t iorc = 0;  // the first failed write or close
  } out;

  [[nodiscard]] bool istext() const { return layout == 0; }
};

using modfileptr = std::unique_ptr<tmodfile>;

// ---- opening and closing ----

// The common open: a handle, or none with the open result in rc (the system's error
// number; badfiletype for a negative file type, vrkopenfailed for layout 5).
[[nodiscard]] modfileptr openmod(std::int32_t& rc, bool reading, std::int32_t filetype,
                                 std::string_view name);
// Solution file (the scaled-solution flag follows scales digit 3).
[[nodiscard]] modfileptr crsol(std::int32_t& rc, std::int32_t filetype, std::string_view name);
[[nodiscard]] modfileptr cwsol(std::int32_t& rc, std::int32_t filetype, std::string_view name);
// As cwsol, written through fd, a descriptor open for writing that the handle takes over
// (closed with it, or at once when no handle comes back), never opened by name again: for a
// file that its opener has judged (a named pipe whose reader that open found). A regular file
// is emptied, anything else written as it is. Only where bydescriptor.
[[nodiscard]] modfileptr cwsolthrough(std::int32_t& rc, std::int32_t filetype,
                                      std::string_view name, int fd);
// True when a writer of the file type can write through a descriptor: every layout but 5,
// whose data-exchange library opens its files by name alone.
[[nodiscard]] bool bydescriptor(std::int32_t filetype);
// The file that a handle open for writing writes, viewed (q5utils::q5viewopen), for a removal
// after a failed write that must take that file alone; kind none in layout 5 and in memory.
[[nodiscard]] q5utils::nameview viewwritten(const tmodfile& h);
// True when the file type's files are text (layouts 0 and 6 to 9), which open with retries.
[[nodiscard]] bool textlayout(std::int32_t filetype);
// Instruction-code file. Writing refuses layout 5: the message cannotwritevrkcode on
// standard output and no handle (rc vrkopenfailed).
[[nodiscard]] modfileptr crcod(std::int32_t& rc, std::int32_t filetype, std::string_view name);
[[nodiscard]] modfileptr cwcod(std::int32_t& rc, std::int32_t filetype, std::string_view name);
// As cwcod for a file that the run creates for itself: a new file only (no link followed);
// a name where anything stands fails with EEXIST.
[[nodiscard]] modfileptr cwcodnew(std::int32_t& rc, std::int32_t filetype, std::string_view name);
// Matrix file; the scale-values and priority flags follow the scales digit and options.
[[nodiscard]] modfileptr crmat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                               std::int32_t priorityopt, std::string_view name);
[[nodiscard]] modfileptr cwmat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                               std::int32_t priorityopt, std::string_view name);

// String entries: reading handles over data, which must outlive the handle; name is used
// in messages only.
[[nodiscard]] modfileptr parsemod(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                                  std::string_view name);
[[nodiscard]] modfileptr parsecod(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                                  std::string_view name);
[[nodiscard]] modfileptr parsemat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                                  std::int32_t priorityopt, std::string_view data,
                                  std::string_view name);
[[nodiscard]] modfileptr parsesol(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                                  std::string_view name);
// A reading handle over data whose bytes come through a buffer of buffersize bytes (at
// least recordsize), as a file's do: the seam that puts fills anywhere in a record.
[[nodiscard]] modfileptr parsefed(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                                  std::string_view name, std::size_t buffersize);
// A writing handle whose bytes collect in memory (closemem hands them over); set the
// matrix or solution flags with setmatflags / setsolflags as the file opens do.
[[nodiscard]] modfileptr memwrite(std::int32_t& rc, std::int32_t filetype, std::string_view name);
void setmatflags(tmodfile& h, std::int32_t scaleopt, std::int32_t priorityopt);
void setsolflags(tmodfile& h);

// Finishes the file (a binary writer writes its last, zero-filled record when it holds
// anything new), closes it and releases the handle. 0, or the system's error number of
// the first failed write or close of a writing handle. No handle: 0.
[[nodiscard]] std::int32_t closemod(modfileptr& h);
// The same for a handle of memwrite: its bytes.
[[nodiscard]] std::string closemem(modfileptr& h);

// ---- binary items, through the transfer cell ----

// Appends the first size (1, 2, 4 or 8) bytes of the cell.
void wrbuf(tmodfile& h, int size);
// Reads size (1, 2, 4 or 8) bytes into the cell; zeros past the end (and h fails). A
// reading handle starts behind its last payload byte, so the first item loads record 1.
void rdbuf(tmodfile& h, int size);
namespace detail {
void wrcross(tmodfile& h, std::uint64_t bits, int size);  // through the cell
[[nodiscard]] std::uint64_t rdcross(tmodfile& h, int size);
[[nodiscard]] double nonfinite(const tmodfile& h, double v);

// An item that fits into the current record moves in one step; others through the cell.
template <int N>
inline void wrle(tmodfile& h, std::uint64_t bits) {
  tmodfile::binaryrecord& r = h.record;
  if (r.pos + (N - 1) > r.last || h.reading) return wrcross(h, bits, N);
  unsigned char* p = &r.bytes[static_cast<std::size_t>(r.pos)];
  for (int i = 0; i < N; ++i) p[i] = static_cast<unsigned char>(bits >> (8 * i));
  r.pos += N;
}
template <int N>
[[nodiscard]] inline std::uint64_t rdle(tmodfile& h) {
  tmodfile::binaryrecord& r = h.record;
  if (r.pos + (N - 1) > r.last || !h.reading) return rdcross(h, N);
  const unsigned char* p = &r.bytes[static_cast<std::size_t>(r.pos)];
  std::uint64_t bits = 0;
  for (int i = 0; i < N; ++i) bits |= std::uint64_t{p[i]} << (8 * i);
  r.pos += N;
  return bits;
}
}  // namespace detail

// Typed items, little-endian.
inline void wri8(tmodfile& h, std::int32_t v) { detail::wrle<1>(h, static_cast<std::uint32_t>(v)); }
inline void wri16(tmodfile& h, std::int32_t v) {
  detail::wrle<2>(h, static_cast<std::uint32_t>(v));
}
inline void wri32(tmodfile& h, std::int32_t v) {
  detail::wrle<4>(h, static_cast<std::uint32_t>(v));
}
inline void wrr8(tmodfile& h, double v) { detail::wrle<8>(h, std::bit_cast<std::uint64_t>(v)); }
// 0..255
[[nodiscard]] inline std::int32_t rdu8(tmodfile& h) {
  return static_cast<std::int32_t>(detail::rdle<1>(h));
}
// -128..127
[[nodiscard]] inline std::int32_t rdi8(tmodfile& h) {
  return static_cast<std::int8_t>(detail::rdle<1>(h));
}
[[nodiscard]] inline std::int32_t rdi16(tmodfile& h) {
  return static_cast<std::int16_t>(detail::rdle<2>(h));
}
[[nodiscard]] inline std::int32_t rdi32(tmodfile& h) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(detail::rdle<4>(h)));
}
// A double: NaN reads as undefined, -infinity as minus infinity, +infinity as plus
// infinity (the handle's special values).
[[nodiscard]] inline double rdr8(tmodfile& h) {
  const double v = std::bit_cast<double>(detail::rdle<8>(h));
  return std::isfinite(v) ? v : detail::nonfinite(h, v);
}

// ---- text items ----
// Writing: fields are separated by one blank; wrtxeol ends the record's line.
void wrtxint(tmodfile& h, std::int64_t v);
void wrtxreal(tmodfile& h, double v);               // the short number text
void wrtxline(tmodfile& h, std::string_view text);  // a whole line
void wrtxeol(tmodfile& h);
// Reading: numbers skip white space and line ends; a missing or malformed number fails
// the handle and gives 0. The runtime's Val rules; at most 255 characters a number. A real
// beyond the doubles reads as rdr8 maps infinities: plus or minus infinity.
[[nodiscard]] std::int32_t rdtxint(tmodfile& h);
[[nodiscard]] double rdtxreal(tmodfile& h);
// Skips the rest of the line and its line end.
void rdtxeol(tmodfile& h);
// True when no byte is left.
[[nodiscard]] bool rdtxeof(tmodfile& h);
// True when the unread text starts with text (nothing is consumed).
[[nodiscard]] bool rdtxlookingat(tmodfile& h, std::string_view text);

// True when nothing is left to read but white space (text) or the zero fill behind the
// last item of the current record (binary); reads the rest of the file.
[[nodiscard]] bool rdnothingleft(tmodfile& h);

// Fails the handle with "<name>: <text>" (with ", line N" for text, ", record N" for
// binary) unless it failed before. Gives false.
bool fail(tmodfile& h, std::string_view text);

}  // namespace gdutils
