// URLs written with "www." or a scheme, and IPv6 addresses in full or compressed form.
#include <string>

#include "pipeline/url_end.h"
#include "pipeline/validated/checks.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

// A URL ends before the punctuation that closes its sentence or its parenthesis.
std::optional<Span> url_check(const Candidate& c) {
  const std::string_view page = c.page;
  Span s = c.value;
  s.end = s.start + url_length_in_text(c.value_text());
  const std::string_view v = page.substr(s.start, s.end - s.start);
  const std::size_t host = v.find("://") == std::string_view::npos ? 0 : v.find("://") + 3;
  const std::string_view rest = v.substr(host);
  // "www." alone or a scheme with nothing after it is no address.
  if (rest.find('.') == std::string_view::npos || rest.size() < 4) return std::nullopt;
  return s;
}

// At most one "::"; without it exactly eight groups, with it fewer; each group 1-4 hex
// digits; at least one digit somewhere so that words such as "add::" stay text.
std::optional<Span> ipv6_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  const std::size_t gap = v.find("::");
  if (gap != std::string_view::npos && v.find("::", gap + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  int groups = 0, length = 0;
  bool digit = false;
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i == v.size() || v[i] == ':') {
      if (length > 4) return std::nullopt;
      if (length > 0) ++groups;
      length = 0;
      continue;
    }
    digit = digit || (v[i] >= '0' && v[i] <= '9');
    ++length;
  }
  if (!digit) return std::nullopt;
  if (gap == std::string_view::npos ? groups != 8 : groups > 7) return std::nullopt;
  // A lone colon at an end belongs to the sentence, not the address.
  if ((v.front() == ':' && !v.starts_with("::")) || (v.back() == ':' && !v.ends_with("::"))) {
    return std::nullopt;
  }
  return c.value;
}

}  // namespace

std::vector<Rule> web_rules() {
  return {
      {PiiCategory::Url, R"re((?:[Hh][Tt][Tt][Pp][Ss]?://|[Ww][Ww][Ww]\.)[^\s<>"{}|\\^`\[\]]+)re",
       url_check, 0.9},
      {PiiCategory::IpAddress, R"re([0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){2,7})re", ipv6_check,
       0.9},
  };
}

}  // namespace veldra::pipeline::validated
