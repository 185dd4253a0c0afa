// genmodel: a large mixed model for measuring whole runs of the link, in the text layout.
//
//   genmodel <nonzeros> <out folder>
//
// Writes <out folder>/model.ctl and the files it names (barontest::writemodel): a MINLP
// of nonzeros / 10 rows and half as many columns (every tenth binary, the next integer,
// the rest continuous, some of them free); each row holds ten entries, four of them
// nonlinear (a*b + 2.5*c*d), and the last row defines the objective variable, which the
// run may reformulate. scratchcopy writes the model in another layout. Exit code 0, 1
// with a line on standard output when something fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "frame/q5rt.h"
#include "frame/q5text.h"
#include "support/modelfiles.h"
#include "tools/toolmain.h"

namespace {

using ctvnl::opcode;

constexpr std::int32_t perrow = 10;
constexpr std::int32_t nonlinear = 4;

barontest::coldesc column(std::int32_t c) {
  if (c % 10 == 0) return {.type = 1, .upper = 1};
  if (c % 10 == 1) return {.type = 2, .upper = 10, .priority = 1.0 + c % 3};
  if (c % 7 == 0) return {.lower = barontest::minf, .level = 0.5};
  return {.lower = c % 5 == 0 ? -3.0 : 0.0, .level = c % 3 == 0 ? 1.25 : 0, .upper = 100};
}

// Row r's entries in distinct columns, the first four in its code.
barontest::rowdesc row(std::int32_t r, std::int32_t cols) {
  const std::int32_t stride = cols / perrow;
  barontest::rowdesc d{.type = r % 3, .rhs = 1.0 + r % 11};
  for (std::int32_t k = 0; k < perrow; ++k) {
    const std::int32_t c = (r * 7 + k * stride) % (cols - 1) + 1;
    const bool nl = k < nonlinear;
    d.terms.push_back({c, nl ? 0.0 : (k % 2 == 0 ? 1.0 : -0.75) * (1 + (r + k) % 9), nl});
  }
  const auto col = [&d](int k) { return d.terms[static_cast<std::size_t>(k)].col; };
  d.code = {barontest::ins(opcode::pushv, col(0)), barontest::ins(opcode::mulv, col(1)),
            barontest::ins(opcode::pushv, col(2)), barontest::ins(opcode::mulv, col(3)),
            barontest::ins(opcode::muli, 1),       barontest::ins(opcode::add)};
  return d;
}

int failed(std::string_view text) {
  q5rt::output().writeln(q5rt::concat("*** genmodel: ", text));
  q5rt::output().flush();
  return 1;
}

int run(int argc, char** argv) {
  const long nonzeros = argc == 3 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (nonzeros < 100 * perrow || nonzeros > 200'000'000) {
    return failed("usage: genmodel <nonzeros, 1000 to 2e8> <out folder>");
  }
  const auto rows = static_cast<std::int32_t>(nonzeros / perrow);
  const std::int32_t cols = rows / 2;
  barontest::modeldesc d;
  d.modeltype = ctvproc::proc_minlp;
  d.pool = {2.5};
  d.cols.reserve(static_cast<std::size_t>(cols));
  for (std::int32_t c = 1; c < cols; ++c) d.cols.push_back(column(c));
  d.cols.push_back({.lower = barontest::minf});  // the objective variable
  d.rows.reserve(static_cast<std::size_t>(rows));
  for (std::int32_t r = 1; r < rows; ++r) d.rows.push_back(row(r, cols));
  barontest::rowdesc obj{.type = 0};
  obj.terms.push_back({cols, -1});
  for (std::int32_t k = 1; k < perrow; ++k) obj.terms.push_back({k * (cols / perrow), 0.5 * k});
  d.rows.push_back(obj);
  d.objvar = cols;
  d.objrow = rows;
  d.reformulate = true;
  const std::string dir = argv[2];
  std::filesystem::create_directories(dir);
  barontest::writemodel(d, dir);
  std::error_code ec;
  if (std::filesystem::file_size(dir + "/model.cod", ec) == 0 || ec) {
    return failed("cannot write the model into " + dir);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolmain::run("genmodel", argc, argv, run); }
