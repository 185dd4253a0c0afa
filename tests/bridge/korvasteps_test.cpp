// The bridge library driven as BARON drives it: the program that plays BARON loads the built
// libkorvasteps64.so from a system directory that holds it beside the option and combined
// stand-ins (found through the bridge's run path), in a folder with a small model (two
// columns, two rows; column 2 is the objective variable) and the map file "bavemap.scr".
// The fake local solver's answers are documented in standins/README.md: for solver k of the
// table and model column c, level = start + c within the bounds, marginal 1000k + c, row r's
// marginal -(1000k + r).
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/endlessfifo.h"
#include "support/testutil.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string identitymap = "VARIABLES 2\n1\n2\nEQUATIONS 2\n1\n2\n";
const std::string swappedmap = "VARIABLES 2\n2\n1\nEQUATIONS 2\n2\n1\n";
const std::string startpoint =
    "levels 0.5 0.25\nmarginals 0 0\nlower -10 -20\nupper 10 20\nequs 2\n";
// The settings of the model object as solveprob restores them (after the last figure).
const std::string restored =
    "kroGetHeadnTail 11\nkroAltBoundsSet 0\nkroPinfSet 1e+20\nkroMinfSet -1e+20\n"
    "kroNameOptFileSet \"baron.opt\"\nkroOptFileSet 1\nhvnSetIntOpt NodeLim 0\n";

// Environment variables for one child run, removed again afterwards.
using envlist = std::vector<std::pair<std::string, std::string>>;

class bridgerun {
 public:
  // optlibdir: where the option library comes from (a variant folder, or the stand-ins').
  explicit bridgerun(const std::string& optlibdir = testutil::standinlib()) {
    // Each bridgerun owns a fresh temporary folder, so loop tests build one per row and no row
    // sees another's files; the three model files are copied rather than linked, so a test may
    // edit model.ctl in place.
    const std::string model = testutil::source_dir() + "/tests/e2e/fixtures/layout0/";
    for (const char* f : {"model.ctl", "model.mat", "model.cod"}) fs::copy(model + f, dir_.file(f));
    // The three libraries must sit side by side in sysdir, since the bridge finds the option and
    // combined libraries through its run path rather than through the working folder.
    fs::create_directory(dir_.file("sysdir"));
    place(BRIDGE_LIBRARY);
    place(optlibdir + "/libzlmopt64.so");
    place(testutil::standinlib() + "/libbrin64.so");
    fs::copy(testutil::source_dir() + "/examples/sysdir/optbaron.def",
             dir_.file("sysdir/optbaron.def"));
    // Every run starts with the identity map so tests that don't care about order pass init; a
    // test replaces it by calling map again before run.
    map(identitymap);
  }

  void map(const std::string& text) const { file("bavemap.scr", text); }
  void file(const std::string& name, const std::string& text) const {
    testutil::write_file(dir_.file(name), text);
  }
  // fs::remove returns false for a file that is not there rather than throwing, so removing a
  // missing trace or map is harmless.
  void remove(const std::string& name) const { fs::remove(dir_.file(name)); }
  // A missing file reads as an empty string, so tests can search model.sta even when the run never
  // wrote it.
  [[nodiscard]] std::string read(const std::string& name) const {
    return fs::exists(dir_.file(name)) ? testutil::read_file(dir_.file(name)) : "";
  }

