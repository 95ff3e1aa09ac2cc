/*
 * Covers its anchor with a page for one purchase and lets the user print or edit it. The
 * constructor builds the widgets once and starts `_load()`, which fetches the record into m_data,
 * has `buildCards()` turn it into three cards and switches m_phase. `showPhase()` is what turns
 * the phase into visible and enabled widgets. The slow steps are coroutines started detached from
 * button clicks, so each holds a QPointer to the page and tests it after a wait before touching a
 * member. Every way of closing ends in `finish()`, which settles m_outcome once for whoever awaits
 * `result()`.
 */
#include "features/purchases/widgets/PurchaseDetailsPage.h"

#include "core/widgets/BidiText.h"
#include "core/api/RetailApi.h"
#include "core/api/RetailApiException.h"
#include "core/localization/PemuStrings.h"
#include "core/widgets/CircularSpinner.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/PageCover.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"
#include "features/purchases/PurchaseDetail.h"
#include "features/purchases/RetailPurchasePrinter.h"
#include "features/purchases/widgets/PurchaseComposer.h"
#include "features/sales/DetachedTask.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu {

namespace {

// Plain text format shows server text literally: a name such as "<b>A</b>" would otherwise be
// taken for markup by QLabel's automatic detection.
QLabel* detailsLabel(const QString& text, QWidget* parent, int size = 14, int weight = QFont::Normal)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(palette::sized(size, weight));
    return label;
}

// A text that starts at the page's start edge whatever its script: a Latin supplier name on
// an Arabic page stands at the right like an Arabic one.
QLabel* startLabel(const QString& text, QWidget* parent, int size = 14, int weight = QFont::Normal)
{
    QLabel* label = detailsLabel(bidi::inDirection(bidi::isolated(text), parent->layoutDirection()), parent, size, weight);
    // AlignLeading is a relative side, left in left-to-right and right in right-to-left, so one
    // setting serves every language.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QWidget* detailsSurface(QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The style sheet is bound to this object name, so the border and white ground stay on the
    // card and do not cascade to the labels inside it.
    card->setObjectName(QStringLiteral("detailsCard"));
    card->setStyleSheet(QStringLiteral("#detailsCard { background: white; border: 1px solid #E3E8EE; border-radius: 14px; }"));
    return card;
}

// The label takes all the stretch, which pushes the value to the far end of the row.
QWidget* detailsRow(const PurchaseDetailView::Row& row, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 3, 0, 3);
    auto* label = detailsLabel(row.label, line);
    label->setStyleSheet(QStringLiteral("color: #64748B;"));
    layout->addWidget(label, 1);
    layout->addWidget(detailsLabel(row.value, line, 14, QFont::Bold));
    return line;
}

// A language that is neither English nor Kurdish falls to "arabic", so the printer is handed one
// of three names whatever the value.
QString printLanguageName(PemuLanguage language)
{
    switch (language) {
    case PemuLanguage::english:
        return QStringLiteral("english");
    case PemuLanguage::kurdish:
        return QStringLiteral("kurdish");
    case PemuLanguage::arabic:
    default:
        return QStringLiteral("arabic");
    }
}

}  // namespace

// The page is a child of `anchor`, so it dies with it at the latest. The first load is started
// last, because `_load()` runs up to its first wait right here and calls `showPhase()`, which
// touches the spinner, the failure box, the body and the buttons. The `api` is kept as a bare
// pointer.
PurchaseDetailsPage::PurchaseDetailsPage(QWidget* anchor, PurchaseDetailsInputs inputs, RetailApi& api)
    : QWidget(anchor), m_inputs(std::move(inputs)), m_api(&api), m_anchor(anchor)
{
    const PemuStrings strings(m_inputs.language);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("purchaseDetails"));
    setStyleSheet(QStringLiteral("#purchaseDetails { background-color: #F3F7FA; }"));
    // Set before any child is made: the back arrow below is picked by this direction, and
    // `startLabel()` reads it from its parent later.
    setLayoutDirection(textDirection(m_inputs.language));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 12, 16, 16);
    auto* bar = new QHBoxLayout;
    // The same back arrow as the composer's: it points to the start edge.
    m_back = icons::iconButton(layoutDirection() == Qt::RightToLeft ? icons::paintArrowForward : icons::paintArrowBack,
                               palette::ink(), strings.purchaseDetailsBack(), this, 22, 40);
    bar->addWidget(m_back);
    // The "#" and the number are isolated as one piece, so purchase 42 reads "#42" inside a
    // right-to-left title too.
    bar->addWidget(detailsLabel(strings.purchaseDetailsTitle() + QLatin1Char(' ') + bidi::isolated(QStringLiteral("#") + QString::number(m_inputs.purchaseId)), this,
                              18, QFont::Bold),
                   1);
    m_print = new QPushButton(strings.purchaseDetailsPrint(), this);
    m_print->setAccessibleName(strings.purchaseDetailsPrint());
    m_print->setToolTip(strings.purchaseDetailsPrint());
    bar->addWidget(m_print);
    // Without the right to manage, m_edit stays null, hence the null tests at the connection below
    // and in `showPhase()`.
    if (m_inputs.canManage) {
        m_edit = new QPushButton(strings.purchaseDetailsEdit(), this);
        m_edit->setAccessibleName(strings.purchaseDetailsEdit());
        m_edit->setToolTip(strings.purchaseDetailsEdit());
        bar->addWidget(m_edit);
    }
    page->addLayout(bar);

    m_spinner = new CircularSpinner(28, this);
    page->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_failure = new QWidget(this);
    auto* failure = new QVBoxLayout(m_failure);
    m_error = detailsLabel(QString(), m_failure);
    m_error->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_error);
    m_retry = new QPushButton(strings.purchasesRetry(), m_failure);
    m_retry->setAccessibleName(strings.purchasesRetry());
    failure->addWidget(m_retry, 0, Qt::AlignHCenter);
    page->addWidget(m_failure);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("detailsBody"));
    m_body->setStyleSheet(QStringLiteral("#detailsBody { background: transparent; }"));
    m_cards = new QVBoxLayout(m_body);
    m_cards->setSpacing(12);
    scroll->setWidget(m_body);
    page->addWidget(scroll, 1);

    connect(m_back, &QToolButton::clicked, this, &PurchaseDetailsPage::leave);
    connect(m_print, &QPushButton::clicked, this, [this] { sales::startDetached(_printInvoice(), "purchase details: print"); });
    if (m_edit)
        connect(m_edit, &QPushButton::clicked, this, [this] { sales::startDetached(_editInvoice(), "purchase details: edit"); });
    connect(m_retry, &QPushButton::clicked, this, [this] { sales::startDetached(_load(), "purchase details: load"); });
    showPhase();
    sales::startDetached(_load(), "purchase details: load");
}

