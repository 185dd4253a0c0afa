// Scratch-file handles: opening, the record of the binary layouts, the item
// primitives of both layouts and closing.
#include "instance/gdutils_scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "frame/gfileopen.h"
#include "frame/q5rtnum.h"
#include "frame/strutilx_numbers.h"
#include "instance/gdutils_vrk.h"
#include "instance/zlmconf.h"
#include "instance/zlmspecs.h"

namespace gdutils {

namespace {

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// Payload of a record by layout: first and last byte (0-based) and the framing value.
struct framing {
  std::int32_t first;
  std::int32_t last;
};
constexpr framing framingof(std::int32_t layout) {
  switch (layout) {
    case 2:  // 792 in front and behind
      return {4, 795};
    case 3:  // FF, 790 in front; 790, FF behind
      return {5, 794};
    default:  // 1 and 4: all payload
      return {0, recordsize - 1};
  }
}

void putle32(unsigned char* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}

void setframing(tmodfile& h) {
  const framing f = framingof(h.layout);
  tmodfile::binaryrecord& r = h.record;
  r.first = f.first;
  r.last = f.last;
  r.payload = f.last - f.first + 1;
  if (h.layout == 2) {
    putle32(&r.bytes[0], r.payload);
    putle32(&r.bytes[796], r.payload);
  } else if (h.layout == 3) {
    r.bytes[0] = 0xFF;
    putle32(&r.bytes[1], r.payload);
    putle32(&r.bytes[795], r.payload);
    r.bytes[799] = 0xFF;
  }
  r.pos = h.reading ? r.last + 1 : r.first;
}

// The layout of a file type: layouts 6 to 9 are text.
std::int32_t layoutof(std::int32_t filetype) {
  const std::int32_t layout = zlmconf::fttype(filetype);
  return layout >= 6 ? 0 : layout;
}

// A handle with the file type decoded; none for a negative type.
modfileptr newhandle(std::int32_t& rc, bool reading, std::int32_t filetype, std::string_view name) {
  rc = 0;
  if (filetype < 0) {
    rc = badfiletype;
    return nullptr;
  }
  auto h = std::make_unique<tmodfile>();
  h->filetype = filetype;
  h->layout = layoutof(filetype);
  h->duals = zlmconf::ftduals(filetype) != 0;
  h->nzcount = zlmconf::ftnzcount(filetype) != 0;
  h->scales = zlmconf::ftscales(filetype);
  h->slacks = zlmconf::ftslacks(filetype) != 0;
  h->matches = zlmconf::ftmatches(filetype) != 0;
  h->name.assign_cut(name);
  h->reading = reading;
  if (!h->istext() && h->layout != vrklayout) setframing(*h);
  h->specials = {zlmspecs::valund, zlmspecs::valna,  zlmspecs::valpin,
                 zlmspecs::valmin, zlmspecs::valeps, zlmspecs::valacr};
  return h;
}

std::int32_t openfile(tmodfile& h) {
  if (h.layout == vrklayout) return vrk::open(h);
  std::int32_t rc = 0;
  if (h.reading) {
    // A text file gets the retrying open, as every text file the system hands over, and
    // the reads go through that one open: a second open of a pipe would wait for ever for
    // a writer that has written everything and gone.
    if (h.istext()) {
      q5rt::textfile text;
      (void)gfileopen::grreset(h.name, true, text, rc);
      if (rc != 0) return rc;
      h.binary.adopt(text, 1);
    } else {
      h.binary.assign(h.name);
      h.binary.reset(1);
    }
    if (rc = h.binary.ioresult(); rc != 0) return rc;
    struct stat st {};
    if (::fstat(h.binary.handle(), &st) == 0 && S_ISREG(st.st_mode)) h.in.size = st.st_size;
    h.in.buffer = std::make_unique_for_overwrite<char[]>(readbuffersize);
    h.in.capacity = readbuffersize;
    h.in.bytes = {h.in.buffer.get(), 0};
    h.in.end = false;
    return 0;
  }
  if (h.out.descriptor >= 0) {
    const int fd = std::exchange(h.out.descriptor, -1);
    // A regular file is emptied as a rewrite by name empties it; a pipe or device as it is.
    if (const int rc = q5utils::q5emptied(fd); rc != 0) {
      ::close(fd);
      return rc;
    }
    if (h.istext()) {
      h.out.text.assign(h.name);
      h.out.text.adopt_output(fd);
      return h.out.text.ioresult();
    }
    h.binary.assign(h.name);
    h.binary.adopt(fd, recordsize);
    return h.binary.ioresult();
  }
  if (h.istext() && h.out.createnew) {
    h.out.text.assign(h.name);
    h.out.text.create();
    return h.out.text.ioresult();
  }
  if (h.istext()) {
    (void)gfileopen::grrewrite(h.name, true, h.out.text, rc);
    return rc;
  }
  h.binary.assign(h.name);
  if (h.out.createnew) {
    h.binary.create(recordsize);
  } else {
    h.binary.rewrite(recordsize);
  }
  return h.binary.ioresult();
}

void failwrite(tmodfile& h, int rc) {
  if (h.out.iorc != 0) return;
  h.out.iorc = rc;
  (void)fail(h, q5rt::iomessage(rc));
}

// Text bytes of a text writer.
void emit(tmodfile& h, std::string_view bytes) {
  if (h.out.iorc != 0) return;
  if (h.out.tomemory) {
    h.out.memory.append(bytes);
    return;
  }
  h.out.text.write(bytes);
  if (const int rc = h.out.text.pending(); rc != 0) failwrite(h, rc);
}

// The record of a binary writer.
void writerecord(tmodfile& h) {
  if (h.out.iorc != 0) return;
  const auto& bytes = h.record.bytes;
  if (h.out.tomemory) {
    h.out.memory.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  std::int32_t done = 0;
  h.binary.blockwrite(bytes.data(), 1, done);
  if (const int rc = h.binary.ioresult(); rc != 0) failwrite(h, rc);
}

void checktextwriter(const tmodfile& h) {
  Q5_ASSERT(!h.reading && h.istext(), "scratch file not open for writing text");
}

std::size_t unread(const tmodfile& h) { return h.in.bytes.size() - h.in.pos; }

// Moves the unread bytes to the front of the read buffer and fills the rest of it from the
// file (or the string entry's feed): false when no byte came. A failed read fails h and
// ends the bytes.
bool more(tmodfile& h) {
  if (h.in.end) return false;
  char* const buf = h.in.buffer.get();
  const std::size_t kept = unread(h);
  std::memmove(buf, h.in.bytes.data() + h.in.pos, kept);
  std::size_t got = 0;
  if (h.binary.is_open()) {
    std::int32_t done = 0;
    const auto want = static_cast<std::int32_t>(h.in.capacity - kept);
    h.binary.blockread(buf + kept, want, done);
    got = static_cast<std::size_t>(std::max(done, 0));
    if (const int rc = h.binary.ioresult(); rc != 0) (void)fail(h, q5rt::iomessage(rc));
    h.in.end = h.failed || done < want;
  } else {
    got = std::min(h.in.capacity - kept, h.in.feed.size());
    std::memcpy(buf + kept, h.in.feed.data(), got);
    h.in.feed.remove_prefix(got);
    h.in.end = h.in.feed.empty();
  }
  h.in.bytes = {buf, kept + got};
  h.in.pos = 0;
  return got > 0;
}

// At least n unread bytes (n at most the buffer's size), unless the file ends before.
bool ensure(tmodfile& h, std::size_t n) {
  if (unread(h) < n) (void)more(h);
  return unread(h) >= n;
}

// The next record from the bytes at hand; past the end the payload is zeros and h fails.
void loadrecord(tmodfile& h) {
  tmodfile::binaryrecord& r = h.record;
  ++h.in.records;
  if (ensure(h, recordsize)) {
    std::memcpy(r.bytes.data(), h.in.bytes.data() + h.in.pos, recordsize);
    h.in.pos += recordsize;
  } else {
    std::fill(r.bytes.begin() + r.first, r.bytes.begin() + r.last + 1, 0);
    if (h.in.pos < h.in.bytes.size()) {
      if (h.in.zerofill) {
        std::memcpy(r.bytes.data(), h.in.bytes.data() + h.in.pos, unread(h));
      } else {
        (void)fail(h, "incomplete record at the end of the file");
      }
      h.in.pos = h.in.bytes.size();
    } else {
      (void)fail(h, "read past the end of the file");
    }
  }
  r.pos = r.first;
}

void checkdirection(const tmodfile& h, bool reading) {
  Q5_ASSERT(h.reading == reading,
            reading ? "scratch file not open for reading" : "scratch file not open for writing");
}

constexpr std::size_t maxtoken = 255;

// White space within the bytes at hand, skipped with its line ends counted.
[[gnu::always_inline]] inline void skipwhiteathand(tmodfile& h) {
  const std::string_view in = h.in.bytes;
  std::size_t i = h.in.pos;
  while (i < in.size() && q5rt::detail::white_byte(in[i])) {
    if (in[i] == '\n') ++h.in.line;
    ++i;
  }
  h.in.pos = i;
}

// Near the end of the bytes at hand: white space across fills, then the next token's
// bytes at hand. (Out of line: the common case stays small enough to inline.)
[[gnu::noinline]] void skipwhiterefill(tmodfile& h) {
  while (unread(h) == 0 && more(h)) skipwhiteathand(h);
  (void)ensure(h, maxtoken + 1);
}

// The white space in front of the next token, skipped with its line ends counted; then
// the token's bytes at hand: a number cut by the end of the buffer is read whole, and one
// longer than maxtoken is refused all the same. Inlined into every number reader: the
// loop of the text files' common case (4 % of a text load's instructions).
[[gnu::always_inline]] inline void skipwhite(tmodfile& h) {
  skipwhiteathand(h);
  if (unread(h) <= maxtoken) skipwhiterefill(h);
}

// The next number token; empty at the end of the text.
std::string_view nexttoken(tmodfile& h) {
  skipwhite(h);
  const std::string_view in = h.in.bytes;
  const std::size_t i = h.in.pos;
  std::size_t j = i;
  while (j < in.size() && !q5rt::detail::white_byte(in[j])) ++j;
  h.in.pos = j;
  return in.substr(i, j - i);
}

// The token of the next number, or false with the handle failed.
bool numbertoken(tmodfile& h, std::string_view& token) {
  Q5_ASSERT(h.reading && h.istext(), "scratch file not open for reading text");
  if (h.failed) return false;
  token = nexttoken(h);
  if (token.empty()) return fail(h, q5rt::iomessage(q5rt::iocode::eof_read));
  if (token.size() > maxtoken) return fail(h, q5rt::iomessage(q5rt::iocode::bad_number));
  return true;
}

}  // namespace

tmodfile::~tmodfile() {
  if (out.descriptor >= 0) ::close(out.descriptor);
}

bool fail(tmodfile& h, std::string_view text) {
  if (h.failed) return false;
  h.failed = true;
  if (h.reading && h.istext()) {
    h.errmsg = q5rt::concat(h.name, ", line ", strutilx::inttostrw(h.in.line, 0), ": ", text);
  } else if (h.reading) {
    h.errmsg = q5rt::concat(h.name, ", record ", strutilx::inttostrw(h.in.records, 0), ": ", text);
  } else {
    h.errmsg = q5rt::concat(h.name, ": ", text);
  }
  return false;
}

// ---- opening ----

namespace {

modfileptr openhandle(std::int32_t& rc, modfileptr h) {
  if (!h) return nullptr;
  rc = openfile(*h);
  h->openrc = rc;
  if (rc != 0) return nullptr;
  return h;
}

modfileptr writecode(std::int32_t& rc, std::int32_t filetype, std::string_view name,
                     bool createnew) {
  if (filetype >= 0 && zlmconf::fttype(filetype) == vrklayout) {
    q5rt::output().writeln(cannotwritevrkcode);
    rc = vrkopenfailed;
    return nullptr;
  }
  modfileptr h = newhandle(rc, false, filetype, name);
  if (h) h->out.createnew = createnew;
  return openhandle(rc, std::move(h));
}

}  // namespace

modfileptr openmod(std::int32_t& rc, bool reading, std::int32_t filetype, std::string_view name) {
  return openhandle(rc, newhandle(rc, reading, filetype, name));
}

void setmatflags(tmodfile& h, std::int32_t scaleopt, std::int32_t priorityopt) {
  switch (h.scales) {
    case 1:  // as the options ask
      h.scalevalues = scaleopt != 0;
      h.priority = priorityopt != 0;
      break;
    case 2:  // always both
    case 3:
      h.scalevalues = true;
      h.priority = true;
      break;
    default:
      h.scalevalues = false;
      h.priority = priorityopt != 0;
      break;
  }
}

void setsolflags(tmodfile& h) { h.scaledsol = h.scales == 3; }

namespace {

modfileptr withmatflags(modfileptr h, std::int32_t scaleopt, std::int32_t priorityopt) {
  if (h) setmatflags(*h, scaleopt, priorityopt);
  return h;
}

modfileptr withsolflags(modfileptr h) {
  if (h) setsolflags(*h);
  return h;
}

}  // namespace

modfileptr crsol(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  return withsolflags(openmod(rc, true, filetype, name));
}

modfileptr cwsol(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  return withsolflags(openmod(rc, false, filetype, name));
}

modfileptr cwsolthrough(std::int32_t& rc, std::int32_t filetype, std::string_view name, int fd) {
  modfileptr h = newhandle(rc, false, filetype, name);
  if (!h) {
    ::close(fd);
    return nullptr;
  }
  h->out.descriptor = fd;
  Q5_ASSERT(h->layout != vrklayout, "no descriptor for a data-exchange scratch file");
  return withsolflags(openhandle(rc, std::move(h)));
}

bool bydescriptor(std::int32_t filetype) { return filetype < 0 || layoutof(filetype) != vrklayout; }

q5utils::nameview viewwritten(const tmodfile& h) {
  if (h.layout == vrklayout || h.out.tomemory) return {};
  return q5utils::q5viewopen(h.istext() ? h.out.text.handle() : h.binary.handle());
}

bool textlayout(std::int32_t filetype) { return filetype >= 0 && layoutof(filetype) == 0; }

modfileptr crcod(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  return openmod(rc, true, filetype, name);
}

modfileptr cwcod(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  return writecode(rc, filetype, name, false);
}

modfileptr cwcodnew(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  return writecode(rc, filetype, name, true);
}

modfileptr crmat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                 std::int32_t priorityopt, std::string_view name) {
  return withmatflags(openmod(rc, true, filetype, name), scaleopt, priorityopt);
}

modfileptr cwmat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                 std::int32_t priorityopt, std::string_view name) {
  return withmatflags(openmod(rc, false, filetype, name), scaleopt, priorityopt);
}