  // Runs the script; the stand-ins trace to trace.txt.
  testutil::run_result run(const std::string& script, const envlist& env = {}) const {
    // run may be called several times on one bridgerun; each call rewrites the script and clears
    // the trace, so trace() reflects only the latest run.
    file("script.txt", script);
    remove("trace.txt");
    // The caller's list is copied so BRIN_TRACE can be added without changing it; a caller entry
    // with the same name would be overwritten by the later setenv.
    envlist all = env;
    all.emplace_back("BRIN_TRACE", dir_.file("trace.txt"));
#if defined(BL_ADDRESS_SANITIZER)
    // The sanitizer's dlopen calls the loader from its own library, whose run path is not
    // the bridge's: the system directory is named to the loader instead.
    all.emplace_back("LD_LIBRARY_PATH", dir_.file("sysdir"));
#endif
    // The variables are set in this process with overwrite on and unset once the child has
    // finished, so a value from one row or test does not carry into the next.
    for (const auto& [k, v] : all) ::setenv(k.c_str(), v.c_str(), 1);
    // Within a time: a run that waits on a pipe in its folder is ended.
    auto r = testutil::run_program_within(
        120, BARONPLAY_PATH, {"sysdir/libkorvasteps64.so", "script.txt"}, dir_.path().string());
    for (const auto& [k, v] : all) ::unsetenv(k.c_str());
    return r;
  }
  // The trace without the signature checks of the loads.
  [[nodiscard]] const fs::path& path() const { return dir_.path(); }
  // rfind with position 0 only matches at the start, so a line is dropped only if it begins with
  // "XCheck "; every kept line gets a newline, even a last line that had none.
  [[nodiscard]] std::string trace() const {
    std::string kept;
    std::istringstream in(read("trace.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("XCheck ", 0) != 0) kept += line + "\n";
    return kept;
  }

 private:
  // A library into the system directory: a hard link where possible, else a copy.
  void place(const std::string& from) const {
    // The library keeps its file name in sysdir, since the bridge and loader look it up by that
    // name.
    const fs::path to = dir_.path() / "sysdir" / fs::path(from).filename();
    std::error_code ec;
    // A hard link fails across file systems or when the target exists; the error code keeps that
    // from throwing, and copy_file then does the work, throwing if it also fails.
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
  }
  testutil::tempdir dir_;
};

// Tests append this after an expected message, so a match proves the message came directly before
// init's own result line; e.g. initline(1) is "init 1 outs ".
std::string initline(int r) { return "init " + std::to_string(r) + " outs "; }

// The names a shared library exports (defined symbols of its dynamic symbol table).
std::set<std::string> exportednames(const std::string& path) {
  // The whole file is read and read as a 64-bit ELF image: the header at offset 0 and the section
  // headers at e_shoff.
  const std::string image = testutil::read_file(path);
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(image.data() + eh->e_shoff);
  std::set<std::string> names;
  for (int s = 0; s < eh->e_shnum; ++s) {
    // Only the dynamic symbol table is searched, since that is what the loader resolves against; a
    // stripped library may have no full symbol table at all.
    if (sh[s].sh_type != SHT_DYNSYM) continue;
    // The sh_link of a dynamic symbol section names its string table, and each st_name is an
    // offset into it.
    const char* strings = image.data() + sh[sh[s].sh_link].sh_offset;
    const auto* sym = reinterpret_cast<const Elf64_Sym*>(image.data() + sh[s].sh_offset);
    // The entry count is the section size divided by the entry size; entry 0 is the null symbol,
    // whose SHN_UNDEF section skips it.
    for (std::size_t k = 0; k < sh[s].sh_size / sizeof(Elf64_Sym); ++k)
      if (sym[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(sym[k].st_info) != STB_LOCAL)
        names.insert(strings + sym[k].st_name);
  }
  return names;
}

}  // namespace

TEST(Korvasteps, ExportsTheThreeEntriesAndNothingElse) {
  // Comparing whole sets fails both when an entry is missing and when anything extra is exported.
  EXPECT_EQ(exportednames(BRIDGE_LIBRARY),
            (std::set<std::string>{"baronzolm_free", "baronzolm_init", "baronzolm_solveprob"}));
}

// ---- init ----

TEST(Korvasteps, ASolveLandsOnTheRightVariablesAndRowsThroughBaronOrder) {
  // Worked trace with solver 3: BARON variable 0 is column 2, start 0.5 + 2 = 2.5, clipped to its
  // upper bound 2; variable 1 is column 1, 0.25 + 1 = 1.25; marginals 3002 and 3001; equation 0 is
  // row 2 giving -3002, then -3001.
  const bridgerun b;
  b.map(swappedmap);
  // The later upper line replaces startpoint's bounds; the solve fields are solver number, option
  // file, text, continuous switch, node limit and whether equation marginals are wanted.
  const auto r =
      b.run("init model.ctl 3 20240508\n" + startpoint + "upper 2 20\nsolve 3 - - 0 100 1\nfree\n");
  EXPECT_EQ(r.exit_code, 0);
  // BARON's variable 0 is column 2 (pushed bounds [-10, 2]), variable 1 column 1.
  EXPECT_EQ(r.out,
            "init 0 outs 2 2 4 1 4 out12 1\n"
            "avail 2 2 2\n"
            "solve 0 modelstat 2 solvestat 1 ht5 53.75 ht15 153.75 ht3 33 ht11 113\n"
            "levels 2 1.25\n"
            "marginals 3002 3001\n"
            "equmarginals -3002 -3001\n"
            "free 1\n");
  // The two-entry permutation from the swapped map reaches the model object.
  EXPECT_THAT(b.trace(), HasSubstr("kroSetRvVarPermutation 2\n"));
  // Solver 3 maps to NLPSOLVA; with no file named and no default file present, optfile is 0 with
  // baron.opt.
  EXPECT_THAT(b.trace(), HasSubstr("solve NLPSOLVA optfile 0 \"baron.opt\" nodelim 100 "
                                   "altbounds 1 forcecont 0 text \"\"\n"));
  EXPECT_THAT(b.trace(), HasSubstr(restored));
}

TEST(Korvasteps, SolverChoiceContinuousSwitchAndRestore) {
  const bridgerun b;
  // Solver 101 with the continuous switch on, node limit 7 and no equation marginals; levels
  // follow the identity map: 0.5 + 1 = 1.5 and 0.25 + 2 = 2.25.
  const auto r =
      b.run("init model.ctl 3 20240508\n" + startpoint + "solve 101 - fromBaron 1 7 0\n");
  // The default MINLP solver (12); the continuous switch shows in figure 11; no equation
  // marginals were asked for, so BARON's array stays as it was.
  EXPECT_THAT(r.out, HasSubstr("solve 0 modelstat 2 solvestat 1 ht5 62.75 ht15 162.75 ht3 42 "
                               "ht11 1122\nlevels 1.5 2.25\nmarginals 12001 12002\n"
                               "equmarginals -7 -7\n"));
  EXPECT_THAT(b.trace(), HasSubstr("solve MINLPSOLVA optfile 0 \"baron.opt\" nodelim 7 "
                                   "altbounds 1 forcecont 1 text \"fromBaron\"\n"));
  // The continuous switch is turned back off right after the figures are read and before the
  // bounds setting is reset.
  EXPECT_THAT(b.trace(), HasSubstr("kroGetHeadnTail 11\nkroForceContSet 0\nkroAltBoundsSet 0\n"));
  // Because the last solve field is 0, equation marginals are never fetched from the model object.
  EXPECT_THAT(b.trace(), Not(HasSubstr("kroGetEquM")));
}

// Figures 3 and 11 reach BARON as whole numbers whatever the model object reports.
TEST(Korvasteps, FiguresThreeAndElevenReachBaronAsDefinedIntegers) {
  // reported is injected through BRIN_HEADNTAIL for figures 3 and 11; handed is what must appear
  // after ht3 and ht11 in BARON's output.
  struct row {
    const char* reported;
    const char* handed;
    const char* why;
  };
  // The rows cover the out-of-range value, NaN, both ends of the 32-bit int range, and a fraction,
  // which goes toward zero: 7.9 becomes 7.
  constexpr row rows[] = {
      {"2e300", "0", "not available: nothing counted"},
      {"nan", "0", "NaN"},
      {"3e9", "2147483647", "beyond the range: its upper end"},
      {"-3e9", "-2147483648", "below the range: its lower end"},
      {"7.9", "7", "in range: truncated"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    const std::string figure = r.reported;
    const auto res = b.run("init model.ctl 1 20240508\n" + startpoint + "solve 3 - - 0 0 0\n",
                           {{"BRIN_HEADNTAIL", "3=" + figure + ",11=" + figure}});
    EXPECT_EQ(res.exit_code, 0);
    EXPECT_THAT(res.out, HasSubstr("ht3 " + std::string(r.handed) + " ht11 " + r.handed + "\n"));
  }
}

// slots is the length of BARON's availability array, and date the number init passes; only values
// above the one other tests use are refused.
TEST(Korvasteps, AvailabilitySlotsAndTheNewestBaron) {
  struct row {
    int slots;
    int date;
    const char* expected;
    const char* why;
  };
  // With 20 slots the first 16 are set to 2 and the rest to 0; with the refused number all five
  // slots are 0, init returns 1 and out12 is -1.
  constexpr row rows[] = {
      {0, 20240508, "init 0 outs 2 2 4 1 4 out12 1\navail\n", "no slot is written"},
      {20, 20240508,
       "init 0 outs 2 2 4 1 4 out12 1\navail 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 0 0 0 0\n",
       "slots 0 to 15 are advertised, the rest cleared"},
      {5, 20240509, "init 1 outs 2 2 4 1 4 out12 -1\navail 0 0 0 0 0\n",
       "a newer BARON is refused after the slots were cleared"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    const auto res =
        b.run("init model.ctl " + std::to_string(r.slots) + " " + std::to_string(r.date) + "\n");
    EXPECT_EQ(res.out, r.expected);
    const bool refused = r.date > 20240508;
    // The refusal must also be written to model.sta, and it must be absent there whenever init is
    // accepted.
    EXPECT_EQ(b.read("model.sta").find("Error: BARON executable too new for this Zolm system.") !=
                  std::string::npos,
              refused);
  }
}

TEST(Korvasteps, RefusedMapFilesFailInitWithAClearMessage) {
  struct row {
    const char* map;
    const char* message;
    const char* why;
  };
  constexpr row rows[] = {
      {"", "Bad Baron VE map bavemap.scr line 1: the line is missing\n", "empty file"},
      {"VARIABLES\n", "Bad Baron VE map bavemap.scr line 1: a word and a count expected\n",
       "no count"},
      {"VARIABLES two\n", "Bad Baron VE map bavemap.scr line 1: a word and a count expected\n",
       "a count that is no number"},
      {"VARIABLES -1\n", "Bad Baron VE map bavemap.scr line 1: the count is negative\n",
       "negative count"},
      {"VARIABLES 2\n1\n", "Bad Baron VE map bavemap.scr line 3: the line is missing\n",
       "map shorter than its count"},
      {"VARIABLES 2\n1\n2x\n", "Bad Baron VE map bavemap.scr line 3: a number expected\n",
       "entry not a number"},
      {"VARIABLES 1\n1\n", "Bad Baron VE map bavemap.scr line 3: the line is missing\n",
       "no equation line"},
      {"VARIABLES 1\n0\nEQUATIONS 0\n",
       "Bad Baron VE map bavemap.scr line 2: column 0 is out of range\n", "a column below 1"},
      {"VARIABLES 2\n1\n1\nEQUATIONS 0\n",
       "Bad Baron VE map bavemap.scr line 3: column 1 gives model object index 0 a second time\n",
       "a column twice"},
      {"VARIABLES 1\n1\nEQUATIONS 2\n2\n2\n",
       "Bad Baron VE map bavemap.scr line 5: row 2 gives model object index 1 a second time\n",
       "a row twice"},
      {"VARIABLES 1\n3\nEQUATIONS 0\n",
       "Bad Baron VE map bavemap.scr line 2: column 3 is out of range\n",
       "a column above the model's two"},
      {"VARIABLES 0\nEQUATIONS 1\n5\n",
       "Bad Baron VE map bavemap.scr line 3: row 5 is out of range\n",
       "a row above the model's two"},
      {"VARIABLES 3\n1\n2\n3\nEQUATIONS 0\n",
       "Bad Baron VE map bavemap.scr line 1: the count 3 is above the model's 2 columns\n",
       "more variables than BARON's arrays hold"},
      {"VARIABLES 2\n1\n2\nEQUATIONS 3\n1\n2\n3\n",
       "Bad Baron VE map bavemap.scr line 4: the count 3 is above the model's 2 rows\n",
       "more equations than BARON's arrays hold"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    b.map(r.map);
    // A solve and a free follow the failed init to show the state refuses work but can still be
    // freed.
    const auto res = b.run("init model.ctl 1 20240508\nsolve 3 - - 0 0 0\nfree\n");
    EXPECT_THAT(res.out, HasSubstr(std::string(r.message) + initline(1)));
    // A state whose init failed is refused and never touches the model object.
    EXPECT_THAT(res.out, HasSubstr("baronzolm_init() not called or did not succeed.\nsolve 1"));
    // No variable data reaches the model object after a failed init.
    EXPECT_THAT(b.trace(), Not(HasSubstr("kroSetVarLOne")));
    EXPECT_THAT(res.out, HasSubstr("free 1\n"));
  }
}

// A map that is no regular file is not read: a pipe, written without end or by nobody,
// fails init at once (never waiting for a writer). A regular map beyond the bound of the
// model's counts (2 columns, 2 rows: 116 bytes) is refused. Each refusal is said on
// standard error and in the status file, where the user reads.
TEST(KorvastepsMap, AMapThatIsNoFileOrOverItsBoundFailsInit) {
  struct row {
    std::string map;  // a regular map; empty: a pipe
    bool writer;      // the pipe has an endless writer
    const char* expected;
    const char* why;
  };
  // The identity map is 31 bytes before its last newline; 85 spaces bring it to 116, and the final
  // newline to 117, one byte over the bound.
  const std::string padded = "VARIABLES 2\n1\n2\nEQUATIONS 2\n1\n2" + std::string(85, ' ') + "\n";
  const row rows[] = {
      {"", true, "Could not open Baron VE map: bavemap.scr (not a regular file)\n",
       "a pipe whose writer never stops"},
      {"", false, "Could not open Baron VE map: bavemap.scr (not a regular file)\n",
       "a pipe that nobody writes"},
      {padded, false, "Bad Baron VE map bavemap.scr line 6: the file goes on beyond 116 bytes\n",
       "one byte over the bound of the model's counts"},
      {padded.substr(1), false, "", "the whole bound is read"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    b.remove("bavemap.scr");
    // The endless writer lives only for this row and is destroyed at the end of the iteration,
    // after the run.
    std::unique_ptr<testutil::endlessfifo> feed;
    const std::string path = (b.path() / "bavemap.scr").string();
    // Three setups: a pipe at the map's path with a writer that never stops, a pipe with no
    // writer, or an ordinary file.
    if (r.writer) {
      feed = std::make_unique<testutil::endlessfifo>(path, "VARIABLES 2\n", "1\n");
    } else if (r.map.empty()) {
      // ASSERT ends the test at once if the pipe cannot be made, since the row would otherwise
      // test a missing file.
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      b.map(r.map);
    }
    const auto res =
        b.run("init model.ctl 1 20240508\n" + startpoint + "solve 3 - - 0 0 0\nfree\n");
    EXPECT_EQ(res.exit_code, 0);
    EXPECT_THAT(res.out, HasSubstr("free 1\n"));
    // An empty expected message marks the row that must pass init.
    if (r.expected[0] == '\0') {
      EXPECT_THAT(res.out, HasSubstr(initline(0)));
      continue;
    }
    EXPECT_THAT(res.out, HasSubstr(r.expected + initline(1)));
    // The same refusal text must also reach model.sta.
    EXPECT_THAT(b.read("model.sta"), HasSubstr(r.expected));
  }
}

TEST(Korvasteps, AMissingMapFileAndEmptyOrders) {
  const bridgerun b;
  b.remove("bavemap.scr");
  // A file that doesn't exist gets the plain open message, without the "(not a regular file)"
  // suffix used for pipes.
  EXPECT_THAT(b.run("init model.ctl 1 20240508\n").out,
              HasSubstr("Could not open Baron VE map: bavemap.scr\n" + initline(1)));
  // Zero variables and zero equations are accepted.
  b.map("VARIABLES 0\nEQUATIONS 0\n");
  // equs 2 gives BARON two equation marginal slots and the solve asks for them, but with no
  // equation order the slots keep -7.
  const auto r = b.run("init model.ctl 1 20240508\nequs 2\nsolve 3 - - 0 0 1\n");
  EXPECT_THAT(r.out, HasSubstr(initline(0)));
  // An empty variable order is installed; no equation order, so no equation marginals.
  EXPECT_THAT(b.trace(), HasSubstr("kroSetRvVarPermutation 0\n"));
  EXPECT_THAT(b.trace(), Not(HasSubstr("kroSetRvEquPermutation")));
  EXPECT_THAT(r.out, HasSubstr("equmarginals -7 -7\n"));
}

TEST(Korvasteps, TheReformulatedObjectiveIsLeftOutOfTheModelObject) {
  const bridgerun b;
  const envlist reform = {{"BRIN_OBJREFORM", "1"}};
  // Column 2 is the objective variable: column 1 keeps index 0.
  b.map("VARIABLES 1\n1\nEQUATIONS 1\n2\n");
  const auto r = b.run(
      "init model.ctl 1 20240508\nlevels 0\nmarginals 0\nlower -5\nupper 5\n"
      "equs 1\nsolve 3 - - 0 0 1\n",
      reform);
  // Column 1 at index 0: level 0 + 1 = 1, marginal 3001; rows keep their numbers, so row 2 gives
  // -3002.
  EXPECT_THAT(r.out, HasSubstr("levels 1\nmarginals 3001\nequmarginals -3002\n"));
  // Column 2 itself, listed although the model object does not count it: two columns are
  // more than the model object's one.
  b.map("VARIABLES 2\n1\n2\nEQUATIONS 0\n");
  EXPECT_THAT(b.run("init model.ctl 1 20240508\n", reform).out,
              HasSubstr("Bad Baron VE map bavemap.scr line 1: the count 2 is above the model's 1 "
                        "columns\n" +
                        initline(1)));
  // Alone it falls onto column 1's index, the only one there is.
  b.map("VARIABLES 1\n2\nEQUATIONS 0\n");
  EXPECT_THAT(b.run("init model.ctl 1 20240508\n", reform).out, HasSubstr(initline(0)));
}

TEST(Korvasteps, FailuresOfTheLibrariesDuringInit) {
  struct row {
    const char* var;
    const char* value;
    const char* expected;
    const char* why;
  };
  // Each row injects one failure through an environment variable and checks the message printed
  // just before init's result.
  constexpr row rows[] = {
      {"BRIN_FAIL_CREATE", "1", "Error while creating object", "no environment object"},
      {"BRIN_FAIL", "hvnInitEnvironmentLegacy", "Failure in hvnInitEnvironmentLegacy()\n",
       "the environment is not set up"},
      {"BRIN_FAIL", "kroLoadDataLegacy", "brin: kroLoadDataLegacy failed",
       "the model is not loaded"},
      {"BRIN_FAIL", "kroSetRvVarPermutation", "Could not set variable permutation",
       "the variable order is refused"},
      {"BRIN_FAIL", "kroSetRvEquPermutation", "Could not set constraint permutation",
       "the equation order is refused"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    const auto res = b.run("init model.ctl 1 20240508\nfree\n", {{r.var, r.value}});
    EXPECT_THAT(res.out, HasSubstr(std::string(r.expected) + initline(1)));
    EXPECT_THAT(res.out, HasSubstr("free 1\n"));
  }
}

TEST(Korvasteps, InitWithoutControlFileAndRefusedStates) {
  const bridgerun b;
  // "-" means no control file: init fails with every out at -1 and both slots at -1; the solves
  // before and after forget are refused alike, and free still reports 1.
  const auto r = b.run("init - 2 20240508\nsolve 3 - - 0 0 0\nforget\nsolve 3 - - 0 0 0\nfree\n");
  EXPECT_EQ(r.out,
            "No controlFile given.\ninit 1 outs -1 -1 -1 -1 -1 out12 -1\navail -1 -1\n"
            "baronzolm_init() not called or did not succeed.\n"
            "solve 1 modelstat -1 solvestat -1 ht5 -1 ht15 -1 ht3 -1 ht11 -1\nlevels\nmarginals\n"
            "equmarginals\n"
            "baronzolm_init() not called or did not succeed.\n"
            "solve 1 modelstat -1 solvestat -1 ht5 -1 ht15 -1 ht3 -1 ht11 -1\nlevels\nmarginals\n"
            "equmarginals\n"
            "free 1\n");
}

// ---- option files and solver numbers ----

TEST(Korvasteps, ExtSolverOptionsChooseTheSolverAndItsOptionFile) {
  struct row {
    const char* value;
    const char* traced;
    const char* why;
  };
  // Worked naming: number 1 gives ".opt", 2 to 9 ".op" plus the digit, 10 to 99 ".o" plus two
  // digits, 100 to 999 the three digits alone.
  constexpr row rows[] = {
      {"NLPSOLVB", "solve NLPSOLVB optfile 1 \"offered.opt\"", "no number: BARON's file is taken"},
      {"NLPSOLVB.1", "solve NLPSOLVB optfile 1 \"NLPSOLVB.opt\"", "number 1"},
      {"NLPSOLVB.9", "solve NLPSOLVB optfile 9 \"NLPSOLVB.op9\"", "one digit"},
      {"NLPSOLVB.10", "solve NLPSOLVB optfile 10 \"NLPSOLVB.o10\"", "two digits"},
      {"NLPSOLVB.99", "solve NLPSOLVB optfile 99 \"NLPSOLVB.o99\"", "two digits, last"},
      {"NLPSOLVB.100", "solve NLPSOLVB optfile 100 \"NLPSOLVB.100\"", "three digits"},
      {"NLPSOLVB.999", "solve NLPSOLVB optfile 999 \"NLPSOLVB.999\"", "the last number"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const bridgerun b;
    // baron.opt is the option file read at init; its ExtNLPsolver line picks the solver and
    // possibly a numbered option file.
    b.file("baron.opt", std::string("ExtNLPsolver ") + r.value + "\n");
    const auto res =
        b.run("init model.ctl 1 20240508\n" + startpoint + "solve 100 offered.opt - 0 0 0\n");
    EXPECT_THAT(res.out, HasSubstr("solve 0 "));
    EXPECT_THAT(b.trace(), HasSubstr(r.traced));
    EXPECT_THAT(b.trace(), HasSubstr(restored));
  }
  const bridgerun b;
  b.file("baron.opt", "ExtMINLPsolver MINLPSOLVC.1000\n");
  const auto res = b.run("init model.ctl 1 20240508\n" + startpoint + "solve 101 - - 0 0 0\n");
  // 1000 is outside [0,999], so the solve is refused; no newline separates the message from the
  // result line.
  EXPECT_THAT(res.out, HasSubstr("(MI)NLP Optfile number has to be within [0,999]solve 1 "));
  EXPECT_THAT(b.trace(), Not(HasSubstr("hvnCallSolver")));
  // Since the solver was never called, the figures are not read; only the restoring steps after
  // that first line must appear.
  EXPECT_THAT(b.trace(), HasSubstr(restored.substr(restored.find('\n') + 1)));
}

TEST(Korvasteps, BaronOfferedAndDefaultOptionFiles) {
  const bridgerun b;
  b.file("baron.opt", "ExtNLPsolver NLPSOLVB.2\n");
  b.file("nlpsolva.opt", "");
  // Four solves: 4 with a BARON file, 100 with a numbered choice, 3 with a default file present,
  // and 5 with none.
  const auto r = b.run("init model.ctl 1 20240508\n" + startpoint +
                       "solve 4 offered.opt - 0 0 0\nsolve 100 offered.opt - 0 0 0\n"
                       "solve 3 - - 0 0 0\nsolve 5 - - 0 0 0\n");
  const std::string t = b.trace();
  EXPECT_THAT(t, HasSubstr("solve NLPSOLVB optfile 1 \"offered.opt\""));   // taken
  EXPECT_THAT(t, HasSubstr("solve NLPSOLVB optfile 2 \"NLPSOLVB.op2\""));  // numbered wins
  // No option file named: the solver's name, lower-cased, in the scratch directory.
  EXPECT_THAT(t, HasSubstr("solve NLPSOLVA optfile 1 \"nlpsolva.opt\""));
  // No nlpsolvc.opt exists, so solver 5 falls back to optfile 0 and baron.opt.
  EXPECT_THAT(t, HasSubstr("solve NLPSOLVC optfile 0 \"baron.opt\""));
}

TEST(Korvasteps, TheDefaultOptionFileKeepsTheScratchDirectoryAsItStands) {
  const bridgerun b;
  // Line 30 of the control file names the scratch directory.
  std::string ctl = b.read("model.ctl");
  std::size_t at = 0;
  for (int line = 1; line < 30; ++line) at = ctl.find('\n', at) + 1;
  // The prefix is inserted before that line's existing text, which moves the scratch directory
  // into Scr/.
  ctl.insert(at, "Scr/");
  b.file("model.ctl", ctl);
  fs::create_directory(b.path() / "Scr");
  // With the scratch directory moved, the map and the default option file are placed there.
  b.file("Scr/bavemap.scr", identitymap);
  b.file("Scr/nlpsolva.opt", "");
  const auto r = b.run("init model.ctl 1 20240508\n" + startpoint + "solve 3 - - 0 0 0\n");
  EXPECT_THAT(r.out, HasSubstr("solve 0 "));
  // The path is handed on with the relative Scr/ prefix as the control file gives it.
  EXPECT_THAT(b.trace(), HasSubstr("solve NLPSOLVA optfile 1 \"Scr/nlpsolva.opt\""));
}

TEST(Korvasteps, ABadExtSolverValueKeepsTheDefaultWithAWarning) {
  const bridgerun b;
  // The first value is malformed and only warned about; the second names a solver with no number
  // and is used.
  b.file("baron.opt", "ExtNLPsolver no.such.solver\nExtMINLPsolver MINLPSOLVD\n");
  const auto r = b.run("init model.ctl 1 20240508\n" + startpoint +
                       "solve 100 - - 0 0 0\nsolve 101 - - 0 0 0\n");
  // The warning is printed with no newline, directly before init's result line, and init still
  // succeeds.
  EXPECT_THAT(r.out, HasSubstr("*** Warning: ExtNLPsolver syntax wrong." + initline(0)));
  EXPECT_THAT(b.trace(), HasSubstr("solve NLPSOLVA "));
  EXPECT_THAT(b.trace(), HasSubstr("solve MINLPSOLVD "));
}

TEST(Korvasteps, SolverNumbersOutsideTheTableAreRefusedAndTheModelRestored) {
  // None of these numbers is in the solver table; 3, 4, 5, 100 and 101 are used elsewhere.
  for (int number : {2, 16, 99, 102}) {
    SCOPED_TRACE(number);
    const bridgerun b;
    const auto r = b.run("init model.ctl 1 20240508\n" + startpoint + "solve " +
                         std::to_string(number) + " - - 1 5 0\n");
    EXPECT_THAT(r.out, HasSubstr("Can't match solver number " + std::to_string(number) +
                                 " to Zolm NLP or MINLP solver\nsolve 1 modelstat -1"));
    EXPECT_THAT(b.trace(), Not(HasSubstr("hvnCallSolver")));
    EXPECT_THAT(b.trace(), HasSubstr("kroForceContSet 1\nkroForceContSet 0\nkroAltBoundsSet 0\n"
                                     "kroPinfSet 1e+20\nkroMinfSet -1e+20\n"));
  }
}

TEST(Korvasteps, AnUnknownSolverNameComesBackFromTheSolverCall) {
  const bridgerun b;
  // The name is not checked against the table; the solver call itself reports the failure.
  b.file("baron.opt", "ExtNLPsolver othersolver\n");
  const auto r = b.run("init model.ctl 1 20240508\n" + startpoint + "solve 100 - - 0 0 0\n");
  EXPECT_THAT(r.out, HasSubstr("solve 1 modelstat 14 solvestat 13 "));
  // The levels are left at BARON's starting values since no result comes back.
  EXPECT_THAT(r.out, HasSubstr("levels 0.5 0.25\n"));
}

// ---- free ----

TEST(Korvasteps, FreeUnloadsAndASecondInitWorks) {
  const bridgerun b;
  // A second init after free must work from scratch, with output from the second solve only.
  const auto r = b.run("init model.ctl 1 20240508\nfree\ninit model.ctl 1 20240508\n" + startpoint +
                       "solve 3 - - 0 0 0\nfree\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_THAT(r.out, HasSubstr("free 1\ninit 0 "));
  EXPECT_THAT(r.out, HasSubstr("solve 0 "));
  // Solver 3 on the identity map: levels 1.5 and 2.25, marginals 3001 and 3002.
  EXPECT_THAT(r.out, HasSubstr("levels 1.5 2.25\nmarginals 3001 3002\n"));
}

// ---- the loaders, seen from BARON's side ----

TEST(Korvasteps, LibrariesThatCannotBeLoaded) {
  {
    SCOPED_TRACE("no combined library in the system directory");
    const bridgerun b;
    // The system loader's own error text is passed through, followed directly by init's result.
    b.remove("sysdir/libbrin64.so");
    EXPECT_THAT(b.run("init model.ctl 1 20240508\nfree\n").out,
                HasSubstr("Could not load shared library libbrin64.so: libbrin64.so: cannot open "
                          "shared object file: No such file or directory" +
                          initline(1)));
  }
  {
    SCOPED_TRACE("the environment refuses the API version");
    const bridgerun b;
    EXPECT_THAT(
        b.run("init model.ctl 1 20240508\n", {{"BRIN_REFUSE_API", "1"}}).out,
        HasSubstr("brin: API version 8 refused; this library speaks version 8" + initline(1)));
  }
  {
    SCOPED_TRACE("a mandatory entry is missing");
    // This variant lacks CXAPIVersion; the loader's error names the upper-case CXAPIVERSION.
    const bridgerun b(testutil::standinvariant("zlmopt-noapiversion"));
    const auto out = b.run("init model.ctl 1 20240508\n").out;
    EXPECT_THAT(out, HasSubstr("Could not load symbol 'CXAPIVersion': "));
    EXPECT_THAT(out, HasSubstr("undefined symbol: CXAPIVERSION" + initline(1)));
  }
  {
    SCOPED_TRACE("an entry confirmed by the check but not exported");
    // This variant confirms CoptGetNameOpt in its check but does not export it, and init fails on
    // the lookup.
    const bridgerun b(testutil::standinvariant("zlmopt-cmissing"));
    const auto out = b.run("init model.ctl 1 20240508\n").out;
    EXPECT_THAT(out, HasSubstr("Could not load symbol 'CoptGetNameOpt': "));
    EXPECT_THAT(out, HasSubstr(initline(1)));
  }
}

TEST(Korvasteps, EntriesFoundInUpperCaseAndUnconfirmedEntries) {
  {
    SCOPED_TRACE("CoptGetStrStr exported in upper case only");
    // The entry is still found although this variant exports it only in upper case, and the
    // numbered option file works as usual.
    const bridgerun b(testutil::standinvariant("zlmopt-cupper"));
    b.file("baron.opt", "ExtNLPsolver NLPSOLVE.3\n");
    const auto r = b.run("init model.ctl 1 20240508\n" + startpoint + "solve 100 - - 0 0 0\n");
    EXPECT_THAT(r.out, HasSubstr(initline(0)));
    EXPECT_THAT(b.trace(), HasSubstr("solve NLPSOLVE optfile 3 \"NLPSOLVE.op3\""));
  }
  {
    SCOPED_TRACE("optGetNameOpt not confirmed: the stub ends BARON's process");
    const bridgerun b;
    b.file("baron.opt", "ExtNLPsolver NLPSOLVB\n");
    const auto r = b.run("init model.ctl 1 20240508\n", {{"ZLMOPT_REJECT", "optGetNameOpt"}});
    EXPECT_EQ(r.exit_code, 123);
    EXPECT_EQ(
        r.out,
        "optGetNameOpt could not be loaded: zlmopt: optGetNameOpt rejected by fault injection\n");
  }
}
