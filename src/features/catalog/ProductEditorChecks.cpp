#include "features/catalog/ProductEditorChecks.h"

#include "core/util/NumberText.h"

namespace pemu {

std::optional<QString> productFieldError(const QString& text, bool numeric, bool required, const PemuStrings& strings)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return required ? std::optional<QString>(strings.fieldRequired()) : std::nullopt;
    if (!numeric)
        return std::nullopt;
    const std::optional<double> number = parseNumberText(trimmed.toStdString());
    if (!number || *number < 0)
        return strings.invalidNumber();
    return std::nullopt;
}

}  // namespace pemu
