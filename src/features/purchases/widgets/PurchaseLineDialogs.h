#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "core/widgets/DialogFrame.h"
#include "core/widgets/PendingOutcome.h"

class QComboBox;
class QPushButton;

namespace pemu {

namespace composer {
class ComposerField;
}

// The manual item dialog: item name, quantity ("1") and cost ("0"). Add closes it with the
// manual line when the name is not blank and the quantity reads above 0, else with nothing; a
// quantity or cost that reads as a number which is not finite is refused under its field and the
// dialog stays. Drawn on the app's in-window dialog card. Open it with open() and await
// result(); it deletes itself once closed.
class ManualItemDialog : public DialogFrame {
    Q_OBJECT
public:
    ManualItemDialog(QWidget* parent, PemuLanguage language);
    ~ManualItemDialog() override;

    QCoro::Task<std::optional<Json>> result() const { return m_outcome.wait(); }

    composer::ComposerField* nameField() const { return m_name; }
    composer::ComposerField* quantityField() const { return m_quantity; }
    composer::ComposerField* costField() const { return m_cost; }
    QPushButton* addButton() const { return m_add; }

private:
    void add();

    composer::ComposerField* m_name = nullptr;
    composer::ComposerField* m_quantity = nullptr;
    composer::ComposerField* m_cost = nullptr;
    QPushButton* m_add = nullptr;
    PendingOutcome<Json> m_outcome;
};

// The line dialog: works on a copy of one line and closes with the edited line on Save, or with
// nothing on Cancel or when Save finds a quantity not above 0 or a cost below 0. 480 wide,
// scrolling when high: drawn on the app's in-window dialog card, within the window. Open it with
// open() and await result(); it deletes itself once closed.
class PurchaseLineDialog : public DialogFrame {
    Q_OBJECT
public:
    PurchaseLineDialog(QWidget* parent, PemuLanguage language, Json line);
    ~PurchaseLineDialog() override;

    QCoro::Task<std::optional<Json>> result() const { return m_outcome.wait(); }

    // The numeric and text fields, in their order on screen (hidden ones left out).
    QList<composer::ComposerField*> fields() const;
    composer::ComposerField* quantityField() const { return m_quantity; }
    composer::ComposerField* costField() const { return m_cost; }
    QComboBox* discountBox() const { return m_discountType; }
    QPushButton* saveButton() const { return m_save; }

private:
    void save();

    Json m_line;
    composer::ComposerField* m_quantity = nullptr;
    composer::ComposerField* m_cost = nullptr;
    composer::ComposerField* m_bonus = nullptr;
    composer::ComposerField* m_salePrice = nullptr;
    composer::ComposerField* m_batch = nullptr;
    composer::ComposerField* m_expiry = nullptr;
    QComboBox* m_discountType = nullptr;
    composer::ComposerField* m_discountValue = nullptr;
    QPushButton* m_save = nullptr;
    PendingOutcome<Json> m_outcome;
};

}  // namespace pemu
