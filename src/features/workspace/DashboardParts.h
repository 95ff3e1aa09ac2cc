#pragma once

#include "core/localization/PemuStrings.h"
#include "features/workspace/WorkspaceIcons.h"
#include "features/workspace/WorkspaceSection.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace pemu {
class ElidedTextLabel;
class FlowLayout;
}

// The view pieces of the dashboard, each drawn from its inputs only.
namespace pemu::workspace {

class BrandTile;
class GlyphView;
class PaintedButton;

// Two segments, pharmacy and retail; the current mode is the selected one (no check mark).
class ModeSelector : public QWidget {
    Q_OBJECT
public:
    explicit ModeSelector(QWidget* parent = nullptr);
    void setState(WorkspaceMode mode, std::function<void(WorkspaceMode)> onModeChanged, const PemuStrings& strings);
    PaintedButton* segment(WorkspaceMode mode) const;
    WorkspaceMode mode() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkspaceMode m_mode = WorkspaceMode::pharmacy;
    std::function<void(WorkspaceMode)> m_onModeChanged;
    PaintedButton* m_pharmacy = nullptr;
    PaintedButton* m_retail = nullptr;
};

// The greeting: title, company, a chip with the branch, and (not compact) the brand tile.
class WelcomeCard : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeCard(QWidget* parent = nullptr);
    void setState(bool compact, const QString& branchName, const QString& companyName, const PemuStrings& strings);

    QString title() const;
    QString companyText() const;  // empty while hidden
    QString branchText() const;
    BrandTile* brandTile() const { return m_brand; }

private:
    ElidedTextLabel* m_title = nullptr;
    QLabel* m_company = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_branch = nullptr;
    BrandTile* m_brand = nullptr;
};

// Where the figures come from: an information icon and one text.
class FoundationNotice : public QWidget {
    Q_OBJECT
public:
    explicit FoundationNotice(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
};

// One figure: its icon on a light tint of its colour, the label and the value.
class MetricCard : public QWidget {
    Q_OBJECT
public:
    MetricCard(workspaceicons::Painter glyph, QColor colour, QWidget* parent = nullptr);
    void setState(const QString& label, const QString& value);
    QString label() const;
    QString value() const;

private:
    QLabel* m_label = nullptr;
    QLabel* m_value = nullptr;
};

// The bar of healthy, low and out-of-stock parts, each as long as its share.
class StockBar : public QWidget {
    Q_OBJECT
public:
    explicit StockBar(QWidget* parent = nullptr);
    void setCounts(int healthy, int low, int outOfStock);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_healthy = 0;
    int m_low = 0;
    int m_out = 0;
};

// The stock picture of the saved catalog.
class StockSnapshotCard : public QWidget {
    Q_OBJECT
public:
    explicit StockSnapshotCard(QWidget* parent = nullptr);
    // `syncTime` empty shows no time.
    void setState(int healthy, int low, int outOfStock, const QString& syncTime, const PemuStrings& strings);

    QString syncTimeText() const;
    QStringList legendTexts() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_syncTime = nullptr;
    StockBar* m_bar = nullptr;
    QLabel* m_healthy = nullptr;
    QLabel* m_low = nullptr;
    QLabel* m_out = nullptr;
};

// A quick-access card: icon tile, label and a forward arrow; a tap opens its section.
class ModuleCard : public QAbstractButton {
    Q_OBJECT
public:
    ModuleCard(WorkspaceSection section, workspaceicons::Painter glyph, QWidget* parent = nullptr);
    WorkspaceSection section() const { return m_section; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WorkspaceSection m_section;
    workspaceicons::Painter m_glyph;
    bool m_hovered = false;
};

}  // namespace pemu::workspace
