#pragma once
// Random UUID version 4 from the operating system's cryptographic source, written in
// lower-case hyphenated form (36 characters).

#include <string>

namespace veldra::util {

std::string uuid_v4();

}  // namespace veldra::util
