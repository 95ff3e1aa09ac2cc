#pragma once

#include "core/widgets/FieldGridLayout.h"

namespace pemu::workspace {

// The dashboard's card rows: the shared grid with the dashboard's column rule, 12 between cards
// and between rows, and every card as high as the tallest of its row. It asks for no width of
// its own: the cards shrink with the window.
class CardGridLayout : public FieldGridLayout {
public:
    explicit CardGridLayout(ColumnRule columns, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
};

}  // namespace pemu::workspace
