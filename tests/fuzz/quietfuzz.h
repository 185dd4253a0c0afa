// Shared by the fuzz targets whose units write text that nobody reads (a line per unknown
// instruction, a halt's line, a written expression): that text goes to a file of the system's
// temporary folder that is removed from the folder once open and started anew every few
// thousand inputs, so that a run of millions of inputs neither fills the disk nor leaves a
// file behind nor writes to a device of the machine. The program's own runs are untouched.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/q5text.h"

namespace quietfuzz {

class sink {
 public:
  explicit sink(q5rt::textfile& f) : f_(f) {}

  // Before each input: the first call opens the sink, every 4096th starts it anew.
  void use() {
    if (opened_ && ++uses_ % 4096 != 0) return;
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("quietfuzz-" + std::to_string(::getpid())))
            .string();
    f_.assign(path);
    f_.rewrite();
    std::error_code ec;
    std::filesystem::remove(path, ec);  // the open file lives on until it is closed
    opened_ = true;
  }

 private:
  q5rt::textfile& f_;
  bool opened_ = false;
  std::uint32_t uses_ = 0;
};

// The process's standard output text file goes to a sink.
inline void silence() {
  static sink out(q5rt::output());
  out.use();
}

}  // namespace quietfuzz
