// BARON's res file: the solution list with duals and ray, the best-solution block, the IIS
// report with the model's names and one data-exchange file per solution.
#include "baron/gcbaron_resfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baron/gcbaron.h"
#include "baron/gcbaron_dict.h"
#include "baron/gcbaron_resultkit.h"
#include "baron/gcbaron_rowlevels.h"
#include "baron/gcutil.h"
#include "baron/runfiles.h"
#include "bindings/vrkdcdef.h"
#include "frame/q5rtnum.h"
#include "frame/q5utils.h"
#include "frame/statlib.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "instance/gdutils_solution.h"

namespace gcbaron {

namespace {

using gcdata::element;
using gcdata::gclogstat;

q5rt::sstr num(std::int64_t v) { return strutilx::inttostrw(v, 0); }

constexpr double unboundedlevel = 1e40;
constexpr double badlevel = 99999;
constexpr std::string_view bestlabel = "The best s";  // the best-solution block's head, as compared
constexpr std::string_view objectivelabel = "The above solution has an objective value of: ";
constexpr std::string_view raylabel =
    "The above solution was found along the following unbounded ray";

// The text after the first blank-separated token (blanks and tabs separate), trimmed.
std::string_view aftertoken(std::string_view line) {
  line = q5rt::trim(line);
  const std::size_t end = line.find_first_of(" \t");
  return end == std::string_view::npos ? std::string_view{} : q5rt::trim(line.substr(end));
}

// The token before the first blank and the text after the blank run that follows it.
std::string_view firsttoken(std::string_view& line) {
  const std::size_t end = line.find(' ');
  const std::string_view token = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
  const std::size_t next = line.find_first_not_of(' ');
  line = next == std::string_view::npos ? std::string_view{} : line.substr(next);
  return token;
}

bool integer(std::string_view text, std::int32_t& value) {
  std::int32_t code = 0;
  value = q5rt::Q5_Val_SPD(text, code);
  return code == 0;
}

// The res file's lines, its first ones read twice: they are copied to the status file
// first, and then scanned like the rest, since a short file's answer starts among them.
class reslines {
 public:
  explicit reslines(linereader& f) : f_(f) {}

  // Copies the first n lines to the status file, lines the file does not have as empty
  // ones, and keeps those it has for the reading.
  void copyhead(int n) {
    for (int k = 0; k < n; ++k) {
      std::string_view line;
      if (f_.next(line)) {
        head_.push_back({std::string(line), f_.ended()});
      } else {
        line = {};
      }
      statlib::gcstatc(line);
    }
  }
  // The next line, valid up to the next read; false at the end of the file, beyond its
  // bound or after a read error, and for every read after that.
  bool next(std::string_view& line) {
    if (again_) {
      again_ = false;
      line = kept_.text;
      ended_ = kept_.ended;
      return true;
    }
    if (at_ < head_.size()) {
      line = head_[at_].text;
      ended_ = head_[at_++].ended;
      return true;
    }
    if (!failed_ && !f_.next(line)) failed_ = true;
    ended_ = f_.ended();
    return !failed_;
  }
  bool skip(std::int64_t n) {
    std::string_view line;
    for (std::int64_t k = 0; k < n; ++k) {
      if (!next(line)) return false;
    }
    return true;
  }
  // The next read gives line, the one last read, again (a line read ahead that another
  // step reads).
  void putback(std::string_view line) {
    kept_ = {std::string(line), ended_};
    again_ = true;
  }
  [[nodiscard]] bool failed() const { return failed_; }
  // The line last given came with its line end (see linereader::ended).
  [[nodiscard]] bool ended() const { return ended_; }

 private:
  struct kept {
    std::string text;
    bool ended = true;
  };
  linereader& f_;
  std::vector<kept> head_;
  std::size_t at_ = 0;
  kept kept_;
  bool again_ = false;
  bool failed_ = false;
  bool ended_ = true;
};

class resreader {
 public:
  resreader(const resultfiles& files, const resinput& in)
      : files_(files), in_(in), m_(gcdata::mymodel), path_(files.res) {
    result_.zub = in.zub;
  }

