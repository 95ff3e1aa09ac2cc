#pragma once

#include <QStringList>

class QWidget;

namespace pemu::test {

// The shown interactive controls under `widget` (buttons, boxes, fields, tabs, links...) that a
// screen reader could not name, each described by its class, role and nearest object name.
// Every screen's test can assert this is empty, in each interface language.
QStringList unnamedControls(QWidget* widget);

}  // namespace pemu::test
