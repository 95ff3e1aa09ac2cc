#pragma once

#include <QColor>

// The few colours the reports screen's widgets draw with themselves.
namespace pemu::reports::colours {
inline const QColor dark{0x14, 0x28, 0x3F};
inline const QColor grey{0x5F, 0x6B, 0x7A};
inline const QColor brand{0x00, 0x4A, 0xAD};
inline const QColor amber{0xB8, 0x79, 0x1E};
}  // namespace pemu::reports::colours