  resresult run() {
    const opened rc = f_.open(path_, files_.reslimit);
    if (!rc.ok()) {
      gcdata::gcsetstatus(zlmspecs::solvestatus::solverfailure,
                          zlmspecs::modelstatus::errorunknown);
      couldnotopen(path_, rc);
      return result_;
    }
    solutionfiles();
    statlib::gcstatc("");
    lines_.copyhead(16);
    statlib::gcstat("");
    state.haveduals = false;
    // What was read stands only when the file could be read as far as it was needed.
    if (!answer() || f_.broken()) return finish(false);
    bestofseveral();
    return finish(true);
  }

  // The outcome that BARON's codes give a file read to its answer: the model statuses whose
  // answer the file holds read it, unless nodeopt says that no solution was found; every
  // other model status stops after the file's first answer.
  [[nodiscard]] resoutcome decided() const {
    if (in_.baronmodel != baronmodelstatus::optimal &&
        in_.baronmodel != baronmodelstatus::unbounded)
      return resoutcome::stop;
    return in_.nodeopt < -2 ? resoutcome::nosolution : resoutcome::solutionread;
  }

  // The pair reported after a reading that reached outcome gives what was read as the
  // model's point: the gap report's pair after a solution read, else the pair that the status
  // mapping has set, where its model status is one whose solution file carries the levels
  // (BARON's own candidate for a point it could not prove). Otherwise the codes have decided
  // the answer (no solution, or an error) whatever the file holds.
  [[nodiscard]] bool reportspoint(resoutcome outcome) const {
    return outcome == resoutcome::solutionread ||
           gdutils::recordswritten(static_cast<std::int32_t>(m_.modelstat));
  }
  // The same of a file read to its answer.
  [[nodiscard]] bool answers() const { return reportspoint(decided()); }

  // The best-solution block's objective line gives the eliminated objective variable.
  [[nodiscard]] bool objectivetaken() const { return state.objreform > 0 && validcol(m_.objvar); }

 private:
  // Scans the file for its answer and reads it: false when none could be read (the file
  // ends first, or the answer is refused).
  bool answer() {
    const bool listed = decided() == resoutcome::solutionread;
    std::string_view line;
    while (lines_.next(line)) {
      const std::string_view trimmed = q5rt::trim(line);
      if (line.starts_with(bestlabel)) return block(line);
      if (trimmed.starts_with("(I)IS contains") || trimmed.starts_with("IIS contains"))
        return iis(trimmed);
      if (listed && trimmed.starts_with("*** ")) return list();
    }
    return false;
  }

  // The reading's end: the outcome that BARON's codes decide where an answer was read
  // (extracted), else stop with the line that none could be. No point is ever made of the
  // record's presets: where the pair that follows reports a point (see reportspoint) and the
  // file gave none (no answer, an IIS report alone, a file that ends or breaks first), the run
  // has no answer, as with a block that is not whole.
  resresult finish(bool extracted) {
    dict_.reset();
    // A break after the answer leaves it standing (see bestofseveral).
    const bool broken = !extracted && f_.broken();
    if (broken) couldnotread(path_, f_);
    result_.outcome = extracted ? decided() : resoutcome::stop;
    const bool nopoint = result_.solutions == 0 && reportspoint(result_.outcome);
    if (broken || nopoint) {
      gcdata::gcsetstatus(zlmspecs::solvestatus::solverfailure,
                          zlmspecs::modelstatus::errorunknown);
    }
    if (!extracted || nopoint) {
      gclogstat(q5rt::concat("*** Could not extract solution on ", path_, " file"));
      result_.outcome = resoutcome::stop;
    }
    return result_;
  }

  // The next line into a copy of its own; false (the copy unchanged) when there is none.
  bool nextkept(q5rt::sstr& kept) {
    std::string_view line;
    if (!lines_.next(line)) return false;
    kept.assign_cut(line);
    return true;
  }

  bool validcol(std::int32_t c) const { return c >= 1 && c <= m_.cols; }
  bool validrow(std::int32_t r) const { return r >= 1 && r <= m_.rows; }