namespace {

// The string and memory entries have no data-exchange object to hand the records to.
modfileptr bytehandle(std::int32_t& rc, bool reading, std::int32_t filetype,
                      std::string_view name) {
  modfileptr h = newhandle(rc, reading, filetype, name);
  if (h && h->layout == vrklayout) {
    q5rt::output().writeln(q5rt::concat(openmodfor, name, openmodfailed, vrknotavailable));
    rc = vrkopenfailed;
    return nullptr;
  }
  return h;
}

}  // namespace

modfileptr parsemod(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                    std::string_view name) {
  modfileptr h = bytehandle(rc, true, filetype, name);
  if (!h) return h;
  h->in.bytes = data;
  h->in.size = static_cast<std::int64_t>(data.size());
  return h;
}

modfileptr parsefed(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                    std::string_view name, std::size_t buffersize) {
  modfileptr h = parsemod(rc, filetype, {}, name);
  if (!h) return h;
  h->in.capacity = std::max<std::size_t>(buffersize, recordsize);
  h->in.buffer = std::make_unique_for_overwrite<char[]>(h->in.capacity);
  h->in.bytes = {h->in.buffer.get(), 0};
  h->in.feed = data;
  h->in.end = data.empty();
  h->in.size = static_cast<std::int64_t>(data.size());
  return h;
}

