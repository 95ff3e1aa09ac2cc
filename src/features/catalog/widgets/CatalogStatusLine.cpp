/*
 * Turns the catalog's state into a short status and draws it as a coloured strip. catalogStatus
 * works without any widget: it picks the text, the tone and the optional update time. setStatus
 * then fills the icon and the labels from that value, and paintEvent draws the strip behind them
 * from the tone kept in m_status. Icon, text and edge all take their colour from
 * catalogStatusColor, so a tone looks the same in each of them.
 */
#include "features/catalog/widgets/CatalogStatusLine.h"

#include "core/localization/PemuStrings.h"
#include "core/auth/AuthIcons.h"
#include "core/util/NumberText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/ProductCatalogController.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/catalog/widgets/CatalogTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pemu {

namespace {

constexpr int kIconSize = 18;

authicons::Painter iconFor(CatalogStatusTone tone)
{
    // There is no default case, so a compiler can warn when a new tone is not handled here.
    switch (tone) {
    case CatalogStatusTone::message: return catalogicons::paintInfo;
    case CatalogStatusTone::offline: return catalogicons::paintCloudOff;
    case CatalogStatusTone::online: break;
    }
    return catalogicons::paintCloudDone;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    // A QLabel draws plain text in the WindowText colour; the other colours of its palette are
    // kept.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

}  // namespace

CatalogStatus catalogStatus(PemuLanguage language, bool offline, bool syncing, bool hasProducts,
                            const std::optional<QString>& message, const Json& syncedAt)
{
    const PemuStrings strings(language);
    CatalogStatus status;
    if (message) {
        status.text = *message;
    } else if (syncing) {
        status.text = strings.syncing();
    } else if (offline) {
        status.text = t(language, "تعمل من النسخة المحفوظة على هذا الجهاز", "Using the copy saved on this device",
                        "لە کۆپی پاشەکەوتکراوی ئەم ئامێرە کار دەکات");
    } else if (hasProducts) {
        status.text = strings.catalogSynced();
    } else {
        status.text = ProductCatalogController::noSavedCatalogText(language);
    }
    // The tone is chosen apart from the text, and a running download has none of its own: syncing
    // while offline shows the syncing text in the offline tone.
    status.tone = message ? CatalogStatusTone::message
                          : (offline ? CatalogStatusTone::offline : CatalogStatusTone::online);
    // The time can stand beside a message, but it is left out offline and when no sync time is
    // known. A stored time that cannot be parsed appears as it was stored.
    if (!syncedAt.is_null() && !offline)
        status.lastUpdated = strings.lastUpdated() + QStringLiteral(": ")
                             + catalogDateTime(QString::fromStdString(valueText(syncedAt)));
    return status;
}

QColor catalogStatusColor(CatalogStatusTone tone)
{
    switch (tone) {
    case CatalogStatusTone::message: return QColor::fromRgba(0xFFAA6A10u);
    case CatalogStatusTone::offline: return QColor::fromRgba(0xFF7757B6u);
    case CatalogStatusTone::online: break;
    }
    return QColor::fromRgba(0xFF004AADu);
}

CatalogStatusLine::CatalogStatusLine(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(palette::sized(11, QFont::Bold));
    layout->addWidget(m_text, 1);
    m_time = new QLabel(this);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(palette::sized(10, QFont::Normal));
    setTextColour(m_time, palette::mutedInk());
    layout->addWidget(m_time, 0, Qt::AlignVCenter);
    // Shows the default status at once. m_applied is still false here, so the equality test does
    // not skip this first call.
    setStatus(m_status);
}

void CatalogStatusLine::setStatus(const CatalogStatus& status)
{
    // Set again on every keystroke in the search field: unchanged, nothing is repainted.
    if (m_applied && status == m_status)
        return;
    m_applied = true;
    m_status = status;
    const QColor colour = catalogStatusColor(status.tone);
    m_icon->setPixmap(authicons::icon(iconFor(status.tone), colour, kIconSize).pixmap(kIconSize, kIconSize));
    m_text->setText(status.text);
    setTextColour(m_text, colour);
    // The time keeps its left-to-right order inside Arabic and Kurdish text: without the
    // isolate, the numbers after an Arabic label are laid out as Arabic numbers, day first.
    const qsizetype colon = status.lastUpdated.indexOf(QStringLiteral(": "));
    // For "Last updated: " the separator is found at 12, so left(14) keeps the label and its
    // space, and the isolate marks enclose the rest. The colon in a time such as 14:30 has no
    // space after it and does not match.
    m_time->setText(colon < 0 ? status.lastUpdated
                              : status.lastUpdated.left(colon + 2) + QChar(0x2066) + status.lastUpdated.mid(colon + 2)
                                    + QChar(0x2069));
    m_time->setVisible(!status.lastUpdated.isEmpty());
    // The labels repaint themselves, but the strip's edge is drawn in paintEvent from the new tone
    // and needs this call.
    update();
}

void CatalogStatusLine::paintEvent(QPaintEvent*)
{
    // Frosted strip: the page behind it is plain, so white at 72 % reads as the frosted glass.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = catalogStatusColor(m_status.tone);
    QPainterPath shape;
    // Half a pixel inwards on each side keeps the one-pixel edge inside the widget instead of
    // having its outer half cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(shape, QColor(255, 255, 255, 184));
    painter.setPen(QPen(palette::withAlpha(colour, 56), 1));
    painter.drawPath(shape);
}

}  // namespace pemu
