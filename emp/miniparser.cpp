/*
 * A character scanner that reads one line at a time from a file, an in-memory text, a short
 * string, a C string or a line callback, and keeps one current character in ch_. The fileopen or
 * readfrom* call picks the source and resets the line count. nextline and nextch move through the
 * input, and at each line end the scanner produces a linefeed before moving on. The skip and next*
 * helpers build identifiers, quoted indices, tokens and numbers on top of ch_. Each line loaded
 * into the buffer can be echoed to a string list, with long lines split into pieces of echowidth
 * characters.
 */
#include "emp/miniparser.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "frame/strutilx_numbers.h"
#include "frame/zlmobj.h"

namespace miniparser {

namespace {

// Echoed lines longer than this are split into pieces of this many characters.
constexpr std::size_t echowidth = 130;

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isblank(char c) { return c == ' ' || c == '\t'; }
// Identifier characters after the first also include '_' and '/'.
bool isidentchar(char c) { return isletter(c) || isdigit(c) || c == '_' || c == '/'; }
bool isletterdigit(char c) { return isletter(c) || isdigit(c); }
// An unquoted token ends at a blank, tab, comma, line end or end of input.
bool istokenend(char c) {
  return c == '\t' || c == linefeed || c == endofinput || c == ' ' || c == ',';
}
bool isseparatorafterquote(char c) { return c == '\t' || c == ' ' || c == ','; }
bool atlineend(char c) { return c == linefeed || c == endofinput; }

// Stores one more character: past 255 each further character overwrites the 255th.
void put(q5rt::sstr& text, char c) {
  if (text.size() < q5rt::sstr::capacity) {
    text.append_cut(c);
  } else {
    text[q5rt::sstr::capacity - 1] = c;
  }
}

}  // namespace

tminiparser::tminiparser(zlmobj::txstringlist* echolist, bool echoon,
                         const strutilx::charset& comments)
    : echolist_(echolist), echoon_(echoon), comments_(comments) {}

tminiparser::~tminiparser() { closefile(); }

// A new source ends the file read so far.
void tminiparser::closefile() {
  // The file is closed only when this object opened it, and file_ is cleared in every case.
  if (fileopen_) std::fclose(file_);
  file_ = nullptr;
  fileopen_ = false;
}

bool tminiparser::fileopen(std::string_view filename, std::int32_t& errorcode) {
  closefile();
  linenr_ = 0;
  errno = 0;
  file_ = std::fopen(std::string(filename).c_str(), "rb");
  // errno is reset before fopen. When fopen fails without setting errno, EIO is reported instead.
  errorcode = file_ == nullptr ? (errno != 0 ? errno : EIO) : 0;
  fileopen_ = file_ != nullptr;
  if (fileopen_) {
    kind_ = sourcekind::file;
  } else {
    ch_ = endofinput;
  }
  return fileopen_;
}

void tminiparser::readfromtext(std::string_view data) {
  // The text is served by getbyte as if it were file content, so it goes through the same line
  // splitting and comment-line skipping.
  data_ = data;
  datapos_ = 0;
  linenr_ = 0;
  kind_ = sourcekind::file;
}

void tminiparser::readfromstr(std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), q5rt::sstr::capacity);
  // The text is cut to the sstr capacity. pos_ is -1 so that the first nextline delivers this
  // single line.
  std::copy_n(text.data(), n, line_);
  pos_ = -1;
  linelen_ = static_cast<std::int32_t>(n);
  kind_ = sourcekind::shortstring;
  linenr_ = 0;
  closefile();
  flushecho();
}

void tminiparser::readfrompchar(const char* text) {
  // The text is not copied, so it must stay valid for as long as it is being scanned.
  pchar_ = text;
  pos_ = -1;
  linelen_ = static_cast<std::int32_t>(std::char_traits<char>::length(text));
  kind_ = sourcekind::pchar;
  linenr_ = 0;
  closefile();
  flushecho();
}