modfileptr parsecod(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                    std::string_view name) {
  return parsemod(rc, filetype, data, name);
}

modfileptr parsemat(std::int32_t& rc, std::int32_t filetype, std::int32_t scaleopt,
                    std::int32_t priorityopt, std::string_view data, std::string_view name) {
  return withmatflags(parsemod(rc, filetype, data, name), scaleopt, priorityopt);
}

modfileptr parsesol(std::int32_t& rc, std::int32_t filetype, std::string_view data,
                    std::string_view name) {
  return withsolflags(parsemod(rc, filetype, data, name));
}

modfileptr memwrite(std::int32_t& rc, std::int32_t filetype, std::string_view name) {
  modfileptr h = bytehandle(rc, false, filetype, name);
  if (h) h->out.tomemory = true;
  return h;
}

namespace {

// Writes the last record of a binary writer and closes the file: the first failed write.
std::int32_t finish(tmodfile& f) {
  if (f.layout == vrklayout) return vrk::close(f);
  if (f.reading) return 0;
  if (tmodfile::binaryrecord& r = f.record; !f.istext() && r.pos > r.first) {
    std::fill(r.bytes.begin() + r.pos, r.bytes.begin() + r.last + 1, 0);
    writerecord(f);
  }
  if (f.out.tomemory) return f.out.iorc;
  if (f.istext()) {
    f.out.text.close();
    if (const int rc = f.out.text.ioresult(); rc != 0) failwrite(f, rc);
  } else {
    f.binary.close();
    if (const int rc = f.binary.ioresult(); rc != 0) failwrite(f, rc);
  }
  return f.out.iorc;
}

}  // namespace

