/*
 * Ties string keys to chips and reports what the user selects. m_keys and m_chips run in parallel,
 * so one index serves both; a chip deleted elsewhere leaves a null entry that keeps the indexes
 * aligned. QButtonGroup enforces the single choice, and its buttonClicked signal leads to
 * onClicked(), which emits chipClicked and then, if the selection differs from m_lastSelection,
 * selectionChanged.
 */
#include "core/widgets/ChipGroup.h"

#include "core/widgets/FilterChip.h"

namespace pemu {

ChipGroup::ChipGroup(Mode mode, QWidget* chipParent)
    : QObject(chipParent), m_mode(mode), m_chipParent(chipParent)
{
    m_buttons.setExclusive(mode == Mode::Single);
    // buttonClicked comes from clicks only and not from setChecked(), which is why setting the
    // selection in code emits nothing.
    connect(&m_buttons, &QButtonGroup::buttonClicked, this, &ChipGroup::onClicked);
}

FilterChip* ChipGroup::addChip(const QString& key, const QString& label)
{
    auto* chip = new FilterChip(label, m_chipParent);
    chip->setObjectName(key);
    m_buttons.addButton(chip);
    m_keys.append(key);
    m_chips.append(chip);
    return chip;
}

FilterChip* ChipGroup::chip(const QString& key) const
{
    const auto index = m_keys.indexOf(key);
    // Null for an unknown key and also for a chip that has since been deleted.
    return index < 0 ? nullptr : m_chips.at(index).data();
}

QList<QWidget*> ChipGroup::chips() const
{
    QList<QWidget*> result;
    for (const auto& chip : m_chips) {
        if (chip)
            result.append(chip);
    }
    return result;
}

void ChipGroup::setLabel(const QString& key, const QString& label)
{
    if (FilterChip* c = chip(key)) {
        c->setText(label);
        c->updateGeometry();
    }
}

QString ChipGroup::selectedKey() const
{
    const QStringList keys = selectedKeys();
    return keys.isEmpty() ? QString() : keys.first();
}

QStringList ChipGroup::selectedKeys() const
{
    QStringList result;
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_chips.at(i) && m_chips.at(i)->isChecked())
            result.append(m_keys.at(i));
    }
    return result;
}

void ChipGroup::setSelectedKey(const QString& key)
{
    setSelectedKeys(key.isEmpty() ? QStringList() : QStringList{key});
}

void ChipGroup::setSelectedKeys(const QStringList& keys)
{
    // An exclusive group refuses to turn its last chip off; lift that while setting.
    m_buttons.setExclusive(false);
    bool one = false;
    for (int i = 0; i < m_keys.size(); ++i) {
        FilterChip* c = m_chips.at(i);
        if (!c)
            continue;
        bool on = keys.contains(m_keys.at(i));
        // Single mode keeps only the first match in chip order, not in the order of `keys`: with
        // chips A, B, C and keys {C, B}, B goes on and C stays off.
        if (m_mode == Mode::Single && on) {
            on = !one;
            one = true;
        }
        c->setChecked(on);
    }
    m_buttons.setExclusive(m_mode == Mode::Single);
    // Recorded so that the next tap is compared with what was set here.
    m_lastSelection = selectedKeys();
}

void ChipGroup::onClicked(QAbstractButton* button)
{
    // The cast holds because addChip() is the only place that puts buttons in the group.
    const auto index = m_chips.indexOf(static_cast<FilterChip*>(button));
    if (index < 0)
        return;
    const QString key = m_keys.at(index);
    const QPointer<ChipGroup> self(this);
    Q_EMIT chipClicked(key);
    if (!self)
        return;  // the caller rebuilt its screen on the tap
    // Read after chipClicked, so changes made by its slots count. If a slot called
    // setSelectedKeys(), m_lastSelection already matches and selectionChanged is not emitted.
    const QStringList now = selectedKeys();
    if (now != m_lastSelection) {
        m_lastSelection = now;
        Q_EMIT selectionChanged(now);
    }
}

}  // namespace pemu
