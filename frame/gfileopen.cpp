// Opening files with retries.
#include "frame/gfileopen.h"

#include <chrono>
#include <functional>
#include <thread>

namespace gfileopen {

namespace {

// Report names: text-file opens and grrewriteown report under the first, untyped-file opens under
// the second.
constexpr std::string_view textreport = "TextFileOpenRetry";
constexpr std::string_view untypedreport = "UntypedFileOpenRetry";
constexpr int maxretries = 3;
// Retry n waits waits_ms[n] first, so at most three retries (four attempts) and 1110 ms of waiting
// in all.
constexpr int waits_ms[maxretries] = {10, 100, 1000};

void realsleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Every wait goes through this pointer, so tests that call set_sleeper can avoid real sleeping.
detail::sleeper current_sleeper = &realsleep;

// lasterror is the error of the failed attempt just before the success.
void report(std::string_view function, std::int32_t retries, std::string_view action,
            std::int32_t lasterror, std::string_view name) {
  q5rt::textfile& out = q5rt::output();
  out.writeln(q5rt::concat("*** Retry count succeeded in function ", function));
  out.write("*** Count = ");
  out.write_integer(retries);
  out.write(" Action = ");
  out.write(action);
  out.write(" IORes = ");
  out.write_integer(lasterror);
  out.write(" File = ");
  out.writeln(name);
}

// Opens with the attempt function (which gives the I/O result) as the flag asks; a failure
// that settled holds true for is not tried again.
template <class Attempt>
std::int32_t withretries(std::string_view function, std::string_view action, std::string_view name,
                         bool retry, std::int32_t& rc, Attempt attempt,
                         bool (*settled)(std::int32_t) = nullptr) {
  // The first attempt is always made; without retry the result is 0 even on failure, and rc alone
  // tells the outcome.
  rc = attempt();
  if (!retry) return 0;
  std::int32_t retries = 0;
  std::int32_t lasterror = 0;
  while (rc != 0) {
    // Checked before any wait, so a settled failure ends at once. Four failures return 3 with rc
    // nonzero; three failures then a success also return 3, with rc 0.
    if (retries == maxretries || (settled != nullptr && settled(rc))) return retries;
    current_sleeper(waits_ms[retries]);
    ++retries;
    // Kept before the next attempt overwrites rc, so the report shows the error that the success
    // followed.
    lasterror = rc;
    rc = attempt();
  }
  // Only a success after retries reports; a first-time success or a final failure writes nothing.
  if (retries > 0) report(function, retries, action, lasterror, name);
  return retries;
}

// A text-file open with the file's I/O checking off, so that a failure comes back as rc.
template <class Open>
std::int32_t textopen(std::string_view name, bool retry, q5rt::textfile& f, std::int32_t& rc,
                      std::string_view action, Open open) {
  // With checking off, a failed open sets ioresult instead of raising. The destructor restores the
  // old setting, also when an exception leaves this function.
  struct nocheck {  // the file's own checking comes back however this ends
    q5rt::textfile& f;
    bool was = f.iocheck();
    explicit nocheck(q5rt::textfile& file) : f(file) { f.set_iocheck(false); }
    ~nocheck() { f.set_iocheck(was); }
  } guard(f);
  // Bound once; each attempt repeats only the open through the member pointer.
  f.assign(name);
  return withretries(textreport, action, name, retry, rc, [&] {
    (f.*open)();
    return f.ioresult();
  });
}

std::int32_t untypedopen(std::string_view name, std::int32_t recsize, bool retry,
                         q5rt::untypedfile& f, std::int32_t& rc, std::string_view action,
                         void (q5rt::untypedfile::*open)(std::int32_t)) {
  f.assign(name);
  return withretries(untypedreport, action, name, retry, rc, [&] {
    (f.*open)(recsize);
    return f.ioresult();
  });
}

}  // namespace

std::int32_t grrewrite(std::string_view name, bool retry, q5rt::textfile& f, std::int32_t& rc) {
  return textopen(name, retry, f, rc, actionrewrite, &q5rt::textfile::rewrite);
}

std::int32_t grreset(std::string_view name, bool retry, q5rt::textfile& f, std::int32_t& rc) {
  return textopen(name, retry, f, rc, actionreset, &q5rt::textfile::reset);
}

std::int32_t grappend(std::string_view name, bool retry, q5rt::textfile& f, std::int32_t& rc) {
  return textopen(name, retry, f, rc, actionappend, &q5rt::textfile::append);
}

std::int32_t grrewriteuntyped(std::string_view name, std::int32_t recsize, bool retry,
                              q5rt::untypedfile& f, std::int32_t& rc) {
  return untypedopen(name, recsize, retry, f, rc, actionrewrite, &q5rt::untypedfile::rewrite);
}

std::int32_t grresetuntyped(std::string_view name, std::int32_t recsize, bool retry,
                            q5rt::untypedfile& f, std::int32_t& rc) {
  return untypedopen(name, recsize, retry, f, rc, actionreset, &q5rt::untypedfile::reset);
}

std::int32_t grrewriteown(std::string_view name, bool retry, std::int32_t& rc,
                          const std::function<std::int32_t()>& attempt,
                          bool (*settled)(std::int32_t)) {
  // Reported under the text-file name with the rewrite action, as grrewrite is.
  return withretries(textreport, actionrewrite, name, retry, rc, attempt, settled);
}

namespace detail {

// A null sleeper falls back to the real sleep, so the pointer is never null.
void set_sleeper(sleeper s) { current_sleeper = s ? s : &realsleep; }

}  // namespace detail

}  // namespace gfileopen
