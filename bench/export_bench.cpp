// Clean-export writers at document scale: a 300-page DOCX with 1,000 approved redactions, a
// 300-page PDF with 10 rectangles per page (both modes) and a flat PDF of 100 page images.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "document/redactor.h"
#include "document/zip_package.h"

namespace {

namespace fs = std::filesystem;
using namespace veldra;

fs::path bench_dir() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "veldra-bench-XXXXXX").string();
    return fs::path(mkdtemp(tmpl.data()));
  }();
  return dir;
}

std::string person(int i) { return fmt::format("Pessoa{:04} Sobrenome{:03}", i, i % 997); }

// About 40 paragraphs per page, each naming two of the 1,000 people.
std::string docx_300_pages() {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  for (int p = 0; p < 300 * 40; ++p) {
    xml += fmt::format(
        R"(<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Cláusula {}: {} e {} acordam o pagamento de R$ 1.000,00 &amp; juros.</w:t></w:r></w:p>)",
        p, person(p % 1000), person((p * 7) % 1000));
  }
  xml += "</w:body></w:document>";
  auto w = document::ZipWriter::create();
  std::string types = "<Types/>";
  std::string media(200 << 10, '\x55');
  (void)w->add("[Content_Types].xml", types, 8);
  (void)w->add("word/document.xml", xml, 8);
  (void)w->add("word/media/image1.png", media, 0);
  return w->finish().value();
}

void BM_DocxExport300Pages1000Redactions(benchmark::State& state) {
  const std::string package = docx_300_pages();
  std::vector<storage::RedactionRow> rows(1000);
  for (int i = 0; i < 1000; ++i) {
    rows[i].original_text = person(i);
    rows[i].category = "PersonName";
    rows[i].status = "approved";
  }
  const fs::path out = bench_dir() / "bench.docx";
  for (auto _ : state) {
    auto r = document::redactor::export_redacted_docx(package, rows, out, state.range(0) != 0);
    if (!r) state.SkipWithError(r.error().c_str());
  }
  state.counters["package_MiB"] = static_cast<double>(package.size()) / (1 << 20);
}
BENCHMARK(BM_DocxExport300Pages1000Redactions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FlatExport100Images(benchmark::State& state) {
  // The writer passes JPEG bytes through untouched, so their content does not change the
  // cost; 150 KB is a typical rendered A4 page at the interface's quality.
  std::mt19937 rng(7);
  std::vector<document::redactor::PageImage> pages;
  for (int i = 0; i < 100; ++i) {
    std::string jpeg(150 << 10, '\0');
    for (char& c : jpeg) c = static_cast<char>(rng());
    pages.push_back({std::move(jpeg), 1240, 1754, 595.28, 841.89});
  }
  const fs::path out = bench_dir() / "flat.pdf";
  for (auto _ : state) {
    auto r = document::redactor::create_pdf_from_images(pages, out);
    if (!r) state.SkipWithError(r.error().c_str());
  }
}
BENCHMARK(BM_FlatExport100Images)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
