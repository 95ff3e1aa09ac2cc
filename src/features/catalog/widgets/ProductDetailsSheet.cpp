/*
 * Builds a product's details as a card inside a bottom sheet and sizes and paints that card.
 * open() creates the sheet, hands it a view holding the inputs and returns while the sheet is up.
 * The view's constructor fixes the reading direction and builds all the widgets from texts
 * prepared for the product and language. The buttons then go through closeThen(), which dismisses
 * the sheet before running the caller's callback. The card's margins are set in build() and
 * counted again in heightForWidth(), so the two have to agree.
 */
#include "features/catalog/widgets/ProductDetailsSheet.h"

#include "core/auth/AuthIcons.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/BottomSheet.h"
#include "core/widgets/ElidedTextLabel.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/catalog/widgets/CatalogTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pemu {

namespace {

// These two distances enter both the layouts in build() and the sum in heightForWidth(); a margin
// changed in only one place gives the card the wrong height.
constexpr int kInset = 12;
constexpr int kCardPadding = 18;
constexpr int kCardRadius = 24;
const QColor kDeactivateRed = QColor::fromRgb(0xB3, 0x3B, 0x45);

// Start and end of the sheet's direction, whatever the direction of the text itself (an Arabic
// name in an English sheet still starts at the left).
Qt::Alignment edge(Qt::LayoutDirection direction, bool start)
{
    // The comparison is true for right-to-left with start and for left-to-right with end, and both
    // mean the right side. AlignAbsolute stops Qt from mirroring the flag again in a right-to-left
    // widget, which would swap the sides back.
    return ((direction == Qt::RightToLeft) == start ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

// However long a name, code or value is, it never widens the sheet: it wraps, between letters
// when it has no blank (a barcode, a long number), and past a few lines it is cut with an
// ellipsis.
constexpr int kMostLines = 4;

// The parent must not be null and must already have its final layout direction, because the
// direction and alignment are read from it once, here.
ElidedTextLabel* textLabel(const QString& text, int pixelSize, int weight, const QColor& colour, QWidget* parent)
{
    auto* label = new ElidedTextLabel(parent);
    label->setLayoutDirection(parent->layoutDirection());
    label->setAlignment(edge(parent->layoutDirection(), true));
    label->setMaximumLines(kMostLines);
    label->setFont(palette::sized(pixelSize, weight));
    label->setTextColor(colour);
    label->setText(text);
    return label;
}

// A light rounded box: the caption at the start, the value at the end.
class DetailRow : public QWidget {
public:
    DetailRow(const DetailRowTexts& texts, QWidget* parent) : QWidget(parent)
    {
        // Set before the labels are created, since textLabel() copies the direction from this row.
        setLayoutDirection(parent->layoutDirection());
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 9, 12, 9);
        layout->setSpacing(10);
        layout->addWidget(textLabel(texts.caption, 12, QFont::Normal, palette::mutedInk(), this), 1);
        ElidedTextLabel* value = textLabel(texts.value, 12, QFont::Bold, palette::ink(), this);
        // textLabel() aligned the value to the start; this moves it to the opposite edge. Both
        // labels have stretch 1, so neither a long caption nor a long value takes the whole row.
        value->setAlignment(edge(layoutDirection(), false));
        layout->addWidget(value, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, QColor::fromRgb(0xF3, 0xF6, 0xF9));
    }
};

}  // namespace

ProductDetailsView::ProductDetailsView(Inputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    // Has to precede build(), which passes layoutDirection() on to the card and the body. The
    // language is read from m_inputs because the parameter has already been moved from.
    setLayoutDirection(textDirection(m_inputs.language));
    build();
}

BottomSheet* ProductDetailsView::open(QWidget* anchor, Inputs inputs)
{
    auto* sheet = new BottomSheet(anchor);
    // The sheet reads in the screen's language, right to left for Arabic and Kurdish.
    sheet->setLayoutDirection(textDirection(inputs.language));
    // The view paints its own rounded card, so the panel behind it stays clear.
    sheet->setTransparentPanel(true);
    sheet->setMaximumHeightFraction(1.0);  // the card keeps itself within its own share
    sheet->setMaximumPanelWidth(620);
    // The inputs are moved away here, so anything needed from them, such as the language above,
    // must be read earlier.
    sheet->setContent(new ProductDetailsView(std::move(inputs)));
    sheet->open();
    return sheet;
}

void ProductDetailsView::build()
{
    const PemuStrings strings(m_inputs.language);
    const ProductDetailsTexts texts = productDetailsTexts(m_inputs.product, strings);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kInset, 0, kInset, kInset);
    m_card = new QWidget(this);
    m_card->setLayoutDirection(layoutDirection());
    outer->addWidget(m_card);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(kCardPadding, kCardPadding - 4, kCardPadding, kCardPadding);
    cardLayout->setSpacing(6);

    m_header = new QWidget(m_card);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(textLabel(strings.productDetails(), 19, QFont::ExtraBold, palette::ink(), m_header), 1);
    auto* close = new QToolButton(m_header);
    close->setAutoRaise(true);
    close->setIcon(authicons::icon(catalogicons::paintClose, palette::ink(), 20));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(strings.close());
    // An empty action makes closeThen() dismiss the sheet and do nothing more.
    connect(close, &QToolButton::clicked, this, [this] { closeThen({}); });
    header->addWidget(close, 0, Qt::AlignTop);
    cardLayout->addWidget(m_header);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so long texts wrap and the content grows downwards;
    // with the horizontal bar off, there is no sideways scrolling by bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the scroll area, its viewport and the body, so the card colour drawn in paintEvent()
    // shows through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_body = new QWidget;
    // The body has no parent yet and so inherits no direction; it needs one before the labels
    // below copy it. setWidget() then gives the scroll area ownership.
    m_body->setLayoutDirection(layoutDirection());
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(7);
    m_scroll->setWidget(m_body);
    cardLayout->addWidget(m_scroll, 1);

