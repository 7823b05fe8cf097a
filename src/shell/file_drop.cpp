/*
 * Drives a small state machine for each drag. A first motion arms hovering. The first data that
 * carries paths reports "enter", and later motions report "over". A drop reports "drop" and resets
 * the state, while a leave only marks itself pending until settle_leave confirms it.
 */
#include "shell/file_drop.h"

#include <glib.h>

namespace veldra::shell {

FileDrop::FileDrop(std::function<void(const commands::OJson&)> report)
    : report_(std::move(report)) {}

void FileDrop::report(const char* kind, bool with_paths) {
  commands::OJson event = {{"kind", kind}};
  if (with_paths) event["paths"] = paths_;
  report_(event);
}

void FileDrop::on_motion() {
  // A motion after a leave means the pointer came back, so the pending leave is dropped.
  leave_pending_ = false;
  if (state_ == State::kIdle) {
    state_ = State::kHovering;
    // Nothing is reported yet; only data with paths makes the drag count as entered.
    entered_ = false;
    paths_.clear();
    return;
  }
  if (entered_) report("over", false);
}

void FileDrop::on_data(std::vector<std::string> paths) {
  // Data after a drop or outside a drag is the web view's own request; it is not a new drag.
  if (state_ != State::kHovering || entered_ || paths.empty()) return;
  paths_ = std::move(paths);
  entered_ = true;
  report("enter", true);
}

void FileDrop::on_leave() {
  if (state_ == State::kHovering) leave_pending_ = true;
}

void FileDrop::on_drop() {
  // The leave that GTK sends just before a drop is cancelled here, so settle_leave stays silent.
  leave_pending_ = false;
  if (state_ == State::kHovering && entered_) report("drop", true);
  state_ = State::kIdle;
  entered_ = false;
  paths_.clear();
}

void FileDrop::settle_leave() {
  if (!leave_pending_) return;
  leave_pending_ = false;
  if (entered_) report("leave", false);
  state_ = State::kIdle;
  entered_ = false;
  paths_.clear();
}

std::vector<std::string> paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    // Null for a non-file URI or a bad escape; a non-null result is freed with g_free below.
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!path) continue;
    paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

}  // namespace veldra::shell