  // The dictionary and the data-exchange library when per-solution files are asked for.
  void solutionfiles() {
    if (!files_.solutionfiles) return;
    dict_ = loaddict();
    if (!dict_) return;
    q5rt::sstr msg;
    if (!vrkdcdef::vrkgetreadyx(msg)) {
      gclogstat("*** Could not load VRK library");
      gclogstat(q5rt::concat("*** Msg=", msg));
      return;
    }
    prefix_ = files_.prefix;
  }

  // The level of a column read from BARON, marked when it is unbounded.
  void setlevel(std::int32_t c, double v) {
    element(m_.collevel, c) = v;
    if (in_.candidate == zlmspecs::modelstatus::unbounded && std::fabs(v) >= unboundedlevel)
      element(m_.colstatus, c) = gcdata::statusunbounded;
  }

  // The eliminated objective variable's value.
  void setobjective(double v) {
    if (state.objreform <= 0 || !validcol(m_.objvar)) return;
    setlevel(m_.objvar, v);
    element(m_.colmarginal, m_.objvar) = 0;
    element(m_.colbasis, m_.objvar) = gcdata::basisbasic;
  }

  // A value from column 15 of a list line; none, and a report, when it is no number.
  std::optional<double> listvalue(std::string_view line, std::string_view what) const {
    const std::string_view text =
        line.size() > 14 ? q5rt::trim(line.substr(14)) : std::string_view{};
    double v = 0;
    if (baronreal(text, v)) return v;
    gclogstat(q5rt::concat("*** bad variable ", what, " on ", path_, " file: ", text));
    return std::nullopt;
  }

  // ---- the best-solution block ----
  // What the block's lines give, in the file's order: a column and its level, or column 0
  // and the value of the objective line (99999 for a text that is no number); and what
  // shows that the block cannot stand as BARON's answer.
  struct blockpoint {
    struct value {
      std::int32_t column = 0;  // 0: the objective line
      double level = 0;
      bool ended = true;  // its line came with its line end (the file does not end inside it)
    };
    struct badvalue {
      std::string text;
      bool objective = false;  // of the objective line
    };
    std::vector<value> values;
    std::vector<badvalue> bad;  // the texts that are no number, in the file's order
    q5rt::sstr undecoded;       // the line that says a name is no column of the model
    bool trailing = false;      // text after the objective line, BARON's last line of the block
    [[nodiscard]] std::optional<double> objective() const {
      std::optional<double> v;
      for (const value& x : values) {
        if (x.column == 0) v = x.level;
      }
      return v;
    }
  };

  // The single block, the file's answer when it is whole (see notwhole); a name that is no
  // column of the model stops the reading with the failed-solve status. Where the pair that
  // follows reports no point of the block (see answers), a block that is not whole is left
  // unread: it is nobody's answer, and nothing of it goes into the record.
  bool block(std::string_view head) {
    gclogstat(q5rt::concat("---  ", head));
    blockpoint p;
    if (lines_.skip(2)) readblock(p);
    if (f_.broken()) return false;
    if (!p.undecoded.empty()) return refuse(p.undecoded);
    if (const std::string_view what = notwhole(p, objectivetaken()); !what.empty()) {
      if (!answers()) return true;
      return refuse(
          q5rt::concat("*** The best solution block on ", path_, " file is not whole: ", what));
    }
    reportbad(p);
    setblock(p);
    result_.rowsoutofrange = evaleqs(dict_.get());
    result_.rowsevaluated = true;
    result_.solutions = 1;
    return true;
  }

  // An answer that cannot be taken: its line and the failed-solve status; false.
  static bool refuse(std::string_view line) {
    gclogstat(line);
    gcdata::gcsetstatus(zlmspecs::solvestatus::solverfailure, zlmspecs::modelstatus::errorunknown);
    return false;
  }

