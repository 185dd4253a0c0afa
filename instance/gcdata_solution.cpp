// The solution file from the model record: head items, the row and column records when
// the model status reports a solution, tail items.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/q5rtnum.h"
#include "frame/q5utils.h"
#include "frame/statlib.h"
#include "instance/gcdata.h"
#include "instance/gdutils_solution.h"
#include "instance/zlmconf.h"
#include "instance/zlmspecs.h"

namespace gcdata {

namespace {

constexpr std::string_view failedrewrite = "*** failed rewrite on solution: ";
constexpr std::string_view failedwrite = "*** failed write on solution: ";

namespace item = gdutils::solitem;

// The model's head and tail slots are the solution file's items.
static_assert(item::tail.size() == std::tuple_size_v<decltype(tmodel::tailinfo)>);
static_assert(item::tail[tailiterations] == item::iterations &&
              item::tail[tailbound] == item::bound);
static_assert(item::headinfofirst + static_cast<std::int32_t>(headtime) == item::solvetime &&
              item::headinfofirst + static_cast<std::int32_t>(headobjective) == item::objective);
// The readers' words name every basis indicator and solution status.
static_assert(gdutils::basistexts.size() == basissuperbasic + 1 &&
              gdutils::statustexts.size() == statusunbounded + 1);
// The head list holds every headinfo slot, the status pair and the marginals flag.
static_assert(item::head.size() == headslots + 3);
static_assert(item::head[2] == item::headinfofirst &&
              item::head[5] == item::headinfofirst + static_cast<std::int32_t>(headslots) - 1);

void logrc(std::string_view head, std::string_view name, std::int32_t rc) {
  statlib::gclog(q5rt::concat(head, name));
  statlib::gclog(q5rt::concat("*** RC=", q5rt::Q5_Str_i0(rc), " ", q5rt::syserrortext(rc)));
}

// Head item 9: 1 when the objective's rows carry marginals (or there is no objective
// variable), 0 when every row of the objective variable has an NA marginal or it has
// no Jacobian element. A NaN marginal counts as carried.
double objmarginals(const tmodel& m) {
  if (m.objvar < 1 || m.objvar > m.cols) return 1.0;  // absent or not a column
  for (const zlmspecs::tjacrec* e = elementor(m.colfirst, m.objvar, nullptr); e != nullptr;
       e = e->colnext) {
    if (!(elementor(m.rowmarginal, e->row, zlmspecs::valna) == zlmspecs::valna)) return 1.0;
  }
  return 0.0;
}

// Head item index of the record: the status pair, a headinfo slot or the marginals flag.
double headvalue(const tmodel& m, std::int32_t index) {
  switch (index) {
    case item::solvestat:
      return static_cast<std::int32_t>(m.solvestat);
    case item::modelstat:
      return static_cast<std::int32_t>(m.modelstat);
    case item::objmarginals:
      return objmarginals(m);
    default:
      return m.headinfo[static_cast<std::size_t>(index - item::headinfofirst)];
  }
}

void writehead(gdutils::tmodfile& h, const tmodel& m) {
  for (const std::int32_t index : item::head) gdutils::wrsolheadtail(h, index, headvalue(m, index));
  gdutils::wrsolheadtail(h, item::end, 0.0);
}

void writetail(gdutils::tmodfile& h, const tmodel& m) {
  for (std::size_t k = 0; k < item::tail.size(); ++k) {
    if (m.tailinfo[k] != zlmspecs::valna) gdutils::wrsolheadtail(h, item::tail[k], m.tailinfo[k]);
  }
  gdutils::wrsolheadtail(h, item::end, 0.0);
}

// No solution stored: rows with their marginals, columns with level and marginal, all
// basic.
void writeunsolved(gdutils::tmodfile& h, const tmodel& m) {
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    gdutils::wrsolrec(h, statusnormal, basissuperbasic, 0.0, elementor(m.rowmarginal, i, 0.0));
  }
  gdutils::wrsolrowsdone(h);
  for (std::int32_t j = 1; j <= m.cols; ++j) {
    gdutils::wrsolrec(h, statusnormal, basissuperbasic, elementor(m.collevel, j, 0.0),
                      elementor(m.colmarginal, j, 0.0));
  }
}

// The stored solution; scaled, a row carries the scale of the column that it matches
// and that column the row's scale (a later row matching the same column wins).
void writesolved(gdutils::tmodfile& h, const tmodel& m, bool scaled) {
  std::vector<std::int32_t> rowofcol(scaled ? static_cast<std::size_t>(m.cols) : 0, -1);
  for (std::int32_t i = 1; i <= m.rows; ++i) {
    double scale = 1.0;
    if (scaled) {
      const std::int32_t match = elementor(m.rowmatch, i, 0);
      if (match >= 1 && match <= m.cols) {  // any other match is no match
        scale = elementor(m.colscale, match, 1.0);
        element(rowofcol, match) = i;
      }
    }
    gdutils::wrsolrecex(h, elementor(m.rowstatus, i, statusnormal),
                        elementor(m.rowbasis, i, basisatlower), elementor(m.rowlevel, i, 0.0),
                        elementor(m.rowmarginal, i, 0.0), scale);
  }
  gdutils::wrsolrowsdone(h);
  for (std::int32_t j = 1; j <= m.cols; ++j) {
    const std::int32_t row = elementor(rowofcol, j, -1);
    const double scale = row > 0 ? elementor(m.rowscale, row, 1.0) : 1.0;
    gdutils::wrsolrecex(h, elementor(m.colstatus, j, statusnormal),
                        elementor(m.colbasis, j, basisatlower), elementor(m.collevel, j, 0.0),
                        elementor(m.colmarginal, j, 0.0), scale);
  }
}

// A named pipe under the solution file's name is opened only where a reader waits on it, so
// that the run never waits for ever at its end: the probe holds the pipe open for writing until
// the file itself is open (and found its reader at once).
struct pipeprobe {
  int fd = -1;
  pipeprobe() = default;
  pipeprobe(const pipeprobe&) = delete;
  pipeprobe& operator=(const pipeprobe&) = delete;
  ~pipeprobe() {
    if (fd >= 0) ::close(fd);
  }
  // 0, or the system's error number (ENXIO: no reader).
  int take(const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? errno : 0;
  }
};

// True when the solution file may be opened under its name, by the view of the name and the
// rule of the proof before BARON (solutionmaystand); else why not, logged.
bool mayopen(const std::string& name, pipeprobe& probe) {
  q5utils::nameview view;
  if (const int rc = q5utils::q5viewname(name, view); rc != 0) {
    logrc(failedrewrite, name, rc);
    return false;
  }
  if (!solutionmaystand(view.kind)) {
    statlib::gclog(q5rt::concat(failedrewrite, name));
    statlib::gclog(q5rt::concat("*** It is ", q5utils::kindwords(view.kind)));
    return false;
  }
  if (view.kind != q5utils::namekind::pipe) return true;
  if (const int rc = probe.take(name); rc != 0) {
    logrc(failedrewrite, name, rc);
    return false;
  }
  return true;
}

}  // namespace

void gcwritesol() {
  const tmodel& m = mymodel;
  std::int32_t rc = 0;
  pipeprobe probe;
  if (!mayopen(std::string(m.solfile.view()), probe)) return;
  gdutils::modfileptr h = gdutils::cwsol(rc, m.filetype, m.solfile);
  if (!h) return logrc(failedrewrite, m.solfile, rc);
  writehead(*h, m);
  // Rows and columns are reported only for the model statuses that carry a solution.
  if (gdutils::recordswritten(static_cast<std::int32_t>(m.modelstat))) {
    if (!m.solutionstored) {
      writeunsolved(*h, m);
    } else {
      writesolved(*h, m, m.scaleopt > 0 && zlmconf::ftscales(m.filetype) == 3 && m.scaledsol > 0);
    }
  }
  writetail(*h, m);
  if (const std::int32_t wrc = gdutils::closemod(h); wrc != 0) {
    logrc(failedwrite, m.solfile, wrc);
    // No partial answer is left under the name (the run's removal rule: a device stays).
    (void)q5utils::q5removeplainfile(m.solfile);
    q5rt::exitcode = solutionlost;
  }
}

}  // namespace gcdata
