#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pemu {
class AnimatedReveal;
class ElidedTextLabel;
class FieldGridLayout;
class FilterPanelHeader;
class FlowLayout;
}  // namespace pemu

// The filter card of the list screens. The caller builds and owns every field, chip and footer
// and hands them in with the inputs; the panel lays them out, shows the active-filter count and,
// when collapsible, folds its body behind the header. It keeps no filter values.
class PemuFilterPanel : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        std::optional<QString> subtitle;
        QList<QWidget*> fields;
        std::optional<QString> chipsLabel;
        QList<QWidget*> chips;
        QWidget* footer = nullptr;
        bool collapsible = false;
        bool initiallyExpanded = true;
        std::optional<int> activeCount;
    };

    explicit PemuFilterPanel(const Inputs& inputs, QWidget* parent = nullptr);

    // New inputs from a caller that rebuilt its screen. The body follows a change of
    // initiallyExpanded only until the user first folds or unfolds the panel. Widgets left out
    // of the new inputs are hidden and stay children of the panel, so the caller may hand them
    // in again later.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    bool isExpanded() const;
    bool isUserToggled() const { return m_userToggled; }
    // Columns of the field grid at its present width.
    int columnCount() const;
    // The badge's text; empty when no badge is shown.
    QString badgeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggle();
    void applyExpanded(bool animate);
    void place(const QList<QWidget*>& widgets, QLayout* layout, QWidget* host);
    void retire(const QList<QWidget*>& previous, const Inputs& next);

    Inputs m_inputs;
    std::optional<bool> m_expanded;   // taken from initiallyExpanded when first read
    bool m_userToggled = false;

    pemu::FilterPanelHeader* m_header = nullptr;
    pemu::AnimatedReveal* m_reveal = nullptr;
    QWidget* m_gridHost = nullptr;
    pemu::FieldGridLayout* m_grid = nullptr;
    QWidget* m_chipsGap = nullptr;
    pemu::ElidedTextLabel* m_chipsLabel = nullptr;
    QWidget* m_chipsLabelGap = nullptr;
    QWidget* m_chipsHost = nullptr;
    pemu::FlowLayout* m_chips = nullptr;
    QWidget* m_footerGap = nullptr;
    QWidget* m_footerHost = nullptr;
    QVBoxLayout* m_footerLayout = nullptr;
    QList<QPointer<QWidget>> m_placed;
    QList<QPointer<QWidget>> m_retired;
};
