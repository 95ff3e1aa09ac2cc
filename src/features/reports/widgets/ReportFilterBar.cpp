/*
 * Builds the filter widgets once and afterwards only refills, relabels, shows or hides them. User
 * input flows to the controller: choices and chips start a load, while typed text is handed over
 * by pushTexts() and waits for one. refresh() carries the controller's state back into the widgets
 * and sets m_syncing meanwhile, so that handlers don't take its updates for user input. The bar
 * doesn't connect to changed() itself, so its owner has to call refresh(). The order of m_labelled
 * ties the constructor to the arrays in refresh().
 */
#include "features/reports/widgets/ReportFilterBar.h"

#include "core/util/DetachedTask.h"
#include "core/widgets/DatePickerDialog.h"
#include "features/catalog/widgets/CatalogIcons.h"
#include "features/reports/ReportFilterOptions.h"
#include "features/reports/ReportValues.h"
#include "features/reports/ReportsController.h"
#include "features/reports/widgets/ReportIcons.h"
#include "features/reports/widgets/ReportColours.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace pemu::reports {

namespace {


// Gives the period buttons their common look. They get no text here, since refresh() sets it in
// the current language.
QPushButton* chip(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("reportQuickRange"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #D5DEE6;border-radius:14px;padding:4px 12px;"
                                         "background:#F5F8FA;}QPushButton:disabled{color:#9AA5B1;}"));
    return button;
}

}  // namespace

