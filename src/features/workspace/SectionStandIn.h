#pragma once

#include "features/workspace/SectionScreen.h"
#include "features/workspace/WorkspaceRules.h"

#include <QWidget>

class QLabel;

namespace pemu {

// The face of a section whose own screen is not built yet: the section's title, centred.
class SectionStandInView : public QWidget {
    Q_OBJECT
public:
    SectionStandInView(WorkspaceSection section, QWidget* parent);

    WorkspaceSection section() const { return m_section; }
    QString title() const;

protected:
    void showTitle(PemuLanguage language);

private:
    WorkspaceSection m_section;
    QLabel* m_title = nullptr;
};

// Takes exactly the inputs of the section's screen and keeps the latest ones.
template <typename Inputs>
class SectionStandIn : public SectionStandInView, public SectionScreen<Inputs> {
public:
    SectionStandIn(WorkspaceSection section, const Inputs& inputs, QWidget* parent)
        : SectionStandInView(section, parent), m_inputs(inputs)
    {
        showTitle(m_inputs.language);
    }

    QWidget* widget() override { return this; }
    void setInputs(const Inputs& inputs) override
    {
        m_inputs = inputs;
        ++m_inputsHandedOver;
        showTitle(m_inputs.language);
    }

    const Inputs& inputs() const { return m_inputs; }
    // How often the workspace handed new inputs to this screen.
    int inputsHandedOver() const { return m_inputsHandedOver; }

private:
    Inputs m_inputs;
    int m_inputsHandedOver = 0;
};

}  // namespace pemu
