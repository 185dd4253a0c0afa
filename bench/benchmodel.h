// The generated model that the writer benchmarks load into the record: rows and columns
// with perrow nonzeros a row, both the row and the column lists linked, and every
// nonlinearevery-th row (0: none) holding x_a * x_b + sqr(x_c) as instruction code besides
// its linear terms. Built once per process.
//
// Usage:
//   benchmodel::build({.rows = 100'000, .cols = 100'000, .perrow = 10, .nonlinearevery = 4});
#pragma once

#include <cstdint>
#include <vector>

#include "frame/q5rt.h"
#include "instance/ctvnl.h"
#include "instance/ctvproc.h"
#include "instance/gcdata.h"
#include "instance/zlmspecs.h"

namespace benchmodel {

// The generated model's size and form; build reads it only on its first call in a process, and
// later calls keep the first model whatever shape they pass.
struct shape {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t perrow = 0;
  std::int32_t nonlinearevery = 0;
  std::int32_t modeltype = ctvproc::proc_lp;
  std::int32_t objvar = 0;
};

// A fixed, repeatable coefficient: for k ≥ 0, (k * 7919) % 1000 lies in 0..999, so the value lies
// in 1.0..28.0; k = 1 gives 919, so 1 + 919 / 37 ≈ 25.84.
inline double coefficient(std::int64_t k) {
  return 1.0 + static_cast<double>((k * 7919) % 1000) / 37.0;
}

inline void build(const shape& s) {
  // The process-wide flag behind "built once".
  static bool built = false;
  if (built) return;
  built = true;
  using ctvnl::opcode;
  q5rt::run_startups();
  gcdata::tmodel& m = gcdata::mymodel;
  m = gcdata::tmodel{};
  m.valpin = zlmspecs::valpin, m.valmin = zlmspecs::valmin, m.valeps = zlmspecs::valeps,
  m.valund = zlmspecs::valund;
  m.modeltype = s.modeltype;
  m.rows = s.rows;
  m.cols = s.cols;
  m.nonzeros = s.rows * s.perrow;
  m.objvar = s.objvar;
  m.pool = {2};
  const auto cols = static_cast<std::size_t>(s.cols);
  m.coltype.assign(cols, zlmspecs::colcont);
  m.colsosset.assign(cols, gcdata::kindfree);
  m.colcount[zlmspecs::colcont] = s.cols;
  m.boundkindcount[gcdata::kindfree] = s.cols;
  m.collower.assign(cols, -100);
  m.colupper.assign(cols, 100);
  m.collevel.assign(cols, 0.5);
  m.colpriority.assign(cols, 1);
  m.colfirst.assign(cols, nullptr);
  std::vector<zlmspecs::tjacrec*> collast(cols, nullptr);
  // The row and column lists below link elements by address, so they rely on each element staying
  // where emplace_back put it.
  m.jacelements.expect(static_cast<std::size_t>(m.nonzeros));
  for (std::int32_t r = 1; r <= s.rows; ++r) {
    // Row types cycle 1, 2, 0 as r rises, and equcount counts each type.
    m.rowtype.push_back(r % 3);
    ++m.equcount[static_cast<std::size_t>(r % 3)];
    m.rowrhs.push_back(coefficient(r));
    zlmspecs::tjacrec* last = nullptr;
    m.rowfirst.push_back(nullptr);
    const bool nonlinear = s.nonlinearevery > 0 && r % s.nonlinearevery == 0;
    for (std::int32_t k = 0; k < s.perrow; ++k) {
      zlmspecs::tjacrec& e = m.jacelements.emplace_back();
      e.row = r;
      // Always in 1..cols: with 100,000 columns, r = 1 and k = 1 give 1 + 1008 = column 1009.
      e.col = 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(r) * 31 + k * 977) % s.cols);
      // Only a nonlinear row's first three elements are nonlinear, and their columns become a, b
      // and c below, so such a row needs perrow ≥ 3.
      e.nonlin = nonlinear && k < 3;
      e.jacval = (k % 2 == 0 ? 1 : -1) * coefficient(static_cast<std::int64_t>(r) * s.perrow + k);
      (last != nullptr ? last->rownext : m.rowfirst.back()) = &e;
      last = &e;
      // The same append for the element's column list, with collast holding each column's tail.
      zlmspecs::tjacrec*& columnlast = gcdata::element(collast, e.col);
      (columnlast != nullptr ? columnlast->colnext : gcdata::element(m.colfirst, e.col)) = &e;
      columnlast = &e;
    }
    if (!nonlinear) {
      // A linear row has no instruction code: 0 marks both ends.
      m.rowfirstinstr.push_back(0);
      m.rowlastinstr.push_back(0);
      continue;
    }
    const zlmspecs::tjacrec* e = m.rowfirst.back();
    const std::int32_t a = e->col, b = e->rownext->col, c = e->rownext->rownext->col;
    m.instr.push_back({opcode::header, 0});
    // The instruction count after the header, and at 467 after the store: a first nonlinear row
    // gets 1 and 7.
    m.rowfirstinstr.push_back(static_cast<std::int32_t>(m.instr.size()));
    for (const ctvnl::tnlcode ins : {ctvnl::tnlcode{opcode::pushv, a},
                                     {opcode::mulv, b},
                                     {opcode::pushv, c},
                                     {opcode::callarg1, 9},
                                     {opcode::add, 0},
                                     {opcode::store, r}}) {
      m.instr.push_back(ins);
    }
    m.rowlastinstr.push_back(static_cast<std::int32_t>(m.instr.size()));
    // funcuse counts the rows whose code calls function 9.
    ++m.funcuse[9];
  }
}

}  // namespace benchmodel
