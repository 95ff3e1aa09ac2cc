/*
 * Builds the composer's labelled inputs, its section headings and three painted glyphs.
 * ComposerField and ComposerChoice stack the same three parts, a label, the input and an error
 * line, and share the file-local helpers for them, so a change to errorLabel, fieldLabel or
 * showError alters both. The caller does the checking and passes the result to setError; nothing
 * here validates text.
 */
#include "features/purchases/widgets/ComposerParts.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/WidgetPalette.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pemu::composer {

namespace {

// Starts hidden, and a hidden widget takes no room in a layout, so a field grows when showError
// reveals this line.
QLabel* errorLabel(QWidget* parent)
{
    auto* label = plainLabel(QString(), parent);
    label->setFont(palette::sized(11, QFont::Medium));
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, palette::error());
    label->setPalette(ink);
    label->setWordWrap(true);
    label->hide();
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setFont(palette::sized(12, QFont::DemiBold));
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, palette::mutedInk());
    label->setPalette(ink);
    return label;
}

// Whether the optional holds a value decides, not the text in it: an empty string still marks the
// input and shows an empty line, while nullopt clears both. Label and mark change together, so
// neither is left over from an earlier check.
void showError(QLabel* label, QWidget* input, const std::optional<QString>& error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
    PemuTheme::setInputError(input, error.has_value());
}

}  // namespace

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The default, Qt::AutoText, would render a text that looks like HTML as rich text; this shows
    // it character by character.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* makeCard(QWidget* parent)
{
    auto* card = new QWidget(parent);
    PemuTheme::markCard(card);
    return card;
}

ComposerField::ComposerField(const QString& label, const QString& text, bool numeric, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = fieldLabel(label, this);
    m_edit = new QLineEdit(text, this);
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(38);
    m_label->setBuddy(m_edit);
    if (numeric) {
        // The hint steers an on-screen keyboard and filters nothing typed on a real one, so text()
        // can still return letters or an empty string.
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Amounts are written left to right in every language.
        m_edit->setLayoutDirection(Qt::LeftToRight);
    }
    m_error = errorLabel(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
    setFocusProxy(m_edit);
}

QString ComposerField::text() const
{
    return m_edit->text();
}

void ComposerField::setLabel(const QString& label)
{
    m_label->setText(label);
    // The accessible name is a separate copy of the label; without this a screen reader would keep
    // the old wording.
    m_edit->setAccessibleName(label);
}

QString ComposerField::label() const
{
    return m_label->text();
}

void ComposerField::setError(const std::optional<QString>& error)
{
    showError(m_error, m_edit, error);
}

QString ComposerField::error() const
{
    // isVisibleTo(this) asks whether the label would show if this field were shown. isVisible()
    // would be false while the page itself is hidden, and a set error would then read as none.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

ComposerChoice::ComposerChoice(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = fieldLabel(label, this);
    m_box = new QComboBox(this);
    m_box->setAccessibleName(label);
    m_box->setMinimumHeight(38);
    m_label->setBuddy(m_box);
    m_error = errorLabel(this);
    layout->addWidget(m_label);
    layout->addWidget(m_box);
    layout->addWidget(m_error);
    setFocusProxy(m_box);
}

void ComposerChoice::setLabel(const QString& label)
{
    m_label->setText(label);
    m_box->setAccessibleName(label);
}

void ComposerChoice::select(const QVariant& value)
{
    // An invalid QVariant clears the choice without a search. findData() also gives -1 for a value
    // no item has, so an unknown value empties the box instead of keeping the former item.
    m_box->setCurrentIndex(value.isValid() ? m_box->findData(value) : -1);
}

void ComposerChoice::setError(const std::optional<QString>& error)
{
    showError(m_error, m_box, error);
}

QString ComposerChoice::error() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

SectionTitle::SectionTitle(icons::Painter glyph, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* badge = new QLabel(this);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icons::icon(glyph, palette::primary(), 22).pixmap(22, 22));
    badge->setStyleSheet(QStringLiteral("background-color: rgba(0, 74, 173, 24); border-radius: 12px;"));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(QString(), this);
    m_title->setFont(palette::sized(16, QFont::Bold));
    m_subtitle = plainLabel(QString(), this);
    m_subtitle->setFont(palette::sized(12, QFont::Medium));
    m_subtitle->setWordWrap(true);
    QPalette grey = m_subtitle->palette();
    grey.setColor(QPalette::WindowText, palette::mutedInk());
    m_subtitle->setPalette(grey);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
}

void SectionTitle::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString SectionTitle::title() const
{
    return m_title->text();
}

QString SectionTitle::subtitle() const
{
    return m_subtitle->text();
}

// The odd-even rule leaves the 4.2 circle inside the body unfilled. The lens of radius 2.2 is
// drawn into that hole on the same centre, which leaves an open ring 2 units wide.
void paintCamera(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        QPainterPath body;
        body.setFillRule(Qt::OddEvenFill);
        body.addRoundedRect(QRectF(2, 6, 20, 15), 2.5, 2.5);
        body.addEllipse(QPointF(12, 13.5), 4.2, 4.2);
        painter.drawPath(body);
        painter.drawPolygon(icons::polygon({{8, 6}, {9.5, 3}, {14.5, 3}, {16, 6}}));
        painter.drawEllipse(QPointF(12, 13.5), 2.2, 2.2);
    });
}

void paintListAlt(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // Rows start 6 units apart and are 2.4 high, so 3.6 units stay free between them.
        for (qreal y : {5.0, 11.0, 17.0}) {
            painter.drawRect(QRectF(3, y, 3, 2.4));
            painter.drawRect(QRectF(8, y, 13, 2.4));
        }
    });
}

void paintPayments(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        QPainterPath note;
        note.setFillRule(Qt::OddEvenFill);
        note.addRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        // Cut out of the middle of the note, which spans 2 to 22 across and 6 to 18 down.
        note.addEllipse(QPointF(12, 12), 3, 3);
        painter.drawPath(note);
    });
}

}  // namespace pemu::composer
