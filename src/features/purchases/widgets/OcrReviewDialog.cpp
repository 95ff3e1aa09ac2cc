/*
 * Shows the lines of an imported purchase for checking and settles on the accepted ones, or on
 * nullopt when the user backs out. The constructor lists the matched lines as fixed rows and
 * builds one card per line that needs review. A choice or tick on a card goes straight into
 * m_state under the line's index, and confirm() asks m_state for the result. m_outcome is settled
 * before QDialog::done() runs: by confirm() with the lines, or by done() with nullopt.
 */
#include "features/purchases/widgets/OcrReviewDialog.h"

#include "core/localization/PemuStrings.h"
#include "core/util/NumberText.h"
#include "core/widgets/BidiText.h"
#include "core/widgets/IconGrid.h"
#include "core/widgets/PaintedIcons.h"
#include "core/widgets/SnackBar.h"
#include "core/widgets/WidgetPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pemu {

namespace {

// The fallback stands in for a map that is no object, a missing key or a null value. A value that
// is present is used even when it is an empty string, so an empty "name" does not fall through to
// the next key.
QString ocrReviewText(const Json& map, const char* key, const QString& fallback = QString())
{
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? fallback : QString::fromStdString(valueText(*found));
}

QLabel* ocrReviewLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A line that starts at the reading edge of the card whatever the script of its name: a Latin
// product name in an Arabic card stands at the right like an Arabic one.
QLabel* ocrReviewStartLabel(const QString& text, QWidget* parent, Qt::LayoutDirection direction)
{
    QLabel* label = ocrReviewLabel(bidi::inDirection(text, direction), parent);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// "quantity × cost", each figure isolated so the line keeps that order in either direction.
QString ocrReviewFigures(const Json& line)
{
    return bidi::joinIsolated({ocrReviewText(line, "quantity", QStringLiteral("1")), QStringLiteral("×"),
                               ocrReviewText(line, "cost", QStringLiteral("0"))},
                              QStringLiteral(" "));
}

}  // namespace

// The lines are moved into m_state, so the body reads them back from there and not from the
// parameters.
OcrReviewDialog::OcrReviewDialog(QWidget* parent, PemuLanguage language, Json matchedLines, Json reviewLines)
    : DialogFrame(parent), m_language(language), m_state(std::move(matchedLines), std::move(reviewLines))
{
    const PemuStrings strings(language);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ocrReview"));
    setWindowTitle(strings.purchaseImportReviewTitle());
    setLayoutDirection(textDirection(language));

    constexpr int kListWidth = 650;
    constexpr int kMargin = 20;
    setCardWidth(kListWidth + 2 * kMargin);
    QWidget* page = body();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kMargin, 18, kMargin, 14);
    auto* title = ocrReviewLabel(strings.purchaseImportReviewTitle(), page);
    title->setFont(palette::sized(18, QFont::Bold));
    layout->addWidget(title);

    // The list is 650 wide (narrower when the window is) and 60% of the window's height.
    auto* scroll = new QScrollArea(page);
    // The content follows the viewport's width, so long lines wrap; with the horizontal scroll bar
    // off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QWidget* window = parent ? parent->window() : nullptr;
    // Without a parent the height comes from the primary screen, and without a screen it is 800. A
    // height of 900 gives a list of 540; a height of 300 would give 180, so the floor of 240
    // applies.
    const int windowHeight = window ? window->height() : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize().height() : 800);
    scroll->setMaximumWidth(kListWidth);
    scroll->setFixedHeight(std::max(240, windowHeight * 6 / 10));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    m_summary = ocrReviewLabel(strings.purchaseImportMatched() + QStringLiteral(": ") + QString::number(m_state.matchedLines().size())
                          + QStringLiteral(" • ") + strings.purchaseImportNeedReview() + QStringLiteral(": ")
                          + QString::number(m_state.reviewLines().size()),
                      content);
    column->addWidget(m_summary);
    for (const Json& line : m_state.matchedLines())
        column->addWidget(matchedRow(line, content));
    // The index ties a card to its line in m_state. reviewCard() appends to m_choices and m_skips,
    // so building in ascending order keeps entry i of both lists on line i.
    for (int i = 0; i < static_cast<int>(m_state.reviewLines().size()); ++i)
        column->addWidget(reviewCard(i, m_state.reviewLines()[std::size_t(i)], content));
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(strings.purchaseImportCancel(), page);
    m_cancel->setAccessibleName(strings.purchaseImportCancel());
    // Buttons in a dialog are auto-default, so Enter could press one; with this off on both, Enter
    // triggers neither of them.
    m_cancel->setAutoDefault(false);
    m_confirm = new QPushButton(strings.purchaseImportAddConfirmed(), page);
    m_confirm->setAccessibleName(strings.purchaseImportAddConfirmed());
    m_confirm->setAutoDefault(false);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &OcrReviewDialog::confirm);
}

