#include "shell/file_drop.h"

#include <gtest/gtest.h>

namespace veldra::shell {
namespace {

// Replays a sequence of GTK drag signals and returns the reported events as text, e.g.
// "enter[/a.pdf] over drop[/a.pdf]".
std::string replay(const std::string& steps, const std::vector<std::string>& paths) {
  std::string out;
  FileDrop drop([&](const commands::OJson& e) {
    if (!out.empty()) out += ' ';
    out += e["kind"].get<std::string>();
    if (e.contains("paths")) {
      out += '[';
      for (const auto& p : e["paths"]) out += p.get<std::string>() + ",";
      out += ']';
    }
  });
  for (char step : steps) {
    switch (step) {
      case 'm':
        drop.on_motion();
        break;
      case 'd':
        drop.on_data(paths);
        break;
      case 'e':
        drop.on_data({});
        break;  // data without files (a text drag)
      case 'l':
        drop.on_leave();
        break;
      case 'D':
        drop.on_drop();
        break;
      case 's':
        drop.settle_leave();
        break;
    }
  }
  return out;
}

TEST(FileDrop, ReportsDragsOfFilesInGtkSignalOrder) {
  const std::vector<std::string> two{"/tmp/a.pdf", "/tmp/b ç.docx"};
  struct Case {
    const char* steps;
    const char* events;
  };
  for (auto c : {
           // hover, then drop: GTK sends leave right before drop, and the data once more.
           Case{"mdmmlDds",
                "enter[/tmp/a.pdf,/tmp/b ç.docx,] over over drop[/tmp/a.pdf,/tmp/b ç.docx,]"},
           // hover, then leave the window.
           Case{"mdmls", "enter[/tmp/a.pdf,/tmp/b ç.docx,] over leave"},
           // leave and come back before the idle check: still one drag.
           Case{"mdlmDs", "enter[/tmp/a.pdf,/tmp/b ç.docx,] over drop[/tmp/a.pdf,/tmp/b ç.docx,]"},
           // a drag without files (text from the page itself) reports nothing.
           Case{"memlDs", ""},
           Case{"memls", ""},
           // data outside a drag, or after the drop, is not a new drag.
           Case{"d", ""},
           Case{"mdDdd", "enter[/tmp/a.pdf,/tmp/b ç.docx,] drop[/tmp/a.pdf,/tmp/b ç.docx,]"},
           // two drags in a row.
           Case{"mdlsmdD",
                "enter[/tmp/a.pdf,/tmp/b ç.docx,] leave enter[/tmp/a.pdf,/tmp/b ç.docx,] "
                "drop[/tmp/a.pdf,/tmp/b ç.docx,]"},
       }) {
    EXPECT_EQ(replay(c.steps, two), c.events) << c.steps;
  }
}

TEST(FileDrop, PathsFromUris) {
  EXPECT_EQ(paths_from_uris({"file:///tmp/a%20b.pdf", "https://example.com/x.pdf",
                             "file:///home/u/Contrato%20de%20servi%C3%A7os.docx", "not a uri"}),
            (std::vector<std::string>{"/tmp/a b.pdf", "/home/u/Contrato de serviços.docx"}));
}

}  // namespace
}  // namespace veldra::shell
