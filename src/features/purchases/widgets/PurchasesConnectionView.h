#pragma once

#include "core/localization/PemuLanguage.h"

#include <QWidget>

class QLabel;

namespace pemu {

// The purchases section's connection strip: a cloud with a tick in the brand blue while online,
// a struck-out cloud in orange while offline, the matching note, and an amber badge with the
// number of drafts on the device while there are any.
class PurchasesConnectionView : public QWidget {
    Q_OBJECT
public:
    explicit PurchasesConnectionView(QWidget* parent = nullptr);

    void present(PemuLanguage language, bool online, int draftCount);

    bool isOnline() const { return m_online; }
    QLabel* iconLabel() const { return m_icon; }
    QLabel* noteLabel() const { return m_note; }
    QLabel* badgeLabel() const { return m_badge; }

private:
    bool m_online = true;
    QLabel* m_icon = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_badge = nullptr;
};

}  // namespace pemu