// A page deleted without `finish()`, for example along with its anchor, still gives its waiting
// opener an answer: nothing, the same as going back.
PurchaseDetailsPage::~PurchaseDetailsPage()
{
    if (!m_outcome.isSettled())
        m_outcome.settle(std::nullopt);
}

// Call it once after construction. `rect()` is in the anchor's own coordinates, which are also the
// child page's: an anchor of 800 by 600 standing at (50, 40) gives (0, 0, 800, 600). The event
// filter then keeps the two sizes equal until `finish()` removes it.
void PurchaseDetailsPage::open()
{
    if (m_anchor) {
        setGeometry(m_anchor->rect());
        m_anchor->installEventFilter(this);
    }
    coverWhatIsUnder(this);
    show();
    raise();
}

void PurchaseDetailsPage::leave()
{
    finish(std::nullopt);
}

// Gives the message of the last failed load. A later successful load does not clear it, so read it
// together with `phase()`.
QString PurchaseDetailsPage::errorText() const
{
    return m_error->text();
}

// Runs for the first load and for each retry. Both kinds of exception are reduced to one text, so
// everything after the try block has just two cases: a failure text or fresh m_data.
QCoro::Task<> PurchaseDetailsPage::_load()
{
    QPointer<PurchaseDetailsPage> self(this);
    m_phase = Phase::loading;
    showPhase();
    std::optional<QString> failure;
    try {
        auto loading = m_api->purchaseDetail(m_inputs.branchId, m_inputs.purchaseId, m_inputs.accessToken);
        const Json answer = co_await loading;
        // The user may have left during the request, and then no member may be touched any more.
        if (!self)
            co_return;
        m_data = purchaseDetailFrom(answer);
    } catch (const RetailApiException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Needed a second time, because a request that threw skips the test inside the try block.
    if (!self)
        co_return;
    if (failure) {
        // Dropping the record makes `_printInvoice()` and `_editInvoice()` return at once, since
        // both start by testing m_data.
        m_data.reset();
        m_error->setText(*failure);
        m_phase = Phase::failed;
    } else {
        m_phase = Phase::loaded;
        // The cards are built while the scroll area is still hidden, so `showPhase()` reveals them
        // complete.
        buildCards();
    }
    showPhase();
}

// Must be called after each change of m_phase; nothing else follows the phase by itself.
void PurchaseDetailsPage::showPhase()
{
    m_spinner->setVisible(m_phase == Phase::loading);
    m_failure->setVisible(m_phase == Phase::failed);
    // QScrollArea puts its widget inside a viewport, so the body's parent is the viewport and the
    // grandparent is the scroll area, which is what has to be hidden.
    m_body->parentWidget()->parentWidget()->setVisible(m_phase == Phase::loaded);
    m_print->setEnabled(m_phase != Phase::loading);
    if (m_edit)
        m_edit->setEnabled(m_phase != Phase::loading);
}

// Needs m_data to be set, as it is dereferenced without a test; `_load()` calls it only after a
// successful read.
void PurchaseDetailsPage::buildCards()
{
    // `takeAt()` gives null once the layout is empty, which ends the loop. Taking an item out does
    // not delete its widget, so both are deleted here; for the closing stretch `widget()` is null
    // and deleting that does nothing.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const PemuStrings strings(m_inputs.language);
    const PurchaseDetailView view = describePurchaseDetail(*m_data, m_inputs.purchaseId, m_inputs.language);

    QWidget* facts = detailsSurface(m_body);
    auto* factsLayout = new QVBoxLayout(facts);
    factsLayout->addWidget(startLabel(view.supplier, facts, 22, QFont::Black));
    auto* subtitle = startLabel(view.subtitle, facts, 13);
    subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
    factsLayout->addWidget(subtitle);
    auto* rule = new QFrame(facts);
    rule->setFrameShape(QFrame::HLine);
    factsLayout->addWidget(rule);
    for (const PurchaseDetailView::Row& row : view.facts)
        factsLayout->addWidget(detailsRow(row, facts));
    m_cards->addWidget(facts);

    QWidget* items = detailsSurface(m_body);
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->addWidget(detailsLabel(strings.purchaseDetailsInvoiceItems(), items, 16, QFont::Bold));
    for (const PurchaseDetailView::Line& line : view.lines) {
        auto* row = new QWidget(items);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->addWidget(startLabel(line.name, row, 14, QFont::Black));
        auto* figures = startLabel(line.figures, row, 12);
        figures->setStyleSheet(QStringLiteral("color: #64748B;"));
        texts->addWidget(figures);
        // A line without batch text gets no label at all, so it leaves no blank gap under the
        // figures.
        if (!line.batch.isEmpty()) {
            auto* batch = startLabel(line.batch, row, 11);
            batch->setStyleSheet(QStringLiteral("color: #64748B;"));
            texts->addWidget(batch);
        }
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(detailsLabel(line.total, row, 14, QFont::Black));
        itemsLayout->addWidget(row);
    }
    m_cards->addWidget(items);

    QWidget* totals = detailsSurface(m_body);
    auto* totalsLayout = new QVBoxLayout(totals);
    totalsLayout->addWidget(detailsRow(view.total, totals));
    if (!view.notes.isEmpty())
        totalsLayout->addWidget(detailsRow({strings.purchaseDetailsNotes(), view.notes}, totals));
    m_cards->addWidget(totals);
    // The stretch takes the spare height, so a short purchase keeps its cards at the top at their
    // natural size.
    m_cards->addStretch(1);
}

// Failures, bad settings included, end in one snack bar message, and only while the page still
// exists.
QCoro::Task<> PurchaseDetailsPage::_printInvoice()
{
    // The button is enabled after a failed load as well, and then there is nothing to print.
    if (!m_data)
        co_return;
    QPointer<PurchaseDetailsPage> self(this);
    std::optional<QString> failure;
    try {
        // Missing or null settings become an empty record. Any other value that is not an object,
        // such as 5, throws, and the catch below reports it like a printing error.
        const auto found = m_inputs.options.find("print_settings");
        Json settings = Json::object();
        if (found != m_inputs.options.end() && !found->is_null()) {
            if (!found->is_object())
                throw std::runtime_error("print_settings is not a record");
            settings = *found;
        }
        auto printing = RetailPurchasePrinter::printInvoice(*m_data, printLanguageName(m_inputs.language), std::move(settings), this);
        co_await printing;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (self && failure)
        SnackBar::show(this, PemuStrings(m_inputs.language).purchaseDetailsPrintFailed() + *failure);
}

// Opens the composer on the loaded record. Only a saved edit closes this page, with true as its
// result; when the composer gives nothing, the page stays as it was.
QCoro::Task<> PurchaseDetailsPage::_editInvoice()
{
    // The method is public, so the right to manage is tested here too and not only by leaving out
    // the button.
    if (!m_data || !m_inputs.canManage)
        co_return;
    PurchaseComposerInputs inputs;
    inputs.language = m_inputs.language;
    inputs.accessToken = m_inputs.accessToken;
    inputs.branchId = m_inputs.branchId;
    inputs.offline = false;
    inputs.options = m_inputs.options;
    inputs.products = m_inputs.products;
    inputs.editId = m_inputs.purchaseId;
    inputs.editData = *m_data;
    // The composer is a child of this page, so both can be gone by the time the wait ends.
    QPointer<PurchaseDetailsPage> self(this);
    auto* composer = new PurchaseComposer(this, std::move(inputs), *m_api);
    composer->open();
    auto waiting = composer->result();
    const std::optional<Json> saved = co_await waiting;
    if (self && saved)
        finish(true);
}

// Escape does the same as the back arrow. The event is accepted, so it does not travel on to the
// parent widget.
void PurchaseDetailsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// By the time a widget gets its resize event its new size is in place, so `rect()` is already
// right. The base class's answer is returned, so the anchor still handles the event itself.
bool PurchaseDetailsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && event->type() == QEvent::Resize)
        setGeometry(m_anchor->rect());
    return QWidget::eventFilter(watched, event);
}

// The first result counts: a second call, say Escape pressed while the page is closing, returns at
// once. The page is removed with `deleteLater()` because this can run inside a click or key
// handler of the page itself.
void PurchaseDetailsPage::finish(std::optional<bool> result)
{
    if (m_outcome.isSettled())
        return;
    m_outcome.settle(result);
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    hide();
    deleteLater();
}

}  // namespace pemu