  // The block's lines after its head and two header lines, up to the end of the file, a
  // line without a blank, or a name that is no column of the model. A block with more values
  // than the model has columns and an objective names one twice: the rest is not read.
  void readblock(blockpoint& p) {
    bool closed = false;  // the objective line, BARON's last line of the block, was read
    const std::size_t most = static_cast<std::size_t>(m_.cols) + 1;
    std::string_view raw;
    while (p.values.size() <= most && lines_.next(raw)) {
      q5rt::sstr copy = q5rt::sstr::cut(raw);
      for (std::size_t i = 0; i < copy.size(); ++i) {
        if (copy[i] == '\t') copy[i] = ' ';
      }
      std::string_view line = q5rt::trim(copy.view());
      if (line.empty()) continue;
      const bool ended = lines_.ended();
      p.trailing = p.trailing || closed;
      if (line.starts_with(objectivelabel)) {
        closed = true;
        p.values.push_back(
            {0, blockvalue(p, q5rt::trim(line.substr(objectivelabel.size())), true), ended});
        continue;
      }
      const std::string_view name =
          line.find(' ') == std::string_view::npos ? std::string_view{} : firsttoken(line);
      std::int32_t c = 0;
      if (!state.objvarname.empty() && name == state.objvarname.view() && validcol(m_.objvar)) {
        c = m_.objvar;
      } else if (!name.empty() && (name[0] == 'V' || name[0] == 'W')) {
        continue;  // phase-one variables are no model columns
      } else {
        const std::string_view number = q5rt::trim(name.empty() ? name : name.substr(1));
        const bool columnname =
            !name.empty() && (name[0] == 'x' || name[0] == 'b' || name[0] == 'i');
        const bool isnumber = columnname && integer(number, c);
        if (!isnumber && number.empty()) break;
        if (!isnumber || !validcol(c)) {
          p.undecoded =
              q5rt::concat(isnumber ? "*** bad column index in " : "*** cannot decode ", number);
          return;
        }
      }
      (void)firsttoken(line);  // the lower bound
      const std::size_t blank = line.find(' ');
      const std::string_view text =
          blank == std::string_view::npos ? std::string_view{} : line.substr(0, blank);
      p.values.push_back({c, blockvalue(p, text, false), ended});
    }
  }

  // A value of the block; 99999, noted, when the text is no number.
  static double blockvalue(blockpoint& p, std::string_view text, bool objective) {
    double v = 0;
    if (baronreal(text, v)) return v;
    p.bad.push_back({std::string(text), objective});
    return badlevel;
  }

  // The lines of the block's values that are no number. The objective line's value serves
  // only the eliminated objective variable.
  static void reportbad(const blockpoint& p) {
    for (const blockpoint::badvalue& b : p.bad) {
      if (b.objective && state.objreform <= 0) continue;
      gclogstat(q5rt::concat("*** bad value field ", b.text));
      if (b.objective) gclogstat("    objective value set to 99999");
    }
  }

  // The block's values into the model record: the levels, and the eliminated objective
  // variable's value from the objective line.
  void setblock(const blockpoint& p) {
    for (const blockpoint::value& x : p.values) {
      if (x.column != 0) {
        setlevel(x.column, x.level);
      } else if (objectivetaken()) {
        setobjective(x.level);
        m_.headinfo[gcdata::headobjective] = ordinary(x.level);
      }
    }
  }

  // After a list of several points: BARON's best-solution block further on, when it gives
  // another point than the last one listed, is the model's solution (levels and objective).
  // Its marginals are not available: the duals printed belong to the last point listed. A
  // block that is not whole, or holds a value that is no number, leaves the list's answer,
  // with a line that says so: a part of it would mix two points into one that nobody
  // computed.
  void bestofseveral() {
    if (result_.solutions < 2) return;
    std::string_view line;
    bool found = false;
    while (!found && lines_.next(line)) found = line.starts_with(bestlabel);
    if (!found) return;
    blockpoint p;
    if (lines_.skip(2)) readblock(p);
    // The point's objective is the model's objective (zub): its line counts here.
    if (f_.broken() || !p.undecoded.empty() || !p.bad.empty() || !notwhole(p, true).empty()) {
      gclogstat(q5rt::concat("*** The best solution block on ", path_,
                             " file could not be read whole: the last listed solution stands"));
      return;
    }
    if (sameaslast(p)) return;
    gclogstat(
        "*** The best solution found is not the last one listed: it is the model's solution, "
        "without marginals");
    nodual();
    state.haveduals = false;
    for (std::int32_t i = 0; i < state.baronvarseq; ++i)
      element(m_.colbasis, state.baronvartozolm[static_cast<std::size_t>(i)]) =
          gcdata::basissuperbasic;
    for (std::int32_t i = 0; i < state.baronequseq; ++i)
      element(m_.rowbasis, state.baronequtozolm[static_cast<std::size_t>(i)]) =
          gcdata::basissuperbasic;
    for (const blockpoint::value& x : p.values) {
      if (x.column != 0)
        element(m_.colstatus, x.column) = gcdata::statusnormal;  // the listed point's marks
    }
    setblock(p);
    result_.zub = *p.objective();
  }

