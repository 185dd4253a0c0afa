// A row's instruction code as DAG nodes and edges.
#include "baron/dagger.h"

#include <array>

#include "baron/gcutil.h"
#include "baron/gcutil_internal.h"
#include "frame/strutilx_numbers.h"
#include "funclib/genextfunc.h"
#include "instance/gcdata.h"

namespace dagger {

namespace {

using ctvnl::opcode;
using gcutil::detail::num;
namespace fn = gcutil::detail::fn;

// Writes one row's instruction code as lines of a DAG file. makedag hands a range of 1-based code
// positions to a builder, whose step replays each instruction on a stack of node numbers rather
// than values. Each operation writes a node line "<n> text", numbered from the caller's lastnode
// counter, and "<E> parent child coefficient" edges to its operands' nodes, then leaves the new
// node on the stack. Columns get no node line: column a is node a-1, and Store links the row's
// node offset_+a to the top. Problems are written to the same file.
constexpr std::string_view notone = "ViennaDag **** stack not equal to one, stack = ";

class builder {
 public:
  builder(q5rt::textfile& f, std::int32_t& lastnode, std::int32_t coloffset,
          std::span<const ctvnl::tnlcode> code, std::span<const double> pool)
      : f_(f), last_(lastnode), offset_(coloffset), code_(code), pool_(pool) {}

  // Walks first..last in order. A position outside the code or a failed step ends the walk at once
  // and skips the final check, which after a full walk expects exactly one node left.
  void run(std::int32_t first, std::int32_t last) {
    for (std::int32_t k = first; k <= last; ++k) {
      if (k < 1 || static_cast<std::size_t>(k) > code_.size())
        return stopped("instruction outside the code", k);
      if (!step(k)) return;
    }
    if (height_ != 1) f_.writeln(q5rt::concat(notone, num(height_)));
  }

 private:
  void stopped(std::string_view why, std::int32_t k) {
    f_.writeln(q5rt::concat("ViennaDag **** ", why, " at location ", num(k)));
  }

  // last_ is the caller's counter and is incremented first: with lastnode 10, the first node of
  // this call is 11, and the counter keeps that number for the next row.
  std::int32_t node(std::string_view text) {
    ++last_;
    gcutil::detail::linebuf().add('<').add(std::int64_t{last_}).add("> ").add(text).writeln(f_);
    return last_;
  }
  void edge(std::int32_t parent, std::int32_t child, std::string_view coef) {
    gcutil::detail::linebuf line;
    line.add("<E> ")
        .add(std::int64_t{parent})
        .add(' ')
        .add(std::int64_t{child})
        .add(' ')
        .add(coef)
        .writeln(f_);
  }
  q5rt::sstr constant(double v) { return q5rt::concat("C ", strutilx::dbltostr(v)); }

  // Names a function node: fn::sqr as "2", power and functions for which rootpower holds as "^",
  // and any other by the library's generic name.
  static q5rt::sstr funcname(std::int32_t f) {
    if (f == fn::sqr) return q5rt::sstr::cut("2");
    if (f == fn::power || gcutil::detail::rootpower(f)) return q5rt::sstr::cut("^");
    return genextfunc::genericfuncname(f);
  }

  std::int32_t& top() { return stack_[static_cast<std::size_t>(height_) - 1]; }
  std::int32_t below() const { return stack_[static_cast<std::size_t>(height_) - 2]; }

  bool push(std::int32_t n, std::int32_t k) {
    if (height_ >= stackcap) return stopped("stack overflow", k), false;
    stack_[static_cast<std::size_t>(height_++)] = n;
    return true;
  }

