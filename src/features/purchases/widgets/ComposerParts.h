#pragma once

#include "core/widgets/IconGrid.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// The small building blocks of the purchase composer and its dialogs.
namespace pemu::composer {

// One labelled field: the label above, the text field, and the error of the last check under it.
// A numeric field reads left to right in every language and asks for a decimal keyboard.
class ComposerField : public QWidget {
    Q_OBJECT
public:
    ComposerField(const QString& label, const QString& text, bool numeric, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setLabel(const QString& label);
    QString label() const;
    // Shows the error under the field (or hides it) and marks the field.
    void setError(const std::optional<QString>& error);
    QString error() const;

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
};

// One labelled drop-down; each item carries its value as data.
class ComposerChoice : public QWidget {
    Q_OBJECT
public:
    explicit ComposerChoice(const QString& label, QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    void setLabel(const QString& label);
    // Selects the item whose data equals `value`; none when no item has it.
    void select(const QVariant& value);
    void setError(const std::optional<QString>& error);
    QString error() const;

private:
    QLabel* m_label = nullptr;
    QComboBox* m_box = nullptr;
    QLabel* m_error = nullptr;
};

// A section heading: the glyph in a tinted rounded square, the title in bold and the subtitle in
// small grey text below it.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(icons::Painter glyph, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
};

// A white card of the page.
QWidget* makeCard(QWidget* parent);
QLabel* plainLabel(const QString& text, QWidget* parent);

// The composer's own glyphs, on the 24-unit grid.
void paintCamera(QPainter& painter, const QRectF& box, const QColor& colour);
void paintListAlt(QPainter& painter, const QRectF& box, const QColor& colour);
void paintPayments(QPainter& painter, const QRectF& box, const QColor& colour);

}  // namespace pemu::composer
