#pragma once
// A DOCX package whose extra entry has a Latin-1 name ("caf\xe9.bin", not UTF-8) and claims
// to expand to 1 GiB: reading it fails with an error that quotes the name.

#include <cstdint>
#include <string>

#include "document/docx_builder.h"

namespace veldra::testing {

inline constexpr const char* kForeignEntryName = "caf\xe9.bin";

inline std::string foreign_name_docx() {
  std::string zip = make_zip({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"word/document.xml", document_xml(paragraphs({"Maria Silva"}))},
      {kForeignEntryName, "x", ZIP_CM_STORE},
  });
  // The declared size sits at offset 22 of the local header and 24 of the central one.
  const auto declare_huge = [&](const std::string& signature, std::size_t size_at,
                                std::size_t name_at) {
    for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
      if (zip.compare(at + name_at, 8, kForeignEntryName) != 0) continue;
      const std::uint32_t huge = 1u << 30;
      for (int i = 0; i < 4; ++i) zip[at + size_at + i] = static_cast<char>(huge >> (8 * i));
    }
  };
  declare_huge(std::string("PK\x03\x04", 4), 22, 30);
  declare_huge(std::string("PK\x01\x02", 4), 24, 46);
  return zip;
}

}  // namespace veldra::testing
