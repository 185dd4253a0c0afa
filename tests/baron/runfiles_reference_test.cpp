// The reference's table of the run's files (docs/reference.md, between the "run files"
// markers) held against the run's own table, runfiles::files: what may stand under each name
// a user gives, and whether a failure there stops the run before BARON, so that the page and
// the code cannot part.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "baron/runfiles.h"
#include "support/testutil.h"

namespace {

using kind = q5utils::namekind;

// The table's words for what may stand under a name.
struct kindword {
  std::string_view word;
  std::uint16_t bits;
};
constexpr kindword kindwords[] = {
    {"anything", runfiles::anything},
    {"nothing", runfiles::kinds({kind::none})},
    {"a file", runfiles::kinds({kind::file})},
    {"a folder", runfiles::kinds({kind::folder})},
    {"a named pipe", runfiles::kinds({kind::pipe})},
    {"a character device", runfiles::kinds({kind::chardevice})},
    {"a block device", runfiles::kinds({kind::blockdevice})},
    {"a socket", runfiles::kinds({kind::socket})},
    {"an open file of a process", runfiles::kinds({kind::processfile})},
};

// Each row of the page by how its first cell starts: the control file's lines, then the
// options by name.
struct rowkey {
  std::string_view start;
  runfiles::id file;
};
constexpr rowkey rowkeys[] = {
    {"line 21,", runfiles::status},         {"line 22,", runfiles::solution},
    {"line 23,", runfiles::logfile},        {"`BarName`", runfiles::input},
    {"`TimName`", runfiles::tim},           {"`ResName`", runfiles::res},
    {"`SumName`", runfiles::sum},           {"`OptName`", runfiles::opt},
    {"`HessInstName`", runfiles::hessinst}, {"`HessCtrlName`", runfiles::hessctrl},
    {"`SolPrefix`", runfiles::solutions},
};

// The columns, in the page's order; the last three each say what one kind there does.
const std::vector<std::string> columns = {
    "name",           "may stand there",    "its folder missing, or closed to the run",
    "a folder there", "a named pipe there", "a device there"};
constexpr kind kindcolumns[] = {kind::folder, kind::pipe, kind::chardevice};
constexpr std::string_view stops = "stops before BARON";

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The cells of a table line "| a | b |".
std::vector<std::string> cells(std::string_view line) {
  std::vector<std::string> out;
  line.remove_prefix(1);
  for (std::size_t bar; (bar = line.find('|')) != std::string_view::npos;) {
    out.emplace_back(trim(line.substr(0, bar)));
    line.remove_prefix(bar + 1);
  }
  return out;
}

// The kinds a "may stand there" cell names: words joined by ", ", remarks in parentheses
// left out. -1 when a word is none of the table's.
int kindsof(std::string cell) {
  for (std::size_t open; (open = cell.find(" (")) != std::string::npos;)
    cell.erase(open, cell.find(')', open) + 1 - open);
  std::uint16_t bits = 0;
  std::istringstream in(cell);
  for (std::string word; std::getline(in, word, ',');) {
    const std::string_view w = trim(word);
    const kindword* found = nullptr;
    for (const kindword& k : kindwords)
      if (k.word == w) found = &k;
    if (found == nullptr) return -1;
    bits |= found->bits;
  }
  return bits;
}

const rowkey* keyof(std::string_view firstcell) {
  for (const rowkey& k : rowkeys)
    if (firstcell.starts_with(k.start)) return &k;
  return nullptr;
}

// A row the proof judges before BARON: a file the run or BARON writes, or a prefix of them.
bool proved(const runfiles::runfile& f) {
  return (f.rules & (runfiles::written | runfiles::numbered)) != 0;
}

TEST(RunFilesReference, TheTableSaysWhatTheCodeDoes) {
  const std::string part = testutil::docpart("docs/reference.md", "run files");
  ASSERT_FALSE(part.empty()) << "no \"run files\" part in docs/reference.md";
  std::istringstream in(part);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("| ")) rows.push_back(cells(line));
  }
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows.front(), columns);
  rows.erase(rows.begin());

  std::vector<int> seen(runfiles::idcount, 0);
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(row.front());
    ASSERT_EQ(row.size(), columns.size());
    const rowkey* key = keyof(row[0]);
    ASSERT_NE(key, nullptr) << "a row of no file of the run";
    ++seen[key->file];
    const runfiles::runfile& f = runfiles::files[key->file];
    EXPECT_EQ(kindsof(row[1]), f.mayhold) << "may stand there: " << row[1];
    if (proved(f)) {
      EXPECT_EQ(row[2].starts_with(stops), f.onfail == runfiles::failure::refused)
          << "its folder missing: " << row[2];
    }
    for (std::size_t c = 0; c < std::size(kindcolumns); ++c) {
      EXPECT_EQ(row[3 + c].starts_with(stops), !runfiles::holds(f.mayhold, kindcolumns[c]))
          << columns[3 + c] << ": " << row[3 + c];
    }
  }
  // Every file a user names has its one row: every file that an option names, and the
  // control file's lines that the run writes (the log, the status file, the solution file).
  for (const runfiles::runfile& f : runfiles::files) {
    const bool written =
        f.file == runfiles::logfile || f.file == runfiles::status || f.file == runfiles::solution;
    EXPECT_EQ(seen[f.file], f.namedby == runfiles::namer::option || written ? 1 : 0) << f.noun;
  }
}

}  // namespace
