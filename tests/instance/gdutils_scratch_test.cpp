/*
 * Tests the gdutils scratch-file layer. A file type's decimal digits pick the text layout or a
 * binary record layout, plus optional record fields. Handles are opened on real files, on memory
 * or on a buffer fed in slices, and are closed with closemod or closemem. Binary items are packed
 * into 800-byte records, and layouts 2 and 3 wrap each record in their own framing. Most tests
 * write through memwrite, take the bytes with closemem and parse them back with parsemod or
 * parsefed, so the two sides can be compared. A failed read sets the handle's failed flag and
 * stores a message in errmsg that names the file and the record or line.
 */
#include "instance/gdutils_scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "frame/gfileopen.h"
#include "instance/gdutils_records.h"
#include "instance/zlmconf.h"
#include "support/testpipe.h"
#include "support/testutil.h"

namespace {

using gdutils::modfileptr;

// Runs body with stdout captured. The q5rt output stream is flushed before the capture ends, so
// text it still buffers lands in the returned string.
std::string capture_output_of(void (*body)()) {
  testing::internal::CaptureStdout();
  body();
  q5rt::output().flush();
  return testing::internal::GetCapturedStdout();
}

// Opens a memory writer named "mem". rc starts at -1, so the EXPECT passes only if memwrite really
// stored 0.
modfileptr writer(std::int32_t filetype) {
  std::int32_t rc = -1;
  modfileptr h = gdutils::memwrite(rc, filetype, "mem");
  EXPECT_EQ(rc, 0);
  return h;
}

// Parses data as a file of the given type that lives in memory, again checking that the stored
// code is 0 and not the initial -1.
modfileptr reader(std::int32_t filetype, std::string_view data) {
  std::int32_t rc = -1;
  modfileptr h = gdutils::parsemod(rc, filetype, data, "mem");
  EXPECT_EQ(rc, 0);
  return h;
}

// Encodes v as four bytes, least significant first. For example, 792 (0x318) gives the bytes 0x18,
// 0x03, 0x00, 0x00. This matches the length words that layout 2 puts around its records.
std::string le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The units digit is the layout, and digits 6 and up fall back to text. The tens digit turns on
// duals, the hundreds nzcount, the thousands gives scales, the ten-thousands slacks and the
// hundred-thousands matches. Any higher digit is ignored. Empty data is enough, because only the
// handle's flags are checked.
TEST(GdutilsScratchFiletype, DigitsDecideLayoutAndFlags) {
  struct row {
    std::int32_t filetype;
    std::int32_t layout;
    bool duals, nzcount, slacks, matches;
    std::int32_t scales;
    const char* why;
  };
  // For example, 1010 gives units 0 (text), tens 1 (duals), hundreds 0 and thousands 1 (scales 1).
  // In 123456 the digit 4 in the hundreds turns nzcount on.
  constexpr row rows[] = {
      {0, 0, false, false, false, false, 0, "text, no optional fields"},
      {1, 1, false, false, false, false, 0, "binary layout 1"},
      {123456, 0, true, true, true, true, 3, "layout 6 is text; every flag on"},
      {9, 0, false, false, false, false, 0, "layout 9 is text"},
      {1010, 0, true, false, false, false, 1, "duals and scales digit 1"},
      {100004, 4, false, false, false, true, 0, "matches only, layout 4"},
      {1000003, 3, false, false, false, false, 0, "a seventh digit is ignored"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const modfileptr h = reader(r.filetype, "");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->layout, r.layout);
    EXPECT_EQ(h->duals, r.duals);
    EXPECT_EQ(h->nzcount, r.nzcount);
    EXPECT_EQ(h->slacks, r.slacks);
    EXPECT_EQ(h->matches, r.matches);
    EXPECT_EQ(h->scales, r.scales);
    // specials[0] and specials[5] hold 1e300 and 1e301 whatever the file type.
    EXPECT_EQ(h->specials[0], 1e300);
    EXPECT_EQ(h->specials[5], 1e301);
  }
  // The zlmconf accessors return the raw digits: fttype gives 6, even though the handle treats
  // that layout as text, and ftslacks gives 2 where the handle only keeps a flag.
  EXPECT_EQ(zlmconf::fttype(123456), 6);
  EXPECT_EQ(zlmconf::ftslacks(123456), 2);
}

// In matrix files the thousands digit, together with the scale and priority options, decides
// whether scales and priorities are stored. Only digit 3 also marks solution files as scaled.
// Digits other than 1 to 3 behave like 0.
TEST(GdutilsScratchFiletype, MatrixAndSolutionFlags) {
  struct row {
    std::int32_t filetype, scaleopt, priorityopt;
    bool scalevalues, priority, scaledsol;
    const char* why;
  };
  constexpr row rows[] = {
      {1000, 1, 0, true, false, false, "digit 1: the scale option"},
      {1000, 0, 1, false, true, false, "digit 1: the priority option"},
      {2000, 0, 0, true, true, false, "digit 2: both always"},
      {3000, 0, 0, true, true, true, "digit 3: both, and scaled solutions"},
      {0, 1, 1, false, true, false, "digit 0: no scales, priorities by option"},
      {4000, 1, 0, false, false, false, "another digit: as 0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    std::int32_t rc = -1;
    const modfileptr m = gdutils::parsemat(rc, r.filetype, r.scaleopt, r.priorityopt, "", "m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->scalevalues, r.scalevalues);
    EXPECT_EQ(m->priority, r.priority);
    const modfileptr s = gdutils::parsesol(rc, r.filetype, "", "s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->scaledsol, r.scaledsol);
  }
}

// A negative type is refused by readers and writers alike with badfiletype. Layout 5 gives
// vrkopenfailed and a printed line instead, because it can only go through named files and never
// through memory.
TEST(GdutilsScratchOpen, RefusesNegativeTypeAndDataExchangeLayout) {
  std::int32_t rc = 0;
  EXPECT_FALSE(gdutils::parsemod(rc, -1, "", "neg"));
  EXPECT_EQ(rc, gdutils::badfiletype);
  EXPECT_FALSE(gdutils::memwrite(rc, -10, "neg"));
  EXPECT_EQ(rc, gdutils::badfiletype);

  EXPECT_EQ(capture_output_of([] {
              std::int32_t code = 0;
              EXPECT_FALSE(gdutils::parsemod(code, 5, "", "model.vrk"));
              EXPECT_EQ(code, gdutils::vrkopenfailed);
            }),
            "*** OpenMod for model.vrk failed: data-exchange scratch files (file type 5) are "
            "read and written as files only\n");
  // 15 ends in digit 5, so cwcod refuses the data-exchange layout even for a writer and prints its
  // own message.
  EXPECT_EQ(capture_output_of([] {
              std::int32_t code = 0;
              EXPECT_FALSE(gdutils::cwcod(code, 15, "hessinst"));
              EXPECT_EQ(code, gdutils::vrkopenfailed);
            }),
            "*** Cannot write VRK instruction scratch file with filetype 5\n");
}

TEST(GdutilsScratchOpen, FilesOpenReadAndReportSystemErrors) {
  testutil::tempdir dir;
  gfileopen::detail::set_sleeper([](int) {});  // the text open's retries without waiting
  std::int32_t rc = -1;
  // A missing file gives the system's ENOENT as rc, for both the text and the binary open.
  EXPECT_FALSE(gdutils::crcod(rc, 0, dir.file("missing")));
  EXPECT_EQ(rc, ENOENT);
  EXPECT_FALSE(gdutils::crmat(rc, 1, 0, 0, dir.file("missing")));
  EXPECT_EQ(rc, ENOENT);
  // A path under a directory that does not exist fails at creation with ENOENT.
  EXPECT_FALSE(gdutils::cwsol(rc, 1, dir.file("no/such/dir")));
  EXPECT_EQ(rc, ENOENT);
  gfileopen::detail::set_sleeper(nullptr);

  // Each of layouts 0 to 3 makes a round trip through a real file. Text gets its numbers and a
  // line end, and the binary layouts get raw items.
  for (const std::int32_t filetype : {0, 1, 2, 3}) {
    SCOPED_TRACE(filetype);
    const std::string name = dir.file("f" + std::to_string(filetype));
    modfileptr w = gdutils::cwcod(rc, filetype, name);
    ASSERT_TRUE(w);
    if (w->istext()) {
      gdutils::wrtxint(*w, -42);
      gdutils::wrtxreal(*w, 0.5);
      gdutils::wrtxeol(*w);
    } else {
      gdutils::wri32(*w, -42);
      gdutils::wrr8(*w, 0.5);
    }
    // closemod returns 0 on success and also empties the handle, as the next check shows.
    EXPECT_EQ(gdutils::closemod(w), 0);
    EXPECT_FALSE(w);
    if (filetype == 0) {
      EXPECT_EQ(testutil::read_file(name), "-42 0.5\n");
    } else {
      // The binary layouts write whole records. The 4 + 8 = 12 payload bytes still make one
      // 800-byte record, framing included.
      EXPECT_EQ(testutil::read_file(name).size(), 800U);
    }
    modfileptr r = gdutils::crcod(rc, filetype, name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->istext() ? gdutils::rdtxint(*r) : gdutils::rdi32(*r), -42);
    EXPECT_EQ(r->istext() ? gdutils::rdtxreal(*r) : gdutils::rdr8(*r), 0.5);
    EXPECT_FALSE(r->failed);
    EXPECT_EQ(gdutils::closemod(r), 0);
  }
}

TEST(GdutilsScratchOpen, FailedWritesComeBackFromClose) {
  // A pipe whose reader went away: the text writer's final flush and the binary record write
  // both fail.
  testutil::tempdir dir;
  for (const std::int32_t filetype : {0, 1}) {
    SCOPED_TRACE(filetype);
    const std::string name = dir.file("pipe" + std::to_string(filetype));
    testutil::testpipe pipe(name);
    std::int32_t rc = -1;
    modfileptr w = gdutils::cwmat(rc, filetype, 0, 0, name);
    ASSERT_TRUE(w);
    // The reader leaves only after the open succeeded, so the failure shows up in the writes and
    // not in the open.
    pipe.breakoff();
    if (w->istext()) {
      gdutils::wrtxline(*w, "x");
    } else {
      // 801 bytes overflow one layout-1 record of 800, so a full record is pushed into the broken
      // pipe before the close.
      for (int i = 0; i < 801; ++i) gdutils::wri8(*w, i);
    }
    // The write error is kept and returned by the close as EPIPE, not 0.
    EXPECT_EQ(gdutils::closemod(w), EPIPE);
  }
}

// Closing a writer that got no items leaves the file empty in every layout: no framing and no
// padded record.
TEST(GdutilsScratchOpen, WriterClosedAtOnceWritesNothing) {
  testutil::tempdir dir;
  for (const std::int32_t filetype : {0, 1, 2, 3}) {
    SCOPED_TRACE(filetype);
    std::int32_t rc = -1;
    modfileptr w = gdutils::cwmat(rc, filetype, 0, 0, dir.file("empty"));
    ASSERT_TRUE(w);
    EXPECT_EQ(gdutils::closemod(w), 0);
    EXPECT_EQ(testutil::read_file(dir.file("empty")), "");
  }
}

TEST(GdutilsScratchRecords, ItemsSplitAcrossRecordEnds) {
  // Layout 1: 796 bytes, then a double: 4 bytes end record 1, 4 start record 2; record 1
  // goes out only when its fifth byte needs room.
  modfileptr w = writer(1);
  for (int i = 0; i < 796; ++i) gdutils::wri8(*w, i);
  gdutils::wri32(*w, 0x04030201);
  // Exactly 800 bytes are pending, yet nothing is flushed; record 1 stays held until more room is
  // needed.
  EXPECT_EQ(w->out.memory.size(), 0U);
  gdutils::wri8(*w, 0x05);
  EXPECT_EQ(w->out.memory.size(), 800U);
  // closemem pads the unfinished record 2 with zeros, so two full records give 1600 bytes.
  const std::string bytes = gdutils::closemem(w);
  ASSERT_EQ(bytes.size(), 1600U);
  // The split int keeps its little-endian byte order across the record end.
  EXPECT_EQ(bytes.substr(796, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(bytes[800], '\x05');
  EXPECT_EQ(bytes.substr(801), std::string(799, '\0'));

  // Every item size at every split point of each layout's record end reads back.
  for (const std::int32_t layout : {1, 2, 3}) {
    // The payload per 800-byte record is 800 in layout 1, 800 - 2*4 = 792 in layout 2 and 800 -
    // 2*5 = 790 in layout 3.
    const int payload = layout == 1 ? 800 : layout == 2 ? 792 : 790;
    // The start runs from payload - 8 up to payload, so the 2-, 4- and 8-byte items straddle the
    // record end at every offset.
    for (int before = payload - 8; before <= payload; ++before) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << ", bytes before " << before);
      modfileptr h = writer(layout);
      for (int i = 0; i < before; ++i) gdutils::wri8(*h, 0x11);
      gdutils::wri16(*h, -2);
      gdutils::wri32(*h, -70000);
      gdutils::wrr8(*h, -2.75);
      gdutils::wri8(*h, 0x80);
      const std::string split = gdutils::closemem(h);
      modfileptr r = reader(layout, split);
      for (int i = 0; i < before; ++i) ASSERT_EQ(gdutils::rdu8(*r), 0x11);
      EXPECT_EQ(gdutils::rdi16(*r), -2);
      EXPECT_EQ(gdutils::rdi32(*r), -70000);
      EXPECT_EQ(gdutils::rdr8(*r), -2.75);
      // The byte 0x80, read back through the signed rdi8, gives -128.
      EXPECT_EQ(gdutils::rdi8(*r), -128);
      EXPECT_FALSE(r->failed);
    }
  }
}

TEST(GdutilsScratchRecords, FramingOfLayoutsTwoAndThree) {
  // Layout 2: exactly 792 payload bytes are one record with no fill; 793 are two.
  for (const int payload : {792, 793}) {
    SCOPED_TRACE(payload);
    modfileptr w = writer(2);
    for (int i = 0; i < payload; ++i) gdutils::wri8(*w, 0x5A);
    const std::string bytes = gdutils::closemem(w);
    // 792 bytes fill one layout-2 record exactly. 793 spill one byte into a second record.
    const std::size_t records = payload == 792 ? 1 : 2;
    ASSERT_EQ(bytes.size(), 800 * records);
    for (std::size_t k = 0; k < records; ++k) {
      // Both length words hold 792 in every record, even in the second record that carries one
      // payload byte. The framing is fixed and does not count the bytes in use.
      EXPECT_EQ(bytes.substr(800 * k, 4), le32(792));
      EXPECT_EQ(bytes.substr(800 * k + 796, 4), le32(792));
    }
    if (records == 2) {
      // Byte 804 is the first payload byte of record 2: 800 bytes of record 1 plus the 4-byte
      // head.
      EXPECT_EQ(bytes[804], '\x5A');
      EXPECT_EQ(bytes.substr(805, 791), std::string(791, '\0'));
    }
  }
  // Layout 3: FF 16 03 00 00 in front and 16 03 00 00 FF behind every record.
  modfileptr w = writer(3);
  for (int i = 0; i < 1000; ++i) gdutils::wri8(*w, 1);
  const std::string bytes = gdutils::closemem(w);
  // 1000 bytes at 790 per record need two records, so 1600 bytes in all.
  ASSERT_EQ(bytes.size(), 1600U);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(bytes.substr(800 * k, 5), std::string("\xFF\x16\x03\x00\x00", 5));
    EXPECT_EQ(bytes.substr(800 * k + 795, 5), std::string("\x16\x03\x00\x00\xFF", 5));
  }
  // The reader takes the payload only, whatever the framing holds.
  modfileptr r = reader(3, bytes);
  int sum = 0;
  for (int i = 0; i < 1000; ++i) sum += gdutils::rdu8(*r);
  EXPECT_EQ(sum, 1000);
  // The 1001st payload byte is at offset 210 of record 2's payload, which is fill.
  EXPECT_EQ(gdutils::rdu8(*r), 0);  // the zero fill
  EXPECT_FALSE(r->failed);
}

TEST(GdutilsScratchRecords, ReadingPastTheEndGivesZerosAndFails) {
  modfileptr w = writer(1);
  gdutils::wri32(*w, 7);
  const std::string bytes = gdutils::closemem(w);

  modfileptr r = reader(1, bytes);
  EXPECT_EQ(gdutils::rdi32(*r), 7);
  // 199 more 4-byte reads end exactly at byte 800, the end of the only record, without failing
  // yet.
  for (int i = 0; i < 199; ++i) (void)gdutils::rdi32(*r);  // the rest of record 1
  EXPECT_FALSE(r->failed);
  // The next read needs a record 2 that does not exist. It returns 0, sets failed and names record
  // 2.
  EXPECT_EQ(gdutils::rdi32(*r), 0);
  EXPECT_TRUE(r->failed);
  EXPECT_EQ(r->errmsg.view(), "mem, record 2: read past the end of the file");
  // After the failure, further reads of any size keep returning 0.
  EXPECT_EQ(gdutils::rdr8(*r), 0.0);
  EXPECT_EQ(gdutils::rdi16(*r), 0);

  // The same bytes cut to 799 are one byte short of a record, so even record 1 is reported as
  // incomplete.
  modfileptr cut = reader(2, std::string_view(bytes).substr(0, 799));
  EXPECT_EQ(gdutils::rdi32(*cut), 0);
  EXPECT_EQ(cut->errmsg.view(), "mem, record 1: incomplete record at the end of the file");
  modfileptr empty = reader(3, "");
  EXPECT_EQ(gdutils::rdi8(*empty), 0);
  EXPECT_TRUE(empty->failed);
}

// Layout 4 stores doubles as they are. On reading, NaN becomes 1e300, +inf 3e300 and -inf 4e300,
// while finite values, -0.0 and denormals included, come back unchanged.
TEST(GdutilsScratchRecords, NonFiniteDoublesReadAsSpecialValues) {
  struct row {
    double stored;
    double read;
    const char* why;
  };
  const row rows[] = {
      {std::numeric_limits<double>::quiet_NaN(), 1e300, "NaN is undefined"},
      {std::numeric_limits<double>::infinity(), 3e300, "+inf"},
      {-std::numeric_limits<double>::infinity(), 4e300, "-inf"},
      {-0.0, -0.0, "finite values as stored"},
      {1e-310, 1e-310, "a denormal"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    modfileptr w = writer(4);
    gdutils::wrr8(*w, r.stored);
    const std::string bytes = gdutils::closemem(w);
    modfileptr h = reader(4, bytes);
    const double v = gdutils::rdr8(*h);
    EXPECT_EQ(v, r.read);
    // signbit separates -0.0 from 0.0, which EXPECT_EQ treats as equal.
    EXPECT_EQ(std::signbit(v), std::signbit(r.read));
  }
}

TEST(GdutilsScratchText, IntegersRealsAndLineErrors) {
  modfileptr w = writer(0);
  gdutils::wrtxint(*w, -3);
  gdutils::wrtxreal(*w, 1e-5);
  gdutils::wrtxreal(*w, 3e300);
  gdutils::wrtxeol(*w);
  gdutils::wrtxline(*w, "$TITLE");
  gdutils::wrtxreal(*w, 0.1 + 0.2);
  gdutils::wrtxeol(*w);
  // Reals use an upper-case E and no plus sign, and integers and reals share a line, separated by
  // single spaces. 0.1 + 0.2 comes out as 0.3, so the text keeps fewer digits than the double
  // holds.
  EXPECT_EQ(gdutils::closemem(w), "-3 1E-5 3E300\n$TITLE\n0.3\n");

  struct row {
    const char* text;
    const char* message;
    const char* why;
  };
  // Each text gets two rdtxint calls. Line ends between numbers are skipped, and the message names
  // file "t" and the line that holds the failing token. A real, a word, the end of the text or a
  // value beyond 32 bits all fail. "$1F" reads as hexadecimal.
  constexpr row rows[] = {
      {"1 2\n", "", "two integers"},
      {"1\n\n  2 trailing\n", "", "numbers skip line ends"},
      {"1\nx 2\n", "t, line 2: Invalid numeric format", "a word"},
      {"1\n2.5\n", "t, line 2: Invalid numeric format", "a real for an integer"},
      {"1\n", "t, line 2: Read past end of file", "the text ends"},
      {"1 99999999999\n", "t, line 1: Invalid numeric format", "beyond 32 bits"},
      {"$1F 2", "", "Val's hexadecimal"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    std::int32_t rc = -1;
    modfileptr h = gdutils::parsemod(rc, 0, r.text, "t");
    (void)gdutils::rdtxint(*h);
    (void)gdutils::rdtxint(*h);
    EXPECT_EQ(h->errmsg.view(), r.message);
    // failed is set exactly when a message was stored.
    EXPECT_EQ(h->failed, *r.message != '\0');
  }
  std::int32_t rc = -1;
  // A token of 301 digits (1 followed by 300 zeros) is refused as a real, and 0 is returned.
  const std::string longtoken = "1" + std::string(300, '0');
  modfileptr h = gdutils::parsemod(rc, 0, longtoken, "t");
  EXPECT_EQ(gdutils::rdtxreal(*h), 0.0);
  EXPECT_EQ(h->errmsg.view(), "t, line 1: Invalid numeric format");

  modfileptr skip = gdutils::parsemod(rc, 0, "1 rest of line\r\n2.5e1", "t");
  EXPECT_EQ(gdutils::rdtxint(*skip), 1);
  gdutils::rdtxeol(*skip);
  EXPECT_EQ(gdutils::rdtxreal(*skip), 25.0);
  EXPECT_TRUE(gdutils::rdtxeof(*skip));
  EXPECT_FALSE(skip->failed);
}

// ---- the read buffer ----

// A matrix with records of every form: rows of every type, columns of every type and
// bound, entries in rows that take one and two bytes, values coded and stored.
std::string manyrecords(std::int32_t filetype, std::int32_t rows, std::int32_t cols) {
  modfileptr w = writer(filetype);
  // Every reader in these tests applies the same setmatflags(1, 1), so writer and readers agree on
  // which optional fields each record holds.
  gdutils::setmatflags(*w, 1, 1);
  gdutils::wrmathead(*w);
  for (std::int32_t i = 0; i < rows; ++i) {
    gdutils::matrow r;
    // The modulo patterns cycle through every row type and through records with and without rhs,
    // marginal, scale and match.
    r.type = i % 7;
    r.rhs = i % 3 == 0 ? 0.0 : 2.5 + i;
    r.marginalflag = i % 2;
    r.marginal = r.marginalflag * 0.25 * i;
    r.nzcount = i % 5;
    r.scale = i % 4 == 0 ? 2.0 : 1.0;
    r.match = i % 6 == 0 ? i : 0;
    gdutils::wrmatrow(*w, r);
  }
  // These bounds include the special values 3e300 and 4e300, so coded values are written alongside
  // stored ones.
  const double bounds[] = {0.0, 1.0, -1.0, 3e300, 4e300, 2.5, -7.25};
  for (std::int32_t j = 0; j < cols; ++j) {
    gdutils::matcol c;
    c.type = j % 3 == 0 ? j % 7 : 0;
    c.lower = bounds[j % 7];
    // Every fourth column gets equal bounds. The others take their upper bound from a second,
    // slower cycle of the same list.
    c.upper = j % 4 == 0 ? c.lower : bounds[(j / 7) % 7];
    c.level = 0.5 * (j % 5);
    c.sosset = c.type == 3 || c.type == 4 ? j % 3 + 1 : 0;
    c.priority = c.type != 0 ? 1.0 + j % 4 : 1.0;
    c.scale = j % 3 == 0 ? 4.0 : 1.0;
    c.nzcount = j % 5;
    gdutils::wrmatcol(*w, c);
    for (std::int32_t k = 0; k < c.nzcount; ++k) {
      // Row numbers are 1-based and fall in 1..rows. Spreading them with a step of 131 mixes small
      // and large row numbers, and so both entry forms.
      gdutils::wrmatdat(
          *w, {(j * 7 + k * 131) % rows + 1, k % 3 == 0 ? 1.0 : 0.125 * j - k, (j + k) % 4 == 0});
    }
  }
  return gdutils::closemem(w);
}

// The records of such a matrix as text, up to the first failure, and that failure (the
// head is read first unless it was).
std::string readback(gdutils::tmodfile& h, std::int32_t rows, std::int32_t cols,
                     bool headread = false) {
  std::string s;
  const auto put = [&s](double v) { s += std::to_string(v) + ' '; };
  // A caller that already read the head passes headread. Rows are then still read from the current
  // position, rows times.
  bool ok = headread || gdutils::rdmathead(h);
  for (std::int32_t i = 0; i < rows && ok; ++i) {
    gdutils::matrow r;
    ok = gdutils::rdmatrow(h, r);
    // Fields are appended even when the read just failed, so the text also shows what a failed
    // read left in the record.
    put(r.type), put(r.rhs), put(r.marginal), put(r.nzcount), put(r.scale), put(r.match);
  }
  for (std::int32_t j = 0; j < cols && ok; ++j) {
    gdutils::matcol c;
    ok = gdutils::rdmatcol(h, c);
    put(c.type), put(c.lower), put(c.upper), put(c.level), put(c.sosset), put(c.priority);
    put(c.scale);
    for (std::int32_t k = 0; k < c.nzcount && ok; ++k) {
      gdutils::matdat e;
      ok = gdutils::rdmatdat(h, e);
      put(e.row), put(e.value), put(e.nonlin ? 1 : 0);
    }
    s += '\n';
  }
  // The handle's message is appended only when a read failed, so a clean read compares on the
  // values alone.
  return s + (ok ? "" : h.errmsg.str());
}

// Like reader, but parsefed hands the data to the handle buffersize bytes at a time, so fills can
// end inside any item.
modfileptr fedreader(std::int32_t filetype, std::string_view data, std::size_t buffersize) {
  std::int32_t rc = -1;
  modfileptr h = gdutils::parsefed(rc, filetype, data, "mem", buffersize);
  EXPECT_EQ(rc, 0);
  gdutils::setmatflags(*h, 1, 1);
  return h;
}

// The buffer ends anywhere in a record, a number or a line end: the records read the
// same as from the whole bytes, and so does a file cut anywhere (the same message).
TEST(ReadBuffer, RecordsAndNumbersCutByAFillAreJoined) {
  // Text, layouts 1 to 4, and types with optional-field digits on layouts 0 (101110), 1 (101111)
  // and 3 (2003).
  constexpr std::int32_t filetypes[] = {0, 1, 2, 3, 4, 101110, 101111, 2003};
  for (const std::int32_t filetype : filetypes) {
    SCOPED_TRACE(filetype);
    const std::string bytes = manyrecords(filetype, 300, 400);
    modfileptr whole = reader(filetype, bytes);
    gdutils::setmatflags(*whole, 1, 1);
    const std::string want = readback(*whole, 300, 400);
    ASSERT_FALSE(whole->failed) << whole->errmsg.view();
    // 24 consecutive buffer sizes shift every fill boundary through every offset of the records.
    for (std::size_t size = gdutils::recordsize; size < gdutils::recordsize + 24; ++size) {
      SCOPED_TRACE(size);
      modfileptr fed = fedreader(filetype, bytes, size);
      EXPECT_EQ(readback(*fed, 300, 400), want);
      // After the full read, the fed reader must have no bytes left over.
      EXPECT_TRUE(gdutils::rdnothingleft(*fed));
    }
    // Cuts at a third, just past the half and 5 bytes before the end. A fed reader on the same cut
    // bytes must produce the same values and the same final message.
    for (const std::size_t cut : {bytes.size() / 3, bytes.size() / 2 + 1, bytes.size() - 5}) {
      SCOPED_TRACE(cut);
      const std::string_view part = std::string_view(bytes).substr(0, cut);
      modfileptr from = reader(filetype, part);
      gdutils::setmatflags(*from, 1, 1);
      const std::string cutwant = readback(*from, 300, 400);
      EXPECT_TRUE(from->failed);
      EXPECT_EQ(readback(*fedreader(filetype, part, gdutils::recordsize + 3), 300, 400), cutwant);
    }
  }
}

// A file cut while it is read (after the open and the first records) ends the reading
// with the message of a short file, never with a signal; a text file and the binary
// layouts alike. The file is larger than a few fills of the buffer.
TEST(ReadBuffer, AFileCutWhileItIsReadEndsTheRead) {
  const testutil::tempdir dir;
  struct row {
    std::int32_t filetype;
    const char* message;
  };
  constexpr row rows[] = {
      {0, "Read past end of file"},
      {1, "incomplete record at the end of the file"},
      {2, "incomplete record at the end of the file"},
      {3, "incomplete record at the end of the file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.filetype);
    const std::string name = dir.file("m" + std::to_string(r.filetype));
    const std::string bytes = manyrecords(r.filetype, 2000, 20000);
    // Requiring more than four buffer fills means the cut lands in data the first fill never saw.
    ASSERT_GT(bytes.size(), 4 * gdutils::readbuffersize);
    testutil::write_file(name, bytes);
    std::int32_t rc = -1;
    modfileptr h = gdutils::crmat(rc, r.filetype, 1, 1, name);
    ASSERT_TRUE(h) << rc;
    gdutils::matrow first;
    ASSERT_TRUE(gdutils::rdmathead(*h) && gdutils::rdmatrow(*h, first));
    // Cut in the middle of a record, well behind what the first fill read.
    ASSERT_EQ(::truncate(name.c_str(), static_cast<off_t>(bytes.size() / 2 + 401)), 0);
    // The head and one row are already read, so 1999 rows remain. headread keeps the head from
    // being read again.
    const std::string got = readback(*h, 1999, 20000, true);
    EXPECT_TRUE(h->failed);
    EXPECT_NE(got.find(r.message), std::string::npos) << got.substr(got.size() - 200);
  }
}

}  // namespace