  // What keeps a block from being BARON's whole answer, in words; empty when it is whole:
  // every number the answer takes from it whole. That is one line for every column BARON
  // was given and, where the objective is taken from the block, one objective line, each
  // with its line end; nothing after the objective line, BARON's last line of the block.
  // Where the objective is not taken, its line's state does not count.
  std::string_view notwhole(const blockpoint& p, bool objective) const {
    const auto counts = [&](const blockpoint::value& x) { return x.column != 0 || objective; };
    for (const blockpoint::value& x : p.values) {
      if (counts(x) && !x.ended) return "the file ends inside a line";
    }
    if (objective && !p.objective()) return "no objective line";
    if (p.trailing) return "a line after the objective line";
    std::vector<bool> given(static_cast<std::size_t>(m_.cols) + 1);
    for (const blockpoint::value& x : p.values) {
      if (!counts(x)) continue;
      const auto c = static_cast<std::size_t>(x.column);
      if (given[c]) return "a column named twice";
      given[c] = true;
    }
    for (std::int32_t i = 0; i < state.baronvarseq; ++i) {
      if (!given[static_cast<std::size_t>(state.baronvartozolm[static_cast<std::size_t>(i)])])
        return "a column missing";
    }
    return {};
  }

  // The block gives the point that the list left in the record.
  bool sameaslast(const blockpoint& p) const {
    const auto near = [](double a, double b) {
      return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    };
    for (const blockpoint::value& x : p.values) {
      if (!near(x.level, x.column == 0 ? result_.zub : element(m_.collevel, x.column)))
        return false;
    }
    return true;
  }

  // ---- the solution list, its duals and ray ----
  // The line that opens a listed point.
  static bool pointhead(std::string_view line) { return line.substr(0, 14) == " >>> Objective"; }

  bool list() {
    // The line after each solution, kept: the reads that follow reuse the reader's buffer.
    q5rt::sstr current;
    if (!lines_.skip(2) || !nextkept(current)) return false;
    if (!pointhead(current.view()))
      return refuse(q5rt::concat("*** The solution list on ", path_, " file holds no point"));
    bool more = true;
    for (std::int32_t k = 1; more; ++k) {
      if (k > 1)
        gclogstat(
            q5rt::concat("--- Solution ", num(k - 1), " = ", strutilx::dbltostr(result_.zub)));
      if (const std::size_t colon = current.view().find(':'); colon != std::string_view::npos) {
        const std::string_view text = q5rt::trim(current.view().substr(colon + 1));
        if (!baronreal(text, result_.zub)) {
          gclogstat(q5rt::concat("*** bad objective value on ", path_, " file: ", text));
          result_.zub = in_.zub;
        }
      }
      setobjective(result_.zub);
      if (!lines_.skip(2)) return false;
      for (std::int32_t i = 0; i < state.baronvarseq; ++i) {
        std::string_view line;
        if (!lines_.next(line)) return false;
        setlevel(state.baronvartozolm[static_cast<std::size_t>(i)],
                 listvalue(line, "primal").value_or(badlevel));
      }
      if (!lines_.skip(state.phaseonevariables)) return false;
      more = lines_.skip(1) && nextkept(current);
      if (!prefix_.empty()) writesolution(k);
      result_.solutions = k;
      more = more && pointhead(current.view());
    }
    if (result_.solutions > 1) {
      gclogstat(q5rt::concat("--- Solution ", num(result_.solutions), " = ",
                             strutilx::dbltostr(result_.zub)));
    }
    state.haveduals =
        !lines_.failed() && current.view().substr(0, 32) == " >>> Corresponding dual solution";
    if (!state.haveduals) {
      if (!lines_.failed()) lines_.putback(current);
      nodual();
      return true;
    }
    return duals() && ray();
  }

