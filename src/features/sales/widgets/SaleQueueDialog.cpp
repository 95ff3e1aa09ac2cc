/*
 * Shows the queued sales as a list to read, and builds the short notice that counts the waiting
 * and the refused ones. The constructor walks the queue once and adds a row per entry, so an open
 * dialog does not follow later changes to the queue. Closing it settles the outcome through the
 * finished signal, with the destructor as a fallback, and that completes closed().
 */
#include "features/sales/widgets/SaleQueueDialog.h"

#include "core/auth/AuthIcons.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/SalesValues.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

constexpr QRgb kQueueSyncBlue = 0xFF004AAD;
constexpr QRgb kQueueReviewOrange = 0xFFE07B00;
constexpr QRgb kQueueDarkText = 0xFF14283F;

// A circle with an exclamation mark cut out of it.
void paintQueueError(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        QPainterPath mark;
        // The bars lie inside the circle, so the odd-even rule leaves them unpainted.
        mark.setFillRule(Qt::OddEvenFill);
        mark.addEllipse(QPointF(12, 12), 10, 10);
        mark.addRect(QRectF(11, 6.5, 2, 7));
        mark.addRect(QRectF(11, 15.5, 2, 2));
        painter.drawPath(mark);
    });
}

// Only the exact text "needs_review" counts as refused; an entry with another state, or with one
// that is not a string, is shown as waiting. The type is tested first because get_ref throws on a
// value of another type.
bool isRefusedEntry(const Json& entry)
{
    const Json& state = sales::field(entry, "state");
    return state.is_string() && state.get_ref<const std::string&>() == "needs_review";
}

QLabel* queueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Error text from an entry may contain characters that look like markup; plain text shows them
    // as they are, where QLabel's default would try to detect rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Both counts are written even when they are zero. Three waiting sales and one refused read as the
// pending caption with 3, a bullet, and the review caption with 1.
QString saleQueueNoticeText(const PemuStrings& strings, const Json& queue)
{
    return strings.salePending() + QStringLiteral(": ") + QString::number(sales::queueCount(queue, "queued"))
           + QStringLiteral("  •  ") + strings.saleNeedsReview() + QStringLiteral(": ")
           + QString::number(sales::queueCount(queue, "needs_review"));
}

SaleQueueDialog::SaleQueueDialog(QWidget* parent, PemuLanguage language, const Json& queue)
    : DialogFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    setWindowTitle(strings.salePending());
    setLayoutDirection(textDirection(language));
    setCardWidth(480);

    // The card scrolls as a whole when the queue is longer than the window.
    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto* heading = queueLabel(strings.salePending(), content);
    heading->setFont(palette::sized(18, QFont::Bold));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* list = new QWidget(content);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    // Anything but an array leaves the list empty, and the dialog shows just its heading and
    // button.
    if (queue.is_array()) {
        for (const Json& entry : queue)
            addRow(list, entry, strings);
    }
    layout->addWidget(list);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(strings.cancel(), content);
    m_close->setAccessibleName(strings.cancel());
    // As the default button it also answers Enter.
    m_close->setDefault(true);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The value carries no meaning; settling it only marks the dialog as closed.
    connect(this, &QDialog::finished, this, [this] { m_outcome.settle(true); });
}

SaleQueueDialog::~SaleQueueDialog()
{
    // Releases a coroutine waiting in closed() when the dialog is destroyed without having been
    // closed, for instance with its parent.
    m_outcome.settle(true);
}

QCoro::Task<> SaleQueueDialog::closed() const
{
    co_await m_outcome.wait();
}

// Adds one entry to the list widget, whose layout must already be installed because the row is
// appended through list->layout().
void SaleQueueDialog::addRow(QWidget* list, const Json& entry, const PemuStrings& strings)
{
    const bool refused = isRefusedEntry(entry);
    // The count is of item lines, not of quantities: two items of five pieces each read as 2. If
    // "items" is not an array the title shows 0.
    const Json& items = sales::field(sales::field(entry, "payload"), "items");
    const QString title = strings.saleInvoice() + QStringLiteral(" • ")
                          + QString::number(items.is_array() ? items.size() : 0) + QLatin1Char(' ')
                          + strings.saleProducts();
    QString subtitle = strings.saleQueued();
    if (refused) {
        const Json& error = sales::field(entry, "error");
        // A refused entry shows its own error when it has one and the general review message
        // otherwise. An error on an entry that is not refused is not shown.
        subtitle = error.is_null() ? strings.saleReviewMessage() : QString::fromStdString(valueText(error));
    }

    auto* row = new QWidget(list);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* icon = new QLabel(row);
    const QIcon glyph = refused ? icons::icon(paintQueueError, QColor::fromRgba(kQueueReviewOrange), 24)
                                : icons::icon(authicons::paintSync, QColor::fromRgba(kQueueSyncBlue), 24);
    icon->setPixmap(glyph.pixmap(24, 24));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = queueLabel(title, row);
    titleLabel->setFont(palette::sized(14, QFont::DemiBold));
    QPalette ink = titleLabel->palette();
    ink.setColor(QPalette::WindowText, QColor::fromRgba(kQueueDarkText));
    titleLabel->setPalette(ink);
    texts->addWidget(titleLabel);
    // A server message in Latin letters still starts at the reading edge of an Arabic card.
    auto* subtitleLabel = queueLabel(bidi::inDirection(subtitle, textDirection(strings.language())), row);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setFont(palette::sized(12, QFont::Normal));
    texts->addWidget(subtitleLabel);
    line->addLayout(texts, 1);
    // Uses the subtitle without the direction handling applied to the visible label.
    row->setAccessibleName(title + QStringLiteral(": ") + subtitle);
    list->layout()->addWidget(row);

    // The three lists grow together, one element per row, so the same index means the same entry
    // in each. Keep the appends together.
    m_titles << title;
    m_subtitles << subtitle;
    m_refused << refused;
}

}  // namespace pemu
