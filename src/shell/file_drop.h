#pragma once
// Turns the window's GTK drag signals into the interface's file-drop events ("enter" and
// "drop" with the file system paths, "over", "leave"). The page itself never sees the paths
// of a drop, so the shell reads them from the drag data and reports them.
//
// GTK's order for one drag: motion, data (the web view asks for it while hovering), more
// motions, then either leave alone, or leave immediately followed by drop (and the data once
// more). So a leave is only reported once the caller has seen no drop follow it
// (`settle_leave`, from an idle callback). Drags that carry no files report nothing.

#include <functional>
#include <string>
#include <vector>

#include "commands/channel.h"

namespace veldra::shell {

class FileDrop {
 public:
  explicit FileDrop(std::function<void(const commands::OJson& event)> report);

  void on_motion();
  void on_data(std::vector<std::string> paths);
  void on_leave();
  void on_drop();
  void settle_leave();

 private:
  enum class State { kIdle, kHovering };
  void report(const char* kind, bool with_paths);

  std::function<void(const commands::OJson&)> report_;
  State state_ = State::kIdle;
  bool entered_ = false;
  bool leave_pending_ = false;
  std::vector<std::string> paths_;
};

// file:// URIs to local paths; other URIs are skipped.
std::vector<std::string> paths_from_uris(const std::vector<std::string>& uris);

}  // namespace veldra::shell
