/*
 * Paints the pieces of the login screen and puts the larger ones together from the smaller: the
 * panel holds an icon tile, two labels and three pills, and the check box row joins a box to two
 * labels. Every label comes from one helper, which also hangs a watcher on it that realigns the
 * text when the layout direction changes. The check box alone holds the row's choice and the
 * labels hold the texts, so there is no second copy to keep in step.
 */
#include "features/auth/LoginScreenParts.h"

#include "core/theme/ThemeWidgetPolish.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/WidgetPalette.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QtMath>

namespace pemu::login {
namespace {

// Made as a child of the widget it watches, so it is deleted with it and needs no other owner.
// Only a label or a line edit gets aligned; any other widget is watched without effect.
class StartAlignment : public QObject {
public:
    explicit StartAlignment(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        widget->installEventFilter(this);
        // The direction event comes only on a later change, so the first alignment has to be set
        // here.
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::LayoutDirectionChange)
            apply();
        // Never swallows the event: the widget must still handle the change of direction itself.
        return false;
    }

private:
    void apply()
    {
        // AlignAbsolute stops Qt from mirroring the side a second time: without it, the AlignRight
        // chosen for a right-to-left layout could be flipped back to the left.
        const Qt::Alignment start = Qt::AlignAbsolute | (m_widget->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
        // Only the horizontal part is replaced; a vertical alignment the label was given stays.
        if (auto* label = qobject_cast<QLabel*>(m_widget))
            label->setAlignment(start | (label->alignment() & Qt::AlignVertical_Mask));
        else if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
            ThemeWidgetPolish::alignToStart(edit);  // the theme's one rule for every text field
    }

    QWidget* m_widget;
};

}  // namespace

void keepAlignedToStart(QWidget* widget)
{
    // The widget owns the watcher. A second call for the same widget would add another that
    // repeats the work.
    new StartAlignment(widget);
}

QLabel* plainLabel(QWidget* parent, const QFont& font, const QString& colourCss)
{
    auto* label = new QLabel(parent);
    // A text with markup characters in it is shown as written, not read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // The sheet sets colours only, so the size and weight given through setFont() stay in force.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colourCss));
    keepAlignedToStart(label);
    return label;
}

// ---- CheckBox ----

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// Paints the box alone, in place of the style's drawing, so a text set on the button would not
// show. At the hinted size of 20 by 20 the box is 18 wide and the area for the tick 14.
void CheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::primary());
        painter.drawRoundedRect(box, 5, 5);
        icons::paintCheck(painter, box.adjusted(2, 2, -2, -2), Qt::white);
    } else {
        painter.setPen(QPen(QColor(0xFF94A3B8), 1.5));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    if (hasFocus()) {
        // The line is 2 wide and centred on the widget's edge, so its inner half fills the margin
        // of 1 that the box leaves free.
        painter.setPen(QPen(palette::withAlpha(palette::primary(), 90), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), 6, 6);
    }
}

// ---- Glyph and IconTile ----

Glyph::Glyph(authicons::Painter icon, int side, QColor colour, QWidget* parent, authicons::Painter rightToLeftIcon)
    : QWidget(parent), m_icon(icon), m_rightToLeftIcon(rightToLeftIcon), m_colour(colour)
{
    setFixedSize(side, side);
    // A click on the glyph goes to the widget beneath it, so it does not make a dead spot in a
    // clickable parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Glyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without a mirror painter the same icon serves both directions, unmirrored.
    const authicons::Painter paint = isRightToLeft() && m_rightToLeftIcon ? m_rightToLeftIcon : m_icon;
    paint(painter, QRectF(rect()), m_colour);
}

IconTile::IconTile(authicons::Painter icon, int side, qreal radius, QColor fill, QColor border, QColor glyph,
                   QWidget* parent)
    : QWidget(parent), m_icon(icon), m_radius(radius), m_fill(fill), m_border(border), m_glyph(glyph)
{
    setFixedSize(side, side);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border.alpha() > 0 ? QPen(m_border, 1) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    // Set in by half a unit, the outline of width 1 lies wholly inside the widget; on the bare
    // edge its outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    // A tile of 54 gives a glyph of about 28, with about 13 free on each side.
    const qreal glyph = width() * 0.52;
    m_icon(painter, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), m_glyph);
}

