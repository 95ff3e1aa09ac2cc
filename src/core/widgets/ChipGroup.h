#pragma once

#include <QButtonGroup>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace pemu {

class FilterChip;

// Selection rules for a set of filter chips that the caller lays out where it wants (a filter
// panel, a flow layout). Single: exactly one chip is on once one has been chosen, and tapping
// the selected chip keeps it on. Multiple: each tap toggles its chip.
class ChipGroup : public QObject {
    Q_OBJECT
public:
    enum class Mode { Single, Multiple };

    // Chips are created as children of chipParent; the caller lays them out.
    ChipGroup(Mode mode, QWidget* chipParent);

    Mode mode() const { return m_mode; }
    FilterChip* addChip(const QString& key, const QString& label);
    FilterChip* chip(const QString& key) const;
    QList<QWidget*> chips() const;
    QStringList keys() const { return m_keys; }
    void setLabel(const QString& key, const QString& label);

    // Single mode: the selected key, empty when none.
    QString selectedKey() const;
    // Every selected key, in the order of the chips.
    QStringList selectedKeys() const;
    // Set from the caller's state; emits nothing. Unknown keys are ignored.
    void setSelectedKey(const QString& key);
    void setSelectedKeys(const QStringList& keys);

Q_SIGNALS:
    // Every tap, also on the chip that is already selected.
    void chipClicked(const QString& key);
    // After a tap that changed the selection.
    void selectionChanged(const QStringList& selectedKeys);

private:
    void onClicked(QAbstractButton* button);

    Mode m_mode;
    QPointer<QWidget> m_chipParent;
    QButtonGroup m_buttons;
    QStringList m_keys;
    QList<QPointer<FilterChip>> m_chips;
    QStringList m_lastSelection;
};

}  // namespace pemu
