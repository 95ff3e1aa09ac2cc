#pragma once

#include "core/localization/PemuStrings.h"
#include "features/catalog/ProductEditorChecks.h"
#include "features/catalog/widgets/ProductEditorValues.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace pemu {

// One text field of the product editor: its label above, the field, and the error of the last
// Save under it. Numbers and prices take the number check, prices also the amount limit.
class EditorField : public QWidget {
    Q_OBJECT
public:
    EditorField(const QString& label, const QString& text, EditorFieldKind kind, bool required, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    // Runs the check on the present text and shows its error (or none); true when it passes.
    bool check(const PemuStrings& strings);
    // The error shown now; empty when none.
    QString error() const;

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
    EditorFieldKind m_kind = EditorFieldKind::text;
    bool m_required = true;
};

// The card of one selling unit: its number, a delete button, and the unit's name, factor, sale
// price and barcode. The stored unit's id travels with it unseen.
class UnitCard : public QWidget {
    Q_OBJECT
public:
    UnitCard(const EditorUnitTexts& unit, const PemuStrings& strings, QWidget* parent = nullptr);

    void setNumber(int number, const PemuStrings& strings);
    EditorUnitTexts texts() const;
    bool check(const PemuStrings& strings);

    EditorField* nameField() const { return m_name; }
    EditorField* factorField() const { return m_factor; }
    EditorField* priceField() const { return m_price; }
    EditorField* barcodeField() const { return m_barcode; }
    QToolButton* deleteButton() const { return m_delete; }
    QString caption() const;

Q_SIGNALS:
    void deleteRequested(UnitCard* card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QLabel* m_caption = nullptr;
    QToolButton* m_delete = nullptr;
    EditorField* m_name = nullptr;
    EditorField* m_factor = nullptr;
    EditorField* m_price = nullptr;
    EditorField* m_barcode = nullptr;
};

}  // namespace pemu
