#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "context/startup.h"
#include "support/test_support.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::run_veldra;
using veldra::testing::TempDir;

TEST(InvokeFrontDoor, UploadThenGetPrintsTheRowAndErrorsGoToStderr) {
  TempDir xdg, src;
  const fs::path pdf = src.path() / "c.pdf";
  veldra::testing::write_all(pdf, "%PDF-1.4\n");
  auto up = run_veldra({"invoke", "upload_document",
                        nlohmann::json{{"filePath", pdf.string()}, {"pageCount", 0}}.dump()},
                       xdg.path());
  ASSERT_EQ(up.status, 0) << up.err;
  const std::string id = nlohmann::json::parse(up.out).get<std::string>();

  auto got = run_veldra({"invoke", "get_document", nlohmann::json{{"id", id}}.dump()}, xdg.path());
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(got.out.starts_with("{\"id\":\"" + id + "\",\"filename\":\"c.pdf\",\"file_type\":"))
      << got.out;
  EXPECT_NE(got.out.find("\"clean_path\":null"), std::string::npos);
  EXPECT_TRUE(fs::exists(xdg.path() / kAppIdentifier / "veldra.db"));

  auto missing = run_veldra({"invoke", "get_document", R"({"id": "nope"})"}, xdg.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Document not found\n");
  EXPECT_EQ(missing.out, "");

  auto bad = run_veldra({"invoke", "upload_document", R"({"filePath": "x.pdf"})"}, xdg.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "command upload_document missing required key pageCount\n");
}

}  // namespace
}  // namespace veldra