// ---- Glow ----

Glow::Glow(qreal diameter, QColor colour, QWidget* parent) : QWidget(parent), m_diameter(diameter), m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // This gives the widget its size. Its place follows from the default geometry until centreOn()
    // is called.
    setDiameter(diameter);
}

// A diameter of 100 gives 50 + 20 + 50 = 120, so the widget is 240 on each side. Both the size and
// the gradient rest on this value.
qreal Glow::extent() const
{
    // The circle's radius, the shadow's spread and its blur.
    return m_diameter / 2 + m_diameter / 5 + m_diameter / 2;
}

void Glow::setDiameter(qreal diameter)
{
    // Taken before resize(), which holds the top-left corner: read afterwards, the centre would
    // already have moved and the spot would wander as it grows.
    const QPointF centre = geometry().center();
    m_diameter = diameter;
    const int side = qCeil(2 * extent());
    resize(side, side);
    centreOn(centre);
    update();
}

void Glow::centreOn(QPointF centre)
{
    move(qRound(centre.x() - width() / 2.0), qRound(centre.y() - height() / 2.0));
}

void Glow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = extent();
    // Gradient stops are fractions of `outer`. With a diameter of 200, `outer` is 240: the colour
    // is full up to 90, has 45 % of its opacity at 165, halfway through the rest, and is gone at
    // 240.
    const qreal solid = m_diameter / 2 + m_diameter / 5 - m_diameter / 4;
    QRadialGradient gradient(centre, outer);
    QColor clear = m_colour;
    clear.setAlpha(0);
    gradient.setColorAt(0, m_colour);
    gradient.setColorAt(solid / outer, m_colour);
    QColor half = m_colour;
    half.setAlphaF(m_colour.alphaF() * 0.45);
    gradient.setColorAt((solid / outer + 1) / 2, half);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// ---- Tag ----

Tag::Tag(authicons::Painter icon, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 14, 8);
    layout->setSpacing(7);
    layout->addWidget(new Glyph(icon, 16, Qt::white, this));
    m_label = plainLabel(this, palette::sized(12, 700), QStringLiteral("#FFFFFF"));
    // plainLabel() turns wrapping on, but a pill holds a single line.
    m_label->setWordWrap(false);
    layout->addWidget(m_label);
}

void Tag::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString Tag::label() const
{
    return m_label->text();
}

void Tag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.setBrush(QColor(255, 255, 255, 30));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes the ends full half circles, whatever height the font leads
    // to.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// ---- BrandPanel ----

