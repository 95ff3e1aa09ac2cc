#pragma once

#include "core/localization/PemuStrings.h"

#include <QString>

#include <optional>

namespace pemu {

// What a product editor field holds: a text, a number (a unit factor) or an amount of money.
enum class EditorFieldKind { text, number, price };

// The check of one product editor field when Save is pressed, on its text with blanks trimmed:
// a required field must not be empty; a number or a price, when not empty, must read as a
// decimal number of zero or more. A number that is not finite ("1e400", "inf", "nan") is never a
// valid price, factor or quantity, and a price above kLargestAmount is one no till or server
// takes: it is refused here, before the change is kept and sent. The error text, or nothing when
// the field passes.
std::optional<QString> productFieldError(const QString& text, EditorFieldKind kind, bool required,
                                         const PemuStrings& strings);

}  // namespace pemu
