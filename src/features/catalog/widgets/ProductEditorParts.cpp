/*
 * Provides the building blocks of a product form: a labelled input that shows its own error, and a
 * card that groups four such inputs for one selling unit. Texts go in through the constructors and
 * come out unchanged through the text getters. Errors appear or disappear only when check() runs,
 * and a card's check() passes the call on to its fields. A card never removes itself: it emits a
 * request and leaves the rest to its owner.
 */
#include "features/catalog/widgets/ProductEditorParts.h"

#include "core/auth/AuthIcons.h"
#include "core/theme/PemuTheme.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/widgets/CatalogIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

// QLabel draws its text in the WindowText role. The label's palette is copied first, so its other
// colours stay as they are.
void colourText(QLabel* label, const QColor& colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

}  // namespace

// The kind and the required flag are kept for check(); while typing, the kind affects only the
// input hint.
EditorField::EditorField(const QString& label, const QString& text, EditorFieldKind kind, bool required, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_required(required)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    PemuTheme::applyTextStyle(m_label, PemuTextRole::inputLabel);
    layout->addWidget(m_label);
    m_edit = new QLineEdit(text, this);
    // Typed text is not restricted; the check on Save decides.
    m_edit->setInputMethodHints(kind != EditorFieldKind::text ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    layout->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(palette::sized(11, QFont::Normal));
    colourText(m_error, palette::error());
    // A hidden label takes no room in the layout. The field therefore grows when an error is
    // shown, and whoever sizes the form has to lay it out again after a check.
    m_error->hide();
    layout->addWidget(m_error);
}

QString EditorField::text() const { return m_edit->text(); }

// Checks the current text and brings the message, its visibility and the input's error look in
// line with the outcome. A field that has been corrected thus loses its old error on the next
// check.
bool EditorField::check(const PemuStrings& strings)
{
    const std::optional<QString> error = productFieldError(m_edit->text(), m_kind, m_required, strings);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    PemuTheme::setInputError(m_edit, error.has_value());
    return !error;
}

// Visibility is asked relative to the field, so an error is still reported while the dialog around
// it is hidden.
QString EditorField::error() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

// The unit's id has no input; it is kept only so that texts() can return it with the edited
// values. The caption stays empty until setNumber() is called.
UnitCard::UnitCard(const EditorUnitTexts& unit, const PemuStrings& strings, QWidget* parent)
    : QWidget(parent), m_id(unit.id)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(palette::sized(13, QFont::Bold));
    top->addWidget(m_caption, 1);
    m_delete = new QToolButton(this);
    m_delete->setAutoRaise(true);
    m_delete->setIcon(authicons::icon(catalogicons::paintDelete, palette::error(), 20));
    m_delete->setIconSize(QSize(20, 20));
    // The card passes itself along, so the receiver knows which one to remove.
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(this); });
    top->addWidget(m_delete);
    layout->addLayout(top);

    m_name = new EditorField(strings.unitName(), unit.name, EditorFieldKind::text, true, this);
    layout->addWidget(m_name);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    m_factor = new EditorField(strings.unitFactor(), unit.factor, EditorFieldKind::number, true, this);
    m_price = new EditorField(strings.salePrice(), unit.salePrice, EditorFieldKind::price, true, this);
    numbers->addWidget(m_factor, 1, Qt::AlignTop);
    numbers->addWidget(m_price, 1, Qt::AlignTop);
    layout->addLayout(numbers);
    m_barcode = new EditorField(strings.barcode(), unit.barcode, EditorFieldKind::text, false, this);
    layout->addWidget(m_barcode);
}

void UnitCard::setNumber(int number, const PemuStrings& strings) { m_caption->setText(strings.sellingUnitNumber(number)); }

QString UnitCard::caption() const { return m_caption->text(); }

EditorUnitTexts UnitCard::texts() const
{
    // The values are matched by position: id, name, factor, sale price, barcode. The last four are
    // all texts, so a swapped pair would still compile.
    return {m_id, m_name->text(), m_factor->text(), m_price->text(), m_barcode->text()};
}

bool UnitCard::check(const PemuStrings& strings)
{
    // Every field shows its own error, so all are checked even after the first failure.
    bool ok = m_name->check(strings);
    // check() stands to the left of &&, since a false `ok` there would skip the call and leave
    // this field's error out of date.
    ok = m_factor->check(strings) && ok;
    ok = m_price->check(strings) && ok;
    ok = m_barcode->check(strings) && ok;
    return ok;
}

// Paints the tinted, rounded background; the corners are left to whatever lies behind the card.
void UnitCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, QColor::fromRgb(0xF2, 0xF6, 0xFB));
}

}  // namespace pemu
