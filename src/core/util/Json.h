#pragma once

#include "core/memory/JsonArena.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Server records and device files keep key order and the integer/real difference, so every
// record in the program is an ordered JSON value (Qt's JSON classes lose both). Its nodes come
// from a JsonArena where one is in scope (a large document read once and then only read).
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  pemu::JsonAllocator>;
