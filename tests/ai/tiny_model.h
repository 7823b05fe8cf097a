#pragma once
// The tiny stand-in GLiNER model and tokenizer that tests/support/make_tiny_gliner.py writes:
// "alice", "bob" and "tie" score as persons, "jane doe" as a person, "acme corp" as a
// company, "tie" equally as a company, and "zed" as an e-mail exactly at the threshold.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace veldra::testing {

inline void make_tiny_model(const std::filesystem::path& dir, const std::string& flags = "") {
  const std::string cmd = "/usr/bin/python3 '" VELDRA_SOURCE_DIR
                          "/tests/support/make_tiny_gliner.py' '" +
                          dir.string() + "' " + flags;
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
}

}  // namespace veldra::testing
