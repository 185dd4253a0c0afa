// The mini parser: its sources, the character stream with its line-feed and end marks, the
// readers and the echo.
#include "emp/miniparser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frame/zlmobj.h"
#include "support/testutil.h"

namespace {

using miniparser::endofinput;
using miniparser::linefeed;
using miniparser::tminiparser;

// A parser over one short-string line, made current.
struct strparser {
  // Builds a parser with no echo list and echo off, and treats the given characters as comment
  // marks. The first nextline runs here so that ch() already holds the text's first character when
  // a test starts.
  explicit strparser(std::string_view text, std::string_view comments = {})
      : p(nullptr, false, strutilx::charset(comments)) {
    p.readfromstr(text);
    (void)p.nextline();
  }
  tminiparser p;
};

// The stream gives a linefeed after the last character and then endofinput, which stays on further
// nextch calls. A short-string source holds one line, so a second nextline gives false.
TEST(Miniparser, ShortStringStream) {
  strparser s("ab");
  EXPECT_EQ(s.p.ch(), 'a');
  s.p.nextch();
  EXPECT_EQ(s.p.ch(), 'b');
  s.p.nextch();
  EXPECT_EQ(s.p.ch(), linefeed);
  s.p.nextch();
  EXPECT_EQ(s.p.ch(), endofinput);
  s.p.nextch();
  EXPECT_EQ(s.p.ch(), endofinput);
  EXPECT_FALSE(s.p.nextline());
  EXPECT_FALSE(s.p.isinputtoolong());
}

// nextline skips empty lines and lines that begin with a star, but counts them. All three lines of
// the first text are skipped, so nextline gives false at line number 3.
TEST(Miniparser, FileLinesSkipCommentsAndCountEveryLine) {
  tminiparser p(nullptr, false, {});
  p.readfromtext("\n* comment\n\n");
  EXPECT_FALSE(p.nextline());
  EXPECT_EQ(p.ch(), endofinput);
  EXPECT_EQ(p.linenumber(), 3);

  tminiparser q(nullptr, false, {});
  q.readfromtext("x\r\n*c\n\nyz");
  ASSERT_TRUE(q.nextline());
  EXPECT_EQ(q.ch(), 'x');
  q.nextch();
  EXPECT_EQ(q.ch(), linefeed);  // the carriage return is not part of the line
  q.nextch();
  EXPECT_EQ(q.ch(), 'y');
  EXPECT_EQ(q.linenumber(), 4);
}

// Lines up to 1020 characters are read whole. A longer line keeps its first 1020 characters and
// sets the too-long flag.
TEST(Miniparser, LongFileLines) {
  struct row {
    std::size_t length;
    bool toolong;
    const char* why;
  };
  constexpr row rows[] = {{1020, false, "exactly the limit: read whole"},
                          {1021, true, "one character over"},
                          {3000, true, "far over: cut, the rest lost"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string text = std::string(r.length, 'a') + "\nb\n";
    tminiparser p(nullptr, false, {});
    p.readfromtext(text);
    ASSERT_TRUE(p.nextline());
    EXPECT_EQ(p.isinputtoolong(), r.toolong);
    EXPECT_EQ(p.linelength(), std::min<std::int32_t>(1020, static_cast<std::int32_t>(r.length)));
    // After skiptoeol and two nextch steps, ch() is on 'b' of the next line, and the flag is false
    // again: it tells about the current line only.
    p.skiptoeol();
    p.nextch();
    p.nextch();
    EXPECT_EQ(p.ch(), 'b');
    EXPECT_FALSE(p.isinputtoolong());
  }
  // A star line far over the limit is skipped as a comment without setting the too-long flag.
  tminiparser c(nullptr, false, {});
  const std::string comment = "*" + std::string(2000, 'c') + "\n";
  c.readfromtext(comment);
  EXPECT_FALSE(c.nextline());
  EXPECT_FALSE(c.isinputtoolong());
}

// nextkey counts the leading dashes into dashes and then reads the key. For "- 5" the count is 1
// but no key follows, so it gives false with an empty t.
TEST(Miniparser, IdentifiersKeysAndTokens) {
  q5rt::sstr t;
  std::int32_t dashes = 0;
  {
    strparser s("--opt/x");
    EXPECT_TRUE(s.p.nextkey(t, dashes));
    EXPECT_EQ(dashes, 2);
    EXPECT_EQ(t, "opt/x");
  }
  {
    strparser s("- 5");
    EXPECT_FALSE(s.p.nextkey(t, dashes));
    EXPECT_EQ(dashes, 1);
    EXPECT_EQ(t, "");
  }
  {
    // nextidentx stops before the underscore and leaves ch() on it. After nextident fails on a
    // leading digit, nextidentdig reads the same text and keeps the underscore.
    strparser s("ab1_c/d e");
    EXPECT_TRUE(s.p.nextidentx(t));
    EXPECT_EQ(t, "ab1");
    EXPECT_EQ(s.p.ch(), '_');
  }
  {
    strparser s("9x_ y");
    EXPECT_FALSE(s.p.nextident(t));
    EXPECT_TRUE(s.p.nextidentdig(t));
    EXPECT_EQ(t, "9x_");
  }
  {
    // From a 300-letter name, t holds 255 characters: 254 of the leading 'a's and then the final
    // 'z'.
    const std::string longname(300, 'a');
    std::string text = longname;
    text[299] = 'z';
    tminiparser p(nullptr, false, {});
    p.readfrompchar(text.c_str());
    ASSERT_TRUE(p.nextline());
    EXPECT_TRUE(p.nextident(t));
    EXPECT_EQ(t.view(), std::string(254, 'a') + "z");
  }
  struct row {
    const char* text;
    bool ok;
    const char* token;
    char after;
    const char* why;
  };
  // An unquoted token ends at a blank or a comma, and a quote inside it stays. A quoted token
  // drops its outer quotes and keeps a doubled quote as two characters. Without a closing quote
  // nexttoken gives false and leaves ch() at the linefeed.
  constexpr row rows[] = {
      {",x", true, "", ',', "a comma first: empty token, comma stays"},
      {"  abc,d", true, "abc", ',', "ends at a comma"},
      {"a\"b c", true, "a\"b", ' ', "a quote inside an unquoted token"},
      {"\"a b\" c", true, "a b", ' ', "quoted with a blank"},
      {"\"a\"\" b\" c", true, "a\"\" b", ' ', "a doubled quote keeps going past a blank"},
      {"\"abc", false, "abc", linefeed, "no closing quote"},
      {"\"", false, "", linefeed, "a lone quote"},
      {"   ", false, "", linefeed, "blanks only"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    strparser s(r.text);
    EXPECT_EQ(s.p.nexttoken(t), r.ok);
    EXPECT_EQ(t, r.token);
    EXPECT_EQ(s.p.ch(), r.after);
  }
  // nextdouble reads D as an exponent mark, so 1.5D2 gives 150. At the identifier 'x' it gives
  // false.
  std::int32_t n = 0;
  double d = 0;
  strparser nums("12 1.5D2 x");
  EXPECT_TRUE(nums.p.nextinteger(n));
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(nums.p.nextdouble(d));
  EXPECT_EQ(d, 150);
  EXPECT_FALSE(nums.p.nextdouble(d));
}

TEST(Miniparser, IndexElements) {
  struct row {
    const char* text;
    bool ok;
    const char* index;
    char after;
    const char* why;
  };
  // nextindex keeps quotes and drops trailing blanks inside them. For an unclosed quote it takes
  // the rest of the line, appends the closing quote, and ends with ch() at endofinput rather than
  // at the linefeed.
  constexpr row rows[] = {
      {"'ab  ')", true, "'ab'", ')', "quoted, trailing blanks removed, quotes kept"},
      {"\"a,b\"", true, "\"a,b\"", linefeed, "double quotes"},
      {"*x", true, "*", 'x', "the star"},
      {"(x", false, "", '(', "a parenthesis is no index"},
      {"  i1,j", true, "i1", ',', "an identifier after blanks"},
      {"'open", true, "'open'", endofinput, "unclosed: the rest of the line, quote added"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    strparser s(r.text);
    q5rt::sstr t;
    EXPECT_EQ(s.p.nextindex(t), r.ok);
    EXPECT_EQ(t, r.index);
    EXPECT_EQ(s.p.ch(), r.after);
  }
}

TEST(Miniparser, SkippingAndRestOfLine) {
  {
    // skipbl gives true when a non-blank character stands. Once nextch passes 'x', the '#' given
    // as a comment mark ends the line for skipbl.
    strparser s("  x # note", "#");
    EXPECT_TRUE(s.p.skipbl());
    s.p.nextch();
    EXPECT_FALSE(s.p.skipbl());  // a comment runs to the line's end
    EXPECT_EQ(s.p.ch(), linefeed);
  }
  {
    strparser s("  rest of it \t ");
    // restofline drops the leading and trailing blanks and tabs and leaves ch() at the linefeed.
    EXPECT_EQ(s.p.restofline(), "rest of it");
    EXPECT_EQ(s.p.ch(), linefeed);
  }
  struct row {
    const char* text;
    bool result;
    bool seen;
    const char* why;
  };
  // Each row starts seen at the opposite of its expected value, so a passing row proves
  // skipbecomesex wrote it. Without a sign the result is that of the first blank skip.
  constexpr row rows[] = {{" = x", true, true, "equals sign"},
                          {" := x", true, true, "Pascal assignment"},
                          {" :x", false, false, "a colon alone"},
                          {" x", true, false, "no sign: the first skip's result"},
                          {" =", false, true, "a sign at the line's end"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    strparser s(r.text);
    bool seen = !r.seen;
    EXPECT_EQ(s.p.skipbecomesex(seen), r.result);
    EXPECT_EQ(seen, r.seen);
  }
  // skiptochar gives false because the line holds no comma. skiptochars reports the ';' it found
  // in c and steps past it, leaving ch() on 'x'.
  strparser s(" ;x");
  char c = 0;
  EXPECT_FALSE(s.p.skiptochar(','));
  EXPECT_TRUE(s.p.skiptochars(strutilx::charset(";,"), c));
  EXPECT_EQ(c, ';');
  EXPECT_EQ(s.p.ch(), 'x');
}

TEST(Miniparser, CallbackSource) {
  static const char* const lines[] = {"ab", "", "*c"};
  // A negative state marks the opening call. After that, state indexes the lines array and
  // advances with each line, and false after three lines ends the source.
  const miniparser::linecallback cb = [](q5rt::sstr& line, std::int32_t& state) {
    if (state < 0) return true;  // the opening call
    if (state >= 3) return false;
    line = q5rt::sstr::cut(lines[state++]);
    return true;
  };
  zlmobj::txstringlist echo;
  tminiparser p(&echo, true, {});
  p.readfromcb(cb);
  // With echo on, the opening call already adds one entry. After the three lines there are four,
  // each echoed line with a leading blank, as in " ab".
  EXPECT_EQ(echo.count(), 1);  // the empty line of the opening
  ASSERT_TRUE(p.nextline());
  p.skiptoeol();
  p.nextch();
  EXPECT_EQ(p.ch(), linefeed);
  p.nextch();
  EXPECT_EQ(p.ch(), linefeed);  // the empty line is not skipped
  p.nextch();
  EXPECT_EQ(p.ch(), '*');  // nor is a star line
  EXPECT_EQ(p.linenumber(), 3);
  EXPECT_FALSE(p.nextline());
  EXPECT_EQ(p.ch(), endofinput);
  EXPECT_EQ(echo.count(), 4);
  EXPECT_EQ(echo.getname(1), " ab");
}

// The echo cuts a line after 130 characters. The byte 0xBB ends the first piece, which also has
// the leading blank, and begins the piece that holds the rest.
TEST(Miniparser, EchoCutsLongLines) {
  zlmobj::txstringlist echo;
  tminiparser p(&echo, true, {});
  const std::string line = std::string(130, 'a') + "b";
  p.readfrompchar(line.c_str());
  ASSERT_EQ(echo.count(), 2);
  EXPECT_EQ(echo.getname(0).view(), " " + std::string(130, 'a') + "\xBB");
  EXPECT_EQ(echo.getname(1).view(),
            "\xBB"
            "b");
  // With echo switched off, flushecho adds no entry.
  p.echoset(false);
  p.flushecho();
  EXPECT_EQ(echo.count(), 2);
}

// A file that cannot be opened gives false and a nonzero err, and leaves the stream at endofinput.
TEST(Miniparser, MissingFile) {
  tminiparser p(nullptr, false, {});
  std::int32_t err = 0;
  EXPECT_FALSE(p.fileopen("/nonexistent/dir/file.emp", err));
  EXPECT_NE(err, 0);
  EXPECT_EQ(p.ch(), endofinput);
}

// A new source, or a second file, closes the file opened before: no descriptor is left open.
TEST(Miniparser, NewSourceClosesTheOpenFile) {
  // Counts the entries of /proc/self/fd. The iterator's own descriptor is counted in every sample
  // alike, so the differences show only the parser's files.
  const auto openfds = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  testutil::tempdir dir;
  const std::string file = dir.file("a.emp");
  testutil::write_file(file, "x\n");
  const auto before = openfds();
  tminiparser p(nullptr, false, {});
  std::int32_t err = 0;
  ASSERT_TRUE(p.fileopen(file, err));
  // Opening the same file again closes the first descriptor, so only one more stays open than
  // before.
  ASSERT_TRUE(p.fileopen(file, err));
  EXPECT_EQ(openfds(), before + 1);
  p.readfromstr("y");
  EXPECT_EQ(openfds(), before);
  ASSERT_TRUE(p.fileopen(file, err));
  p.readfrompchar("z");
  EXPECT_EQ(openfds(), before);
}

// Everything a reader sees of a file source: each line nextline gives (its result, text,
// number and too-long flag), then the character stream from the start.
std::string seen(const std::string& text, const std::string& file) {
  std::string out;
  const auto open = [&](tminiparser& p) {
    std::int32_t err = 0;
    if (file.empty()) {
      p.readfromtext(text);
    } else {
      EXPECT_TRUE(p.fileopen(file, err));
    }
  };
  tminiparser lines(nullptr, false, {});
  open(lines);
  // The guard bounds the loop by the text size, so a source that never ends still stops. The break
  // comes once linelength turns negative after the last line.
  for (std::size_t guard = 0; guard <= text.size() + 1; ++guard) {
    const bool got = lines.nextline();
    out += std::to_string(got) + " " + std::to_string(lines.linenumber()) + " " +
           std::to_string(lines.isinputtoolong()) + " [";
    // charfrombuf counts from 1 up to linelength, so the whole buffered line is copied.
    for (std::int32_t k = 1; k <= lines.linelength(); ++k) out += lines.charfrombuf(k);
    out += "]\n";
    if (lines.linelength() < 0) break;
  }
  tminiparser chars(nullptr, false, {});
  open(chars);
  (void)chars.nextline();
  // The step cap of four times the text size plus eight ends the walk even if the stream never
  // reaches endofinput.
  for (std::size_t steps = 0; chars.ch() != endofinput && steps < 4 * text.size() + 8; ++steps) {
    out += chars.ch();
    if (chars.ch() == linefeed) out += std::to_string(chars.linenumber()) + ";";
    chars.nextch();
  }
  return out;
}

// The lines a file source delivers, as "number:text" each; "!" marks a line cut at the limit.
std::string delivered(std::string_view text) {
  tminiparser p(nullptr, false, {});
  p.readfromtext(text);
  std::string out;
  while (p.nextline()) {
    out += std::to_string(p.linenumber()) + ":";
    for (std::int32_t k = 1; k <= p.linelength(); ++k) out += p.charfrombuf(k);
    out += p.isinputtoolong() ? "! " : " ";
  }
  return out;
}

// Where a file line ends, and what of a carriage return stays in it.
TEST(Miniparser, FileLineEnds) {
  // Each row gives a text and the "number:text" lines a file source must deliver for it. They pin
  // down when a carriage return is dropped and when it stays part of a line.
  const struct {
    const char* text;
    const char* lines;
    const char* why;
  } rows[] = {
      {"a\nb", "1:a 2:b ", "the last line needs no line feed"},
      {"a\r\nb\r\n", "1:a 2:b ", "a carriage return before the line feed is dropped"},
      {"a\r", "1:a ", "and before the end of the file"},
      {"a\rb\n", "1:a\rb ", "one inside a line stays"},
      {"a\r\r\n", "1:a\r ", "of two before the line feed only the last is dropped"},
      {"\r\n\r\nx", "3:x ", "lines of a carriage return alone are empty, and skipped"},
      {"\n\rb", "2:\rb ", "one at a line's start stays"},
      {"*a\r\n b", "2: b ", "a comment line"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(delivered(r.text), r.lines);
  }
}

// A file is read in blocks: what a reader sees of it is what it sees of the same text in
// memory, for a line end split over two blocks (a carriage return given back across them)
// and lines of every kind, at and past the limit, across many blocks.
TEST(Miniparser, FileReadInBlocksAsTheTextInMemory) {
  testutil::tempdir dir;
  // The fixed seed 7 makes the random texts the same in every run.
  std::mt19937 random(7);
  // The 65535 letters put the carriage return at offset 65535 with its line feed just after it,
  // the split across blocks that the heading describes.
  std::string split(65535, 'a');
  split += "\r\nb\n";
  std::string many;
  // Builds lines of up to 1399 equal letters, past the limit, until the text reaches 200000 bytes.
  // They end in a line feed, a carriage return with a line feed, or a carriage return alone.
  while (many.size() < 200000) {
    const std::size_t length = random() % 1400;
    many += std::string(length, static_cast<char>('a' + random() % 3));
    many += random() % 4 == 0 ? "\r\n" : (random() % 9 == 0 ? "\r" : "\n");
  }
  std::string limits;
  // The lengths lie around 1020 and 1275. Each one comes with a plain ending, a CRLF ending, and a
  // line of one letter fewer that ends in two carriage returns before its line feed.
  for (const std::size_t length : {1019, 1020, 1021, 1274, 1275, 1276, 3000}) {
    limits += std::string(length, 'q') + "\nnext\n";
    limits += std::string(length, 'q') + "\r\nnext\n";
    limits += std::string(length - 1, 'q') + "\r\r\n";
  }
  // The texts include a lone trailing carriage return and a last line with no line feed. Each is
  // written to the file and compared with what readfromtext gives for the same text.
  for (const std::string& t :
       {split, std::string(65535, 'a') + "\r", many, many + "tail", limits}) {
    const std::string file = dir.file("lines.txt");
    testutil::write_file(file, t);
    EXPECT_EQ(seen(t, file), seen(t, ""));
  }
}

}  // namespace
