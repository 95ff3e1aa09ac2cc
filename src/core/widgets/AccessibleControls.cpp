#include "core/widgets/AccessibleControls.h"

#include "core/widgets/AccessibleLineEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <utility>

namespace pemu {

namespace {

constexpr char kOpensMenu[] = "pemuOpensMenu";
constexpr char kTab[] = "pemuTab";
constexpr char kTabSelected[] = "pemuTabSelected";

QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QString buttonName(const QAccessibleWidget& node, const QAbstractButton* button)
{
    QString name = node.QAccessibleWidget::text(QAccessible::Name);
    if (name.isEmpty())
        name = withoutMnemonic(button->text()).simplified();
    if (name.isEmpty())
        name = button->toolTip();
    return name;
}

// A button whose own action (Toggle, Show menu) and Press both click it, so the screen's own
// handler runs as for a click.
class ClickedButton : public QAccessibleWidget {
public:
    ClickedButton(QAbstractButton* button, QAccessible::Role role, QString ownAction)
        : QAccessibleWidget(button, role), m_ownAction(std::move(ownAction))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? buttonName(*this, button()) : QAccessibleWidget::text(kind);
    }
    // What the control does comes first: a screen reader's default action is the first one,
    // and Qt's own list starts with SetFocus.
    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            names << m_ownAction;
            if (m_ownAction != pressAction())
                names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != m_ownAction && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

private:
    QString m_ownAction;
};

// A chip or switch.
class CheckableButton : public ClickedButton {
public:
    explicit CheckableButton(QAbstractButton* button) : ClickedButton(button, QAccessible::Button, toggleAction()) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
};

// A tab of a row of tabs (the report kinds): a page tab that says whether it is the one shown.
// It stays a Tab stop while selected, so the focus is not pushed on when it is chosen.
class TabButton : public ClickedButton {
public:
    explicit TabButton(QAbstractButton* button) : ClickedButton(button, QAccessible::PageTab, pressAction()) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->property(kTabSelected).toBool();
        return state;
    }
};

// A button that opens a menu of its own: while open, the menu is its child in the tree. A popup
// is a window apart, which Qt leaves out of the application's tree, so a screen reader walking
// the tree would never find the choices.
class MenuButton : public ClickedButton {
public:
    explicit MenuButton(QAbstractButton* button) : ClickedButton(button, QAccessible::ButtonMenu, showMenuAction()) {}

    int childCount() const override { return int(openMenus().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QMenu*> menus = openMenus();
        return index >= 0 && index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child == nullptr ? -1 : int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
    }

private:
    QList<QMenu*> openMenus() const
    {
        QList<QMenu*> open;
        for (QMenu* menu : button()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            if (menu->isVisible())
                open.append(menu);
        }
        return open;
    }
};

// An icon inside a text field: a picture unless its action says what it does.
class FieldIcon : public QAccessibleWidget {
public:
    explicit FieldIcon(QToolButton* icon) : QAccessibleWidget(icon, QAccessible::Graphic) {}

    QAccessible::Role role() const override { return acts() ? QAccessible::Button : QAccessible::Graphic; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        return acts() ? buttonName(*this, icon()) : QString();
    }
    QStringList actionNames() const override
    {
        return acts() && icon()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && acts() && icon()->isEnabled())
            icon()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QToolButton* icon() const { return static_cast<QToolButton*>(widget()); }
    bool acts() const
    {
        const QAction* action = icon()->defaultAction();
        if (action == nullptr)
            return false;
        // Qt's own clear button has no text; ours say what they do (the tip is the text unless set).
        return action->objectName() == QLatin1String("_q_qlineeditclearaction") || !action->toolTip().isEmpty();
    }
};

// A drop-down read by its label (its own name, else the label that is its buddy), with its value
// as its description too: Qt on Linux reads a drop-down by its value alone, so three filters all
// said "All", and passes no value text on, so a drop-down named by its label would say nothing
// of its value. One without a label is named by its value.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return value();
        const QString own = QAccessibleWidget::text(kind);
        const QString name = QAccessibleWidget::text(QAccessible::Name);
        if (kind == QAccessible::Name)
            return own.isEmpty() ? value() : own;
        if (kind == QAccessible::Description && !name.isEmpty() && !value().isEmpty())
            return own.isEmpty() || own == value() ? value() : value() + QStringLiteral(", ") + own;
        return own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.editable = box()->isEditable();
        return state;
    }
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        if (child->object() == box()->view())
            return 0;
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (box()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!box()->isEnabled())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString value() const { return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText(); }
};

QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new LabelledComboBox(box);
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return makeAccessibleLineEdit(edit);
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button == nullptr)
        return nullptr;
    if (auto* icon = qobject_cast<QToolButton*>(button); icon != nullptr && qobject_cast<QLineEdit*>(icon->parentWidget()))
        return new FieldIcon(icon);
    if (button->property(kOpensMenu).toBool())
        return new MenuButton(button);
    if (button->property(kTab).toBool())
        return new TabButton(button);
    if (button->isCheckable() && qobject_cast<QCheckBox*>(button) == nullptr && qobject_cast<QRadioButton*>(button) == nullptr)
        return new CheckableButton(button);
    return nullptr;
}

}  // namespace

void markOpensMenu(QAbstractButton* button)
{
    button->setProperty(kOpensMenu, true);
}

void markAsTab(QAbstractButton* button)
{
    button->setProperty(kTab, true);
}

void setTabSelected(QAbstractButton* button, bool selected)
{
    if (button->property(kTabSelected).toBool() == selected)
        return;
    button->setProperty(kTabSelected, selected);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void announceValueAsDescription(QComboBox* box)
{
    // Qt tells a screen reader that the name changed with the value; the value is the
    // description here.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(box, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void installAccessibleControls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeInterface);
}

}  // namespace pemu
