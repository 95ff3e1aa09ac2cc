/*
 * Checks one typed field of the product editor in steps that stop at the first failure: emptiness,
 * then number form and sign, then size.
 */
#include "features/catalog/ProductEditorChecks.h"

#include "core/util/NumberText.h"

namespace pemu {

std::optional<QString> productFieldError(const QString& text, EditorFieldKind kind, bool required,
                                         const PemuStrings& strings)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return required ? std::optional<QString>(strings.fieldRequired()) : std::nullopt;
    if (kind == EditorFieldKind::text)
        return std::nullopt;
    const std::optional<double> number = parseNumberText(trimmed.toStdString());
    // Unreadable text and a negative value share one error; 0 passes.
    if (!number || *number < 0)
        return strings.invalidNumber();
    // An amount equal to kLargestAmount still passes.
    if (kind == EditorFieldKind::price && *number > kLargestAmount)
        return strings.priceTooLarge(QString::fromStdString(fixedText(kLargestAmount, 0)));
    return std::nullopt;
}

}  // namespace pemu