  void nodual() {
    for (std::int32_t i = 0; i < state.baronvarseq; ++i) {
      element(m_.colmarginal, state.baronvartozolm[static_cast<std::size_t>(i)]) = zlmspecs::valna;
    }
    for (std::int32_t i = 0; i < state.baronequseq; ++i) {
      element(m_.rowmarginal, state.baronequtozolm[static_cast<std::size_t>(i)]) = zlmspecs::valna;
    }
    if (state.objreform > 0 && validrow(m_.objrow))
      element(m_.rowmarginal, m_.objrow) = zlmspecs::valna;
  }

  bool duals() {
    std::string_view line;
    if (!lines_.skip(1)) return false;
    for (std::int32_t i = 0; i < state.baronvarseq; ++i) {
      if (!lines_.next(line)) return false;
      const std::int32_t c = state.baronvartozolm[static_cast<std::size_t>(i)];
      const std::optional<double> dual = listvalue(line, "dual");
      const double v = dual ? ordinary(*dual, result_.outofrange) : zlmspecs::valna;
      element(m_.colmarginal, c) = v;
      if (v == 0 && element(m_.coltype, c) == zlmspecs::colcont)
        element(m_.colbasis, c) = gcdata::basisbasic;
    }
    if (!lines_.skip(std::int64_t{state.phaseonevariables} + 1)) return false;
    for (std::int32_t i = 0; i < state.baronequseq; ++i) {
      if (!lines_.next(line)) return false;
      const std::int32_t r = state.baronequtozolm[static_cast<std::size_t>(i)];
      const std::string_view text =
          line.size() > 14 ? q5rt::trim(line.substr(14)) : std::string_view{};
      double v = 0;
      if (baronreal(text, v)) {
        v = ordinary(v, result_.outofrange);
      } else {
        gclogstat(q5rt::concat("*** bad equation dual on ", path_, " file: ", text));
        v = zlmspecs::valna;
      }
      element(m_.rowmarginal, r) = v;
      if (v == 0) element(m_.rowbasis, r) = gcdata::basisbasic;
    }
    if (state.objreform > 0 && validrow(m_.objrow)) {
      const double coefficient = gcutil::getobjjacval();
      const double marginal = coefficient != 0 ? 1 / coefficient : zlmspecs::valna;
      element(m_.rowmarginal, m_.objrow) =
          std::isfinite(marginal) ? ordinary(marginal, result_.outofrange) : zlmspecs::valna;
    }
    return true;
  }

  // The unbounded ray, when the file has one after the duals.
  bool ray() {
    std::string_view line;
    if (!lines_.skip(2) || !lines_.next(line)) return true;
    if (line.substr(0, raylabel.size()) != raylabel) {
      lines_.putback(line);
      return true;
    }
    if (!lines_.skip(2)) return false;
    for (std::int32_t i = 0; i < state.baronvarseq; ++i) {
      if (!lines_.next(line)) return false;
      const std::string_view text = aftertoken(line);
      double v = 0;
      if (!baronreal(text, v)) {
        gclogstat(q5rt::concat("*** bad variable ray on ", path_, " file: ", text));
        v = 0;
      }
      if (v != 0)
        element(m_.colstatus, state.baronvartozolm[static_cast<std::size_t>(i)]) =
            gcdata::statusunbounded;
    }
    return true;
  }