ReportFilterBar::ReportFilterBar(ReportsController* controller, QWidget* parent)
    : QFrame(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("reportFilterBar"));
    // The selector has to match the object name above. It keeps the border and background on the
    // frame; a rule without a selector would also reach the child widgets.
    setStyleSheet(QStringLiteral("#reportFilterBar{background:white;border:1px solid #E2EAF0;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    // A container of its own, so that refresh() can hide the chips and both dates with one call.
    m_period = new QWidget(this);
    auto* period = new QHBoxLayout(m_period);
    period->setContentsMargins(0, 0, 0, 0);
    m_today = chip(m_period);
    m_week = chip(m_period);
    m_month = chip(m_period);
    m_from = new QPushButton(m_period);
    m_to = new QPushButton(m_period);
    for (QPushButton* date : {m_from, m_to})
        date->setIcon(icons::icon(reporticons::paintCalendar, colours::grey, 18));
    for (QPushButton* button : {m_today, m_week, m_month, m_from, m_to})
        period->addWidget(button);
    period->addStretch();
    column->addWidget(m_period);
    connect(m_today, &QPushButton::clicked, this, [this] {
        startDetached(m_controller->setQuickRange(QStringLiteral("today")), "reports", "quick range");
    });
    connect(m_week, &QPushButton::clicked, this, [this] {
        startDetached(m_controller->setQuickRange(QStringLiteral("week")), "reports", "quick range");
    });
    connect(m_month, &QPushButton::clicked, this, [this] {
        startDetached(m_controller->setQuickRange(QStringLiteral("month")), "reports", "quick range");
    });
    connect(m_from, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(m_to, &QPushButton::clicked, this, [this] { pickDate(false); });

    // Stays empty here: layoutFields() places the labels and fields once refresh() has decided
    // which are shown.
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(12);
    m_fields->setVerticalSpacing(6);
    column->addLayout(m_fields);

    m_branch = makeBox();
    m_paymentStatus = makeBox();
    m_paymentMethod = makeBox();
    m_currency = makeBox();
    m_itemStatus = makeBox();
    m_sessionStatus = makeBox();
    m_returnType = makeBox();
    const auto amountField = [this] {
        auto* field = new QLineEdit(this);
        // The hint only suggests an on-screen keyboard; the validator is what restricts the text.
        // Empty, "12." and ".5" pass, while a minus sign, a comma or digits of another script are
        // refused.
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A decimal keyboard without a sign.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.]?[0-9]*")), field));
        // textEdited comes from the user's typing and not from setText(), so values written by
        // refresh() are not sent back. Nothing is loaded here.
        connect(field, &QLineEdit::textEdited, this, [this] { pushTexts(); });
        return field;
    };
    m_totalFrom = amountField();
    m_totalTo = amountField();
    // This order is a contract: refresh() uses the same index for the label texts and the
    // visibility flags. A field added or moved here needs the same change in both arrays. The
    // branch has to stay first, because m_branchLabel is taken from the first pair.
    for (QWidget* field : std::initializer_list<QWidget*>{m_branch, m_paymentStatus, m_paymentMethod, m_currency,
                                                          m_totalFrom, m_totalTo, m_itemStatus, m_sessionStatus,
                                                          m_returnType})
    {
        auto* label = new QLabel(this);
        label->setStyleSheet(QStringLiteral("color:#5F6B7A;font-size:11px;"));
        m_labelled << qMakePair(label, field);
    }
    m_branchLabel = m_labelled.first().first;

    // Connects a box to one member of the query. activated is sent for a user's choice and not for
    // an index set by code, so fill() starts no load. Picking the entry that is already selected
    // does load again.
    const auto onChoice = [this](QComboBox* box, auto apply) {
        connect(box, &QComboBox::activated, this, [this, box, apply](int) {
            if (m_syncing)
                return;
            // The stored value is read, not the label, so the query doesn't depend on the
            // language. It is captured by copy together with apply, and the change needs nothing
            // from the box later.
            const QString value = box->currentData().toString();
            startDetached(m_controller->changeFilter([apply, value](ReportQuery& q) { apply(q, value); }), "reports",
                          "filter choice");
        });
    };
    onChoice(m_paymentStatus, [](ReportQuery& q, const QString& v) { q.paymentStatus = v; });
    onChoice(m_paymentMethod, [](ReportQuery& q, const QString& v) { q.paymentType = v; });
    onChoice(m_currency, [](ReportQuery& q, const QString& v) { q.currency = v; });
    onChoice(m_itemStatus, [](ReportQuery& q, const QString& v) { q.inventoryStatus = v; });
    onChoice(m_sessionStatus, [](ReportQuery& q, const QString& v) { q.sessionStatus = v; });
    onChoice(m_returnType, [](ReportQuery& q, const QString& v) { q.returnType = v; });
    // refresh() stores the branch ids as decimal text, because an option's value is a string. This
    // turns it back into the number.
    onChoice(m_branch, [](ReportQuery& q, const QString& v) { q.branchId = v.toLongLong(); });

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_searchIcon = m_search->addAction(icons::icon(catalogicons::paintSearch, colours::grey, 18), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textEdited, this, [this] { pushTexts(); });
    // textChanged also reports changes made by code. When the user deletes the last character by
    // hand, textEdited runs first and empties the controller's search, so the condition fails and
    // no load starts. The clear button reaches this point with the old search still stored.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The clear button empties the field: that loads at once.
        if (!m_syncing && text.isEmpty() && !m_controller->query().search.isEmpty()) {
            pushTexts();
            startDetached(m_controller->load(1), "reports", "search cleared");
        }
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Has to come before load(), which copies the query before it waits; texts handed over
        // later would miss this request.
        pushTexts();
        startDetached(m_controller->load(1), "reports", "search submitted");
    });
    m_apply = new QPushButton(this);
    m_apply->setIcon(icons::icon(reporticons::paintFilter, Qt::white, 18));
    m_apply->setStyleSheet(QStringLiteral("QPushButton{background:#004AAD;color:white;border-radius:8px;padding:6px 16px;}"
                                          "QPushButton:disabled{background:#9DB4D6;}"));
    connect(m_apply, &QPushButton::clicked, this, [this] {
        pushTexts();
        startDetached(m_controller->load(1), "reports", "apply");
    });
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_apply);
    column->addLayout(searchRow);
    // Comes last because refresh() uses all the widgets built above. It also gives them their
    // first texts and places the fields in the grid.
    refresh();
}