void tminiparser::readfromcb(linecallback callback) {
  callback_ = callback;
  closefile();
  // The callback is first called with state -1 and its line is discarded. Later reads start at
  // state 0.
  cbstate_ = -1;
  q5rt::sstr discarded;
  (void)callback_(discarded, cbstate_);
  cbstate_ = 0;
  linelen_ = 0;
  kind_ = sourcekind::callback;
  flushecho();
  linenr_ = 0;
}

namespace {
constexpr std::size_t fileblock = 65536;
}

int tminiparser::getbyte() {
  if (datapos_ >= data_.size()) {
    if (file_ == nullptr) return EOF;
    // The next block of the file; the last byte of the previous one stays before it, so
    // that one byte can always be given back.
    if (!filebuf_) filebuf_ = std::make_unique<char[]>(fileblock + 1);
    const bool keep = !data_.empty();
    if (keep) filebuf_[0] = data_.back();
    const std::size_t got = std::fread(filebuf_.get() + 1, 1, fileblock, file_);
    if (got == 0) return EOF;
    data_ = keep ? std::string_view(filebuf_.get(), got + 1)
                 : std::string_view(filebuf_.get() + 1, got);
    datapos_ = keep ? 1 : 0;
  }
  // The byte is returned as unsigned char, so bytes of 128 or more can never be mistaken for EOF.
  return static_cast<unsigned char>(data_[datapos_++]);
}

void tminiparser::ungetbyte(int c) {
  // After EOF nothing is given back, so the position stays at the end.
  if (c != EOF) --datapos_;
}

bool tminiparser::ateof() {
  const int c = getbyte();
  ungetbyte(c);
  return c == EOF;
}

// The rest of the line byte by byte into the line buffer: n characters kept, probe of
// those past the limit counted (up to one more piece).
void tminiparser::readline(std::int32_t& n, std::int32_t& probe) {
  for (int c = getbyte(); c != EOF && c != '\n'; c = getbyte()) {
    // CR followed by LF or by end of file ends the line. A lone CR is given back and the character
    // stored is the CR itself.
    if (c == '\r') {
      const int after = getbyte();
      if (after == '\n' || after == EOF) break;
      ungetbyte(after);
    }
    if (n < filelinelimit) {
      line_[n++] = static_cast<char>(c);
    } else if (probe < static_cast<std::int32_t>(q5rt::sstr::capacity)) {
      ++probe;
    }
  }
}

void tminiparser::filllinebuffromfile() {
  pos_ = 0;
  for (;;) {
    // Empty lines and lines starting with '*' are skipped, but each is still counted in linenr_
    // and echoed.
    toolong_ = false;
    if (ateof()) {
      linelen_ = -1;
      ch_ = endofinput;
      return;
    }
    std::int32_t n = 0;
    std::int32_t probe = 0;  // characters past the limit, up to one more piece
    readline(n, probe);
    ++linenr_;
    linelen_ = n;
    // A line counts as too long only when it filled filelinelimit and at least one more character
    // followed.
    if (n == filelinelimit && probe > 0) toolong_ = true;
    flushecho();
    if (n > 0 && line_[0] != '*') {
      pos_ = 1;
      ch_ = line_[0];
      return;
    }
  }
}

void tminiparser::filllinebuffromcb() {
  pos_ = 0;
  q5rt::sstr line;
  if (!callback_(line, cbstate_)) {
    linelen_ = -1;
    ch_ = endofinput;
    return;
  }
  ++linenr_;
  linelen_ = static_cast<std::int32_t>(line.size());
  std::copy_n(line.data(), line.size(), line_);
  flushecho();
  pos_ = 1;
  // Callback lines are not filtered. An empty line makes ch_ a linefeed straight away.
  ch_ = linelen_ > 0 ? line_[0] : linefeed;
}

bool tminiparser::nextline() {
  switch (kind_) {
    case sourcekind::file:
      filllinebuffromfile();
      // Returns true only when the new line has characters. An empty line returns false, even
      // though input may continue.
      return linelen_ > 0;
    case sourcekind::callback:
      filllinebuffromcb();
      return linelen_ > 0;
    case sourcekind::shortstring:
    case sourcekind::pchar:
      // A short string or C string is a single line. Once it has been started, the next call ends
      // the input with an empty line.
      if (pos_ > 0) {
        linelen_ = 0;
        return false;
      }
      pos_ = 1;
      ch_ = linelen_ > 0 ? charfrombuf(1) : linefeed;
      return linelen_ > 0;
  }
  return false;
}

