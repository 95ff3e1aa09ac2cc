/*
 * Builds two modal dialogs, one that makes a new manual invoice line from typed texts and one that
 * edits a copy of an existing line. Both lay out their fields on the card's body and end with the
 * same Cancel and confirm buttons. Confirm first passes the numeric fields through finiteFields,
 * then settles the pending outcome with the resulting line and accepts. Cancelling, or destroying
 * the dialog unanswered, settles it with nothing, so a caller awaiting result() gets an answer
 * either way. The outcome has to be settled before the dialog closes, because closing also deletes
 * it.
 */
#include "features/purchases/widgets/PurchaseLineDialogs.h"

#include "core/localization/PemuStrings.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/WidgetPalette.h"
#include "features/catalog/CatalogValues.h"
#include "features/purchases/PurchaseLine.h"
#include "features/purchases/widgets/ComposerParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pemu {

using composer::ComposerField;

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = composer::plainLabel(text, parent);
    label->setFont(palette::sized(18, QFont::Bold));
    label->setWordWrap(true);
    // Leading alignment follows the layout direction, so the title stands on the right in a
    // right-to-left dialog.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// Cancel and the filled confirm button, at the end of the dialog.
QHBoxLayout* buttonRow(QWidget* content, const QString& confirmText, QPushButton** confirm)
{
    auto* row = new QHBoxLayout;
    // The stretch pushes the buttons to the trailing end. The confirm button is created below but
    // not placed in the row: addCancel adds it after Cancel, so the two helpers must be called in
    // that order.
    row->addStretch(1);
    *confirm = new QPushButton(confirmText, content);
    (*confirm)->setProperty("buttonStyle", QStringLiteral("filled"));
    (*confirm)->setAccessibleName(confirmText);
    (*confirm)->setDefault(true);
    return row;
}

void addCancel(DialogFrame* dialog, QHBoxLayout* row, PemuLanguage language, QPushButton* confirm)
{
    const PemuStrings strings(language);
    auto* cancel = new QPushButton(strings.cancel(), dialog->body());
    cancel->setAccessibleName(strings.cancel());
    // Without this, Cancel would become the default button when it gets the focus, and Enter would
    // cancel instead of confirming.
    cancel->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(confirm);
    // reject() leads to the rejected signal, where each dialog settles its outcome with nothing.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// Marks every field whose text reads as a number that is not finite; true when none does.
bool finiteFields(const QList<ComposerField*>& fields, const PemuStrings& strings)
{
    bool ok = true;
    ComposerField* first = nullptr;
    // The loop goes on after a bad field, so every field's error is set or reset from its present
    // text. With quantity "2" and a cost that reads as infinite, only the cost is marked and the
    // result is false.
    for (ComposerField* field : fields) {
        const bool bad = purchases::isNonFiniteNumberText(field->text());
        field->setError(bad ? std::optional<QString>(strings.purchaseEnterValidAmount()) : std::nullopt);
        if (bad && first == nullptr)
            first = field;
        ok = ok && !bad;
    }
    // The focus goes to the first bad field in list order, so callers pass the fields in the order
    // they stand on screen.
    if (first != nullptr)
        first->edit()->setFocus();
    return ok;
}

}  // namespace

ManualItemDialog::ManualItemDialog(QWidget* parent, PemuLanguage language) : DialogFrame(parent)
{
    // The dialog deletes itself on closing, so it must be created on the heap and its fields not
    // be touched afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    setWindowTitle(strings.purchaseAddManualItem());
    setLayoutDirection(textDirection(language));
    setCardWidth(400);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(heading(strings.purchaseAddManualItem(), content));
    m_name = new ComposerField(strings.purchaseItemName(), QString(), false, content);
    m_quantity = new ComposerField(strings.purchaseQuantity(), QStringLiteral("1"), true, content);
    m_cost = new ComposerField(strings.purchaseCost(), QStringLiteral("0"), true, content);
    layout->addWidget(m_name);
    layout->addWidget(m_quantity);
    layout->addWidget(m_cost);
    QHBoxLayout* buttons = buttonRow(content, strings.purchaseAdd(), &m_add);
    addCancel(this, buttons, language, m_add);
    layout->addLayout(buttons);

    // The language is captured by value and the strings are built again on each click, as the
    // constructor's local strings are gone by then.
    connect(m_add, &QPushButton::clicked, this, [this, language] {
        if (finiteFields({m_quantity, m_cost}, PemuStrings(language)))
            add();
    });
    connect(this, &QDialog::rejected, this, [this] { m_outcome.settle(std::nullopt); });
    setInitialFocus(m_name->edit());
}

// Covers a dialog destroyed without an answer, such as when its parent goes away. It also runs
// after Add or Cancel, so the code relies on the first settled outcome being the one that counts.
ManualItemDialog::~ManualItemDialog()
{
    m_outcome.settle(std::nullopt);
}

// Runs once both numbers are known to be finite. manualLine decides whether the texts make a line;
// the dialog closes whichever way that goes.
void ManualItemDialog::add()
{
    m_outcome.settle(purchases::manualLine(m_name->text(), m_quantity->text(), m_cost->text()));
    accept();
}

