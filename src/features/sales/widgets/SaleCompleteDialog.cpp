/*
 * Tells the user how a checkout ended and offers to print the receipt. showSaleComplete opens the
 * dialog, waits for its outcome and, after a print press, hands the inputs to a detached task that
 * prints on its own. The outcome is settled by the finished signal, or by the destructor when the
 * dialog goes without one, so the waiting coroutine resumes either way. The title and the invoice
 * line come from free functions that need no widget.
 */
#include "features/sales/widgets/SaleCompleteDialog.h"

#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/sales/DetachedTask.h"
#include "features/sales/RetailSalePrinter.h"
#include "features/sales/SalesValues.h"
#include "features/sales/widgets/SalesDialogs.h"

#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace pemu {

namespace {

const QColor kBrandBlue(0x00, 0x4A, 0xAD);
const QColor kWarningOrange(0xEF, 0x6C, 0x00);

void paintWarning(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // A triangle with an exclamation mark cut out of it.
        QPainterPath sign;
        // With the odd-even rule a point inside both the triangle and a bar lies in two outlines,
        // so it stays unpainted and the background shows through as the mark.
        sign.setFillRule(Qt::OddEvenFill);
        sign.addPolygon(icons::polygon({{12, 2}, {23, 21}, {1, 21}}));
        sign.closeSubpath();
        sign.addRect(QRectF(11, 9, 2, 6));
        sign.addRect(QRectF(11, 16.5, 2, 2));
        painter.drawPath(sign);
    });
}

void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& colour)
{
    icons::onGrid(painter, box, colour, [&] {
        // The disc has to come before the tick, which is drawn in white on top of it.
        painter.drawEllipse(QRectF(2, 2, 20, 20));
        icons::useStroke(painter, Qt::white, 2.2);
        painter.drawPolyline(icons::polygon({{7, 12.5}, {10.5, 16}, {17, 9}}));
    });
}

}  // namespace

QString saleCompleteInvoiceLine(PemuLanguage language, const Json& receipt, const Json& options)
{
    // Gives null for a field that is null, so the fallbacks below apply. A zero or an empty string
    // still counts as present: a "total" of 0 is shown as 0 and does not fall through to
    // "total_amount".
    auto present = [&](const char* key) -> const Json* {
        const Json& value = sales::field(receipt, key);
        return value.is_null() ? nullptr : &value;
    };
    const Json* number = present("invoice_no") ? present("invoice_no") : present("id");
    const Json* total = present("total") ? present("total") : present("total_amount");
    const Json* currency = present("currency");
    // The hash sign stands in front of the fallback too: with a null "invoice_no" and the id
    // "S-41" this gives "#S-41", with neither it gives "#—".
    const QString numberText = QStringLiteral("#") + (number ? QString::fromStdString(valueText(*number)) : QStringLiteral("—"));
    // A receipt without any total shows a zero amount, so the line keeps its shape.
    const QString amountText = sales::money(total ? sales::num(*total) : 0, options) + QLatin1Char(' ')
                               + (currency ? QString::fromStdString(valueText(*currency)) : sales::baseCurrency(options));
    // Isolated, the number and the amount keep their order in an Arabic or Kurdish line.
    return PemuStrings(language).saleInvoice() + QLatin1Char(' ') + bidi::isolated(numberText) + QStringLiteral(" • ")
           + bidi::isolated(amountText);
}

QString saleCompleteTitle(PemuLanguage language, bool queued, bool needsReview, bool notSaved)
{
    const PemuStrings strings(language);
    // Review wins over queued when both are set, and a missing save wins over both. For example
    // queued and notSaved give the not-yet-saved title, while notSaved alone still gives the saved
    // one.
    if (notSaved && (queued || needsReview))
        return strings.saleNotYetSaved();
    return needsReview ? strings.saleReviewMessage() : queued ? strings.saleQueued() : strings.saleSaved();
}