char tminiparser::charfrombuf(std::int32_t position) const {
  // Positions are 1-based.
  return kind_ == sourcekind::pchar ? pchar_[position - 1] : line_[position - 1];
}

void tminiparser::nextch() {
  if (ch_ == endofinput) return;
  // Positions 1 to linelen_ give the line's characters, and position linelen_+1 gives a linefeed.
  // After that, the next line is fetched or input ends. For example, "ab" gives 'a', 'b',
  // linefeed, then the next line.
  if (pos_ < linelen_) {
    ++pos_;
    ch_ = charfrombuf(pos_);
  } else if (pos_ == linelen_) {
    ++pos_;
    ch_ = linefeed;
  } else if (kind_ == sourcekind::file) {
    filllinebuffromfile();
  } else if (kind_ == sourcekind::callback) {
    filllinebuffromcb();
  } else {
    ch_ = endofinput;
  }
}

std::string_view tminiparser::currentline() const {
  const std::size_t n = linelen_ > 0 ? static_cast<std::size_t>(linelen_) : 0;
  return {kind_ == sourcekind::pchar ? pchar_ : line_, n};
}

void tminiparser::flushecho() {
  if (!echoon_ || echolist_ == nullptr) return;
  const std::string_view line = currentline();
  // A short line is stored with a leading space, and an empty line is stored as an empty entry.
  if (line.size() <= echowidth) {
    echolist_->add(line.empty() ? q5rt::sstr{} : q5rt::concat(" ", line));
    return;
  }
  // A long line is cut into echowidth pieces. For 300 characters, the pieces cover 0–129, 130–259
  // and 260–299. The first piece starts with a space, later pieces start with echocontinued, and
  // every piece except the last also ends with it.
  for (std::size_t at = 0; at < line.size(); at += echowidth) {
    const std::string_view piece = line.substr(at, echowidth);
    const bool more = at + echowidth < line.size();
    q5rt::sstr entry =
        q5rt::concat(at == 0 ? std::string_view(" ") : std::string_view(&echocontinued, 1), piece);
    if (more) entry.append_cut(echocontinued);
    echolist_->add(entry);
  }
}

bool tminiparser::skipbl() {
  while (isblank(ch_)) nextch();
  // A comment character consumes the rest of the line and makes the call return false. Otherwise
  // it returns true only if a non-blank character is left on the line.
  if (comments_.contains(ch_)) {
    while (!atlineend(ch_)) nextch();
    return false;
  }
  return !atlineend(ch_);
}

void tminiparser::collect(q5rt::sstr& text, bool (*member)(char)) {
  while (member(ch_)) {
    put(text, ch_);
    nextch();
  }
}

bool tminiparser::nextident(q5rt::sstr& text) {
  text.clear();
  if (!isletter(ch_)) return false;
  collect(text, isidentchar);
  return true;
}

bool tminiparser::nextidentx(q5rt::sstr& text) {
  text.clear();
  if (!isletter(ch_)) return false;
  collect(text, isletterdigit);
  return true;
}

bool tminiparser::nextidentdig(q5rt::sstr& text) {
  text.clear();
  if (!isletterdigit(ch_)) return false;
  collect(text, isidentchar);
  return true;
}

bool tminiparser::nextkey(q5rt::sstr& text, std::int32_t& dashcount) {
  dashcount = 0;
  text.clear();
  // Leading '-' and '/' characters are counted. When the line ends right after them, no key is
  // read.
  while (ch_ == '-' || ch_ == '/') {
    ++dashcount;
    nextch();
    if (atlineend(ch_)) return false;
  }
  return nextident(text);
}

