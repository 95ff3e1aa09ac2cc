#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/UnsavedWork.h"
#include "core/widgets/DialogFrame.h"

class QLabel;
class QPushButton;

namespace pemu {

// The question before the window closes with sales or drafts not saved on the device: what
// would be lost (with the counts when known), "Keep open" (the default, also Escape and a
// click beside the card) and "Close anyway" (accepts). A card inside the window it belongs to;
// it deletes itself once closed.
class CloseQuestion : public DialogFrame {
    Q_OBJECT
public:
    CloseQuestion(QWidget* window, PemuLanguage language, const UnsavedCount& unsaved);

    QLabel* questionLabel() const { return m_question; }
    QPushButton* keepOpenButton() const { return m_keepOpen; }
    QPushButton* closeAnywayButton() const { return m_closeAnyway; }

private:
    QLabel* m_question = nullptr;
    QPushButton* m_keepOpen = nullptr;
    QPushButton* m_closeAnyway = nullptr;
};

}  // namespace pemu
