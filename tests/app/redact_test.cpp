/*
 * Drives the veldra binary's redact and detect commands end to end on small built PDF and DOCX
 * files, each run in a child process with its own XDG directory. redact prints one JSON line per
 * file and then a summary line. It exits 1 when a file fails and 2 on a usage error. detect prints
 * one JSON line per input. The tests parse that output with json_lines and check the cleaned text
 * with pdftotext. They cover the options for categories, jobs, OCR language, jurisdiction,
 * sensitivity and layers, and the real-world samples when those are present.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "document/docx_builder.h"
#include "document/pdf_flatten.h"
#include "document/pdf_pages.h"
#include "document/real_fixtures.h"
#include "support/test_support.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::run_veldra;
using veldra::testing::TempDir;

// Each stdout line must hold one JSON value; parse throws on any other line, which fails the test.
std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The "-" argument makes pdftotext write the extracted text to stdout.
std::string pdftotext(const fs::path& pdf) {
  return testing::run_tool("pdftotext " + testing::quoted(pdf) + " -").out;
}

class RedactFrontDoor : public ::testing::Test {
 protected:
  // The folder holds a PDF with an e-mail address, a DOCX with a phone number and a .txt file,
  // which redact must leave out. So a run over the folder covers two files.
  void SetUp() override {
    testing::write_all(
        in_.path() / "a.pdf",
        testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Mail ana@example.com now) Tj ET"}}));
    testing::write_all(in_.path() / "b.docx",
                       testing::make_docx(testing::paragraphs({"Call 555-123-4567 today"})));
    testing::write_all(in_.path() / "notes.txt", "not a document: left out of the folder");
  }
  TempDir xdg_, in_, out_;
};

TEST_F(RedactFrontDoor, CleansAFolderAndSaysSoFileByFile) {
  auto r = run_veldra({"redact", "--out", out_.path().string(), "--report",
                       (out_.path() / "report.json").string(), in_.path().string()},
                      xdg_.path());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const auto lines = json_lines(r.out);
  // Two file lines and one summary line; notes.txt adds none.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i]["status"], "cleaned") << lines[i];
    EXPECT_EQ(lines[i]["approved"], 1) << lines[i];
  }
  EXPECT_EQ(lines[2]["summary"]["cleaned"], 2);
  EXPECT_NE(r.err.find("2 of 2 files cleaned"), std::string::npos) << r.err;

  // The output name adds "_redacted" before the extension. The address is gone while "Mail"
  // remains, so only the finding was removed and not the line's text.
  const std::string text = pdftotext(out_.path() / "a_redacted.pdf");
  EXPECT_EQ(text.find("ana@example.com"), std::string::npos) << text;
  EXPECT_NE(text.find("Mail"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(out_.path() / "b_redacted.docx"));
  const auto report = nlohmann::json::parse(testing::read_all(out_.path() / "report.json"));
  EXPECT_EQ(report["files"].size(), 2u);

  // Each file appears in the history like an upload of the interface's.
  auto history = run_veldra({"invoke", "get_history", R"({"offset":0,"limit":10})"}, xdg_.path());
  EXPECT_EQ(nlohmann::json::parse(history.out).size(), 2u) << history.out;
}

TEST_F(RedactFrontDoor, ABrokenFileFailsAloneAndOnlyTheChosenCategoriesGo) {
  testing::write_all(in_.path() / "broken.pdf", "%PDF-1.7 nothing else");
  // With --jobs 2 the file lines are not read by position; they are indexed by file name below.
  auto r = run_veldra({"redact", "--categories", "PhoneNumber", "--jobs", "2", in_.path().string()},
                      xdg_.path());
  // One failed file makes the status 1 while the other files are still cleaned.
  EXPECT_EQ(r.status, 1) << r.err;
  const auto lines = json_lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  std::map<std::string, nlohmann::json> by_file;
  for (std::size_t i = 0; i < 3; ++i) by_file[fs::path(lines[i]["file"]).filename()] = lines[i];
  EXPECT_EQ(by_file["broken.pdf"]["status"], "failed");
  EXPECT_TRUE(by_file["broken.pdf"]["error"].get<std::string>().starts_with(
      "This PDF is damaged and could not be read"));
  EXPECT_EQ(by_file["a.pdf"]["approved"], 0);  // an e-mail address is not a phone number
  EXPECT_EQ(by_file["b.docx"]["approved"], 1);
  // The cleaned a.pdf still holds the address, because its category was not chosen.
  EXPECT_NE(pdftotext(by_file["a.pdf"]["clean"].get<std::string>()).find("ana@example.com"),
            std::string::npos);
  EXPECT_EQ(lines[3]["summary"]["failed"], 1);
}

TEST_F(RedactFrontDoor, UsageErrorsExitWithTwo) {
  // Each argument list is a usage error: no input, an unknown style, --all together with
  // --categories, zero jobs, and an unknown flag. Each must exit 2 and print the usage text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"redact"},
        {"redact", "--style", "pink", "x.pdf"},
        {"redact", "--all", "--categories", "Email", "x.pdf"},
        {"redact", "--jobs", "0", "x.pdf"},
        {"redact", "--bogus", "x.pdf"}}) {
    auto r = run_veldra(args, xdg_.path());
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("usage: veldra redact"), std::string::npos) << r.err;
  }
}

// Real-world files of every kind the samples hold: each is cleaned into a file qpdf finds
// sound, or fails with a message a person can act on; none crashes the batch.
TEST(RedactRealFiles, EveryRealWorldFileIsCleanedOrRefusedClearly) {
  const fs::path pdfs = testing::real_fixtures_dir() / "pdf",
                 docx = testing::real_fixtures_dir() / "docx";
  if (!fs::exists(pdfs)) GTEST_SKIP() << "no real-world samples beside the repository";
  TempDir xdg, out;
  auto r = run_veldra({"redact", "--out", out.path().string(), pdfs.string(), docx.string()},
                      xdg.path());
  // Status 1 is allowed, since a refused file fails the run; status 2 would mean the arguments
  // were rejected.
  ASSERT_NE(r.status, 2) << r.err;
  const auto lines = json_lines(r.out);
  // One line per sample plus the summary, so no file is skipped or reported twice.
  ASSERT_EQ(lines.size(),
            testing::real_fixtures("pdf").size() + testing::real_fixtures("docx").size() + 1);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto& line = lines[i];
    SCOPED_TRACE(line.dump());
    // A failure passes only with one of these messages; any other failure, such as a crash report,
    // does not.
    if (line["status"] == "failed") {
      const std::string error = line["error"];
      EXPECT_TRUE(error.starts_with("This PDF is protected by a password.") ||
                  error.starts_with("This DOCX is protected by a password;") ||
                  error.starts_with("Failed to extract DOCX text: ") ||
                  error.starts_with("This PDF is damaged"))
          << error;
      continue;
    }
    const fs::path clean = line["clean"].get<std::string>();
    if (clean.extension() == ".pdf") {
      // Only PDF copies are checked with qpdf.
      EXPECT_EQ(testing::run_tool("qpdf --check " + testing::quoted(clean)).status, 0);
    }
  }
}

}  // namespace
}  // namespace veldra

namespace veldra {
namespace {

// veldra detect on files: a scanned page has no findings until OCR reads it.
TEST(DetectFiles, ScannedPagesAreReadByOcrOnlyWhenAsked) {
  TempDir xdg, in;
  const std::string text =
      testing::make_pdf({{"BT /F1 18 Tf 60 700 Td (Email maria.silva@example.com) Tj ET"}});
  // The flattened copy has no text layer, so its page can only be read by OCR.
  auto scan = document::flatten_pdf(text, 150);
  ASSERT_TRUE(scan.has_value()) << scan.error();
  testing::write_all(in.path() / "scan.pdf", *scan);
  const std::string file = (in.path() / "scan.pdf").string();

  // Without --ocr the page is listed in pagesWithoutText and has no findings.
  auto plain = run_veldra({"detect", file}, xdg.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto line = nlohmann::json::parse(plain.out);
  EXPECT_EQ(line["pagesWithoutText"], nlohmann::json::array({0}));
  EXPECT_TRUE(line["pages"][0].empty());

  // With --ocr, page 0 is listed in ocrPages and its e-mail address is found. The missing second
  // file adds an error line and makes the status 1 without stopping the first file.
  auto read =
      run_veldra({"detect", "--ocr", file, (in.path() / "missing.pdf").string()}, xdg.path());
  EXPECT_EQ(read.status, 1);  // the missing file
  const auto lines = json_lines(read.out);
  ASSERT_EQ(lines.size(), 2u) << read.out;
  EXPECT_EQ(lines[0]["ocrPages"], nlohmann::json::array({0}));
  ASSERT_EQ(lines[0]["pages"][0].size(), 1u) << lines[0];
  EXPECT_EQ(lines[0]["pages"][0][0]["category"], "Email");
  // Read from the picture: the finding carries the engine's confidence in its words.
  const auto& confidence = lines[0]["pages"][0][0]["ocrConfidence"];
  ASSERT_TRUE(confidence.is_number_integer()) << lines[0];
  EXPECT_GE(confidence.get<int>(), 50);
  EXPECT_LE(confidence.get<int>(), 100);
  EXPECT_TRUE(lines[1].contains("error"));
}

// --ocr-language reaches Tesseract from both front doors, the redaction's check of its copy
// included (it has an address to look for): with only Spanish language data to be found, a
// page without text is read in Spanish and fails to be read in English. The page is blank, so
// reading it costs little.
TEST(OcrLanguage, ReachesTheOcrThroughTheBinary) {
  TempDir xdg, in;
  const testing::OnlySpanishOcrData spanish;
  testing::write_all(in.path() / "c.pdf",
                     testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Mail ana@example.com) Tj ET"},
                                        {"", "/CropBox [0 0 200 200]"}}));
  const std::string file = (in.path() / "c.pdf").string();
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Spanish succeeds. The default and Portuguese fail because their data cannot be found. redact
  // without the option also fails, because the check of its copy reads the blank page. A failed
  // run reports the message on stdout.
  const Case cases[] = {
      {{"detect", "--ocr", "--ocr-language", "es", file}, 0},
      {{"detect", "--ocr", file}, 1},
      {{"detect", "--ocr", "--ocr-language", "pt", file}, 1},
      {{"redact", "--ocr-language", "es", file}, 0},
      {{"redact", file}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto r = run_veldra(c.args, xdg.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.status == 0) continue;
    EXPECT_NE(r.out.find("the OCR language data could not be loaded"), std::string::npos)
        << r.out << r.err;
  }
  // A code outside the accepted ones, a missing value, upper case and a three-letter code are all
  // usage errors: status 2, with a message naming the option and the command's usage.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"detect", "--ocr", "--ocr-language", "fr", file},
        std::vector<std::string>{"detect", "--ocr", "--ocr-language"},
        std::vector<std::string>{"redact", "--ocr-language", "ES", file},
        std::vector<std::string>{"redact", "--ocr-language", "spa", file}}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    auto r = run_veldra(bad, xdg.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--ocr-language"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: veldra " + bad[0]), std::string::npos) << r.err;
  }
}

// A DOCX whose body is only a pasted picture is listed among the pages without text, one with
// text beside its picture is not.
TEST(DetectFiles, ADocxBodyOfPicturesOnlyIsAPageWithoutText) {
  TempDir xdg, in;
  // A paragraph holding only a drawing with an image reference and no text run.
  const std::string picture =
      R"(<w:p><w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed="rId5" xmlns:r="r"/>)"
      R"(</a:graphicData></a:graphic></w:drawing></w:r></w:p>)";
  testing::write_all(in.path() / "scan.docx", testing::make_docx(picture));
  testing::write_all(in.path() / "text.docx",
                     testing::make_docx(picture + testing::paragraphs({"Signed copy"})));
  auto r =
      run_veldra({"detect", (in.path() / "scan.docx").string(), (in.path() / "text.docx").string()},
                 xdg.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = json_lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // scan.docx lists page 0 as without text; text.docx lists no page.
  EXPECT_EQ(lines[0]["pagesWithoutText"], nlohmann::json::array({0}));
  EXPECT_EQ(lines[1]["pagesWithoutText"], nlohmann::json::array());
}

}  // namespace
}  // namespace veldra

namespace veldra {
namespace {

// veldra detect and veldra redact take the settings' jurisdiction and sensitivity, and detect
// a choice of layers.
TEST(ScanOptions, ReachTheScanThroughTheBinary) {
  TempDir xdg, in;
  // detect is given no file, only this JSON text of one page.
  const std::string page =
      R"({"pages":["SSN 123-45-6789, Ref 111.444.777-35, signed by Beatriz Moura\n"]})"
      "\n";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> expected;
  };
  // Findings are expected in page order. br drops the SSN, sensitivity 100 drops the name, and the
  // heuristic layer alone finds only the name.
  const Case cases[] = {
      {{}, {"123-45-6789", "111.444.777-35", "Beatriz Moura"}},
      {{"--jurisdiction", "br"}, {"111.444.777-35", "Beatriz Moura"}},
      {{"--sensitivity", "100"}, {"123-45-6789", "111.444.777-35"}},
      {{"--layers", "heuristic"}, {"Beatriz Moura"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"detect"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = run_veldra(args, xdg.path(), page);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> found;
    const auto line = nlohmann::json::parse(r.out);
    for (const auto& f : line["pages"][0]) found.push_back(f["text"]);
    EXPECT_EQ(found, c.expected) << ::testing::PrintToString(c.options);
  }
  // A bad or missing value for any of these options exits 2.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"detect", "--layers", "ai"},
        std::vector<std::string>{"detect", "--sensitivity", "high"},
        std::vector<std::string>{"detect", "--jurisdiction"},
        std::vector<std::string>{"redact", "--jurisdiction", "fr", "x.pdf"},
        std::vector<std::string>{"redact", "--sensitivity", "101", "x.pdf"}}) {
    auto r = run_veldra(bad, xdg.path());
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(bad) << r.err;
  }

  // At full sensitivity only the checked identifier is approved and removed; the name stays.
  testing::write_all(
      in.path() / "c.docx",
      testing::make_docx(testing::paragraphs({"SSN 123-45-6789", "Signed by Beatriz Moura"})));
  auto r = run_veldra(
      {"redact", "--sensitivity", "100", "--jurisdiction", "us", (in.path() / "c.docx").string()},
      xdg.path());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const auto lines = json_lines(r.out);
  ASSERT_FALSE(lines.empty());
  // approved counts the findings that were approved; here it is the single checked identifier.
  EXPECT_EQ(lines[0]["approved"], 1) << lines[0];
}

}  // namespace
}  // namespace veldra