std::int32_t closemod(modfileptr& h) {
  if (!h) return 0;
  const std::int32_t rc = finish(*h);
  h.reset();
  return rc;
}

std::string closemem(modfileptr& h) {
  if (!h) return {};
  (void)finish(*h);
  std::string out = std::move(h->out.memory);
  h.reset();
  return out;
}

// ---- binary items ----

void wrbuf(tmodfile& h, int size) {
  checkdirection(h, false);
  tmodfile::binaryrecord& r = h.record;
  if (r.pos + size - 1 <= r.last) {  // wholly inside the record: one move
    std::memcpy(&r.bytes[static_cast<std::size_t>(r.pos)], r.cell.data(),
                static_cast<std::size_t>(size));
    r.pos += size;
    return;
  }
  for (int i = 0; i < size; ++i) {
    if (r.pos > r.last) {
      writerecord(h);
      r.pos = r.first;
    }
    r.bytes[static_cast<std::size_t>(r.pos++)] = r.cell[static_cast<std::size_t>(i)];
  }
}

void rdbuf(tmodfile& h, int size) {
  checkdirection(h, true);
  tmodfile::binaryrecord& r = h.record;
  if (r.pos + size - 1 <= r.last) {
    std::memcpy(r.cell.data(), &r.bytes[static_cast<std::size_t>(r.pos)],
                static_cast<std::size_t>(size));
    r.pos += size;
    return;
  }
  for (int i = 0; i < size; ++i) {
    if (r.pos > r.last) loadrecord(h);
    r.cell[static_cast<std::size_t>(i)] = r.bytes[static_cast<std::size_t>(r.pos++)];
  }
}

