// scratchcopy: a model instance written again in another scratch layout, for tests.
//
//   scratchcopy <control file> <layout 0..5> <out folder>
//
// Loads the instance as baronlink does and writes into the out folder "model.mat" and
// "model.cod" (layouts 0 to 4) or "model.vrk" (layout 5, matrix and code in one file),
// and "model.ctl": the control file with the new file type and these names. The copy is a
// run of its own: its control file names, as absolute paths into the out folder, the
// scratch files, the status, solution and log files (under the original's file names) and
// the scratch folder, so a run of it, from any folder, writes only there. The inputs (option
// file, dictionary, system folder) stay the original's, a relative name made absolute from
// the working folder (where the original's relative names are found); every other entry
// stays as it was.
// Exit code 0, 1 with a line on standard output when something fails.
#include <filesystem>
#include <string>
#include <string_view>

#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "instance/gcdata.h"
#include "instance/gdutils.h"
#include "tools/scratchwrite.h"
#include "tools/toolmain.h"

namespace {

int failed(std::string_view text) {
  q5rt::output().writeln(q5rt::concat("*** scratchcopy: ", text));
  q5rt::output().flush();
  return 1;
}

// The control file's entries that name the copy's own files: log, status file, solution
// file, the scratch folder, matrix and instruction file.
constexpr int logslot = 1, statslot = 2, solslot = 4, scrdirslot = 5, matslot = 18, codslot = 19;
// The inputs the copy shares with the original: option file, system folder, dictionary.
constexpr int optslot = 3, sysdirslot = 8, dictslot = 20;

// Sets a name slot; false when the name does not fit it (a cut name would miss its file).
bool setname(q5rt::sstr& slot, const std::string& name) {
  if (name.size() > q5rt::sstr::capacity) return false;
  slot.assign_cut(name);
  return true;
}

int run(int argc, char** argv) {
  if (argc != 4 || std::string_view(argv[2]).size() != 1 || argv[2][0] < '0' || argv[2][0] > '5') {
    return failed("usage: scratchcopy <control file> <layout 0..5> <out folder>");
  }
  const std::int32_t layout = argv[2][0] - '0';
  namespace fs = std::filesystem;
  const std::string out = fs::weakly_canonical(fs::absolute(argv[3])).string() + "/";
  if (!toolmain::loadmodel(argv[1])) return 1;
  const gcdata::tmodel& m = gcdata::mymodel;
  const std::int32_t filetype = scratchwrite::withlayout(m.filetype, layout);
  const std::string mat = layout == 5 ? "model.vrk" : "model.mat";
  const std::string cod = layout == 5 ? "model.vrk" : "model.cod";
  if (const std::string why = scratchwrite::writemodel(m, filetype, out + mat, out + cod);
      !why.empty()) {
    return failed(why);
  }
  gdutils::tcontrolrec rec;
  rec.strs[0].assign_cut(argv[1]);
  q5rt::sstr msg;
  q5rt::sstr tablemsg;
  zlmconf::tzlmconf table(tablemsg);
  if (!gdutils::screadcontrol(rec, msg, table)) return failed(q5rt::concat("control file: ", msg));
  rec.ints[28] = filetype;
  bool fits = setname(rec.strs[matslot], out + mat) && setname(rec.strs[codslot], out + cod) &&
              setname(rec.strs[scrdirslot], out);
  for (const int slot : {logslot, statslot, solslot}) {
    const std::string name = fs::path(rec.strs[slot].view()).filename().string();
    fits = fits && (name.empty() || setname(rec.strs[slot], out + name));
  }
  for (const int slot : {optslot, sysdirslot, dictslot}) {
    const fs::path name(rec.strs[slot].view());
    fits = fits && (name.empty() || name.is_absolute() ||
                    setname(rec.strs[slot], fs::absolute(name).lexically_normal().string()));
  }
  if (!fits) return failed("out folder name too long for the control file: " + out);
  rec.strs[0].assign_cut(out + "model.ctl");
  if (gdutils::scwritecontrol(rec, table) != 0) return failed("cannot write " + out + "model.ctl");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolmain::run("scratchcopy", argc, argv, run); }
