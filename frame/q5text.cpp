// Text files and untyped record files of the runtime layer.
#include "frame/q5text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/q5rtnum.h"
#include "frame/strutilx_numbers.h"

namespace q5rt {

// iomessage maps iocode::eof_read and iocode::bad_number to the reader's texts, so those codes
// must equal the reader's error numbers; the build stops if they differ.
static_assert(iocode::eof_read == ioerr_read_past_eof && iocode::bad_number == ioerr_bad_numeric);

namespace {

// Longer tokens are still consumed whole by next_token, but only their first 255 characters are
// stored; number_token then reports 106.
constexpr std::size_t token_max = 255;

constexpr std::string_view not_input_text = "File not open for input";
constexpr std::string_view not_output_text = "File not open for output";
constexpr std::string_view not_open_text = "File not open";

// The system's path for a name; false for a name with an embedded zero byte.
bool system_path(const sstr& name, std::string& path) {
  // The name is copied byte for byte. An embedded zero would end the C string given to open()
  // early and name another file, so such a name is refused and open_file reports ENOENT.
  path.assign(name.view());
  return path.find('\0') == std::string::npos;
}

// A new file only: nothing that stands under the name is opened, nor followed.
constexpr int createflags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;

// open() retried after interruptions; -1 with errno on failure.
int open_retry(const std::string& path, int flags) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec. The 0666 mode
    // applies only when O_CREAT makes a new file, and the umask reduces it.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A token to a number by the runtime's Val rules; false when it is no number.
bool token_integer(std::string_view token, std::int32_t& value) {
  // Val sets code to the 1-based position of the first unused character. For "12x" it gives 12
  // with code 3, so the token is refused here.
  std::int32_t code = 0;
  value = Q5_Val_SPD(token, code);
  return code == 0;
}

bool token_real(std::string_view token, double& value) {
  // Only ok counts as a number; the value read is passed on either way.
  const real_read r = convert_real_token(token);
  value = r.value;
  return r.status == read_status::ok;
}

}  // namespace

sstr iomessage(int code) {
  // The runtime's own codes get fixed texts. Every other code, iocode::access included, is handed
  // to syserrortext.
  switch (code) {
    case iocode::eof_read:
      return sstr::cut(read_past_end);
    case iocode::bad_number:
      return sstr::cut(invalid_numeric_format);
    default:
      return syserrortext(code);
  }
}

namespace fdio {

int write_all(int fd, const void* data, std::size_t n, std::size_t& done) {
  const char* bytes = static_cast<const char*>(data);
  done = 0;
  while (done < n) {
    // A partial write resumes at bytes + done; an interruption retries the same range. On an
    // error, done still holds the bytes already written, which records() turns into whole records.
    const ssize_t w = ::write(fd, bytes + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return EIO;  // no progress: the data would be lost silently
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

int read_full(int fd, void* data, std::size_t n, std::size_t& done) {
  char* bytes = static_cast<char*>(data);
  done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, bytes + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Zero bytes read is the end of the file. It returns 0 with done below n, so a short count is
    // not an error.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return 0;
}

}  // namespace fdio

// ---- textfile: state and opening ----

textfile::textfile() = default;

textfile::~textfile() {
  check_ = false;  // a destructor must not throw; close() reports to callers that ask
  close();
}

void textfile::assign(std::string_view name) {
  // The file is closed under its old name before the name changes, so buffered output reaches the
  // old file.
  close();
  name_.assign_cut(name);
}

void textfile::fail(int code, std::string_view message) {
  // With checking on, the explicit message wins; otherwise iomessage gives the text for the code.
  // Nothing is kept pending.
  if (check_) {
    const sstr text = message.empty() ? iomessage(code) : sstr::cut(message);
    throw io_error(code, text.view());
  }
  // Only the first failure is kept. A read error followed by an end-of-file failure leaves the
  // read error for ioresult.
  if (pending_ == 0) pending_ = code;
}

int textfile::ioresult() {
  const int code = pending_;
  pending_ = 0;
  return code;
}

void textfile::check() {
  if (pending_ == 0) return;
  const int code = pending_;
  pending_ = 0;
  const sstr text = iomessage(code);
  throw io_error(code, text.view());
}

void textfile::start() {
  // A failure from this close is cleared on the next line, so opening a file drops any close
  // failure of the previous one.
  close();
  pending_ = 0;
  // The buffer is allocated on the first open and reused by every later open of this object.
  if (!buf_) buf_ = std::make_unique<char[]>(textfile_buffer_size);
  pos_ = end_ = 0;
  at_end_ = false;
}

void textfile::open_file(int flags, mode m) {
  start();
  // For the empty name, own_fd_ stays false, so close() flushes but never closes the standard
  // descriptor.
  if (name_.empty()) {  // the standard descriptors, never closed by this file
    fd_ = m == mode::input ? STDIN_FILENO : STDOUT_FILENO;
    stdio_out_ = m == mode::output;
    own_fd_ = false;
    mode_ = m;
    return;
  }
  std::string path;
  if (!system_path(name_, path)) return fail(ENOENT);
  const int fd = open_retry(path, flags);
  if (fd < 0) return fail(errno);
  // open() for reading can succeed on a directory, so the input mode checks with fstat. The
  // descriptor is closed before failing with EISDIR. If fstat itself fails, the file stays open.
  struct stat st {};
  if (m == mode::input && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(EISDIR);
  }
  own(fd, m);
}

void textfile::own(int fd, mode m) {
  fd_ = fd;
  own_fd_ = true;
  mode_ = m;
}

void textfile::adopt_output(int fd) {
  start();
  if (fd < 0) return fail(EBADF);
  own(fd, mode::output);
}

void textfile::reset() { open_file(O_RDONLY, mode::input); }
void textfile::rewrite() { open_file(O_WRONLY | O_CREAT | O_TRUNC, mode::output); }
void textfile::create() {
  if (!name_.empty()) return open_file(createflags, mode::output);
  close();  // a new file has a name: never standard output
  pending_ = 0;
  fail(ENOENT);
}
void textfile::append() { open_file(O_WRONLY | O_APPEND, mode::output); }

int textfile::flush_output() {
  if (mode_ != mode::output) return 0;
  if (stdio_out_) return std::fflush(stdout) == 0 ? 0 : (errno != 0 ? errno : EIO);
  const std::size_t n = pos_;
  // pos_ is cleared before writing, so bytes from a failed write are dropped, not retried at the
  // next flush.
  pos_ = 0;
  std::size_t done = 0;
  return n == 0 ? 0 : fdio::write_all(fd_, buf_.get(), n, done);
}

void textfile::flush() {
  if (const int err = flush_output(); err != 0) fail(err);
}

void textfile::release() {
  fd_ = -1;
  own_fd_ = false;
  stdio_out_ = false;
  mode_ = mode::closed;
  pos_ = end_ = 0;
  at_end_ = false;
}

void textfile::close() {
  if (mode_ == mode::closed) return;
  int err = flush_output();
  if (own_fd_ && ::close(fd_) != 0 && err == 0) err = errno;  // Linux frees fd_ even then
  release();
  if (err != 0) fail(err);
}

int textfile::take_descriptor() {
  // end_ == 0 and !at_end_ mean nothing has been read into the buffer. The descriptor's offset is
  // therefore still where open left it, and no bytes would stay stranded in buf_.
  if (mode_ != mode::input || !own_fd_ || end_ != 0 || at_end_ || pending_ != 0) return -1;
  const int fd = fd_;
  release();
  return fd;
}

// ---- textfile: reading ----

bool textfile::can_read() {
  // A pending result blocks every read without replacing it. Otherwise result 5 is set, with a
  // text that depends on whether the file is open at all.
  if (pending_ != 0) return false;
  if (mode_ == mode::input) return true;
  fail(iocode::access, is_open() ? not_input_text : not_open_text);
  return false;
}

bool textfile::fill(std::size_t need) {
  // A need of 2 arises from at_line_end when a '\r' is the last byte held. The loop reads until
  // two bytes are present or the end is reached.
  while (end_ - pos_ < need) {
    if (at_end_) return false;
    // Unread bytes move to the front first, so the free space after end_ is as large as possible.
    if (pos_ > 0) {
      std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    ssize_t n;
    do {
      n = ::read(fd_, buf_.get() + end_, textfile_buffer_size - end_);
    } while (n < 0 && errno == EINTR);
    // End of file and read errors both set at_end_, so later calls return false without calling
    // read again.
    if (n <= 0) {
      at_end_ = true;
      if (n < 0) fail(errno);
      return false;
    }
    end_ += static_cast<std::size_t>(n);
  }
  return true;
}

// Converting through unsigned char keeps byte 0xFF as 255, distinct from -1 for the end.
int textfile::peek() { return fill(1) ? static_cast<unsigned char>(buf_[pos_]) : -1; }

bool textfile::at_line_end() {
  const int c = peek();
  if (c == '\n') return true;
  // A '\r' not followed by '\n' is no line end. read_string and read_char take it as a plain
  // character.
  return c == '\r' && fill(2) && buf_[pos_ + 1] == '\n';
}

bool textfile::eof() {
  // Returning true makes loops that run until eof() stop on a file not open for reading.
  if (mode_ != mode::input) {
    fail(iocode::access, is_open() ? not_input_text : not_open_text);
    return true;
  }
  return peek() < 0;
}

bool textfile::eoln() { return eof() || at_line_end(); }

bool textfile::next_token(char* token, std::size_t& length) {
  for (;;) {  // skip white space, line ends included
    while (pos_ < end_ && is_white(static_cast<unsigned char>(buf_[pos_]))) ++pos_;
    if (pos_ < end_) break;
    if (!fill(1)) return false;
  }
  length = 0;
  for (;;) {  // the whole token, keeping its first token_max characters
    while (pos_ < end_ && !is_white(static_cast<unsigned char>(buf_[pos_]))) {
      if (length < token_max) token[length] = buf_[pos_];
      ++length;
      ++pos_;
    }
    // The token ends at white space, which stays unread, or at the end of the file; either way a
    // token was found.
    if (pos_ < end_ || !fill(1)) return true;
  }
}

bool textfile::number_token(char* buffer, std::string_view& token) {
  if (!can_read()) return false;
  std::size_t length = 0;
  const bool found = next_token(buffer, length);
  // A read failure also makes next_token return false. Checking pending_ first keeps the system
  // error as the result instead of 100.
  if (pending_ != 0) return false;  // a read error on the way
  if (!found) {
    fail(iocode::eof_read);
    return false;
  }
  // A 300-digit token is read whole yet gives 106, since only 255 characters were kept.
  if (length > token_max) {  // read whole, and no short-string number
    fail(iocode::bad_number);
    return false;
  }
  token = {buffer, length};
  return true;
}

std::int32_t textfile::read_integer() {
  // Exactly token_max bytes suffice because next_token stores only at indexes below token_max.
  char buffer[token_max];
  std::string_view token;
  std::int32_t value = 0;
  // The value is reset to 0 because Val may return a partial value: "12x" gives 0 with result 106.
  // When number_token fails, value stays 0.
  if (number_token(buffer, token) && !token_integer(token, value)) {
    fail(iocode::bad_number);
    value = 0;
  }
  return value;
}

double textfile::read_real() {
  char buffer[token_max];
  std::string_view token;
  double value = 0;
  if (number_token(buffer, token) && !token_real(token, value)) {
    fail(iocode::bad_number);
    value = 0;
  }
  return value;
}

char textfile::read_char() {
  if (!can_read()) return 0;
  if (at_line_end()) {
    // at_line_end returned true, so for "\r\n" fill(2) has put both bytes in the buffer and pos_
    // may skip two.
    pos_ += buf_[pos_] == '\r' ? 2 : 1;
    return '\n';
  }
  const int c = peek();
  if (c < 0) {
    // If peek failed through a read error, that error stays the result instead of 100.
    if (pending_ == 0) fail(iocode::eof_read);
    return 0;
  }
  ++pos_;
  return static_cast<char>(c);
}

sstr textfile::read_string() {
  sstr s;
  if (!can_read()) return s;
  while (s.size() < sstr::capacity && !at_line_end() && peek() >= 0) {
    // Take the run of plain characters in the buffer at once.
    const char* start = buf_.get() + pos_;
    // n is bounded by the bytes held and the room left in s, then cut at the first '\r' or '\n'.
    // For "ab\rc\n": "ab" comes first, then the lone '\r' as one byte (n was 0), then "c", and the
    // loop stops at '\n'.
    std::size_t n = std::min(end_ - pos_, sstr::capacity - s.size());
    if (const void* cr = std::memchr(start, '\r', n)) n = static_cast<const char*>(cr) - start;
    if (const void* lf = std::memchr(start, '\n', n)) n = static_cast<const char*>(lf) - start;
    if (n == 0) n = 1;  // a carriage return that does not end the line
    s.append_cut(std::string_view(start, n));
    pos_ += n;
  }
  return s;
}

void textfile::readln() {
  if (!can_read()) return;
  while (fill(1)) {  // past the next "\n" ("\r\n" ends with it too)
    const char* start = buf_.get() + pos_;
    // Only '\n' is searched, so a '\r' before it is consumed with the line. Without a '\n', all
    // buffered bytes are dropped and the loop refills. At the end of the file it returns with no
    // result set.
    if (const void* lf = std::memchr(start, '\n', end_ - pos_)) {
      pos_ += static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

sstr textfile::readln_string() {
  // read_string stops at 255 characters; readln then drops the rest of the line and its end.
  const sstr s = read_string();
  readln();
  return s;
}

// ---- textfile: writing ----

bool textfile::can_write() {
  if (pending_ != 0) return false;
  if (mode_ == mode::output) return true;
  fail(iocode::access, is_open() ? not_output_text : not_open_text);
  return false;
}

void textfile::put(const char* data, std::size_t n) {
  if (!can_write() || n == 0) return;
  if (stdio_out_) {  // through C's stdout, so that the order with other output holds
    // errno is cleared so that a short fwrite that sets no errno reports EIO.
    errno = 0;
    if (std::fwrite(data, 1, n, stdout) != n) fail(errno != 0 ? errno : EIO);
    return;
  }
  // The buffer is flushed when the new bytes would not fit. With 65000 held, 1000 more causes a
  // flush and then a copy.
  if (pos_ + n > textfile_buffer_size) {
    if (const int err = flush_output(); err != 0) return fail(err);
  }
  // Data at least as large as the buffer bypasses it. The flush above has already written the held
  // bytes, so the order holds.
  if (n >= textfile_buffer_size) {
    std::size_t done = 0;
    if (const int err = fdio::write_all(fd_, data, n, done); err != 0) fail(err);
    return;
  }
  std::memcpy(buf_.get() + pos_, data, n);
  pos_ += n;
}

void textfile::write(std::string_view text) { put(text.data(), text.size()); }
void textfile::write(char c) { put(&c, 1); }

void textfile::write_integer(std::int64_t value) { write_integer(value, 0); }

void textfile::write_integer(std::int64_t value, int width) {
  // The digits are made without width; blanks are written in front instead, so 12 in width 5 gives
  // "   12" and a longer number is never cut.
  const sstr digits = strutilx::inttostrw(value, 0);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) write(' ');
  write(digits.view());
}

void textfile::writeln() { write('\n'); }

void textfile::writeln(std::string_view text) {
  write(text);
  write('\n');
}

textfile& output() {
  // Never destroyed: close-downs that run at exit may still write.
  static textfile* const out = [] {
    auto* f = new textfile;
    f->assign("");
    f->rewrite();
    // With checking on, every failure on this file throws. The lambda runs once, on the first
    // call.
    f->set_iocheck(true);
    return f;
  }();
  return *out;
}

// The number is formatted into a short string first, then written through put like any other text.
void Q5write_r(textfile& f, double x) { f.write(Q5_Str_dd0(x)); }
void Q5write_rx(textfile& f, double x, std::int32_t width) { f.write(Q5_Str_dd1(x, width)); }
void Q5write_ry(textfile& f, double x, std::int32_t width, std::int32_t decimals) {
  f.write(Q5_Str_dd2(x, width, decimals));
}

// ---- untypedfile ----

untypedfile::~untypedfile() { close(); }

void untypedfile::assign(std::string_view name) {
  close();
  name_.assign_cut(name);
}

void untypedfile::fail(int code) {
  // Unlike textfile, an untyped file never throws; it keeps only the first code until ioresult().
  if (pending_ == 0) pending_ = code;
}

int untypedfile::ioresult() {
  const int code = pending_;
  pending_ = 0;
  return code;
}

void untypedfile::start(std::int32_t recsize) {
  close();
  pending_ = 0;
  // The check runs after close(), so a bad size still closes the previous file first.
  Q5_ASSERT(recsize >= 1, "record size below 1");
}

void untypedfile::open_file(int flags, std::int32_t recsize) {
  start(recsize);
  std::string path;
  // An untyped file has no standard descriptor, so the empty name fails like an unusable one.
  if (!system_path(name_, path) || name_.empty()) return fail(ENOENT);
  const int fd = open_retry(path, flags);
  if (fd < 0) return fail(errno);
  own(fd, recsize);
}

void untypedfile::own(int fd, std::int32_t recsize) {
  fd_ = fd;
  recsize_ = recsize;
}

void untypedfile::reset(std::int32_t recsize) { open_file(O_RDONLY, recsize); }
void untypedfile::rewrite(std::int32_t recsize) {
  open_file(O_WRONLY | O_CREAT | O_TRUNC, recsize);
}

void untypedfile::create(std::int32_t recsize) { open_file(createflags, recsize); }

void untypedfile::adopt(textfile& from, std::int32_t recsize) {
  start(recsize);
  // The name is copied before the hand-over. If from refuses, this file stays closed with ENOENT
  // and from is left unchanged.
  name_ = from.name();
  const int fd = from.take_descriptor();
  if (fd < 0) return fail(ENOENT);
  own(fd, recsize);
}

void untypedfile::adopt(int fd, std::int32_t recsize) {
  start(recsize);
  if (fd < 0) return fail(EBADF);
  own(fd, recsize);
}

void untypedfile::close() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0) fail(errno);
  // fd_ becomes -1 even when close fails, so the descriptor is never closed twice.
  fd_ = -1;
}

namespace {

// Moves count whole records through a loop of fdio; done gets the whole records moved.
template <class Buffer, class Loop>
int records(int fd, std::int32_t recsize, Buffer buffer, std::int32_t count, std::int32_t& done,
            Loop loop) {
  // The byte count is computed in size_t from non-negative count and recsize.
  if (count <= 0) return 0;
  const auto size = static_cast<std::size_t>(recsize);
  std::size_t moved = 0;
  const int err = loop(fd, buffer, static_cast<std::size_t>(count) * size, moved);
  // Only whole records count. With recsize 10 and 25 bytes read at the end, done is 2; the last 5
  // bytes sit in the buffer uncounted.
  done = static_cast<std::int32_t>(moved / size);
  return err;
}

}  // namespace

void untypedfile::blockread(void* buffer, std::int32_t count, std::int32_t& done) {
  done = 0;
  // done is already 0, so a closed file reports no records moved and result 5.
  if (fd_ < 0) return fail(iocode::access);
  if (const int err = records(fd_, recsize_, buffer, count, done, &fdio::read_full)) fail(err);
}

void untypedfile::blockwrite(const void* buffer, std::int32_t count, std::int32_t& done) {
  done = 0;
  if (fd_ < 0) return fail(iocode::access);
  if (const int err = records(fd_, recsize_, buffer, count, done, &fdio::write_all)) fail(err);
}

bool untypedfile::eof() {
  if (fd_ < 0) {
    fail(iocode::access);
    return true;
  }
  struct stat st {};
  // The current offset and the file size decide the result without reading anything.
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || ::fstat(fd_, &st) != 0) {
    fail(errno);
    return true;
  }
  // It is true when the next whole record would pass the end. With size 100 and recsize 30: at 60,
  // 90 > 100 is false; at 90, 120 > 100 is true.
  return at + recsize_ > st.st_size;
}

}  // namespace q5rt
