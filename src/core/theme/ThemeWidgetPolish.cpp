#include "core/theme/ThemeWidgetPolish.h"

#include "core/theme/PemuTheme.h"
#include "core/widgets/AccessibleControls.h"
#include "core/widgets/AccessibleNames.h"
#include "core/widgets/WidgetPalette.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace pemu {

namespace {

// Right to left, a button's label ends against its icon, and an Arabic word's last letter has
// no side bearing to keep it off: the icon gets a few pixels of clear space on its text side.
// The icon the code set is kept, so a change of direction starts again from it.
void spaceIconFromLabel(QPushButton* button)
{
    constexpr int kGap = 4;
    const qint64 ours = button->property("pemuSpacedIconKey").toLongLong();
    QIcon icon = button->icon();
    QSize size = button->iconSize();
    if (ours != 0 && icon.cacheKey() == ours) {
        icon = button->property("pemuIcon").value<QIcon>();
        size = button->property("pemuIconSize").toSize();
    }
    if (icon.isNull() || button->text().isEmpty())
        return;
    button->setProperty("pemuIcon", QVariant::fromValue(icon));
    button->setProperty("pemuIconSize", size);
    if (button->layoutDirection() != Qt::RightToLeft) {
        if (ours != 0 && button->icon().cacheKey() == ours) {
            button->setIcon(icon);
            button->setIconSize(size);
        }
        button->setProperty("pemuSpacedIconKey", QVariant());
        return;
    }
    const qreal ratio = button->devicePixelRatioF();
    QPixmap spaced(QSize(size.width() + kGap, size.height()) * ratio);
    spaced.setDevicePixelRatio(ratio);
    spaced.fill(Qt::transparent);
    {
        QPainter painter(&spaced);
        painter.drawPixmap(kGap, 0, icon.pixmap(size, ratio));
    }
    const QIcon wide(spaced);
    button->setIcon(wide);
    button->setIconSize(QSize(size.width() + kGap, size.height()));
    button->setProperty("pemuSpacedIconKey", wide.cacheKey());
}

constexpr char kValueAnnounced[] = "pemuValueAnnounced";
constexpr int kHintPixelSize = 12;
constexpr char kStartAligned[] = "pemuStartAligned";
const QString kHintName = QStringLiteral("pemuHint");

QWidget* hintOf(const QWidget* edit) { return edit->findChild<QWidget*>(kHintName, Qt::FindDirectChildrenOnly); }

// Paints a field's hint over the field while it is empty: at the hint size, in the hint colour,
// at the start edge. The field's own hint is painted transparent.
class HintOverlay : public QWidget {
public:
    explicit HintOverlay(QLineEdit* edit) : QWidget(edit), m_edit(edit)
    {
        setObjectName(kHintName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(edit->rect());
        QObject::connect(edit, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QString hint = m_edit->placeholderText();
        if (hint.isEmpty() || !m_edit->text().isEmpty())
            return;
        const QRect area = textArea();
        if (area.width() <= 0)
            return;
        QPainter painter(this);
        QFont font = m_edit->font();
        font.setPixelSize(kHintPixelSize);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(PemuTheme::mutedText));
        const QString shown = QFontMetrics(font).elidedText(hint, Qt::ElideRight, area.width());
        QTextOption option(QStyle::visualAlignment(m_edit->layoutDirection(), m_edit->alignment() & Qt::AlignHorizontal_Mask)
                           | Qt::AlignVCenter);
        option.setTextDirection(m_edit->layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(area), shown, option);
    }

private:
    // The room the field gives its text: inside its padding and between its icons; its start is
    // where the caret of the empty field stands, so the hint starts where typing would.
    QRect textArea() const
    {
        QStyleOptionFrame frame;
        frame.initFrom(m_edit);
        frame.rect = m_edit->rect();
        frame.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, m_edit) : 0;
        QRect area = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, m_edit);
        area = area.marginsRemoved(m_edit->textMargins());
        for (const QObject* child : m_edit->children()) {
            const auto* icon = qobject_cast<const QToolButton*>(child);
            if (icon == nullptr || !icon->isVisible())
                continue;
            const QRect box = icon->geometry();
            if (box.center().x() < area.center().x())
                area.setLeft(std::max(area.left(), box.right() + 1));
            else
                area.setRight(std::min(area.right(), box.left() - 1));
        }
        const Qt::Alignment horizontal =
            QStyle::visualAlignment(m_edit->layoutDirection(), m_edit->alignment()) & Qt::AlignHorizontal_Mask;
        const QRect caret = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (caret.height() > 0 && (horizontal & Qt::AlignLeft))
            area.setLeft(std::max(area.left(), caret.left()));
        else if (caret.height() > 0 && (horizontal & Qt::AlignRight))
            area.setRight(std::min(area.right(), caret.right()));
        return area;
    }

