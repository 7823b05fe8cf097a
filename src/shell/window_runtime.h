#pragma once
// The script the window injects into its page before any page script runs. It is the
// window's side of ui/src/bridge: `window.__veldra` with invoke, listen, openFileDialog and
// onFileDrop over WebKit's script message handler "veldra", plus `dispatch` and `drop`,
// which the shell calls to deliver events. It also keeps dropped files from replacing the
// page.

namespace veldra::shell {

extern const char* const kWindowRuntimeScript;

}  // namespace veldra::shell
