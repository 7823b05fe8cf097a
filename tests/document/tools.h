#pragma once
// Test helpers around outside tools and small PDF and JPEG inputs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace veldra::testing {

struct ToolResult {
  int status = -1;
  std::string out;
};

// Runs a shell command line built from test-controlled paths; stdout and stderr together.
inline ToolResult run_tool(const std::string& command) {
  ToolResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A JPEG of w x h pixels made with cjpeg from a generated colour ramp.
inline std::string make_jpeg(const std::filesystem::path& dir, unsigned w, unsigned h) {
  const auto ppm = dir / ("img" + std::to_string(w) + "x" + std::to_string(h) + ".ppm");
  std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      data += static_cast<char>(x * 255 / std::max(1u, w));
      data += static_cast<char>(y * 255 / std::max(1u, h));
      data += static_cast<char>(128);
    }
  }
  write_all(ppm, data);
  const auto jpg = std::filesystem::path(ppm).replace_extension(".jpg");
  auto r = run_tool("cjpeg -quality 80 -outfile " + quoted(jpg) + " " + quoted(ppm));
  EXPECT_EQ(r.status, 0) << r.out;
  return read_all(jpg);
}

// Serialises a QPDF document to bytes.
inline std::string pdf_bytes(QPDF& pdf) {
  QPDFWriter w(pdf);
  w.setOutputMemory();
  w.setCompressStreams(false);
  w.write();
  auto buf = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

// Whitespace-separated tokens of a content stream.
inline std::vector<std::string> tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

}  // namespace veldra::testing