    QLineEdit* m_edit;
};

// An icon button inside a field that takes the focus (show password) paints only its icon:
// the ring around it shows where the focus is.
bool isFocusedFieldIcon(const QWidget* widget)
{
    return widget->hasFocus() && qobject_cast<const QToolButton*>(widget) != nullptr
           && qobject_cast<const QLineEdit*>(widget->parentWidget()) != nullptr;
}

void paintFieldIconRing(QWidget* icon)
{
    QPainter painter(icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    const QRectF box = QRectF(icon->rect()).adjusted(1, 1, -1, -1);
    ring.addRoundedRect(box, 6, 6);
    painter.setPen(QPen(palette::primary(), 1.5));
    painter.drawPath(ring);
}

// Drop-downs, spin boxes and sliders: controls whose value the mouse wheel turns. A scroll bar
// is no such control: the wheel is what moves it, for the page that owns it.
bool turnsWithWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
           || (qobject_cast<const QAbstractSlider*>(widget) != nullptr && qobject_cast<const QScrollBar*>(widget) == nullptr);
}

// Qt gives such a control the focus from the wheel turn itself (its default policy includes
// wheel focus), before it reads the turn: a page scrolled under a resting pointer would change
// every value it passes. Focus comes from a click or the keyboard only.
void keepWheelFromFocusing(QWidget* widget)
{
    if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// The control a press lands in: the pressed widget or the nearest one holding it in the same
// window (a spin box's or an editable drop-down's text field).
QWidget* wheelControlAt(QWidget* pressed)
{
    for (QWidget* widget = pressed; widget != nullptr; widget = widget->parentWidget()) {
        if (turnsWithWheel(widget))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

// The button that Enter or Return presses: the focused one, as on any desktop (Qt presses a
// focused button by Space only). A push button in a dialog is left to the dialog (a dialog card
// presses the focused one too, see DialogFrame); a check box or radio button is ticked by Space
// alone, and a field or list keeps its own Enter.
QAbstractButton* pressedByEnter(QWidget* widget, const QKeyEvent* key)
{
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button == nullptr || !button->hasFocus() || !button->isEnabled() || qobject_cast<QCheckBox*>(button) != nullptr
        || qobject_cast<QRadioButton*>(button) != nullptr)
        return nullptr;
    if (qobject_cast<QPushButton*>(button) != nullptr) {
        for (QWidget* up = button->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (qobject_cast<QDialog*>(up) != nullptr)
                return nullptr;
            if (up->isWindow())
                break;
        }
    }
    return button;
}

}  // namespace

ThemeWidgetPolish* ThemeWidgetPolish::install()
{
    static QPointer<ThemeWidgetPolish> filter;
    if (!filter) {
        filter = new ThemeWidgetPolish(qApp);
        qApp->installEventFilter(filter);
        installAccessibleControls();
    }
    return filter;
}

void ThemeWidgetPolish::alignToStart(QLineEdit* edit)
{
    const Qt::Alignment horizontal = edit->alignment() & Qt::AlignHorizontal_Mask;
    const bool ours = edit->property(kStartAligned).toBool();
    // Qt's AlignLeft without AlignAbsolute means "leading": the code asked for the start.
    if (!ours && horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading)
        return;
    if (ours && horizontal != (Qt::AlignAbsolute | Qt::AlignRight) && horizontal != (Qt::AlignAbsolute | Qt::AlignLeft))
        return;  // changed by its code since
    edit->setProperty(kStartAligned, true);
    const Qt::Alignment start = Qt::AlignAbsolute | (edit->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    edit->setAlignment(start | (edit->alignment() & Qt::AlignVertical_Mask));
}

void ThemeWidgetPolish::hideOwnHint(QLineEdit* edit)
{
    // The style sheet sets the palette again at every polish: clear Qt's hint each time.
    if (edit->palette().color(QPalette::PlaceholderText).alpha() == 0)
        return;
    QPalette colours = edit->palette();
    colours.setColor(QPalette::PlaceholderText, Qt::transparent);
    edit->setPalette(colours);
}

void ThemeWidgetPolish::polishLineEdit(QLineEdit* edit)
{
    alignToStart(edit);
    hideOwnHint(edit);
    if (hintOf(edit) == nullptr)
        new HintOverlay(edit);
}

bool ThemeWidgetPolish::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Wheel:
        // Only the control the user clicked into, while it keeps the focus, takes the turn. The
        // focus alone says nothing: Qt hands it on by itself (to the next control when a focused
        // button is disabled or hidden, to the first one when the window is activated). Any
        // other control leaves the turn to the page that holds it, which scrolls.
        if (turnsWithWheel(widget) && (widget != m_wheelControl || !widget->hasFocus())) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (event->spontaneous()) {
            if (QWidget* control = wheelControlAt(widget))
                m_wheelControl = control;
        }
        break;
    case QEvent::KeyPress:
        if (QAbstractButton* button = pressedByEnter(widget, static_cast<QKeyEvent*>(event))) {
            button->click();
            return true;
        }
        break;
    case QEvent::Polish:
        syncAccessibleName(widget);
        if (turnsWithWheel(widget))
            keepWheelFromFocusing(widget);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            polishLineEdit(edit);
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            spaceIconFromLabel(button);
        else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // The list's rows take the style sheet's row height and padding only through a
            // styled delegate.
            if (qobject_cast<QStyledItemDelegate*>(box->itemDelegate()) == nullptr)
                box->setItemDelegate(new QStyledItemDelegate(box));
            if (!box->property(kValueAnnounced).toBool()) {
                box->setProperty(kValueAnnounced, true);
                connect(box, &QComboBox::currentTextChanged, box, [box] { announceValueAsDescription(box); });
            }
        } else if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && !menu->testAttribute(Qt::WA_WState_Created))
            menu->setAttribute(Qt::WA_TranslucentBackground);
        // A table or list is one Tab stop: arrows move inside it, Tab leaves it. A scroll area is
        // none: it would take the focus without showing it; what it holds is reached.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            view->setTabKeyNavigation(false);
        else if (qobject_cast<QScrollArea*>(widget) != nullptr)
            widget->setFocusPolicy(Qt::NoFocus);
        break;
    case QEvent::Paint:
        if (!m_paintingIcon && isFocusedFieldIcon(widget)) {
            m_paintingIcon = true;
            QCoreApplication::sendEvent(widget, event);  // the icon itself
            m_paintingIcon = false;
            paintFieldIconRing(widget);
            return true;
        }
        break;

    case QEvent::FocusIn: {
        // The focus moving on to another control ends the user's choice; the control's own list
        // (a popup) or its text field taking it does not.
        if (m_wheelControl && widget != m_wheelControl && !m_wheelControl->isAncestorOf(widget)
            && widget->window()->windowType() != Qt::Popup)
            m_wheelControl = nullptr;
        // Tab into a scrolled page shows the control it reached; Qt does so only for Tab
        // within the page.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            break;
        for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(widget, 8, 8);
        }
        break;
    }
    case QEvent::ToolTipChange:
        syncAccessibleName(widget);
        break;
    case QEvent::PaletteChange:
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit != nullptr && hintOf(edit) != nullptr)
            hideOwnHint(edit);
        break;
    case QEvent::LayoutDirectionChange:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            alignToStart(edit);
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            spaceIconFromLabel(button);
        break;
    case QEvent::Resize:
        if (qobject_cast<QLineEdit*>(widget) != nullptr) {
            if (QWidget* hint = hintOf(widget))
                hint->setGeometry(widget->rect());
        }
        break;
    case QEvent::Show:
        // Texts set after the polish (a hint, a tooltip set before the first show) are in by now.
        syncAccessibleName(widget);
        if (turnsWithWheel(widget))
            keepWheelFromFocusing(widget);  // a focus policy set after the polish
        // The list of a drop-down is a window of its own: give it the drop-down's direction.
        if (widget->isWindow()) {
            if (auto* box = qobject_cast<QComboBox*>(widget->parentWidget())) {
                widget->setLayoutDirection(box->layoutDirection());
                box->view()->setLayoutDirection(box->layoutDirection());
            }
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace pemu
