#pragma once
// The content security policy of every served page, in the window and in the browser: the
// interface may load only its own embedded files. The PDF renderer needs its worker, blob:
// and data: images, and may compile WebAssembly from its own files; styles may be inline
// because components set them. Nothing remote is reachable.

namespace veldra::shell {

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self' blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; "
    "font-src 'self' data:; "
    "connect-src 'self' blob: data:; "
    "object-src 'none'; "
    "base-uri 'self'; "
    "form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace veldra::shell