bool tminiparser::nextindex(q5rt::sstr& text) {
  text.clear();
  if (!skipbl()) return false;
  if (isletter(ch_)) return nextident(text);
  // A quoted index is returned with its quotes. Trailing blanks and control characters inside the
  // quotes are removed, so 'ab  ' gives 'ab', while leading blanks are kept.
  if (ch_ == '\'' || ch_ == '"') {
    const char quote = ch_;
    nextch();
    q5rt::sstr inner;
    while (!atlineend(ch_) && ch_ != quote) {
      put(inner, ch_);
      nextch();
    }
    nextch();
    const char q[1] = {quote};
    std::string_view body = inner.view();
    while (!body.empty() && static_cast<unsigned char>(body.back()) <= ' ') body.remove_suffix(1);
    text = q5rt::concat(std::string_view(q, 1), body, std::string_view(q, 1));
    return true;
  }
  if (ch_ == '*') {
    text.append_cut('*');
    nextch();
    return true;
  }
  return false;
}

bool tminiparser::nexttoken(q5rt::sstr& text) {
  text.clear();
  if (!skipbl()) return false;
  // An unquoted token is read with no quote handling at all.
  if (ch_ != '"') {
    while (!istokenend(ch_)) {
      put(text, ch_);
      nextch();
    }
    return true;
  }
  nextch();
  if (atlineend(ch_)) return false;
  // A quote followed by a separator closes the token unless an inner quote, one followed by a
  // non-separator, is still open. For example, "a "b" c" gives a "b" c, and "abc" def gives abc
  // and leaves def unread.
  bool inner = false;
  for (;;) {
    const char stored = ch_;
    put(text, stored);
    nextch();
    if (atlineend(ch_)) break;
    if (stored != '"') continue;
    if (isseparatorafterquote(ch_)) {
      if (!inner) break;
      inner = false;
    } else {
      inner = !inner;
    }
  }
  // The closing quote is stored with the text and removed here. If the token does not end with a
  // quote, it was not terminated and the call returns false.
  if (!text.empty() && text[text.size() - 1] == '"') {
    text.set_length(text.size() - 1);
    return true;
  }
  return false;
}

bool tminiparser::nextinteger(std::int32_t& value) {
  q5rt::sstr token;
  if (!nexttoken(token)) return false;
  // Fails when there is no token or when the token does not convert to a number.
  return strutilx::strasintex2(token.view(), value);
}

bool tminiparser::nextdouble(double& value) {
  q5rt::sstr token;
  if (!nexttoken(token)) return false;
  return strutilx::strasdoubleex(token.view(), value);
}

q5rt::sstr tminiparser::restofline() {
  q5rt::sstr text;
  // Empty when only blanks or a comment remain. Otherwise the result runs from the first non-blank
  // character to the line end, with trailing blanks and tabs removed.
  if (!skipbl()) return text;
  while (!atlineend(ch_)) {
    put(text, ch_);
    nextch();
  }
  std::size_t n = text.size();
  while (n > 0 && isblank(text[n - 1])) --n;
  text.set_length(n);
  return text;
}

bool tminiparser::skiptochar(char c) {
  (void)skipbl();
  // The character is consumed only when it is the next non-blank character on the line.
  if (ch_ != c) return false;
  nextch();
  return true;
}

bool tminiparser::skiptochars(const strutilx::charset& set, char& c) {
  (void)skipbl();
  c = ch_;
  if (!set.contains(c)) return false;
  nextch();
  return true;
}

bool tminiparser::skipbecomes() {
  bool seen = false;
  return skipbecomesex(seen);
}

// Accepts '=' or ':='. seen reports whether one of them was found, and the result reports whether
// something other than a line end follows. A ':' without '=' after it is consumed and the call
// returns false.
bool tminiparser::skipbecomesex(bool& seen) {
  seen = false;
  const bool first = skipbl();
  if (ch_ == '=') {
    nextch();
    seen = true;
    return skipbl();
  }
  if (ch_ == ':') {
    nextch();
    if (ch_ != '=') return false;
    nextch();
    seen = true;
    return skipbl();
  }
  return first;
}

}  // namespace miniparser