namespace detail {

void tocell(tmodfile& h, std::uint64_t bits, int size) {
  for (int i = 0; i < size; ++i)
    h.record.cell[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
}

std::uint64_t fromcell(const tmodfile& h, int size) {
  std::uint64_t bits = 0;
  for (int i = 0; i < size; ++i)
    bits |= std::uint64_t{h.record.cell[static_cast<std::size_t>(i)]} << (8 * i);
  return bits;
}

void wrcross(tmodfile& h, std::uint64_t bits, int size) {
  tocell(h, bits, size);
  wrbuf(h, size);
}

std::uint64_t rdcross(tmodfile& h, int size) {
  rdbuf(h, size);
  return fromcell(h, size);
}

double nonfinite(const tmodfile& h, double v) {
  if (std::isnan(v)) return h.specials[0];
  return v < 0 ? h.specials[3] : h.specials[2];
}

}  // namespace detail

// ---- text items ----

void wrtxint(tmodfile& h, std::int64_t v) {
  checktextwriter(h);
  q5rt::sstr field;
  if (!h.out.linestart) field.append_cut(' ');
  field.append_cut(strutilx::inttostrw(v, 0));
  h.out.linestart = false;
  emit(h, field.view());
}

void wrtxreal(tmodfile& h, double v) {
  checktextwriter(h);
  char buf[strutilx::dbltostr_maxlen + 1];
  std::size_t n = 0;
  if (!h.out.linestart) buf[n++] = ' ';
  n += strutilx::dbltostr_chars(v, '.', buf + n);
  h.out.linestart = false;
  emit(h, {buf, n});
}

void wrtxline(tmodfile& h, std::string_view text) {
  checktextwriter(h);
  if (!h.out.linestart) wrtxeol(h);
  emit(h, text);
  wrtxeol(h);
}

void wrtxeol(tmodfile& h) {
  checktextwriter(h);
  h.out.linestart = true;
  emit(h, "\n");
}

namespace {

// A plain decimal of at most 9 digits, as Val reads it; false for anything else.
bool plaininteger(std::string_view token, std::int32_t& v) {
  const bool negative = token.front() == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty() || token.size() > 9) return false;
  std::int32_t n = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  v = negative ? -n : n;
  return true;
}

}  // namespace