  // ---- the IIS report ----
  bool iis(std::string_view head) {
    q5rt::sstr line = q5rt::sstr::cut(q5rt::trim(head.substr(head.find("contains") + 8)));
    q5rt::sstr token;
    std::int32_t n = 0, m = 0;
    if (nexti(n, token, line) != 0 || n < 0) n = 0;
    (void)nexti(m, token, line);  // "rows"
    (void)nexti(m, token, line);  // "and"
    if (nexti(m, token, line) != 0 || m < 0) m = 0;
    if (!dict_) dict_ = loaddict();
    if (!dict_) return false;
    for (const std::string_view text :
         {"An IIS is a set equations and variables (i.e., a submodel) which is",
          "infeasible but becomes feasible if any one equation or variable bound", "is dropped.",
          "", "A problem may contain several independent IISs. Only one IIS will be",
          "found per run. Alternative IISs may be obtained by using different",
          "values of the CompIIS option in BARON.", ""}) {
      statlib::gcstatc(text);
    }
    statlib::gcstatc(q5rt::concat("Number of equations in the IIS:  ", num(n), "."));
    for (std::int32_t k = 0; k < n; ++k) {
      std::string_view raw;
      if (!lines_.next(raw)) break;
      iisrow(q5rt::trim(raw));
    }
    statlib::gcstatc("");
    statlib::gcstatc(q5rt::concat("Number of variables in the IIS:  ", num(m), "."));
    for (std::int32_t k = 0; k < m; ++k) {
      std::string_view raw;
      if (!lines_.next(raw)) break;
      iiscol(q5rt::trim(raw));
    }
    return true;
  }

  struct iisline {
    char prefix = 0;
    std::int32_t index = 0;
    bool numbered = false;
    std::string_view kind;
  };
  static iisline parseiis(std::string_view line) {
    iisline l;
    const std::string_view name = firsttoken(line);
    l.kind = firsttoken(line);
    if (name.empty()) return l;
    l.prefix = name[0];
    l.numbered = integer(name.substr(1), l.index);
    return l;
  }

  q5rt::sstr name(bool isrow, std::int32_t index) const {
    q5rt::sstr text = dictname(*dict_, isrow, index);
    return text.empty() ? q5rt::concat(isrow ? "???e" : "???x", num(index)) : text;
  }

  void iisrow(std::string_view line) {
    const iisline l = parseiis(line);
    if (l.prefix != 'e' || !l.numbered) {
      statlib::gcstatc(line);
      return;
    }
    if (!validrow(l.index)) {
      statlib::gcstatc(q5rt::concat(l.kind, ": ???e", num(l.index)));
      return;
    }
    const std::string_view op = l.kind == "Upper"   ? " <= "
                                : l.kind == "Lower" ? " >= "
                                : l.kind == "Both"  ? " = "
                                                    : "";
    const q5rt::sstr rowname = name(true, l.index);
    if (op.empty()) {
      statlib::gcstatc(q5rt::concat(l.kind, ": ", rowname));
      return;
    }
    statlib::gcstatc(
        q5rt::concat(l.kind, ": ", rowname, op, strutilx::dbltostr(element(m_.rowrhs, l.index))));
  }

  void iiscol(std::string_view line) {
    const iisline l = parseiis(line);
    if ((l.prefix != 'x' && l.prefix != 'b' && l.prefix != 'i') || !l.numbered) {
      statlib::gcstatc(line);
      return;
    }
    if (!validcol(l.index)) {
      statlib::gcstatc(q5rt::concat(l.kind, ": ???x", num(l.index)));
      return;
    }
    const q5rt::sstr colname = name(false, l.index);
    const double lower = element(m_.collower, l.index);
    const double upper = element(m_.colupper, l.index);
    q5rt::sstr text = q5rt::concat(l.kind, ": ", colname);
    if (l.kind == "Upper") {
      text.append_cut(q5rt::concat(" <= ", strutilx::dbltostr(upper)));
    } else if (l.kind == "Lower") {
      text.append_cut(q5rt::concat(" >= ", strutilx::dbltostr(lower)));
    } else if (l.kind == "Both" && lower == upper) {
      text.append_cut(q5rt::concat(" = ", strutilx::dbltostr(lower)));
    } else if (l.kind == "Both") {
      text.append_cut(q5rt::concat(" >= ", strutilx::dbltostr(lower), " and ", colname,
                                   " <= ", sysutils::q5_floattostr(upper)));
    }
    statlib::gcstatc(text);
  }