QComboBox* ReportFilterBar::makeBox()
{
    auto* box = new QComboBox(this);
    // The width follows the fixed minimum length and not the longest entry, so a long branch name
    // doesn't widen its grid column.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}

void ReportFilterBar::fill(QComboBox* box, const QList<Option>& options, const QString& value)
{
    // Refilled only when the choices changed (a new language or kind): most redraws follow an
    // answer and change nothing here.
    bool same = box->count() == options.size();
    // Labels are compared as well as values, since a new language changes only the labels. The
    // count was compared first, so the index stays inside the box.
    for (qsizetype i = 0; same && i < options.size(); ++i)
        same = box->itemData(int(i)).toString() == options[i].value && box->itemText(int(i)) == options[i].label;
    if (!same) {
        box->clear();
        for (const Option& option : options)
            box->addItem(option.label, option.value);
    }
    // Done even when the entries were kept, because the value can change alone, for example when
    // selectKind() resets the filters.
    box->setCurrentIndex(optionIndex(options, value));
}

void ReportFilterBar::pushTexts()
{
    // All three texts go together because setTexts() overwrites all three; passing only one would
    // clear or age the others.
    m_controller->setTexts(m_search->text(), m_totalFrom->text(), m_totalTo->text());
}

void ReportFilterBar::pickDate(bool isFrom)
{
    const PemuLanguage l = m_controller->inputs().language;
    const ReportQuery& query = m_controller->query();
    // The dialog belongs to the window and not to this bar, so it can outlive the bar. It opens on
    // the date being replaced and offers days from 2015 up to 365 days from now.
    auto* dialog = new DatePickerDialog(window(), l, isFrom ? query.from : query.to, QDate(2015, 1, 1),
                                        QDate::currentDate().addDays(365),
                                        isFrom ? t(l, "من تاريخ", "From date", "لە بەرواری")
                                               : t(l, "إلى تاريخ", "To date", "تا بەرواری"));
    dialog->open();
    QPointer<ReportFilterBar> self(this);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would live in the lambda object, which is gone when pickDate() returns during
    // the wait.
    auto wait = [](QPointer<ReportFilterBar> bar, DatePickerDialog* picker, bool from) -> QCoro::Task<> {
        const std::optional<QDate> picked = co_await picker->result();
        // The bar is tested after the wait, as it may have been destroyed meanwhile. Without a
        // picked date the period stays as it was and nothing is loaded.
        if (!bar || !picked)
            co_return;
        co_await bar->m_controller->pickDate(from, *picked);
    };
    startDetached(wait(self, dialog, isFrom), "reports", "date picking");
}

void ReportFilterBar::setCompact(bool compact)
{
    // An unchanged mode returns early, so repeated calls don't rebuild the grid.
    if (compact == m_compact)
        return;
    m_compact = compact;
    layoutFields();
}

void ReportFilterBar::layoutFields()
{
    // All pairs are taken out first, hidden ones too, so no field keeps an old position.
    // removeWidget() neither deletes nor hides them; they remain children of the bar.
    for (const auto& [label, field] : m_labelled) {
        m_fields->removeWidget(label);
        m_fields->removeWidget(field);
    }
    const int columns = m_compact ? 1 : 3;
    // All three columns are set in both modes. After a switch from three columns to one, the
    // unused two would otherwise keep their stretch and take up width.
    for (int c = 0; c < 3; ++c)
        m_fields->setColumnStretch(c, c < columns ? 1 : 0);
    int slot = 0;
    for (const auto& [label, field] : m_labelled) {
        // A hidden field uses up no slot, so the ones after it move up without a gap.
        if (field->isHidden())
            continue;
        // A slot takes two grid rows, the label above its field. With three columns slot 4 gives
        // row 2, column 1, and the field lies in row 3; in compact mode the same slot gives row 8,
        // column 0.
        const int row = (slot / columns) * 2;
        const int column = slot % columns;
        m_fields->addWidget(label, row, column);
        m_fields->addWidget(field, row + 1, column);
        ++slot;
    }
}

void ReportFilterBar::refresh()
{
    // Stays set until the last line. A return added in between has to reset it, or the drop-downs
    // and the clear button would be ignored from then on.
    m_syncing = true;
    const PemuLanguage l = m_controller->inputs().language;
    const ReportQuery& query = m_controller->query();
    const QString& kind = query.kind;
    const bool loading = m_controller->loading();
    const bool invoices = isInvoiceKind(kind);

    m_period->setVisible(kind != QLatin1String("inventory"));
    m_today->setText(t(l, "اليوم", "Today", "ئەمڕۆ"));
    m_week->setText(t(l, "آخر 7 أيام", "Last 7 days", "٧ ڕۆژی ڕابردوو"));
    m_month->setText(t(l, "هذا الشهر", "This month", "ئەم مانگە"));
    // The chips and "Apply" are off during a load, but the dates and drop-downs stay usable: a
    // choice made then starts a newer request, and the older answer is dropped.
    for (QPushButton* button : {m_today, m_week, m_month}) {
        button->setEnabled(!loading);
        button->setAccessibleName(button->text());
    }
    const QString fromText = t(l, "من", "From", "لە");
    const QString toText = t(l, "إلى", "To", "تا");
    m_from->setText(fromText + QStringLiteral("  ") + dateLabel(query.from));
    m_to->setText(toText + QStringLiteral("  ") + dateLabel(query.to));
    m_from->setAccessibleName(m_from->text());
    m_to->setAccessibleName(m_to->text());

    const QList<BranchOption> branches = branchOptions(m_controller->inputs().branches);
    QList<Option> branchChoices;
    for (const BranchOption& branch : branches)
        branchChoices << Option{QString::number(branch.id), branch.label};
    fill(m_branch, branchChoices, QString::number(query.branchId));
    fill(m_paymentStatus, paymentStatusOptions(l), query.paymentStatus);
    // The only option list that depends on the kind; the other fixed lists change with the
    // language alone.
    fill(m_paymentMethod, paymentMethodOptions(l, kind), query.paymentType);
    fill(m_currency, currencyOptions(l), query.currency);
    fill(m_itemStatus, inventoryStatusOptions(l), query.inventoryStatus);
    fill(m_sessionStatus, sessionStatusOptions(l), query.sessionStatus);
    fill(m_returnType, returnTypeOptions(l), query.returnType);
    // Written only when different, because setText() moves the cursor to the end and would disturb
    // someone typing while an answer arrives. It differs, for instance, after selectKind() has
    // cleared the totals.
    if (m_totalFrom->text() != query.totalFrom)
        m_totalFrom->setText(query.totalFrom);
    if (m_totalTo->text() != query.totalTo)
        m_totalTo->setText(query.totalTo);

    const QStringList labels{t(l, "الفرع", "Branch", "لق"),
                             t(l, "حالة الدفع", "Payment status", "دۆخی پارەدان"),
                             t(l, "طريقة الدفع", "Payment method", "ڕێگای پارەدان"),
                             t(l, "العملة", "Currency", "دراو"),
                             t(l, "الإجمالي من", "Total from", "کۆ لە"),
                             t(l, "الإجمالي إلى", "Total to", "کۆ تا"),
                             t(l, "حالة الصنف", "Item status", "دۆخی ماددە"),
                             t(l, "حالة الجلسة", "Session status", "دۆخی دانیشتن"),
                             t(l, "النوع", "Type", "جۆر")};
    // Index i belongs to pair i of m_labelled: first the branch, shown only when there is a
    // choice, then the five invoice filters, then one status or type filter for each of three
    // kinds.
    const bool shown[] = {branches.size() > 1, invoices, invoices, invoices, invoices, invoices,
                          kind == QLatin1String("inventory"), kind == QLatin1String("sessions"),
                          kind == QLatin1String("returns")};
    bool fieldsChanged = false;
    for (qsizetype i = 0; i < m_labelled.size(); ++i) {
        auto [label, field] = m_labelled[i];
        label->setText(labels[i]);
        field->setAccessibleName(labels[i]);
        // Equal values mean that the field is in the wrong state: hidden but wanted, or not hidden
        // and unwanted. isHidden() is used since isVisible() is false for everything while the bar
        // itself is off screen. New fields count as not hidden, and no kind shows all nine, so the
        // first call hides at least one and thereby triggers the first layout.
        if (label->isHidden() == shown[i]) {
            label->setVisible(shown[i]);
            field->setVisible(shown[i]);
            fieldsChanged = true;
        }
    }
    if (fieldsChanged)
        layoutFields();

    m_search->setPlaceholderText(searchHint(l, kind));
    m_search->setAccessibleName(searchHint(l, kind));
    // The field's own icon buttons: the search glyph and the clear button.
    for (QToolButton* button : m_search->findChildren<QToolButton*>())
        button->setAccessibleName(button->defaultAction() == m_searchIcon ? searchHint(l, kind)
                                                                          : t(l, "مسح", "Clear", "سڕینەوە"));
    m_apply->setText(t(l, "تطبيق", "Apply", "جێبەجێکردن"));
    m_apply->setAccessibleName(m_apply->text());
    m_apply->setEnabled(!loading);
    m_syncing = false;
}

}  // namespace pemu::reports
