#include "detection/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pipeline/regex_scanner.h"

namespace veldra::detection {
namespace {

using pipeline::all_jurisdictions;
using pipeline::PiiEntity;

std::vector<std::string> texts(const std::vector<PiiEntity>& found) {
  std::vector<std::string> out;
  for (const PiiEntity& e : found) out.push_back(e.original_text);
  return out;
}

TEST(Pipeline, WithoutRuntimeIsRegexThenHeuristicSorted) {
  const std::string text =
      "Maria da Silva – 25%, e-mail maria@silva.com.br, CPF 123.456.789-09, "
      "Rua Augusta, 1500";
  const auto layers = run_rule_layers(text, 3, all_jurisdictions());
  // Regex findings first (sorted), then heuristic ones.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0].detection_layer, "regex");
  EXPECT_EQ(layers[1].detection_layer, "regex");
  EXPECT_EQ(layers[2].detection_layer, "heuristic");

  const auto final = run_pipeline(text, 3, all_jurisdictions(), nullptr);
  EXPECT_EQ(texts(final), (std::vector<std::string>{"Maria da Silva", "maria@silva.com.br",
                                                    "123.456.789-09", "Rua Augusta, 1500"}));
  for (std::size_t i = 0; i < final.size(); ++i) {
    EXPECT_EQ(final[i].page, 3u);
    if (i) {
      EXPECT_LE(final[i - 1].end_offset, final[i].start_offset);
    }
  }
}

TEST(Pipeline, EmailIsNeverReportedAgainByLaterLayers) {
  // Line-start names would take "John Smith", which overlaps the address: dropped whole.
  const std::string text = "Name: John Smith@acme.com";
  const auto found = run_pipeline(text, 0, all_jurisdictions(), nullptr);
  EXPECT_EQ(texts(found), std::vector<std::string>{"Smith@acme.com"});
  EXPECT_EQ(texts(run_pipeline("Name: John Smith", 0, all_jurisdictions(), nullptr)),
            std::vector<std::string>{"John Smith"});
}

TEST(Pipeline, NameLayerRunsLastAndTakesSurnamesFromEarlierNames) {
  // The heuristic layer finds the name beside its role; the name layer finds the surname
  // standing alone, and a name in running text that no earlier layer reads.
  const std::string text = "Kwame Okonkwo, Manager\nOkonkwo shall pay Laura M. Bennett.";
  const auto found = run_pipeline(text, 0, all_jurisdictions(), nullptr);
  ASSERT_EQ(texts(found),
            (std::vector<std::string>{"Kwame Okonkwo", "Okonkwo", "Laura M. Bennett"}));
  EXPECT_EQ(found[0].detection_layer, "heuristic");
  EXPECT_EQ(found[1].detection_layer, "names");
  EXPECT_LT(found[1].confidence, found[2].confidence);
  EXPECT_EQ(found[2].detection_layer, "names");
}

// A document's pages are scanned one by one, but a full name on one page makes its surname
// standing alone a name on every later page; a page scanned on its own knows nothing of them.
TEST(Pipeline, SurnamesAloneAreFoundOnLaterPagesOfTheDocument) {
  const std::vector<std::string> pages = {"Signed by Laura M. Bennett, Manager.",
                                          "Schedule B\nThe Company may remove the Manager.",
                                          "Bennett shall keep the records; the Bennett Fund pays."};
  ScanSettings settings = default_settings();
  DocumentNames document;
  std::vector<std::vector<std::string>> found;
  for (std::uint32_t i = 0; i < pages.size(); ++i) {
    found.push_back(texts(run_pipeline(pages[i], i, settings, nullptr, &document)));
  }
  EXPECT_EQ(found, (std::vector<std::vector<std::string>>{{"Laura M. Bennett"}, {}, {"Bennett"}}));
  const auto alone = run_pipeline(pages[2], 2, settings, nullptr, &document);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].detection_layer, "names");
  EXPECT_LT(alone[0].confidence, 0.85);
  EXPECT_TRUE(run_pipeline(pages[2], 2, settings, nullptr).empty());
  // Names below the lowest confidence shown still lend their surnames.
  settings.min_confidence = 0.99;
  DocumentNames strict;
  EXPECT_TRUE(run_pipeline(pages[0], 0, settings, nullptr, &strict).empty());
  EXPECT_EQ(strict.names, (std::set<std::string>{"Laura M. Bennett"}));
}