namespace {

// The common integer token, a plain decimal of at most 9 digits that white space or the
// end follows, read in place; false (nothing consumed but white space) for any other.
bool plainintegerat(tmodfile& h, std::int32_t& v) {
  skipwhite(h);
  const std::string_view in = h.in.bytes;
  std::size_t i = h.in.pos;
  const bool negative = i < in.size() && in[i] == '-';
  if (negative) ++i;
  const std::size_t digits = i;
  std::int32_t n = 0;
  while (i < in.size() && i - digits < 9 && in[i] >= '0' && in[i] <= '9')
    n = n * 10 + (in[i++] - '0');
  // No digit, or a tenth digit or another byte behind the ninth: the general reader's.
  if (i == digits || (i < in.size() && !q5rt::detail::white_byte(in[i]))) return false;
  h.in.pos = i;
  v = negative ? -n : n;
  return true;
}

}  // namespace

std::int32_t rdtxint(tmodfile& h) {
  Q5_ASSERT(h.reading && h.istext(), "scratch file not open for reading text");
  if (h.failed) return 0;
  if (std::int32_t v = 0; plainintegerat(h, v)) return v;
  std::string_view token;
  if (!numbertoken(h, token)) return 0;
  if (std::int32_t v = 0; plaininteger(token, v)) return v;
  std::int32_t code = 0;
  const std::int32_t v = q5rt::Q5_Val_SPD(token, code);
  if (code != 0) return fail(h, q5rt::iomessage(q5rt::iocode::bad_number)), 0;
  return v;
}