  bool step(std::int32_t k) {
    const ctvnl::tnlcode ins = gcdata::element(code_, k);
    const std::int32_t a = ins.operand;
    const bool immediate = ctvnl::pushimmed.contains(ctvnl::code(ins.opcode));
    // Only opcodes in pushimmed take a pool entry, and its index is checked before p is read, so p
    // only comes from 1..pool size.
    if (immediate && (a < 1 || static_cast<std::size_t>(a) > pool_.size())) {
      return stopped("operand out of range", k), false;
    }
    const double p = immediate ? gcdata::element(pool_, a) : 0.0;
    // The pops count from effect is checked once for every opcode, which lets top() and below()
    // index the stack without further tests.
    if (height_ < ctvnl::effect(ins.opcode).pops) return stopped("stack underflow", k), false;
    switch (ins.opcode) {
      case opcode::pushv:
        return push(a - 1, k);
      case opcode::pushi:
        return push(node(constant(p)), k);
      case opcode::pushzero:
        return push(node("C 0"), k);
      case opcode::add:
      case opcode::sub:
      case opcode::mul:
      case opcode::div:
      case opcode::muliadd:
      case opcode::callarg2: {
        // Example: stack [3,7], Sub, counter 10 writes node 11 "+" with edges "<E> 11 3 1" and
        // "<E> 11 7 -1", and the two entries become [11]. MulIAdd puts p on the right edge;
        // CallArg2 names the node by function a.
        const std::string_view text = ins.opcode == opcode::mul   ? "*"
                                      : ins.opcode == opcode::div ? "/"
                                                                  : "+";
        const std::int32_t n =
            node(ins.opcode == opcode::callarg2 ? funcname(a) : q5rt::sstr::cut(text));
        edge(n, below(), "1");
        const q5rt::sstr coef = ins.opcode == opcode::sub       ? q5rt::sstr::cut("-1")
                                : ins.opcode == opcode::muliadd ? strutilx::dbltostr(p)
                                                                : q5rt::sstr::cut("1");
        edge(n, top(), coef);
        --height_;
        top() = n;
        return true;
      }
      case opcode::addv:
      case opcode::subv:
      case opcode::mulv:
      case opcode::divv: {
        const std::string_view text = ins.opcode == opcode::mulv   ? "*"
                                      : ins.opcode == opcode::divv ? "/"
                                                                   : "+";
        const std::int32_t n = node(text);
        edge(n, top(), "1");
        edge(n, a - 1, ins.opcode == opcode::subv ? "-1" : "1");
        top() = n;
        return true;
      }
      case opcode::addi:
      case opcode::subi:
      case opcode::muli:
      case opcode::divi: {
        // The constant node is written first, negated for SubI so that subtraction becomes "+":
        // SubI with p 2.5 writes "C -2.5", then a "+" node linking the top and that constant.
        const std::int32_t c = node(constant(ins.opcode == opcode::subi ? -p : p));
        const std::string_view text = ins.opcode == opcode::muli   ? "*"
                                      : ins.opcode == opcode::divi ? "/"
                                                                   : "+";
        const std::int32_t n = node(text);
        edge(n, top(), "1");
        edge(n, c, "1");
        top() = n;
        return true;
      }
      case opcode::umin: {
        const std::int32_t n = node("+");
        edge(n, top(), "-1");
        top() = n;
        return true;
      }
      case opcode::uminv: {
        // Checked before node() so that an overflow writes no node line and uses up no node
        // number.
        if (height_ >= stackcap) return stopped("stack overflow", k), false;
        const std::int32_t n = node("+");
        edge(n, a - 1, "-1");
        return push(n, k);
      }
      case opcode::callarg1: {
        const std::int32_t n = node(funcname(a));
        edge(n, top(), "1");
        top() = n;
        return true;
      }
      case opcode::store:  // the row's node takes the code's result
        // The stack keeps its top; the row's node number is the column offset plus the operand.
        edge(offset_ + a, top(), "1");
        return true;
      case opcode::header:
        return true;
      default:  // NoOp, End, CallArgN, FuncArgN and opcodes past PushZero
        f_.writeln(q5rt::concat("ViennDags **** unknown instruction ", gcutil::opname(ins.opcode),
                                " at location ", num(k)));
        return true;
    }
  }

  q5rt::textfile& f_;
  std::int32_t& last_;
  std::int32_t offset_;
  std::span<const ctvnl::tnlcode> code_;
  std::span<const double> pool_;
  std::array<std::int32_t, stackcap> stack_{};
  std::int32_t height_ = 0;
};

}  // namespace

void makedag(q5rt::textfile& f, std::int32_t& lastnode, std::int32_t first, std::int32_t last,
             std::int32_t coloffset, std::span<const ctvnl::tnlcode> code,
             std::span<const double> pool) {
  // first 0 means the row has no code: nothing is written and lastnode is unchanged.
  if (first == 0) return;
  builder(f, lastnode, coloffset, code, pool).run(first, last);
}

}  // namespace dagger