BrandPanel::BrandPanel(PemuLanguage language, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPanel"));
    setFixedHeight(panelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(34, 34, 34, 34);
    layout->setSpacing(0);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->addWidget(new IconTile(authicons::paintHealthAndSafety, 54, 16, QColor(255, 255, 255, 38),
                                     QColor(255, 255, 255, 60), Qt::white, this));
    // Takes up the rest of the row, so the tile stays at the start edge in either direction.
    badgeRow->addStretch();
    layout->addLayout(badgeRow);
    // This stretch and the one after the description share the free height, which holds the texts
    // between the tile at the top and the tags at the bottom.
    layout->addStretch();

    m_headline = plainLabel(this, palette::sized(34, 800), QStringLiteral("#FFFFFF"));
    layout->addWidget(m_headline);
    layout->addSpacing(14);
    m_description = plainLabel(this, palette::sized(14, 400), QStringLiteral("rgba(255, 255, 255, 190)"));
    layout->addWidget(m_description);
    layout->addStretch();

    auto* tags = new QWidget(this);
    auto* flow = new FlowLayout(tags, 8, 8);
    // The panel's own margins already set the tags in; more here would put them out of line with
    // the texts above.
    flow->setContentsMargins(0, 0, 0, 0);
    m_secure = new Tag(authicons::paintSync, tags);
    m_branches = new Tag(authicons::paintBuilding, tags);
    m_offline = new Tag(authicons::paintOfflineBolt, tags);
    flow->addWidget(m_secure);
    flow->addWidget(m_branches);
    flow->addWidget(m_offline);
    layout->addWidget(tags);

    // Must come last, as it writes into the labels and tags made above.
    setLanguage(language);
}

// Replaces all the panel's texts in place, so it can be called again at any time. Each text is
// given in Arabic, English and Kurdish, in that order. The layout direction is not touched here.
void BrandPanel::setLanguage(PemuLanguage language)
{
    m_headline->setText(t(language, "عملك اليومي،\nبخطوات أسهل.", "Your daily work,\nmade simpler.",
                          "کاری ڕۆژانەت،\nبە هەنگاوی ئاسانتر."));
    m_description->setText(t(language,
                             "إدارة الصيدليات والبيع بالتجزئة من مساحة واحدة، مع بيانات حسابك وفروعك.",
                             "Manage pharmacy and retail operations from one workspace, with your account and "
                             "branch access.",
                             "کاروباری دەرمانخانە و فرۆشتنی تاکە لە یەک شوێن بەڕێوەببە."));
    m_secure->setLabel(t(language, "ربط آمن", "Secure access", "گەیشتنی پارێزراو"));
    m_branches->setLabel(t(language, "حسب صلاحياتك", "Your branches", "لقەکانی تۆ"));
    m_offline->setLabel(t(language, "العمل دون اتصال قيد التجهيز", "Offline mode in progress",
                          "کارکردنی ئۆفلاین لە ئامادەکردندایە"));
}

void BrandPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 30, 30);
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, QColor(0xFF0B2A4A));
    fill.setColorAt(0.55, QColor(0xFF0A3A78));
    fill.setColorAt(1, QColor(0xFF004AAD));
    painter.fillPath(shape, fill);
    // The large faint medical case, cut off by the bottom-right corner.
    painter.setClipPath(shape);
    // Of the 230, 0.72 of the width (about 166) and 0.68 of the height (about 156) lie inside the
    // panel; the clip path cuts the rest along the rounded corner. The corner is the same in both
    // layout directions.
    const qreal side = 230;
    authicons::paintMedicalServices(painter, QRectF(width() - side * 0.72, height() - side * 0.68, side, side),
                                    QColor(255, 255, 255, 20));
}

// ---- FormCard ----

FormCard::FormCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formCard"));
}

void FormCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow under the frosted white.
    for (int i = 1; i <= 4; ++i) {
        painter.setPen(QPen(QColor(20, 40, 63, 7), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-i + 1, -i + 2, i - 1, i), 26 + i, 26 + i);
    }
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    // Drawn after the rings, as the translucent white has to lie over them.
    painter.setBrush(QColor(255, 255, 255, 214));   // 84 % white
    painter.drawRoundedRect(box, 26, 26);
}

// ---- QuickUnlockChoice ----

QuickUnlockChoice::QuickUnlockChoice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickUnlockChoice"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    m_box = new CheckBox(this);
    m_box->setObjectName(QStringLiteral("quickUnlockCheck"));
    // Keeps the box level with the title when the texts wrap onto more lines.
    layout->addWidget(m_box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(this, palette::sized(13, 700), palette::ink().name());
    m_subtitle = plainLabel(this, palette::sized(11, 400), palette::mutedInk().name());
    m_title->setBuddy(m_box);  // names the box for screen readers
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    // Passing on the box's own signal covers every way to change it: a click on the box, one on
    // the row, the keyboard and setChecked().
    connect(m_box, &QCheckBox::toggled, this, &QuickUnlockChoice::toggled);
}

void QuickUnlockChoice::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

// Emits toggled() when the value changes, just as a click does, so a caller that sets the first
// state after connecting will hear of it.
void QuickUnlockChoice::setChecked(bool checked)
{
    m_box->setChecked(checked);
}

bool QuickUnlockChoice::isChecked() const
{
    return m_box->isChecked();
}

// Other buttons are left unaccepted and go on to the parent. A press on the box itself is handled
// by the box and does not come here, so one click cannot toggle twice.
void QuickUnlockChoice::mousePressEvent(QMouseEvent* event)
{
    // Taking the press makes the release come here, also from a click on the texts.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void QuickUnlockChoice::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row cancels the click. click() runs the toggled() handlers before it
    // returns, so a directly connected one must not delete this row: the base class call below
    // still uses it.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        m_box->click();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace pemu::login
