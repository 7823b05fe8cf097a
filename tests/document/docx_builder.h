#pragma once
// Small DOCX packages built in memory for the tests.

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "document/zip_package.h"

namespace veldra::testing {

struct ZipEntry {
  std::string name;
  std::string content;
  std::int32_t method = ZIP_CM_DEFLATE;
};

inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  auto w = document::ZipWriter::create();
  EXPECT_TRUE(w.has_value());
  for (const auto& e : entries) {
    auto r = w->add(e.name, e.content, e.method);
    EXPECT_TRUE(r.has_value()) << r.error();
  }
  auto bytes = w->finish();
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

inline std::string document_xml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math">)"
         "<w:body>" +
         body + "</w:body></w:document>";
}

// A minimal package: content types, the main part and a header part.
inline std::string make_docx(const std::string& body, const std::string& header =
                                                          "<w:hdr><w:p><w:r><w:t>Head</w:t></w:r>"
                                                          "</w:p></w:hdr>") {
  return make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"word/document.xml", document_xml(body)},
      {"word/header1.xml", header},
  });
}

// One paragraph of one run per text.
inline std::string paragraphs(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += "<w:p><w:r><w:t>" + t + "</w:t></w:r></w:p>";
  return out;
}

}  // namespace veldra::testing
