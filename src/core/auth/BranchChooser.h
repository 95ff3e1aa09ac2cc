#pragma once

#include "core/session/RetailSession.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace pemu {

// One branch of the chooser: a storefront glyph and the branch's name in a rounded outline.
class BranchTile : public QAbstractButton {
    Q_OBJECT
public:
    BranchTile(const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The content of the branch chooser sheet: a card with the title and one tile per branch in
// the session's order. A tile whose branch has no whole-number id cannot be chosen.
class BranchChooserCard : public QWidget {
    Q_OBJECT
public:
    BranchChooserCard(const QString& title, const std::vector<SessionBranch>& branches, QWidget* parent = nullptr);

    QList<BranchTile*> tiles() const { return m_tiles; }

Q_SIGNALS:
    void chosen(long long branchId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<BranchTile*> m_tiles;
};

}  // namespace pemu
