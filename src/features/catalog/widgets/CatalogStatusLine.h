#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace pemu {

enum class CatalogStatusTone { message, offline, online };

// What the catalog screen's status line says, first match wins: the last load, download or
// upload message; a download running; offline; a saved catalog; no saved catalog.
struct CatalogStatus {
    QString text;
    CatalogStatusTone tone = CatalogStatusTone::online;
    QString lastUpdated;  // "Last updated: <local time>", empty when not shown

    bool operator==(const CatalogStatus&) const = default;
};

CatalogStatus catalogStatus(PemuLanguage language, bool offline, bool syncing, bool hasProducts,
                            const std::optional<QString>& message, const Json& syncedAt);

QColor catalogStatusColor(CatalogStatusTone tone);

// The status line: icon, status text and, at the end, the last update time, on a frosted strip
// edged in the status colour.
class CatalogStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit CatalogStatusLine(QWidget* parent = nullptr);

    void setStatus(const CatalogStatus& status);
    const CatalogStatus& status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CatalogStatus m_status;
    bool m_applied = false;  // m_status is what the line shows
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_time = nullptr;
};

}  // namespace pemu