    body->addWidget(textLabel(texts.name, 17, QFont::Bold, palette::ink(), m_body));

    // Both the permission and a product that exists on the server are required. Otherwise neither
    // button is created and m_edit and m_deactivate are not assigned here.
    if (m_inputs.canManage && existsOnServer(m_inputs.product)) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        m_edit = new QPushButton(authicons::icon(catalogicons::paintEdit, palette::primary(), 18), strings.editProduct(), m_body);
        connect(m_edit, &QPushButton::clicked, this, [this] { closeThen(m_inputs.onEdit); });
        actions->addWidget(m_edit, 1);
        m_deactivate = new QPushButton(authicons::icon(catalogicons::paintPause, kDeactivateRed, 18), strings.deactivate(),
                                       m_body);
        m_deactivate->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }").arg(kDeactivateRed.name()));
        connect(m_deactivate, &QPushButton::clicked, this, [this] { closeThen(m_inputs.onDeactivate); });
        actions->addWidget(m_deactivate);
        body->addLayout(actions);
    }

    body->addWidget(textLabel(texts.codeLine, 12, QFont::Normal, palette::mutedInk(), m_body));
    body->addWidget(textLabel(texts.lookupLine, 12, QFont::Normal, palette::mutedInk(), m_body));
    body->addSpacing(4);
    body->addWidget(new DetailRow(texts.stock, m_body));
    body->addWidget(new DetailRow(texts.status, m_body));

    body->addSpacing(8);
    body->addWidget(textLabel(strings.sellingUnits(), 15, QFont::Bold, palette::ink(), m_body));
    if (texts.units.empty()) {
        body->addWidget(textLabel(texts.noUnits, 12, QFont::Normal, palette::mutedInk(), m_body));
    } else {
        for (const DetailRowTexts& unit : texts.units)
            body->addWidget(new DetailRow(unit, m_body));
    }

    body->addSpacing(8);
    body->addWidget(textLabel(batchesHeading(m_inputs.language), 15, QFont::Bold, palette::ink(), m_body));
    if (texts.batches.empty()) {
        body->addWidget(textLabel(strings.noBatches(), 12, QFont::Normal, palette::mutedInk(), m_body));
    } else {
        for (const DetailRowTexts& batch : texts.batches)
            body->addWidget(new DetailRow(batch, m_body));
    }
}

void ProductDetailsView::closeThen(const std::function<void()>& action)
{
    // The argument can refer to a callback stored in m_inputs. The local copy keeps it callable
    // even if dismissing the sheet destroys this view, so no member may be used after the
    // dismissal.
    const std::function<void()> run = action;
    if (BottomSheet* sheet = BottomSheet::of(this))
        sheet->dismiss();
    if (run)
        run();
}

// Adds up the card as build() lays it out: top padding, header, spacing of 6, body and bottom
// padding, then the inset below the card. With a header of 30 and a body of 400 that is 14 + 30 +
// 6 + 400 + 18 = 468, and 480 is returned. If the limit were 450, the result would be 462 and the
// body would scroll.
int ProductDetailsView::heightForWidth(int width) const
{
    // Text wraps in what the insets and paddings leave: a width of 560 gives 560 - 24 - 36 = 500.
    // The floor of 0 covers widths smaller than the margins.
    const int inner = std::max(0, width - 2 * kInset - 2 * kCardPadding);
    const QLayout* bodyLayout = m_body->layout();
    const int bodyHeight = bodyLayout->hasHeightForWidth() ? bodyLayout->totalHeightForWidth(inner)
                                                           : bodyLayout->totalSizeHint().height();
    const int card = (kCardPadding - 4) + m_header->sizeHint().height() + 6 + bodyHeight + kCardPadding;
    // The share is taken from the enclosing window's height. A view that is itself the window has
    // nothing to measure against, so its card is not limited.
    const int limit = window() != this ? int(window()->height() * kHeightShare) : card;
    return std::min(card, limit) + kInset;
}

QSize ProductDetailsView::sizeHint() const
{
    const int width = 560;
    return QSize(width, heightForWidth(width));
}

QStringList ProductDetailsView::shownTexts() const
{
    QStringList texts;
    // The search is recursive, so it also finds the captions and values inside the detail rows,
    // but not the button texts, which are not ElidedTextLabel objects.
    for (const ElidedTextLabel* label : findChildren<ElidedTextLabel*>())
        texts.append(label->text());
    return texts;
}

void ProductDetailsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres, keeping the
    // straight edges sharp and the stroke within the card's rectangle.
    shape.addRoundedRect(QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    // The value is in alpha, red, green, blue order: white with alpha 252 of 255, so slightly
    // see-through.
    painter.fillPath(shape, QColor::fromRgba(0xFCFFFFFFu));
    painter.setPen(QPen(palette::outline(), 1));
    painter.drawPath(shape);
}

}  // namespace pemu
