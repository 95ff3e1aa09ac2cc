#pragma once

#include <nlohmann/json.hpp>

// Server records and device files keep key order and the integer/real difference, so every
// record in the program is an ordered JSON value (Qt's JSON classes lose both).
using Json = nlohmann::ordered_json;
