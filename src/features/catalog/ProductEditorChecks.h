#pragma once

#include "core/localization/PemuStrings.h"

#include <QString>

#include <optional>

namespace pemu {

// The check of one product editor field when Save is pressed, on its text with blanks trimmed:
// a required field must not be empty; a numeric one, when not empty, must read as a decimal
// number of zero or more. A number that is not finite ("1e400", "inf", "nan") is never a valid
// price, factor or quantity. The error text, or nothing when the field passes.
std::optional<QString> productFieldError(const QString& text, bool numeric, bool required, const PemuStrings& strings);

}  // namespace pemu