QWidget* OcrReviewDialog::matchedRow(const Json& line, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* mark = new QLabel(row);
    mark->setPixmap(icons::icon(icons::paintCheck, QColor(0x2E, 0x7D, 0x32), 20).pixmap(20, 20));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    const Qt::LayoutDirection direction = textDirection(m_language);
    auto* name = ocrReviewStartLabel(
        bidi::isolated(ocrReviewText(line, "product_name", ocrReviewText(line, "variant_product_name", QStringLiteral("—")))),
        row, direction);
    name->setFont(palette::sized(14, QFont::DemiBold));
    texts->addWidget(name);
    texts->addWidget(ocrReviewStartLabel(ocrReviewFigures(line), row, direction));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* OcrReviewDialog::reviewCard(int index, const Json& line, QWidget* parent)
{
    const PemuStrings strings(m_language);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("reviewCard"));
    // The #reviewCard selector keeps the background and border on the frame; bare properties would
    // also reach the labels and controls inside.
    card->setStyleSheet(QStringLiteral("#reviewCard { background: #FFF8E1; border: 1px solid #FFE082; border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(card);
    const QString name = ocrReviewText(line, "name", ocrReviewText(line, "raw_text"));
    const Qt::LayoutDirection direction = textDirection(m_language);
    auto* title = ocrReviewStartLabel(bidi::isolated(name), card, direction);
    title->setFont(palette::sized(14, QFont::Bold));
    layout->addWidget(title);
    layout->addWidget(ocrReviewStartLabel(ocrReviewFigures(line), card, direction));

    auto* choice = new QComboBox(card);
    choice->setPlaceholderText(strings.purchaseImportMatchHint());
    choice->setAccessibleName(strings.purchaseImportMatchHint() + QStringLiteral(": ") + name);
    int offered = 0;
    if (const auto found = line.find("suggestions"); found != line.end() && found->is_array()) {
        for (const Json& suggestion : *found) {
            // Skipped entries use up no number: for [A, 5, B] the item data is 0 for A and 1 for
            // B. m_state.choose() receives these numbers, so both sides have to count alike.
            if (!suggestion.is_object())
                continue;
            // Name and unit each isolated: their order holds in either script, and a cut name
            // gets its ellipsis where the name itself ends.
            choice->addItem(bidi::inDirection(bidi::joinIsolated({ocrReviewText(suggestion, "product_name"),
                                                                  ocrReviewText(suggestion, "product_unit_name")},
                                                                 QStringLiteral(" • ")),
                                              direction),
                            offered++);
        }
    }
    // Added to every card, so a line without suggestions can still be decided.
    choice->addItem(strings.purchaseImportAddManual(), purchases::OcrReviewState::kManual);
    // Nothing is preselected, so the hint shows until the user decides. The signal is connected
    // after this, so the setup does not reach m_state.
    choice->setCurrentIndex(-1);
    layout->addWidget(choice);
    // With two suggestions, picking the second gives position 1 and data 1, while the manual entry
    // at position 2 gives kManual. Position -1 is passed on as nullopt, no choice.
    connect(choice, &QComboBox::currentIndexChanged, this, [this, index, choice](int at) {
        m_state.choose(index, at < 0 ? std::nullopt : std::optional<int>(choice->itemData(at).toInt()));
    });

    auto* skip = new QCheckBox(strings.purchaseImportSkipLine(), card);
    skip->setAccessibleName(strings.purchaseImportSkipLine() + QStringLiteral(": ") + name);
    layout->addWidget(skip);
    // Unticking is passed on as well, and the drop-down is not touched, so an earlier choice stays
    // on view.
    connect(skip, &QCheckBox::toggled, this, [this, index](bool on) { m_state.skip(index, on); });
    m_choices.append(choice);
    m_skips.append(skip);
    return card;
}

void OcrReviewDialog::confirm()
{
    std::optional<Json> accepted = m_state.confirm();
    // The dialog stays open with its choices and m_outcome stays unsettled, so the user can finish
    // and confirm again.
    if (!accepted) {
        SnackBar::show(this, PemuStrings(m_language).purchaseImportDecideEveryLine());
        return;
    }
    // Settled first, because QDialog::done() closes the dialog and thereby starts its deletion.
    m_outcome.settle(std::move(*accepted));
    QDialog::done(QDialog::Accepted);
}

void OcrReviewDialog::mousePressEvent(QMouseEvent* event)
{
    // Applies while the dialog is embedded in another window; a press outside the card then ends
    // here and does not reach DialogFrame. geometry() is in the coordinates of the card's parent,
    // so the test relies on the card being a direct child of the dialog.
    if (!isWindow() && !card()->geometry().contains(event->position().toPoint())) {
        event->accept();  // a click beside the card keeps the review open
        return;
    }
    DialogFrame::mousePressEvent(event);
}

void OcrReviewDialog::done(int code)
{
    // Cancel and Escape arrive here through reject(). The check keeps an outcome that is already
    // settled from being settled again.
    if (!m_outcome.isSettled())
        m_outcome.settle(std::nullopt);
    QDialog::done(code);
}

}  // namespace pemu