// Create it with new, because closing deletes it. m_warning follows needsReview alone: an unsaved
// sale gets the warning icon too, but its dialog can still be dismissed with Escape.
SaleCompleteDialog::SaleCompleteDialog(QWidget* parent, const SaleCompleteInputs& inputs)
    : DialogFrame(parent), m_warning(inputs.needsReview)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const PemuStrings strings(inputs.language);
    const QString title = saleCompleteTitle(inputs.language, inputs.queued, inputs.needsReview, inputs.notSaved);
    // The same test as the first branch of saleCompleteTitle, so that the warning icon and the
    // not-yet-saved title appear together. Change both at once.
    const bool unsavedHere = inputs.notSaved && (inputs.queued || inputs.needsReview);
    setWindowTitle(title);
    setLayoutDirection(textDirection(inputs.language));
    setCardWidth(400);

    QWidget* content = body();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto* icon = new QLabel(content);
    const QIcon glyph = inputs.needsReview || unsavedHere ? icons::icon(paintWarning, kWarningOrange, 40)
                                           : icons::icon(paintCheckCircle, kBrandBlue, 40);
    icon->setPixmap(glyph.pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    m_title = salesDialogLabel(title, content);
    m_title->setFont(palette::sized(17, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_invoice = salesDialogLabel(saleCompleteInvoiceLine(inputs.language, inputs.receipt, inputs.options), content);
    m_invoice->setFont(palette::sized(14, QFont::Medium));
    m_invoice->setWordWrap(true);
    m_invoice->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_invoice);

    const QString printText = inputs.needsReview ? strings.salePrintDraft() : strings.salePrintInvoice();
    const SalesDialogButtons buttons =
        addSalesDialogButtons(layout, content, strings.cancel(), printText, icons::icon(icons::paintPrinter, Qt::white, 18));
    m_cancel = buttons.cancel;
    m_print = buttons.confirm;
    setInitialFocus(m_print);

    // Calls done() directly because reject() does nothing while the sale needs review; connected
    // to reject(), Cancel could not close that dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_print, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this](int code) { m_outcome.settle(code == QDialog::Accepted); });
}

SaleCompleteDialog::~SaleCompleteDialog()
{
    // Covers a dialog destroyed without closing, for instance together with its parent: the
    // waiting coroutine gets false and nothing is printed.
    m_outcome.settle(false);
}

// After the wait only the local value is used, since the dialog may be on its way out once the
// outcome is settled. An outcome without a value counts as no print.
QCoro::Task<bool> SaleCompleteDialog::printRequested() const
{
    const std::optional<bool> print = co_await m_outcome.wait();
    co_return print.value_or(false);
}

// QDialog's close event also goes through reject() and is ignored if the dialog is still visible
// afterwards, so this one override covers both Escape and the window's close button.
void SaleCompleteDialog::reject()
{
    if (!m_warning)
        DialogFrame::reject();
}

namespace {

// Takes its arguments by value because they must live in the coroutine frame while the print runs,
// after showSaleComplete has returned. The host is held weakly: it may be destroyed in the
// meantime.
QCoro::Task<> printAfterDialog(QPointer<QWidget> host, SaleCompleteInputs inputs, documents::PrintJobs::Job job)
{
    const PemuStrings strings(inputs.language);
    bool failed = false;
    try {
        QCoro::Task<> printing = RetailSalePrinter::printInvoice(std::move(inputs.receipt), localeCode(inputs.language),
                                                                 inputs.branchName, inputs.companyName, host.data(),
                                                                 std::move(job));
        co_await printing;
    } catch (const std::exception& error) {
        qWarning("point of sale: printing a receipt failed: %s", error.what());
        failed = true;
    }
    // The host is tested again here because it may have been destroyed or hidden during the await.
    if (failed && host && host->isVisible())
        SnackBar::show(host.data(), strings.salePrintFailed());
}

}  // namespace

QCoro::Task<> showSaleComplete(QWidget* host, SaleCompleteInputs inputs)
{
    // From the await on, use the guard and not the raw host pointer, which may dangle by then.
    QPointer<QWidget> guard(host);
    auto* dialog = new SaleCompleteDialog(host, inputs);
    // The print job counts from the press: a close between the press and the answer's turn
    // waits for the receipt too.
    auto pressed = std::make_shared<std::optional<documents::PrintJobs::Job>>();
    // The shared pointer lets the slot and this coroutine reach the same job whichever of them
    // ends first. The slot was connected after the constructor's own, so on a click it runs after
    // accept().
    QObject::connect(dialog->printButton(), &QPushButton::clicked, dialog, [pressed] { pressed->emplace(); });
    dialog->open();
    QCoro::Task<bool> answer = dialog->printRequested();
    const bool print = co_await answer;
    if (!print || !guard)
        co_return;
    // An accept() that did not come from a click leaves no job, so one is made here; the
    // dereference below needs it.
    if (!*pressed)
        pressed->emplace();
    sales::startDetached(printAfterDialog(guard, std::move(inputs), std::move(**pressed)), "printing a receipt");
}

}  // namespace pemu
