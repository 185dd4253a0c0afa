// The EMP loader's arguments taken from the loaded model record: the model's arrays (with
// or without the column bounds), its objective and its dictionary file. Header only, so
// that the fuzz target, which links no test support, fills them the same way.
//
// Usage:
//   empdata::emploadargs a = empmodel::modelargs(gcdata::mymodel, "model.emp", true);
//   a.callback = &discard;
#pragma once

#include <string_view>

#include "emp/empdata.h"
#include "instance/gcdata.h"

namespace empmodel {

[[nodiscard]] inline empdata::emploadargs modelargs(const gcdata::tmodel& m,
                                                    std::string_view empfile, bool bounds) {
  empdata::emploadargs a;
  a.empfile = empfile;
  a.dictfile = m.dictfile.view();
  a.objrow = m.objrow;
  a.objvar = m.objvar;
  a.coltype = m.coltype.data();
  a.colkind = m.colboundclass.data();
  a.collower = bounds ? m.collower.data() : nullptr;
  a.colupper = bounds ? m.colupper.data() : nullptr;
  a.colfirst = m.colfirst.data();
  a.rowtype = m.rowtype.data();
  a.rowfirst = m.rowfirst.data();
  a.instrfirst = m.rowfirstinstr.data();
  a.instrlast = m.rowlastinstr.data();
  a.instr = m.instr;
  a.pool = m.pool;
  return a;
}

}  // namespace empmodel
