/*
 * Turns each storage row record into ordered JSON by walking its column table: write_json starts
 * an empty object and adds each column's member under its name, while the json_value overloads map
 * absent optionals to null and an area to a four-number array.
 */
#include "storage/rows.h"

namespace veldra::storage {
namespace {

// Plain members convert directly; the non-template optional overloads below win overload
// resolution over this template.
template <class T>
nlohmann::ordered_json json_value(const T& v) {
  return v;
}

nlohmann::ordered_json json_value(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json json_value(const std::optional<std::int32_t>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

// [x0, y0, x1, y1], the order the page model writes its boxes in.
nlohmann::ordered_json json_value(const std::optional<PageArea>& v) {
  if (!v) return nullptr;
  return nlohmann::ordered_json::array({v->x0, v->y0, v->x1, v->y1});
}

template <class Row>
void write_json(nlohmann::ordered_json& j, const Row& row) {
  j = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so keys follow column order.
  for_each_column<Row>([&](const auto& c) { j[c.name] = json_value(row.*c.member); });
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const DocumentRow& r) { write_json(j, r); }
void to_json(nlohmann::ordered_json& j, const DocumentPageRow& r) { write_json(j, r); }
void to_json(nlohmann::ordered_json& j, const EntityRow& r) { write_json(j, r); }
void to_json(nlohmann::ordered_json& j, const RedactionRow& r) { write_json(j, r); }
void to_json(nlohmann::ordered_json& j, const EntitySummary& r) { write_json(j, r); }

}  // namespace veldra::storage