namespace {

// The common real token, digits with an optional point and further digits, at most 15
// digits in all, followed by white space or the end: read in place, exact (the digits
// and the power of ten are exact doubles, so one division rounds as the full conversion
// does). False, with nothing consumed, for any other token.
bool plainrealat(tmodfile& h, double& v) {
  constexpr std::size_t maxdigits = 15;  // below 2^53
  const auto& tens = q5rt::exacttens;
  const std::string_view in = h.in.bytes;
  std::size_t i = h.in.pos;
  const bool negative = i < in.size() && in[i] == '-';
  if (negative) ++i;
  std::int64_t m = 0;
  std::size_t digits = 0;
  std::size_t fraction = 0;
  const auto scan = [&](std::size_t& count) {
    const std::size_t start = i;
    while (i < in.size() && in[i] >= '0' && in[i] <= '9' && digits < maxdigits) {
      m = m * 10 + (in[i++] - '0');
      ++digits;
    }
    count = i - start;
  };
  std::size_t whole = 0;
  scan(whole);
  if (whole == 0) return false;
  if (i < in.size() && in[i] == '.') {
    ++i;
    scan(fraction);
    if (fraction == 0) return false;
  }
  if (i < in.size() && !q5rt::detail::white_byte(in[i])) return false;
  const double x = static_cast<double>(m) / tens[fraction];
  v = negative ? -x : x;
  h.in.pos = i;
  return true;
}

}  // namespace

// The real is converted where it stands, the token's end found by the conversion.
double rdtxreal(tmodfile& h) {
  Q5_ASSERT(h.reading && h.istext(), "scratch file not open for reading text");
  if (h.failed) return 0.0;
  skipwhite(h);
  if (h.in.pos >= h.in.bytes.size()) return fail(h, q5rt::iomessage(q5rt::iocode::eof_read)), 0.0;
  if (double v = 0.0; plainrealat(h, v)) return v;
  const char* const first = h.in.bytes.data() + h.in.pos;
  q5rt::real_read r;
  const char* const stop = q5rt::read_real_at(first, h.in.bytes.data() + h.in.bytes.size(), r);
  const std::string_view token(first, static_cast<std::size_t>(stop - first));
  // A point alone (after a sign) reads as 0 without the sign through the token reader.
  if (token.size() <= 2 && token.back() == '.') r = q5rt::convert_real_token(token);
  h.in.pos += token.size();
  if (token.size() > maxtoken || r.status != q5rt::read_status::ok) {
    return fail(h, q5rt::iomessage(q5rt::iocode::bad_number)), 0.0;
  }
  // Beyond the doubles ("1e400"): the special values, as the binary layouts read them.
  return std::isfinite(r.value) ? r.value : detail::nonfinite(h, r.value);
}

void rdtxeol(tmodfile& h) {
  for (;;) {
    // Mostly the last field ends right at the line end: no search then.
    const std::size_t nl = h.in.pos < h.in.bytes.size() && h.in.bytes[h.in.pos] == '\n'
                               ? h.in.pos
                               : h.in.bytes.find('\n', h.in.pos);
    if (nl != std::string_view::npos) {
      h.in.pos = nl + 1;
      ++h.in.line;
      return;
    }
    h.in.pos = h.in.bytes.size();
    if (!more(h)) return;
  }
}

bool rdtxeof(tmodfile& h) { return unread(h) == 0 && !more(h); }

bool rdtxlookingat(tmodfile& h, std::string_view text) {
  (void)ensure(h, text.size());
  return h.in.bytes.substr(h.in.pos).starts_with(text);
}

bool rdnothingleft(tmodfile& h) {
  if (h.istext()) {
    skipwhite(h);
    return rdtxeof(h);
  }
  const tmodfile::binaryrecord& r = h.record;
  for (std::int32_t p = r.pos; p <= r.last; ++p) {
    if (r.bytes[static_cast<std::size_t>(p)] != 0) return false;
  }
  return unread(h) == 0 && !more(h);
}

}  // namespace gdutils