// Takes the line by value and keeps it as m_line, so edits stay in this copy until save() hands
// out a new line.
PurchaseLineDialog::PurchaseLineDialog(QWidget* parent, PemuLanguage language, Json line)
    : DialogFrame(parent), m_line(std::move(line))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(language);
    const QString title = purchases::textOf(memberOf(m_line, "name"));
    setWindowTitle(title);
    setLayoutDirection(textDirection(language));
    setCardWidth(480);

    // The card scrolls as a whole when the form is taller than the window.
    QWidget* content = body();
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 22, 24, 18);
    outer->setSpacing(12);
    // A Latin product name starts at the reading edge of an Arabic card.
    outer->addWidget(heading(bidi::inDirection(bidi::isolated(title), layoutDirection()), content));

    auto* form = new QWidget(content);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    const purchases::LineEditTexts texts = purchases::lineEditTexts(m_line);
    // A flag counts as set only when it is present and a boolean true; a missing key, 1 or "true"
    // reads as false. The contains test must come first, since subscripting a missing key would
    // add it to m_line.
    const auto flag = [this](const char* key) { return m_line.contains(key) && m_line[key].is_boolean() && m_line[key].get<bool>(); };
    const bool manual = purchases::textOf(memberOf(m_line, "type")) == QLatin1String("manual");
    m_quantity = new ComposerField(strings.purchaseQuantity(), texts.quantity, true, form);
    m_cost = new ComposerField(strings.purchaseCost(), texts.cost, true, form);
    m_bonus = new ComposerField(strings.purchaseBonusQuantity(), texts.bonusQuantity, true, form);
    m_salePrice = new ComposerField(strings.purchaseOptionalSalePrice(), texts.salePrice, true, form);
    m_batch = new ComposerField(strings.purchaseBatchRequired(), texts.batchNo, false, form);
    m_expiry = new ComposerField(strings.purchaseExpiry(), texts.expiryDate, false, form);
    // Hidden fields are still created and filled, so save() can read every field without asking
    // which are shown, and a hidden value goes back in as it was loaded.
    m_bonus->setVisible(!manual);
    m_salePrice->setVisible(!manual);
    m_batch->setVisible(flag("track_batches"));
    m_expiry->setVisible(flag("track_expiry"));
    for (ComposerField* field : {m_quantity, m_cost, m_bonus, m_salePrice, m_batch, m_expiry})
        layout->addWidget(field);

    auto* discountLabel = composer::plainLabel(strings.purchaseLineDiscount(), form);
    discountLabel->setFont(palette::sized(12, QFont::DemiBold));
    m_discountType = new QComboBox(form);
    m_discountType->setAccessibleName(strings.purchaseLineDiscount());
    m_discountType->setMinimumHeight(38);
    m_discountType->addItem(strings.purchaseDiscountNone(), QStringLiteral("none"));
    m_discountType->addItem(strings.purchaseDiscountPercent(), QStringLiteral("percent"));
    m_discountType->addItem(strings.purchaseDiscountFixed(), QStringLiteral("fixed"));
    // findData gives -1 for a kind that is not in the box; the maximum turns that into 0, the
    // "none" entry, instead of leaving the box without a selection.
    m_discountType->setCurrentIndex(std::max(0, m_discountType->findData(texts.discountType)));
    discountLabel->setBuddy(m_discountType);
    layout->addWidget(discountLabel);
    layout->addWidget(m_discountType);
    m_discountValue = new ComposerField(strings.purchaseLineDiscountValue(), texts.discountValue, true, form);
    layout->addWidget(m_discountValue);
    outer->addWidget(form);

    // The copy follows the discount kind at once; Cancel drops the copy.
    connect(m_discountType, &QComboBox::currentIndexChanged, this, [this] {
        const QString kind = m_discountType->currentData().toString();
        m_line["line_discount_type"] = (kind.isEmpty() ? QStringLiteral("none") : kind).toStdString();
    });

    QHBoxLayout* buttons = buttonRow(content, strings.purchaseSave(), &m_save);
    addCancel(this, buttons, language, m_save);
    outer->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, [this, language] {
        // Batch and expiry are left out because they hold free text, not amounts.
        if (finiteFields({m_quantity, m_cost, m_bonus, m_salePrice, m_discountValue}, PemuStrings(language)))
            save();
    });
    connect(this, &QDialog::rejected, this, [this] { m_outcome.settle(std::nullopt); });

    // With the old quantity selected, the first key typed replaces it.
    m_quantity->edit()->selectAll();
    setInitialFocus(m_quantity->edit());
}

PurchaseLineDialog::~PurchaseLineDialog()
{
    m_outcome.settle(std::nullopt);
}

QList<ComposerField*> PurchaseLineDialog::fields() const
{
    QList<ComposerField*> shown;
    // isVisibleTo asks whether the field would show once the dialog does, so the list is also
    // right before the dialog is opened; isVisible would then leave out all of them.
    for (ComposerField* field : {m_quantity, m_cost, m_bonus, m_salePrice, m_batch, m_expiry, m_discountValue}) {
        if (field->isVisibleTo(this))
            shown << field;
    }
    return shown;
}

// Gathers the texts of all fields, hidden ones included, and lets editedLine turn them and the
// copy into the result. That may be no line at all, and the dialog still closes.
void PurchaseLineDialog::save()
{
    purchases::LineEditTexts texts;
    texts.quantity = m_quantity->text();
    texts.cost = m_cost->text();
    texts.bonusQuantity = m_bonus->text();
    texts.salePrice = m_salePrice->text();
    texts.batchNo = m_batch->text();
    texts.expiryDate = m_expiry->text();
    // The discount kind comes from the copy, which the box's change handler keeps up to date, not
    // from the box itself.
    texts.discountType = purchases::textOf(memberOf(m_line, "line_discount_type"), QStringLiteral("none"));
    texts.discountValue = m_discountValue->text();
    m_outcome.settle(purchases::editedLine(m_line, texts));
    accept();
}

}  // namespace pemu
