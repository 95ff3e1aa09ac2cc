#pragma once

#include "features/workspace/SectionScreen.h"
#include "features/workspace/WorkspaceSection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pemu {

// The area below the top bar: it holds the one screen of the current section. A screen is
// identified by its section and key; while both stay the same it only receives new inputs,
// otherwise it is closed and a new one is made. Only one screen exists at a time.
class SectionHost : public QWidget {
    Q_OBJECT
public:
    explicit SectionHost(QWidget* parent = nullptr);

    template <typename Inputs>
    void present(WorkspaceSection section, const std::optional<QString>& key, const Inputs& inputs,
                 const SectionFactory<Inputs>& make)
    {
        if (m_widget && m_section == section && m_key == key) {
            if (auto* screen = dynamic_cast<SectionScreen<Inputs>*>(m_screen)) {
                screen->setInputs(inputs);
                return;
            }
        }
        replace(make(inputs, m_page), section, key);
    }

    QWidget* screen() const { return m_widget; }
    WorkspaceSection section() const { return m_section; }
    const std::optional<QString>& key() const { return m_key; }

private:
    void replace(SectionScreenBase* screen, WorkspaceSection section, const std::optional<QString>& key);

    QVBoxLayout* m_layout = nullptr;
    QScrollArea* m_scroll = nullptr;
    // The scroll area's one widget, which holds the screen. Screens are made inside it and
    // leave it only to be deleted: moving a screen's tree between parents polishes every
    // widget of it again, which made opening a section stall.
    QWidget* m_page = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    SectionScreenBase* m_screen = nullptr;  // lives as long as m_widget
    QPointer<QWidget> m_widget;
    WorkspaceSection m_section = WorkspaceSection::dashboard;
    std::optional<QString> m_key;
};

}  // namespace pemu
