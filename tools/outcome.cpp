// outcome: what one run of baronlink reported, read from the files its control file names:
// the status file as the modelling system's listing shows it (the link's notes apart), then
// the solution file with every number named (the status pair with its texts, objective,
// time, iterations, bound; every row and column by its dictionary name), and where the log
// is. Every scratch layout is read: 0 text, 1 to 4 binary, 5 through the data-exchange
// library. Names come from the dictionary library; without it (LD_LIBRARY_PATH) or without
// a dictionary, rows and columns are numbered.
//
//   outcome <control file | run folder>
//
// A run folder holds exactly one control file ("*.ctl"). Names in the control file that are
// not absolute are taken from the control file's folder (where the link ran on it). Exit
// code 0; 1 with a line "*** outcome: ..." when the control file cannot be found or read.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "baron/gcbaron_dict.h"
#include "frame/q5rt.h"
#include "frame/strutilx_numbers.h"
#include "instance/gcdata.h"
#include "instance/gcload.h"
#include "instance/gdutils_scratch.h"
#include "instance/gdutils_solution.h"
#include "instance/zlmconf.h"
#include "instance/zlmspecs.h"

namespace {

namespace fs = std::filesystem;

int failed(const std::string& text) {
  std::printf("*** outcome: %s\n", text.c_str());
  return 1;
}

std::string str(std::string_view s) { return std::string(s); }

// The control file: the argument itself, or the one "*.ctl" file of a folder; empty with
// the reason in why when there is none or more than one.
std::string controlfileof(const std::string& arg, std::string& why) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return arg;
  std::vector<std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(arg, ec)) {
    if (e.path().extension() == ".ctl" && e.is_regular_file(ec)) found.push_back(e.path());
  }
  if (found.size() == 1) return found.front();
  why = found.empty() ? "no control file (*.ctl) in " + arg
                      : "more than one control file (*.ctl) in " + arg + ": name one";
  return {};
}

// A number as the solution file means it: the special values by name.
std::string numbertext(double v) {
  if (v == zlmspecs::valund) return "undefined";
  if (v == zlmspecs::valna) return "NA (not available)";
  if (v == zlmspecs::valpin) return "+Inf";
  if (v == zlmspecs::valmin) return "-Inf";
  if (v == zlmspecs::valeps) return "Eps";
  return str(strutilx::dbltostr(v));
}

// The status file as the listing shows it. A control line is the edit symbol ("=" until a
// code 9 line sets another), a code and its text: 0 the audit line, C a line for the
// listing, 1 and 2 copy the following plain lines into the listing or not, 9 a new edit
// symbol. Plain lines that are not copied are the link's notes (such as BARON's codes).
void printstatusfile(const std::string& path) {
  std::printf("== status file (%s), as the modelling system's listing shows it\n", path.c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::printf("  (cannot be opened)\n");
    return;
  }
  char symbol = '=';
  bool copy = false;
  std::vector<std::string> notes;
  for (std::string line; std::getline(in, line);) {
    if (line.size() >= 2 && line[0] == symbol) {
      const char code = line[1];
      const std::string text = line.substr(2);
      if (code == '0') {
        std::printf("  [audit line] %s\n", text.c_str());
        continue;
      }
      if (code == 'C') {
        std::printf("  %s\n", text.c_str());
        continue;
      }
      if (code == '1' || code == '2') {
        copy = code == '1';
        continue;
      }
      if (code == '9') {
        if (!text.empty()) symbol = text[0];
        continue;
      }
    }
    if (copy) {
      std::printf("  %s\n", line.c_str());
    } else {
      notes.push_back(line);
    }
  }
  if (notes.empty()) return;
  std::printf("-- the link's notes in the status file (not copied into the listing)\n");
  for (const std::string& note : notes) std::printf("  %s\n", note.c_str());
}

// The names of the rows and columns from the model's dictionary; all empty (with a line that
// says why) when there is none.
struct names {
  std::vector<std::string> rows, cols;
};

names dictionarynames(const gcdata::tmodel& m) {
  names n{std::vector<std::string>(static_cast<std::size_t>(std::max(m.rows, 0))),
          std::vector<std::string>(static_cast<std::size_t>(std::max(m.cols, 0)))};
  if (m.dictfile.empty()) {
    std::printf("  (the control file names no dictionary: rows and columns are numbered)\n");
    return n;
  }
  q5rt::sstr msg;
  dctmdodef::tdctreader dict(msg);
  if (msg.empty()) (void)dict.dctloadex(m.dictfile, msg);
  if (!msg.empty()) {
    std::printf("  (no names, rows and columns are numbered: %s)\n", str(msg).c_str());
    return n;
  }
  for (std::size_t k = 0; k < n.rows.size(); ++k)
    n.rows[k] = str(gcbaron::dictname(dict, true, static_cast<std::int32_t>(k + 1)));
  for (std::size_t k = 0; k < n.cols.size(); ++k)
    n.cols[k] = str(gcbaron::dictname(dict, false, static_cast<std::int32_t>(k + 1)));
  return n;
}

void printitem(const char* what, double v, const std::string& text = {}) {
  std::printf("  %-34s %s%s\n", what, numbertext(v).c_str(),
              text.empty() ? "" : ("   (" + text + ")").c_str());
}

const char* headitemname(std::int32_t index) {
  switch (index) {
    case 1:
      return "solver status";
    case 2:
      return "model status";
    case 3:
      return "head item 3 (unused)";
    case 4:
      return "solve time, seconds";
    case 5:
      return "objective value";
    case 6:
      return "head item 6 (unused)";
    default:
      return nullptr;
  }
}

