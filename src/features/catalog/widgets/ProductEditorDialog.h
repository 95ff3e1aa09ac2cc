#pragma once

#include "core/localization/PemuStrings.h"
#include "core/widgets/PendingOutcome.h"
#include "features/catalog/widgets/ProductEditorValues.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pemu {

class EditorField;
class UnitCard;

// The modal product editor, drawn over its window behind a scrim: a new product (no product) or
// an edit of one. It only collects and checks the fields; Save closes it with a
// ProductEditorResult, and Cancel, Escape or a click outside it close it with nothing. The
// checks run on Save only. It deletes itself once closed; the result stays awaitable.
//
//     auto* editor = new ProductEditorDialog(anchor, strings, categories, suppliers, product);
//     editor->open();
//     auto waiting = editor->result();
//     const std::optional<ProductEditorResult> result = co_await waiting;
class ProductEditorDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 440;

    ProductEditorDialog(QWidget* anchor, const PemuStrings& strings, Json categories, Json suppliers,
                        std::optional<CatalogProduct> product);
    ~ProductEditorDialog() override;

    void open();
    QCoro::Task<std::optional<ProductEditorResult>> result() const { return m_outcome.wait(); }

    // The Save button: checks every field and closes with the result when all pass.
    void save();
    void cancel();

    // The fields as they stand.
    ProductEditorValues values() const;

    // For checks: the parts of the form.
    QString title() const;
    EditorField* nameField() const { return m_name; }
    EditorField* codeField() const { return m_code; }
    EditorField* barcodeField() const { return m_barcode; }
    EditorField* baseUnitField() const { return m_baseUnit; }
    EditorField* costField() const { return m_cost; }
    EditorField* priceField() const { return m_price; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* supplierBox() const { return m_supplier; }
    QPushButton* addUnitButton() const { return m_addUnit; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QList<UnitCard*> unitCards() const;
    QWidget* card() const { return m_card; }
    QScrollArea* formScroll() const { return m_scroll; }

Q_SIGNALS:
    void finished(const std::optional<ProductEditorResult>& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const ProductEditorValues& values);
    QComboBox* lookupBox(const Json& lookups, const QString& firstItem, std::optional<long long> chosen,
                         std::optional<long long>* target);
    void addUnitCard(const EditorUnitTexts& unit);
    void removeUnitCard(UnitCard* card);
    void renumber();
    void finish(std::optional<ProductEditorResult> result);
    void relayout();
    EditorField* firstFieldInError() const;
    // Scrolls the form so the part (a field or a card) is in view.
    void bringIntoView(QWidget* part);

    PemuStrings m_strings;
    Json m_categories;
    Json m_suppliers;
    bool m_isNew = true;
    std::optional<long long> m_categoryId;
    std::optional<long long> m_supplierId;

    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    EditorField* m_name = nullptr;
    EditorField* m_code = nullptr;
    EditorField* m_barcode = nullptr;
    EditorField* m_baseUnit = nullptr;
    EditorField* m_cost = nullptr;
    EditorField* m_price = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_supplier = nullptr;
    QPushButton* m_addUnit = nullptr;
    QVBoxLayout* m_units = nullptr;
    QList<QPointer<UnitCard>> m_cards;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QPointer<QWidget> m_focusBefore;
    PendingOutcome<ProductEditorResult> m_outcome;
};

}  // namespace pemu