// A PDF page breaks every line of a paragraph. What a break cuts in two (an IBAN, a routing
// number whose words end the line before, a name) is still found, as the page's own text; what
// a line holds whole keeps its finding, so a name in a signature block does not run on into the
// company on the next line; a blank line still parts two lines.
TEST(Pipeline, ReadsWhatALineBreakCutsInTwo) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"wires to IBAN SE10 6797\n4077 7869 3956 2297; the bank",
       {"SE10 6797\n4077 7869 3956 2297"}},
      {"account 81706964566, ABA routing number\n301700012, or", {"81706964566", "301700012"}},
      {"with a copy to Silver LLP, Attention: Renée\nScott, at the same office",
       {"Silver LLP", "Renée\nScott"}},
      {"Marisol S. Mendoza\nTRIDENT ENVIRONMENTAL SERVICES, P.C.\n",
       {"Marisol S. Mendoza", "TRIDENT ENVIRONMENTAL SERVICES, P.C."}},
      {"ABA routing number\n\n301700012", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found = texts(run_rule_layers(c.text, 0, all_jurisdictions()));
    std::sort(found.begin(), found.end());
    std::vector<std::string> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want) << c.text;
  }
}

TEST(Pipeline, EmptyAndQuietPages) {
  for (const char* text : {"", "nothing to see here.", "   \n  "}) {
    EXPECT_TRUE(run_pipeline(text, 0, all_jurisdictions(), nullptr).empty()) << text;
  }
}

// The settings' jurisdiction chooses the packs, the sensitivity the lowest confidence kept, and
// a list of layers which run. Text: an address (global pack), a US social security number (us
// pack), a Brazilian CPF (br pack), a name (heuristic, 0.75) and an IBAN (validated, checked).
TEST(ScanSettings, ChooseWhatAScanKeeps) {
  const std::string text =
      "Mail ana@example.com. SSN 123-45-6789. Ref 111.444.777-35. Signed by Beatriz Moura\n"
      "IBAN GB82 WEST 1234 5698 7654 32\n";
  const std::string email = "ana@example.com", ssn = "123-45-6789", cpf = "111.444.777-35",
                    name = "Beatriz Moura", iban = "GB82 WEST 1234 5698 7654 32";
  struct Case {
    const char* jurisdiction;
    int sensitivity;
    const char* layers;  // empty: all
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"global", 0, "", {email, ssn, cpf, name, iban}},
      {"us", 0, "", {email, ssn, name, iban}},
      {"br", 0, "", {email, cpf, name, iban}},
      {"de", 0, "", {email, name, iban}},
      {"global", 50, "", {email, ssn, cpf, name, iban}},  // the interface's default
      {"global", 78, "", {email, ssn, cpf, name, iban}},  // 0.741: the name at 0.75 stays
      {"global", 79, "", {email, ssn, cpf, iban}},        // 0.7505: it goes
      {"global", 100, "", {email, ssn, cpf, iban}},
      {"global", 0, "regex", {email, ssn, cpf}},
      {"global", 0, "regex,heuristic", {email, ssn, cpf, name}},
      {"global", 0, "validated", {iban}},
      {"us", 100, "heuristic,validated", {iban}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.jurisdiction << " " << c.sensitivity << " " << c.layers);
    ScanSettings settings = default_settings();
    settings.jurisdictions = packs_of_jurisdiction(c.jurisdiction).value();
    settings.min_confidence = min_confidence_of_sensitivity(c.sensitivity).value();
    if (*c.layers) settings.layers = layers_of_list(c.layers).value();
    EXPECT_EQ(texts(run_pipeline(text, 0, settings, nullptr)), c.expected);
  }
}

TEST(ScanSettings, RefuseWhatTheyDoNotKnow) {
  EXPECT_EQ(packs_of_jurisdiction("fr").error(), "Unknown jurisdiction: fr");
  EXPECT_EQ(packs_of_jurisdiction("Global").error(), "Unknown jurisdiction: Global");
  EXPECT_EQ(packs_of_jurisdiction("global").value(), all_jurisdictions());
  for (double s : {-1.0, 101.0, 50.5}) {
    EXPECT_EQ(min_confidence_of_sensitivity(s).error(),
              "Sensitivity is a whole number from 0 to 100")
        << s;
  }
  EXPECT_EQ(layers_of_list("regex,ai").error(), "Unknown layer: ai");
  EXPECT_EQ(layers_of_list(",").error(), "No layer named");
  EXPECT_EQ(layers_of_list("llm,regex").value(), (std::vector<std::string>{"llm", "regex"}));
}

// The specified layers alone, chosen by name, give what the rule layers gave before the
// validated layer and the settings existed.
TEST(ScanSettings, TheSpecifiedLayersAloneMatchTheirOwnRun) {
  const std::string text =
      "Maria da Silva – 25%, e-mail maria@silva.com.br, CPF 123.456.789-09, "
      "Rua Augusta, 1500, IBAN GB82 WEST 1234 5698 7654 32";
  ScanSettings settings = default_settings();
  settings.layers = layers_of_list("regex,heuristic").value();
  std::vector<std::string> expected;
  for (const auto& e : run_rule_layers(text, 0, all_jurisdictions())) {
    if (e.detection_layer != "validated") expected.push_back(e.original_text);
  }
  auto found = texts(run_pipeline(text, 0, settings, nullptr));
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace veldra::detection