const char* tailitemname(std::int32_t index) {
  switch (index) {
    case 1:
      return "iterations";
    case 5:
      return "best possible objective (bound)";
    default:
      return nullptr;
  }
}

// The text of a status number from the program's own tables ("2 Iteration Interrupt"),
// without its number; empty outside them.
std::string statustext(std::int32_t index, double v) {
  const auto pick = [v](const auto& table) {
    const bool inside = v >= 0 && v < static_cast<double>(table.size());
    const std::string_view text = inside ? table[static_cast<std::size_t>(v)] : "";
    const std::size_t blank = text.find(' ');
    return blank == std::string_view::npos ? std::string() : str(text.substr(blank + 1));
  };
  if (index == 1) return pick(zlmspecs::solvestatustxt);
  if (index == 2) return pick(zlmspecs::modelstatustxt);
  return {};
}

// Head or tail items up to the ending index 0; the model status read (-1 when none).
std::int32_t printitems(gdutils::tmodfile& h, bool head, double& flag) {
  std::int32_t modelstat = -1;
  std::int32_t index = 0;
  double v = 0;
  while (gdutils::rdsolheadtail(h, index, v) && index != 0) {
    if (head && index == 9) {
      flag = v;
      continue;
    }
    // A status within the table's range only: a special value is no status.
    if (head && index == 2 && v >= 0 && v < 100) modelstat = static_cast<std::int32_t>(v);
    const char* name = head ? headitemname(index) : tailitemname(index);
    const std::string item = name != nullptr ? name : "item " + std::to_string(index);
    printitem(item.c_str(), v, head ? statustext(index, v) : std::string());
  }
  return modelstat;
}

void printrecord(const char* kind, std::size_t k, const std::string& name,
                 const gdutils::solrec& r) {
  const std::string shown = name.empty() ? std::string(kind) + " " + std::to_string(k + 1) : name;
  std::printf("  %-6s %-4s level %-18s marginal %-18s basis %d  status %d\n", kind, shown.c_str(),
              numbertext(r.level).c_str(), numbertext(r.marginal).c_str(), r.basis, r.status);
}

bool printrecords(gdutils::tmodfile& h, const names& n, double flag) {
  std::printf("  objective rows carry marginals     %s (head item 9)\n", flag == 1 ? "yes" : "no");
  std::printf(
      "  basis: 0 at lower bound, 1 at upper bound, 2 basic, 3 between bounds, not basic\n");
  std::printf("  status: 0 normal, 1 not optimal, 2 infeasible, 3 unbounded\n");
  gdutils::solrec r;
  for (std::size_t k = 0; k < n.rows.size(); ++k) {
    if (!gdutils::rdsolrecex(h, r)) return false;
    printrecord("row", k, n.rows[k], r);
  }
  for (std::size_t k = 0; k < n.cols.size(); ++k) {
    if (!gdutils::rdsolrecex(h, r)) return false;
    printrecord("column", k, n.cols[k], r);
  }
  return true;
}

void printsolution(const gcdata::tmodel& m) {
  const std::string path = str(m.solfile);
  const std::int32_t layout = zlmconf::fttype(m.filetype);
  std::printf("== solution file (%s, scratch layout %d)\n", path.c_str(), layout);
  std::int32_t rc = 0;
  const gdutils::modfileptr h = gdutils::crsol(rc, m.filetype, path);
  if (h == nullptr || rc != 0) {
    std::printf("  (cannot be opened, rc=%d%s%s)\n", rc, h != nullptr ? ": " : "",
                h != nullptr ? str(h->errmsg).c_str() : "");
    return;
  }
  const names n = dictionarynames(m);
  double flag = 0;
  const std::int32_t modelstat = printitems(*h, true, flag);
  const bool records = modelstat >= 0 &&
                       modelstat < static_cast<std::int32_t>(zlmspecs::modelsolution.size()) &&
                       zlmspecs::modelsolution[static_cast<std::size_t>(modelstat)] != 0;
  if (!records) {
    std::printf("  no row or column records: the model status reports no solution\n");
  }
  if ((!records || printrecords(*h, n, flag)) && !h->failed) (void)printitems(*h, false, flag);
  if (h->failed) std::printf("  (read stopped: %s)\n", str(h->errmsg).c_str());
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: outcome <control file | run folder>\n");
    return 2;
  }
  std::string why;
  const std::string control = controlfileof(argv[1], why);
  if (control.empty()) return failed(why);
  const fs::path absolute = fs::absolute(control);
  q5rt::sstr msg;
  if (!gcload::loadcontrol(absolute.string(), msg))
    return failed("control file " + absolute.string() + ": " + str(msg));
  gcdata::tmodel& m = gcdata::mymodel;
  // Relative names in the control file are the run's: taken from the control file's folder.
  for (q5rt::sstr* name : {&m.statfile, &m.solfile, &m.logfile, &m.dictfile}) {
    if (!name->empty() && fs::path(name->view()).is_relative())
      name->assign_cut((absolute.parent_path() / name->view()).string());
  }
  std::printf("== outcome of the run of %s\n", absolute.c_str());
  printstatusfile(str(m.statfile));
  printsolution(m);
  if (m.logfile.empty()) {
    std::printf("== log: none named in the control file\n");
  } else {
    std::printf("== log: %s (the link's lines, BARON's own output between them)\n",
                str(m.logfile).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    q5rt::run_startups();
    return run(argc, argv);
  } catch (const std::exception& e) {
    return failed(e.what());
  }
}
