// The data-exchange stand-in's model: writing, reading and the file's text.
#include "standins/zlmvrk/vrkmodel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "standins/common/linetokens.h"
#include "standins/zlmvrk/vrkcheck.h"
#include "standins/zlmvrk/vrklines.h"

namespace zlmvrk {

namespace {

// ASCII-only lowering; symbol and label names are compared through it, so their uniqueness ignores
// case.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Such a text cannot be written by putquoted, which needs one quote character that the text lacks.
bool hasbothquotes(std::string_view s) {
  return s.find('"') != std::string_view::npos && s.find('\'') != std::string_view::npos;
}

// Appends a blank and the text in the quotes it does not contain.
void putquoted(std::string& out, std::string_view s) {
  const char q = s.find('"') == std::string_view::npos ? '"' : '\'';
  out += ' ';
  out += q;
  out += s;
  out += q;
}

// Appends a blank and the number's shortest exact text.
template <typename T>
void putnumber(std::string& out, T v) {
  char buf[32];
  // Without a format, to_chars gives the shortest text that reads back to the same value; if it
  // fails, NA is written.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out += ' ';
  if (ec == std::errc())
    out.append(buf, end);
  else
    out += "NA";
}

}  // namespace

std::string errortext(int nr) {
  switch (nr) {
    case noerror:
      return "No error";
    case cannotwrite:
      return "File cannot be opened for writing";
    case cannotread:
      return "File cannot be opened for reading";
    case badfile:
      return "File is not a zlmvrk file or is damaged";
    case outoforder:
      return "Call out of order";
    case badsymbolnr:
      return "Bad symbol number";
    case baddimension:
      return "Bad dimension";
    case badsymboltype:
      return "Bad symbol type";
    case badlabelnr:
      return "Label number below 1";
    case duplicatekey:
      return "Duplicate key in symbol";
    case duplicatelabel:
      return "Duplicate label";
    case writefailed:
      return "Write failed";
    case badsymbolname:
      return "Bad or duplicate symbol name";
    case bothquotes:
      return "Text holds both quote characters";
    default:
      return "Unknown error number " + std::to_string(nr);
  }
}

// Types 2 and 3 carry five values per record, every other type one; tokenrecord, writerecord,
// writetext and deliver all size records by this.
int valuecount(int type) { return type == 2 || type == 3 ? 5 : 1; }

vrkfile::~vrkfile() {
  if (out_ != nullptr) std::fclose(out_);
}

// Always false, so the bool calls can return fail(x) and the int calls use the comma form to
// return the code too. Each failure is counted, but only the last number is kept until
// takelasterror clears it.
bool vrkfile::fail(int nr) {
  ++errorcount_;
  lasterror_ = nr;
  return false;
}

int vrkfile::takelasterror() {
  const int r = lasterror_;
  lasterror_ = 0;
  return r;
}

// ---- special values ----

void vrkfile::setspecials(const double* v) {
  // The writing table takes specialcount values from v and the reading table follows it; a later
  // setreadspecials changes only the reading side.
  std::copy_n(v, specialcount, write_.begin());
  read_ = write_;
}

void vrkfile::setreadspecials(const double* v) { std::copy_n(v, specialcount, read_.begin()); }

void vrkfile::resetspecials() { write_ = read_ = defaultspecials; }

// ---- opening and closing ----

int vrkfile::openwrite(const std::string& path, std::string_view producer) {
  // Only from closed. The file is created or truncated now, but its text is produced only at
  // close.
  if (mode_ != mode::closed) return fail(outoforder), outoforder;
  out_ = std::fopen(path.c_str(), "wb");
  if (out_ == nullptr) return fail(cannotwrite), cannotwrite;
  producer_.assign(producer);
  // A producer holding both quote characters cannot be quoted, so it is written empty.
  if (hasbothquotes(producer_)) producer_.clear();
  labels_.clear();
  symbols_.clear();
  mode_ = mode::writing;
  return noerror;
}

int vrkfile::openread(const std::string& path) {
  if (mode_ != mode::closed) return fail(outoforder), outoforder;
  // The whole file is checked in one pass before any symbol can be read; opened settles the
  // outcome.
  if (!source_.openfile(path)) return fail(cannotread), cannotread;
  checked c;
  return opened(checklines(source_, c), c);
}

int vrkfile::parse(std::string_view data, std::string_view) {
  if (mode_ != mode::closed) return fail(outoforder), outoforder;
  // The same check as openread, run on text held in memory; the second argument is not used.
  source_.opentext(data);
  checked c;
  return opened(checklines(source_, c), c);
}

// The outcome of the open's check: the labels and symbols become the object's when the
// whole file is sound.
int vrkfile::opened(checkresult result, checked& c) {
  // The producer is taken even from a damaged file, as long as its head line was read.
  if (c.headread) producer_ = std::move(c.producer);
  if (result != checkresult::sound) {
    // On failure the source is closed and the mode stays closed, so another open may follow.
    source_.close();
    const int e = result == checkresult::unreadable ? cannotread : badfile;
    return fail(e), e;
  }
  labels_ = std::move(c.labels);
  symbols_ = std::move(c.symbols);
  mode_ = mode::reading;
  return noerror;
}

int vrkfile::close() {
  // An open symbol is finished first, so its records are sorted and deduplicated before the text
  // is written; a duplicate-key failure there is counted but does not change close's result.
  if (mode_ == mode::writingsymbol) (void)writedone();
  // Only a writing session has out_, so closing a reading session ends here with noerror.
  const bool writing = out_ != nullptr;
  mode_ = mode::closed;
  reading_ = nullptr;
  source_.close();
  if (!writing) return noerror;
  // The text is written only now, from the labels and symbols held in memory; fclose is tried even
  // when a write failed.
  const bool written = writetext();
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (written && closed) return noerror;
  return fail(writefailed), writefailed;
}

// The file's text, written through a buffer of about a megabyte; false when a write failed.
bool vrkfile::writetext() const {
  constexpr std::size_t chunk = 1 << 20;
  std::string text;
  text.reserve(chunk + 4096);
  bool ok = true;
  // Writes and empties the buffer once it holds at least atleast bytes; ok stays false after any
  // short write. flush(chunk) after each record keeps the buffer near a megabyte, and flush(1) at
  // the end writes whatever is left, or nothing for an empty buffer.
  const auto flush = [&](std::size_t atleast) {
    if (text.size() < atleast) return;
    ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size() && ok;
    text.clear();
  };
  // Head line of magic word, version and quoted producer, the form checker::line requires before
  // any other line.
  text += filemagic;
  putnumber(text, fileversion);
  putquoted(text, producer_);
  text += '\n';
  for (const std::string& l : labels_) {
    text += "label";
    putquoted(text, l);
    text += '\n';
  }
  for (const symbol& s : symbols_) {
    text += "symbol";
    putquoted(text, s.name);
    putnumber(text, s.dim);
    putnumber(text, s.type);
    putnumber(text, s.userinfo);
    putquoted(text, s.text);
    text += '\n';
    // Records are written in the order held, which writedone has sorted; the reading check
    // requires each key tuple to come after the previous one.
    for (const record& r : s.records) {
      text += "record";
      for (int k = 0; k < s.dim; ++k) putnumber(text, r.keys[static_cast<std::size_t>(k)]);
      text += " :";
      for (int k = 0; k < valuecount(s.type); ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A special is written as its text, which tokenrecord maps back to the same index on
        // reading.
        if (r.special[i] >= 0) {
          text += ' ';
          text += specialtexts[static_cast<std::size_t>(r.special[i])];
        } else {
          putnumber(text, r.values[i]);
        }
      }
      text += '\n';
      flush(chunk);
    }
  }
  flush(1);
  return ok;
}

// ---- labels ----

bool vrkfile::uelregisterstart() {
  // Labels can be registered only between symbols: writing, then registering, then writing again.
  if (mode_ != mode::writing) return fail(outoforder);
  mode_ = mode::registering;
  return true;
}

bool vrkfile::uelregister(std::string_view label) {
  if (mode_ != mode::registering) return fail(outoforder);
  if (hasbothquotes(label)) return fail(bothquotes);
  // Each new label is compared, ignoring case, with every one already held.
  const std::string l = lower(label);
  if (std::any_of(labels_.begin(), labels_.end(),
                  [&](const std::string& x) { return lower(x) == l; }))
    return fail(duplicatelabel);
  // The label keeps its own case; its number is its 1-based position.
  labels_.emplace_back(label);
  return true;
}

bool vrkfile::uelregisterdone() {
  if (mode_ != mode::registering) return fail(outoforder);
  mode_ = mode::writing;
  return true;
}

// Label numbers count from 1; 0 or a number past the count gives null.
const std::string* vrkfile::label(int nr) const {
  return nr >= 1 && nr <= labelcount() ? &labels_[static_cast<std::size_t>(nr - 1)] : nullptr;
}

// ---- writing ----

bool vrkfile::writestart(std::string_view name, std::string_view text, int dim, int type,
                         int userinfo) {
  if (mode_ != mode::writing) return fail(outoforder);
  if (dim < 0 || dim > maxdim) return fail(baddimension);
  if (type < 0 || type > 3) return fail(badsymboltype);
  // Names must be unique ignoring case; "*" is kept for the universe, which findsymbol answers
  // with 0.
  if (name.empty() || name == "*" || findsymbol(name) > 0) return fail(badsymbolname);
  if (hasbothquotes(name) || hasbothquotes(text)) return fail(bothquotes);
  symbol s;
  s.name.assign(name);
  s.text.assign(text);
  s.dim = dim;
  s.type = type;
  s.userinfo = userinfo;
  // The symbol is appended at once, so findsymbol already sees it while its records are written.
  symbols_.push_back(std::move(s));
  mode_ = mode::writingsymbol;
  return true;
}

bool vrkfile::writerecord(const std::int32_t* keys, const double* values) {
  if (mode_ != mode::writingsymbol) return fail(outoforder);
  symbol& s = symbols_.back();
  record r;
  for (int k = 0; k < s.dim; ++k) {
    // A missing key array for dim > 0, or any key below 1, fails the record before anything is
    // stored; null values leave the record's defaults.
    if (keys == nullptr || keys[k] < 1) return fail(badlabelnr);
    r.keys[static_cast<std::size_t>(k)] = keys[k];
  }
  for (std::size_t k = 0; values != nullptr && k < static_cast<std::size_t>(valuecount(s.type));
       ++k) {
    const double v = values[k];
    // The writing table is searched first, so a value equal to one of its entries is stored as
    // that special; otherwise NaN becomes index 1 and infinities 2 and 3. NaN never compares
    // equal, so it always reaches the isnan case.
    const auto sp = std::find(write_.begin(), write_.end(), v);
    if (sp != write_.end())
      r.special[k] = static_cast<std::int8_t>(sp - write_.begin());
    else if (std::isnan(v))
      r.special[k] = 1;  // NA
    else if (std::isinf(v))
      r.special[k] = v > 0 ? 2 : 3;
    else
      r.values[k] = v;
  }
  // Records stay unsorted until writedone.
  s.records.push_back(r);
  ++s.count;
  return true;
}

bool vrkfile::writedone() {
  if (mode_ != mode::writingsymbol) return fail(outoforder);
  mode_ = mode::writing;
  auto& recs = symbols_.back().records;
  // The stable sort keeps records of equal keys in call order, so the unique below keeps the one
  // written first.
  std::stable_sort(recs.begin(), recs.end(),
                   [](const record& a, const record& b) { return a.keys < b.keys; });
  const auto dup = std::adjacent_find(
      recs.begin(), recs.end(), [](const record& a, const record& b) { return a.keys == b.keys; });
  if (dup == recs.end()) return true;
  recs.erase(std::unique(recs.begin(), recs.end(),
                         [](const record& a, const record& b) { return a.keys == b.keys; }),
             recs.end());  // the first record of a key stays
  // count follows the records that remain; the symbol stays and is closed even though duplicatekey
  // is reported.
  symbols_.back().count = recs.size();
  return fail(duplicatekey);
}

// ---- reading ----

int vrkfile::findsymbol(std::string_view name) const {
  // Answers 0 for "*", the 1-based number of the first match ignoring case, or -1.
  if (name == "*") return 0;
  const std::string l = lower(name);
  for (std::size_t k = 0; k < symbols_.size(); ++k)
    if (lower(symbols_[k].name) == l) return static_cast<int>(k) + 1;
  return -1;
}

const symbol* vrkfile::symbolat(int nr) {
  // Symbol 0 is the label universe, its count refreshed from labelcount on each call.
  if (nr == 0) {  // the universe: one record per label
    universe_.count = static_cast<std::size_t>(labelcount());
    return &universe_;
  }
  return nr >= 1 && nr <= symbolcount() ? &symbols_[static_cast<std::size_t>(nr - 1)] : nullptr;
}

bool vrkfile::readstart(int nr, int& count) {
  count = 0;
  if (mode_ != mode::reading) return fail(outoforder);
  reading_ = symbolat(nr);
  if (reading_ == nullptr) return fail(badsymbolnr);
  count = static_cast<int>(reading_->count);
  next_ = 0;
  // A symbol's records follow its line, so reading seeks to the offset the check saved; the
  // universe has no lines.
  if (nr != 0) source_.seek(reading_->offset);
  mode_ = mode::readingsymbol;
  return true;
}

// The next record line of the symbol being read, skipping the label and comment lines
// between its records; false when the file no longer holds the symbol there.
bool vrkfile::nextrecord(record& r) {
  std::string why;
  std::string_view line;
  // Lines whose first word is not record are passed over; the count from the check limits how many
  // records are taken.
  while (source_.next(line)) {
    if (linetokens::ignorable(line)) continue;
    if (!linetokens::split(line, words_, why)) return false;
    if (words_[0].text == "record") return tokenrecord(words_, *reading_, r);
  }
  return false;
}

// Hands the record to the caller: its keys, its values with the special values mapped to
// the reading table, and the first key position that differs from the previous record.
int vrkfile::deliver(const record& r, std::int32_t* keys, double* values) {
  const auto dim = static_cast<std::size_t>(reading_->dim);
  std::size_t first = dim;  // the first key that differs from the previous record's
  for (std::size_t k = 0; k < dim; ++k) {
    const std::int32_t key = r.keys[k];
    // previous_ persists across readrecord calls, and first is the lowest position whose key
    // changed. Example: previous (1,2,3) and record (1,4,3) give first 1 and a return of 2.
    if (first == dim && key != previous_[k]) first = k;
    previous_[k] = key;
  }
  if (keys != nullptr) {
    for (std::size_t k = 0; k < dim; ++k) keys[k] = r.keys[k];
  }
  if (values != nullptr) {
    const auto n = static_cast<std::size_t>(valuecount(reading_->type));
    for (std::size_t k = 0; k < n; ++k)
      values[k] = r.special[k] >= 0 ? read_[static_cast<std::size_t>(r.special[k])] : r.values[k];
  }
  // The first record of a symbol and every record without keys report 1.
  return next_ == 0 || dim == 0 ? 1 : static_cast<int>(first) + 1;
}

bool vrkfile::readrecord(std::int32_t* keys, double* values, int& dimfirst) {
  dimfirst = 0;
  if (mode_ != mode::readingsymbol) return fail(outoforder);
  // Past the last record it returns false without counting an error.
  if (next_ >= reading_->count) return false;
  // Universe records are made up: key next_+1, no values.
  if (reading_ == &universe_) {
    current_ = record{};
    current_.keys[0] = static_cast<std::int32_t>(next_ + 1);
  } else if (!nextrecord(current_)) {
    // With next_ at count, later calls return false without reading.
    next_ = reading_->count;  // the file changed since it was opened
    return fail(badfile);
  }
  dimfirst = deliver(current_, keys, values);
  ++next_;
  return true;
}

bool vrkfile::readdone() {
  if (mode_ != mode::readingsymbol) return fail(outoforder);
  mode_ = mode::reading;
  reading_ = nullptr;
  return true;
}

// Gives 0 when no symbol is being read.
int vrkfile::currentdim() const { return reading_ != nullptr ? reading_->dim : 0; }

}  // namespace zlmvrk
