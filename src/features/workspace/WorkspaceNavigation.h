#pragma once

#include "core/localization/PemuStrings.h"
#include "core/widgets/BottomSheet.h"
#include "features/workspace/WorkspaceIcons.h"
#include "features/workspace/WorkspaceSection.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;

namespace pemu {
class ElidedTextLabel;
}

namespace pemu::workspace {

class BrandTile;

using SectionSelector = std::function<void(WorkspaceSection)>;

// The glyph each section is shown with.
workspaceicons::Painter sectionGlyph(WorkspaceSection section);

// One row of the sidebar: icon and label; the current section's row is tinted, with a short
// transition.
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    NavItem(workspaceicons::Painter glyph, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspaceicons::Painter m_glyph;
    bool m_selected = false;
    QVariantAnimation m_tint;  // 0 = plain, 1 = selected
};

// The navigation of wide layouts, at the start edge.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(QWidget* parent = nullptr);
    void setState(WorkspaceSection current, SectionSelector select, const PemuStrings& strings);
    NavItem* item(WorkspaceSection section) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SectionSelector m_select;
    QList<std::pair<WorkspaceSection, NavItem*>> m_items;
    BrandTile* m_brand = nullptr;
    ElidedTextLabel* m_appName = nullptr;
    ElidedTextLabel* m_branchLabel = nullptr;
    QLabel* m_group = nullptr;
};

// A cell of the bottom navigation: icon above a one-line label.
class NavTab : public QAbstractButton {
    Q_OBJECT
public:
    NavTab(workspaceicons::Painter glyph, QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspaceicons::Painter m_glyph;
    bool m_current = false;
};

// The raised round sales button with its label below.
class SalesTab : public QAbstractButton {
    Q_OBJECT
public:
    explicit SalesTab(QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // The shadow's depth: 7 while sales is current, else 3.
    int elevation() const { return m_current ? 7 : 3; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_current = false;
};

// A row of the "More" sheet: icon, bold label, chevron at the end.
class MoreRow : public QAbstractButton {
    Q_OBJECT
public:
    MoreRow(workspaceicons::Painter glyph, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspaceicons::Painter m_glyph;
};

// The navigation of layouts below 1100: five cells, the sales button raised in the middle;
// "More" opens a sheet with inventory, reports and settings.
class BottomNavigation : public QWidget {
    Q_OBJECT
public:
    static constexpr int lift = 9;  // the sales button rises this far above the bar
    // Where every cell draws its label's baseline, from the navigation's top.
    static qreal labelBaseline();

    explicit BottomNavigation(QWidget* parent = nullptr);
    void setState(WorkspaceSection current, SectionSelector select, const PemuStrings& strings);

    NavTab* tab(WorkspaceSection section) const;  // dashboard, products or purchases
    SalesTab* salesTab() const { return m_sales; }
    NavTab* moreTab() const { return m_more; }
    // The "More" sheet while it is open.
    BottomSheet* moreSheet() const { return m_sheet; }

    // Opens the "More" sheet; a row chosen there becomes the current section, a sheet closed
    // any other way changes nothing.
    QCoro::Task<void> showMore();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SectionSelector m_select;
    PemuStrings m_strings{PemuLanguage::arabic};
    QList<std::pair<WorkspaceSection, NavTab*>> m_tabs;
    SalesTab* m_sales = nullptr;
    NavTab* m_more = nullptr;
    QPointer<BottomSheet> m_sheet;
};

}  // namespace pemu::workspace
