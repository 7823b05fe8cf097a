// The PDF engine at document scale, on a 300-page PDF (45 lines a page, Helvetica not
// embedded) naming 1,000 people, each approved for removal:
// - reading the page model (pages/s);
// - what an export does for a PDF: find every occurrence of every approved text on every
//   page, redact them, and check the copy;
// - the bare engine doing the same removal: per page one text extraction, a search for
//   each of the 1,000 names, a redaction of every hit, one save; no check.
// The export's target is at most twice the bare run. Then OCR of scanned pages, alone and from
// opening a scan to its findings.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "document/clean_copy_check.h"
#include "document/pdf_flatten.h"
#include "document/pdf_page_model.h"
#include "document/pdf_true_redaction.h"
#include "document/redaction_areas.h"
#include "document/text_match.h"
#include "scratch_app.h"
#include "util/base64.h"

namespace {

using namespace veldra;

constexpr int kPages = 300;
constexpr int kPeople = 1000;

std::string person(int i) { return fmt::format("Pessoa{:04} Sobrenome{:03}", i, i % 997); }

// A PDF of `pages` pages in Helvetica, each page's content stream made by `content_of(page)`.
std::string text_pdf(int pages, const std::function<std::string(int)>& content_of) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFPageDocumentHelper helper(pdf);
  for (int i = 0; i < pages; ++i) {
    auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", pdf.newStream(content_of(i)));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter w(pdf);
  w.setOutputMemory();
  w.write();
  auto buf = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

std::string contract_of(int pages) {
  return text_pdf(pages, [](int i) {
    std::string text;
    for (int line = 0; line < 45; ++line) {
      const int who = (i * 45 + line) % kPeople;
      text += fmt::format(
          "BT /F1 10 Tf 56 {} Td (Clause {}.{}: the party {} shall pay on time.) "
          "Tj ET\n",
          760 - line * 16, i, line, person(who));
    }
    return text;
  });
}

const std::string& contract_pdf() {
  static const std::string bytes = contract_of(kPages);
  return bytes;
}

std::vector<std::string> approved_names() {
  std::vector<std::string> names;
  for (int i = 0; i < kPeople; ++i) names.push_back(person(i));
  return names;
}

void BM_ReadPageModel(benchmark::State& state) {
  const std::string& pdf = contract_pdf();
  for (auto _ : state) {
    auto r = document::for_each_pdf_page(
        pdf, [](document::PdfPage&& p, std::uint32_t) -> std::expected<void, std::string> {
          benchmark::DoNotOptimize(p.chars.data());
          return {};
        });
    if (!r) state.SkipWithError(r.error().c_str());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPageModel)->Unit(benchmark::kMillisecond);

void BM_RedactEveryOccurrenceAndCheck(benchmark::State& state) {
  const std::string& pdf = contract_pdf();
  const std::vector<std::string> names = approved_names();
  auto model = document::read_pdf_page_model_from_bytes(pdf);
  if (!model) return state.SkipWithError(model.error().c_str());
  std::vector<document::ApprovedText> approved;
  for (const auto& n : names) approved.push_back({n, "PersonName"});
  std::size_t areas_count = 0, out_size = 0;
  for (auto _ : state) {
    std::vector<document::FoldedText> needles;
    for (const auto& n : names) needles.push_back(document::fold_text(n));
    const document::TextSet set(std::move(needles));
    std::vector<document::RedactionArea> areas;
    for (const auto& page : model->pages) {
      for (const auto& hit : set.find_all(page.text, document::fold_text(page.text))) {
        auto found = document::areas_of_range(page, hit.range.begin, hit.range.end, "NAME");
        areas.insert(areas.end(), found.begin(), found.end());
      }
    }
    auto clean = document::redact_pdf(pdf, areas, document::RedactionStyle::kBlackBoxes, names);
    if (!clean) return state.SkipWithError(clean.error().c_str());
    auto leaks = document::find_pdf_leaks(*clean, approved);
    if (!leaks || !leaks->empty()) return state.SkipWithError("the copy is not clean");
    areas_count = areas.size();
    out_size = clean->size();
  }
  state.counters["areas"] = static_cast<double>(areas_count);
  state.counters["size_ratio"] = static_cast<double>(out_size) / static_cast<double>(pdf.size());
}
BENCHMARK(BM_RedactEveryOccurrenceAndCheck)->Unit(benchmark::kMillisecond);

// The bare engine; failures end the run, which is all a benchmark needs.
void BM_BareSearchAndRedact(benchmark::State& state) {
  const std::string& pdf = contract_pdf();
  const std::vector<std::string> names = approved_names();
  int hits_total = 0;
  for (auto _ : state) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_stream* stream =
        fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    pdf_document* doc = pdf_open_document_with_stream(ctx, stream);
    hits_total = 0;
    for (int n = 0; n < pdf_count_pages(ctx, doc); ++n) {
      pdf_page* page = pdf_load_page(ctx, doc, n);
      fz_stext_options options{};
      fz_stext_page* text = fz_new_stext_page_from_page(ctx, &page->super, &options);
      fz_quad quads[16];
      for (const auto& name : names) {
        const int hits = fz_search_stext_page(ctx, text, name.c_str(), nullptr, quads, 16);
        for (int h = 0; h < hits; ++h) {
          pdf_annot* annot = pdf_create_annot(ctx, page, PDF_ANNOT_REDACT);
          pdf_set_annot_quad_points(ctx, annot, 1, &quads[h]);
          pdf_drop_annot(ctx, annot);
        }
        hits_total += hits;
      }
      fz_drop_stext_page(ctx, text);
      pdf_redact_options redact{};
      redact.black_boxes = 1;
      redact.text = PDF_REDACT_TEXT_REMOVE;
      pdf_redact_page(ctx, doc, page, &redact);
      fz_drop_page(ctx, &page->super);
    }
    fz_buffer* buffer = fz_new_buffer(ctx, 0);
    fz_output* out = fz_new_output_with_buffer(ctx, buffer);
    pdf_write_options write = pdf_default_write_options;
    write.do_garbage = 2;
    write.do_compress = 1;
    pdf_write_document(ctx, doc, out, &write);
    fz_close_output(ctx, out);
    fz_drop_output(ctx, out);
    benchmark::DoNotOptimize(buffer);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stream);
    fz_drop_context(ctx);
  }
  state.counters["hits"] = hits_total;
}
BENCHMARK(BM_BareSearchAndRedact)->Unit(benchmark::kMillisecond);

// OCR of scanned pages: the first 10 pages of the contract drawn at 150 dpi into an image-only
// PDF, read back into the page model (pages/s on one core, as OCR runs one page at a time).
void BM_OcrTenPageScan(benchmark::State& state) {
  static const std::string scan = [] {
    auto flat = document::flatten_pdf(contract_of(10), 150);
    return flat.value_or("");
  }();
  if (scan.empty()) return state.SkipWithError("the scan could not be made");
  for (auto _ : state) {
    std::uint32_t read = 0;
    auto r = document::for_each_pdf_page(
        scan, [&](document::PdfPage&& p, std::uint32_t) -> std::expected<void, std::string> {
          if (!p.ocr) return std::unexpected("a page was not read by OCR");
          ++read;
          return {};
        });
    if (!r) return state.SkipWithError(r.error().c_str());
    if (read != 10) return state.SkipWithError("the scan does not have ten pages");
  }
  state.counters["pages/s"] =
      benchmark::Counter(10.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OcrTenPageScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// A contract whose every line names a person with an e-mail address and a CPF, scanned: its
// pages drawn at 150 dpi into an image-only PDF.
std::string scanned_contract(int pages) {
  const std::string text = text_pdf(pages, [](int i) {
    std::string content;
    for (int line = 0; line < 30; ++line) {
      content += fmt::format(
          "BT /F1 11 Tf 56 {} Td (Clause {}.{}: Maria Silva, maria.silva{}@example.com, "
          "CPF 123.456.789-09, signs.) Tj ET\n",
          760 - line * 22, i + 1, line + 1, i * 30 + line);
    }
    return content;
  });
  return document::flatten_pdf(text, 150).value_or("");
}

// From opening a 10-page scan to its findings, as the review does it: the upload, the scan
// (its pages read by OCR, one at a time, then detection) and the list of findings.
void BM_OcrScanToFindings(benchmark::State& state) {
  static const std::string scan = scanned_contract(10);
  if (scan.empty()) return state.SkipWithError("the scan could not be made");
  const std::string data = util::base64_encode(scan);
  bench::with_scratch_app(state, [&](AppState&, commands::Dispatcher& dispatcher) {
    std::size_t findings = 0;
    for (auto _ : state) {
      auto id =
          dispatcher.call("upload_document_bytes", {{"filename", "scan.pdf"}, {"data", data}});
      if (!id) return state.SkipWithError(id.error().c_str());
      auto scanned = dispatcher.call("scan_document", {{"id", *id}});
      if (!scanned) return state.SkipWithError(scanned.error().c_str());
      auto rows = dispatcher.call("get_redactions", {{"documentId", *id}});
      if (!rows) return state.SkipWithError(rows.error().c_str());
      findings = rows->size();
    }
    state.counters["findings"] = static_cast<double>(findings);
  });
}
BENCHMARK(BM_OcrScanToFindings)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
