// The solution file from the model record: head items, the row and column records when
// the model status reports a solution, tail items.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/gfileopen.h"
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

// A descriptor of the run's own, closed with the object unless handed over.
struct descriptor {
  int fd = -1;
  descriptor() = default;
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// A failure that tells what stands under the name (a pipe without a reader or a socket, a
// folder): another attempt would find the same.
bool settled(std::int32_t rc) { return rc == ENXIO || rc == EISDIR; }

// What the look found whose open is made once, without the text layout's retries: that open
// fails or opens at once (a pipe with or without a reader, a folder, a socket).
bool probed(q5utils::namekind kind) {
  return kind == q5utils::namekind::pipe || kind == q5utils::namekind::folder ||
         kind == q5utils::namekind::socket;
}

// What the open found, written through that open: a named pipe then only while a reader
// waits on it, never opened by name again (its reader may have left by then, and that open
// would wait for ever); a reader that leaves is a failed write. The data-exchange library
// takes no descriptor and opens its file by name at once: for a pipe the run holds the pipe's
// read end itself while the library opens it, so that this open cannot wait, and lets go at
// once, so that the library's writes go to the reader that the open found, or fail when it has
// left. The writer's handle, or none with the system's error number in rc.
gdutils::modfileptr writethrough(const std::string& name, std::int32_t filetype, descriptor& found,
                                 bool pipe, std::int32_t& rc) {
  if (gdutils::bydescriptor(filetype)) {
    if (rc = q5utils::q5blocking(found.fd); rc != 0) return nullptr;
    return gdutils::cwsolthrough(rc, filetype, name, found.release());
  }
  descriptor hold;
  if (pipe) hold.fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pipe && hold.fd < 0) {
    rc = errno;
    return nullptr;
  }
  return gdutils::cwsol(rc, filetype, name);
}

// The solution file opened for writing by the view of its name and the rule of the proof
// before BARON (solutionmaystand), and again by what the open found: the writer's handle, or
// none with the system's error number in rc (what an open refuses: that open's own), or with rc
// 0 where nothing is written because it would go where it must not (a block device, an open
// file of a process: kind). A file that the open created for a writer that then fails goes.
gdutils::modfileptr opensolution(const std::string& name, std::int32_t filetype, std::int32_t& rc,
                                 q5utils::namekind& kind, q5utils::nameview& written) {
  // No name: what the layout's writer makes of it (the text layout: standard output).
  if (name.empty()) return gdutils::cwsol(rc, filetype, name);
  q5utils::nameview view;
  if (rc = q5utils::q5viewname(name, view); rc != 0) return nullptr;
  kind = view.kind;
  if (!probed(kind) && !solutionmaystand(kind)) return nullptr;
  // The one open, which never waits (q5openwrite), whatever stands under the name by now.
  descriptor found;
  (void)gfileopen::grrewriteown(
      name, gdutils::textlayout(filetype) && !probed(kind), rc,
      [&] { return q5utils::q5openwrite(name, found.fd); }, settled);
  if (rc != 0) return nullptr;
  // Something else may have come under the name since it was looked at: judged by the rule.
  written = q5utils::q5viewopen(found.fd);
  kind = written.kind;
  if (!solutionmaystand(kind)) return nullptr;
  gdutils::modfileptr h = writethrough(name, filetype, found, kind == q5utils::namekind::pipe, rc);
  if (!h && view.kind == q5utils::namekind::none) (void)q5utils::q5removewritten(name, written);
  return h;
}

// Why the solution file was not opened, in the log.
void unopened(const std::string& name, std::int32_t rc, q5utils::namekind kind) {
  if (rc != 0) return logrc(failedrewrite, name, rc);
  statlib::gclog(q5rt::concat(failedrewrite, name));
  statlib::gclog(q5rt::concat("*** It is ", q5utils::kindwords(kind)));
}

}  // namespace

void gcwritesol() {
  const tmodel& m = mymodel;
  const std::string name(m.solfile.view());
  std::int32_t rc = 0;
  q5utils::namekind kind = q5utils::namekind::none;
  q5utils::nameview written;  // the regular file opened, which alone a failed write removes
  gdutils::modfileptr h = opensolution(name, m.filetype, rc, kind, written);
  if (!h) return unopened(name, rc, kind);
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
    // No partial answer is left under the name: the file written goes, nothing else.
    (void)q5utils::q5removewritten(name, written);
    q5rt::exitcode = solutionlost;
  }
}

}  // namespace gcdata