  // ---- per-solution data files ----
  void writesolution(std::int32_t k) {
    const std::string file = runfiles::solutionfile(prefix_, k);
    const std::string cannotwrite = "*** Cannot write to Baron Solution to " + file;
    bindproto::handle h = nullptr;
    q5rt::sstr msg;
    std::int32_t err = 0;
    // The library takes the name as a short string: a longer one gets no file, under no name.
    // It opens the name as it stands: the run makes the file first, never through a link and
    // never onto a pipe, a device, a socket, a folder or a process's open file.
    q5utils::namekind standing = q5utils::namekind::none;
    q5utils::nameview made;
    if (!runfiles::carriedwhole(file) || q5utils::q5makeplainfile(file, standing, made) != 0) {
      gclogstat(cannotwrite);
      return;
    }
    const bool created = vrkdcdef::vrkcreate(h, msg);
    if (!created ||
        vrkdcdef::vrkopenwrite(h, q5rt::sstr::cut(file), q5rt::sstr::cut("BaronSolutions"), err) ==
            0 ||
        err != 0) {
      gclogstat(cannotwrite);
      if (created) vrkdcdef::vrkfree(h);
      (void)q5utils::q5removewritten(file, made);  // the empty file made above
      return;
    }
    gclogstat("--- Writing solution to " + file);
    vrkdcdef::vrkstoredomainsetsset(h, false);
    if (m_.scalevalues != 0) gclogstat("*** Potential scaling problem because of missing scales");
    (void)vrkdcdef::vrkuelregisterrawstart(h);
    const std::int32_t labels = dict_->dctnuels();
    for (std::int32_t u = 1; u <= labels; ++u) {
      char quote = ' ';
      q5rt::sstr label;
      (void)dict_->dctuellabel(u, &quote, label);
      (void)vrkdcdef::vrkuelregisterraw(h, label);
    }
    (void)vrkdcdef::vrkuelregisterdone(h);
    std::int32_t symbol = -1;
    for (std::int32_t c = 1; c <= m_.cols; ++c) {
      std::int32_t sym = 0, dim = 0;
      std::int32_t keys[20] = {};
      if (dict_->dctcoluels(c - 1, sym, keys, dim) != 0) continue;
      if (sym != symbol) {
        if (symbol >= 0) (void)vrkdcdef::vrkdatawritedone(h);
        symbol = sym;
        q5rt::sstr symname, symtext;
        char quote = ' ';
        (void)dict_->dctsymname(sym, symname);
        (void)dict_->dctsymtext(sym, &quote, symtext);
        (void)vrkdcdef::vrkdatawriterawstart(h, symname, symtext, dim, 2, 0);
      }
      double values[5] = {ordinary(element(m_.collevel, c)), 0, element(m_.collower, c),
                          element(m_.colupper, c), 1};
      if (m_.scaleopt > 0 && static_cast<std::size_t>(c) <= m_.colscale.size()) {
        const double s = element(m_.colscale, c);
        values[4] = s;
        values[0] *= s;
        if (values[2] != zlmspecs::valmin) values[2] *= s;
        if (values[3] != zlmspecs::valpin) values[3] *= s;
      }
      (void)vrkdcdef::vrkdatawriteraw(h, keys, values);
    }
    (void)vrkdcdef::vrkdatawritedone(h);
    if (const std::int32_t errors = vrkdcdef::vrkerrorcount(h); errors != 0) {
      gclogstat(q5rt::concat("*** VRK Error Count ", num(errors)));
      gclogstat("*** VRK File may be unreadable");
    }
    (void)vrkdcdef::vrkclose(h);
    vrkdcdef::vrkfree(h);
  }

  const resultfiles& files_;
  const resinput in_;
  gcdata::tmodel& m_;
  const q5rt::sstr path_;
  linereader f_;
  reslines lines_{f_};
  resresult result_;
  std::unique_ptr<dctmdodef::tdctreader> dict_;
  q5rt::sstr prefix_;
};

}  // namespace

resresult readres(const resultfiles& files, const resinput& in) {
  return resreader(files, in).run();
}

}  // namespace gcbaron
