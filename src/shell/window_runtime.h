#pragma once
// The script the window injects into its page before any page script runs. It is the
// window's side of ui/src/bridge: `window.__veldra` with invoke, listen, openFileDialog,
// onFileDrop and onOpenFiles over WebKit's script message handler "veldra", plus `dispatch`,
// `drop` and `open`, which the shell calls to deliver events, drops and files given on the
// command line (kept until the interface asks for them). It also keeps dropped files from
// replacing the page.

namespace veldra::shell {

extern const char* const kWindowRuntimeScript;

}  // namespace veldra::shell
