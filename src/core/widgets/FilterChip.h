#pragma once

#include <QAbstractButton>

namespace pemu {

// A checkable filter chip: outlined while off; primary-tinted with a check mark while on.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterChip(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Chips of a single choice can go without the check mark: the tint alone marks the chosen one.
    void setCheckMarkShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    bool m_hovered = false;
    bool m_checkMarkShown = true;
};

}  // namespace pemu
