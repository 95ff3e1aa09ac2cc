/*
 * Builds the small widgets the settings panels are put together from: a notice box, a headed card,
 * a switch row, captions and a text field with a suffix. Their labels come from one helper, so
 * they share plain-text handling and palette colouring. The widgets keep their texts in the labels
 * themselves and read them back from there. State comes in through setters, and a click on the
 * switch goes out as the row's toggled() signal.
 */
#include "features/settings/widgets/SettingsParts.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/ToggleSwitch.h"
#include "core/widgets/WidgetPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace pemu {

namespace {

void setInk(QLabel* label, QColor ink)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ink);
    label->setPalette(colours);
}

QLabel* plainLabel(QWidget* parent, int size, int weight, QColor ink, bool wrap)
{
    auto* label = new QLabel(parent);
    // QLabel guesses the format by default, so without this a text that looks like markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(palette::sized(size, weight));
    setInk(label, ink);
    return label;
}

}  // namespace

SettingsNoticeBox::SettingsNoticeBox(QColor ink, QColor ground, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("settingsNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps this ground off the child label. name() gives #rrggbb, so an alpha
    // value in `ground` is not carried over.
    setStyleSheet(QStringLiteral("#settingsNotice { background: %1; border-radius: 12px; }").arg(ground.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    m_label = plainLabel(this, 13, QFont::DemiBold, ink, true);
    layout->addWidget(m_label);
}

void SettingsNoticeBox::setText(const QString& text)
{
    m_label->setText(text);
    setAccessibleName(text);
}

QString SettingsNoticeBox::text() const
{
    return m_label->text();
}

SettingsPanelCard::SettingsPanelCard(icons::Painter icon, QWidget* parent) : QFrame(parent)
{
    PemuTheme::markCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setPixmap(icons::icon(icon, palette::primary(), 24).pixmap(24, 24));
    m_icon->setAlignment(Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(this, 16, QFont::Bold, palette::ink(), true);
    m_subtitle = plainLabel(this, 12, QFont::Normal, palette::mutedInk(), true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    head->addWidget(m_icon, 0, Qt::AlignTop);
    head->addLayout(titles, 1);
    column->addLayout(head);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body);
}

void SettingsPanelCard::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString SettingsPanelCard::title() const
{
    return m_title->text();
}

SettingsToggleRow::SettingsToggleRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(this, 14, QFont::Bold, palette::ink(), true);
    m_line = plainLabel(this, 12, QFont::Normal, palette::mutedInk(), true);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    m_switch = new ToggleSwitch(this);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::toggled, this, &SettingsToggleRow::toggled);
}

void SettingsToggleRow::setTexts(const QString& title, const QString& line)
{
    m_title->setText(title);
    m_line->setText(line);
    m_switch->setAccessibleName(title);
    m_switch->setAccessibleDescription(line);
}

void SettingsToggleRow::present(bool on, bool enabled)
{
    // The blocker silences the switch until the method returns, so setChecked cannot reach
    // toggled() through the connection made in the constructor. Without it, showing a stored state
    // would look like the user's edit.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
    m_switch->setEnabled(enabled);
}

QLabel* settingsLabel(QWidget* parent)
{
    return plainLabel(parent, 13, QFont::Bold, palette::ink(), false);
}

QLabel* settingsNote(QColor ink, QWidget* parent)
{
    return plainLabel(parent, 12, QFont::Medium, ink, true);
}

SuffixLineEdit::SuffixLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void SuffixLineEdit::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    updateMargins();
    update();
}

void SuffixLineEdit::showText(const QString& text)
{
    // setText also emits textChanged, though not textEdited, so a listener that wants only the
    // user's typing should use textEdited.
    if (this->text() != text)
        setText(text);
}

void SuffixLineEdit::updateMargins()
{
    // The room is the suffix width plus the 10 pixels that paintEvent keeps free at the edge: a
    // suffix 40 wide reserves 50. Typed text then stops short of it. An empty suffix gives the
    // space back.
    const int room = m_suffix.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_suffix) + 10;
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(room, 0, 0, 0);
    else
        setTextMargins(0, 0, room, 0);
}

void SuffixLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A new direction moves the room to the other side, and a new font changes the measured width,
    // so both need the margins worked out again.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        updateMargins();
}

void SuffixLineEdit::paintEvent(QPaintEvent* event)
{
    // The field draws itself first; painted earlier, the suffix would be covered by the field's
    // background.
    QLineEdit::paintEvent(event);
    if (m_suffix.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette::mutedInk());
    painter.setFont(font());
    const QRect inside = rect().adjusted(10, 0, -10, 0);
    const Qt::Alignment end = layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    painter.drawText(inside, int(end | Qt::AlignVCenter), m_suffix);
}

}  // namespace pemu
