#include "detection/pipeline.h"

#include <gtest/gtest.h>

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

TEST(Pipeline, EmptyAndQuietPages) {
  for (const char* text : {"", "nothing to see here.", "   \n  "}) {
    EXPECT_TRUE(run_pipeline(text, 0, all_jurisdictions(), nullptr).empty()) << text;
  }
}

}  // namespace
}  // namespace veldra::detection
