/*
 * Small building blocks for the catalog screen: a title button that can turn into a progress
 * circle, an empty state and a captioned drop-down. They hold no catalog data; their owner pushes
 * texts and states in through setters and listens to their signals or to the inner controls they
 * hand out. The child widgets are made once, in the constructors, and Qt deletes them with their
 * parent.
 */
#include "features/catalog/widgets/CatalogScreenParts.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

constexpr int kTitleIcon = 24;
constexpr int kSpinner = 18;

}  // namespace

TitleIconButton::TitleIconButton(authicons::Painter glyph, const QColor& colour, QWidget* parent)
    : QToolButton(parent), m_icon(authicons::icon(glyph, colour, kTitleIcon))
{
    setAutoRaise(true);
    setIcon(m_icon);
    setIconSize(QSize(kTitleIcon, kTitleIcon));
    setFixedSize(42, 42);
    // Created after setFixedSize, yet in time for resizeEvent: Qt holds back a hidden widget's
    // resize event until the widget is about to be shown.
    m_spinner = new CircularSpinner(kSpinner, this);
    m_spinner->setColor(colour);
    m_spinner->hide();
}

void TitleIconButton::setBusy(bool busy)
{
    // A repeated state changes nothing, so the screen can call this on each redraw. m_icon keeps
    // the icon taken off while busy, ready to be put back.
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setIcon(busy ? QIcon() : m_icon);
    m_spinner->setVisible(busy);
}

void TitleIconButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // At the fixed 42 pixels the 18-pixel circle lands at (12, 12).
    m_spinner->move((width() - kSpinner) / 2, (height() - kSpinner) / 2);
}

EmptyCatalogView::EmptyCatalogView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // One share of the free height goes above the content and two shares below it (the last
    // stretch), so the block sits a little above the middle.
    layout->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setPixmap(authicons::icon(catalogicons::paintInventory, palette::mutedInk(), 52).pixmap(52, 52));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(palette::sized(14, QFont::DemiBold));
    m_message->setMaximumWidth(460);
    // Centred, and as wide as the room allows up to its maximum, so the text wraps in full.
    auto* row = new QHBoxLayout;
    // The label's huge factor leaves the side stretches almost nothing until it reaches 460
    // pixels.
    row->addStretch(1);
    row->addWidget(m_message, 100000);
    row->addStretch(1);
    layout->addLayout(row);
    m_button = new QPushButton(this);
    m_button->setIcon(authicons::icon(authicons::paintSync, palette::primary(), 18));
    connect(m_button, &QPushButton::clicked, this, &EmptyCatalogView::buttonClicked);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

void EmptyCatalogView::setMessage(const QString& message) { m_message->setText(message); }

QString EmptyCatalogView::message() const { return m_message->text(); }

void EmptyCatalogView::setButton(const QString& label, bool shown)
{
    m_button->setText(label);
    m_button->setVisible(shown);
}

LabeledComboBox::LabeledComboBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(m_caption, PemuTextRole::inputLabel);
    layout->addWidget(m_caption);
    m_box = new QComboBox(this);
    // Long names are cut in the closed box instead of widening the panel.
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_box->setMinimumContentsLength(8);
    layout->addWidget(m_box);
    m_caption->setBuddy(m_box);  // names the box for screen readers; its value is read apart
}

void LabeledComboBox::setCaption(const QString& caption) { m_caption->setText(caption); }

}  // namespace pemu
