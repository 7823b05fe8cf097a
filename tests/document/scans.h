#pragma once
// Scans the tests make themselves: a text PDF drawn into a picture and wrapped as an image-only
// PDF, as a scanner would hand it over.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "document/pdf_flatten.h"
#include "document/redactor.h"
#include "document/tools.h"

namespace veldra::testing {

// The first page of `pdf` drawn at `dpi` in grey by Poppler, with a little noise a scanner's
// glass and sensor leave (each pixel moved by up to `noise` levels, and one in two thousand
// flipped to a speck), the same on every run, stored as JPEG at the page's size.
inline std::string noisy_scan(const std::string& pdf, int dpi, int noise) {
  TempDir dir;
  write_all(dir.path() / "page.pdf", pdf);
  auto r = run_tool("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " " +
                    quoted(dir.path() / "page.pdf") + " " + quoted(dir.path() / "page"));
  EXPECT_EQ(r.status, 0) << r.out;
  std::string pgm = read_all(dir.path() / "page.pgm");
  // "P5\n<w> <h>\n255\n": the header ends at the third line feed.
  std::size_t header = 0;
  for (int lines = 0; lines < 3 && header != std::string::npos; ++lines) {
    header = pgm.find('\n', header) + 1;
  }
  unsigned width = 0, height = 0;
  std::sscanf(pgm.c_str(), "P5 %u %u", &width, &height);
  EXPECT_EQ(pgm.size() - header, std::size_t{width} * height);
  // Flat pages are RGB pictures: the grey level goes into all three.
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::minstd_rand random(20261217);  // fixed: the same scan every run
  for (std::size_t i = header; i < pgm.size(); ++i) {
    const auto roll = random();
    int v = static_cast<unsigned char>(pgm[i]) + static_cast<int>(roll % (2 * noise + 1)) - noise;
    if (roll % 1999 == 0) v = 255 - v;
    ppm.append(3, static_cast<char>(std::clamp(v, 0, 255)));
  }
  write_all(dir.path() / "noisy.ppm", ppm);
  r = run_tool("cjpeg -quality 85 -outfile " + quoted(dir.path() / "noisy.jpg") + " " +
               quoted(dir.path() / "noisy.ppm"));
  EXPECT_EQ(r.status, 0) << r.out;
  const document::redactor::PageImage page{read_all(dir.path() / "noisy.jpg"), width, height,
                                           width * 72.0 / dpi, height * 72.0 / dpi};
  auto scan = document::redactor::pdf_from_images({&page, 1});
  EXPECT_TRUE(scan.has_value()) << scan.error();
  return scan.value_or("");
}

}  // namespace veldra::testing
