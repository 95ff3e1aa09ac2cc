#pragma once

#include "features/workspace/SectionInputs.h"

#include <QObject>
#include <QWidget>

#include <functional>

namespace pemu {

// A section's screen as the workspace holds it. The object is normally the widget itself and
// dies with it.
class SectionScreenBase {
public:
    virtual ~SectionScreenBase() = default;
    virtual QWidget* widget() = 0;
};

// A screen that takes new inputs in place: the workspace calls setInputs on every change while
// the screen's key stays the same (a new language, offline flag or names), and the screen keeps
// its state (typed text, loaded data).
template <typename Inputs>
class SectionScreen : public SectionScreenBase {
public:
    virtual void setInputs(const Inputs& inputs) = 0;
};

// A screen widget with its own setInputs(inputs), held as a section screen. The adapter is a
// child of the screen, so it goes with it.
template <typename Inputs, typename Screen>
class SectionScreenAdapter : public QObject, public SectionScreen<Inputs> {
public:
    explicit SectionScreenAdapter(Screen* screen) : QObject(screen), m_screen(screen) {}
    QWidget* widget() override { return m_screen; }
    void setInputs(const Inputs& inputs) override { m_screen->setInputs(inputs); }

private:
    Screen* m_screen;
};

template <typename Inputs>
using SectionFactory = std::function<SectionScreen<Inputs>*(const Inputs& inputs, QWidget* parent)>;

// How the workspace makes each section's screen. A section's own screen replaces its stand-in
// here, one section at a time (see defaultSectionScreens in SectionScreens.cpp).
struct SectionScreens {
    SectionFactory<DashboardInputs> dashboard;
    SectionFactory<RetailSalesInputs> sales;
    SectionFactory<RetailPurchasesInputs> purchases;
    SectionFactory<ProductCatalogInputs> products;
    SectionFactory<RetailInventoryInputs> inventory;
    SectionFactory<RetailReportsInputs> reports;
    SectionFactory<RetailSettingsInputs> settings;
};

SectionScreens defaultSectionScreens();

// The factory of a screen made as Screen(inputs, parent) that takes new inputs through its
// setInputs: how a section's own screen replaces its stand-in.
template <typename Inputs, typename Screen>
SectionFactory<Inputs> screenFactory()
{
    return [](const Inputs& inputs, QWidget* parent) -> SectionScreen<Inputs>* {
        return new SectionScreenAdapter<Inputs, Screen>(new Screen(inputs, parent));
    };
}

}  // namespace pemu
