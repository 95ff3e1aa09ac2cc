#pragma once

#include "core/localization/PemuLanguage.h"
#include "features/catalog/CatalogRecords.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pemu {

class BottomSheet;

// The details of one product in a bottom sheet: stock, status, selling units and batches, and,
// for a user who may manage products and a product the server has, the way to the editor and
// to deactivation. It shows the product as it was when opened and changes nothing itself.
class ProductDetailsView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        CatalogProduct product;
        PemuLanguage language = PemuLanguage::arabic;
        bool canManage = false;
        std::function<void()> onEdit;        // the sheet is closed first
        std::function<void()> onDeactivate;  // likewise
    };

    // The card's height limit as a share of the window's height.
    static constexpr double kHeightShare = 0.82;

    explicit ProductDetailsView(Inputs inputs, QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window and returns at once.
    static BottomSheet* open(QWidget* anchor, Inputs inputs);

    QPushButton* editButton() const { return m_edit; }
    QPushButton* deactivateButton() const { return m_deactivate; }
    // Every text shown, top to bottom (for checks and accessibility).
    QStringList shownTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void closeThen(const std::function<void()>& action);

    Inputs m_inputs;
    QWidget* m_card = nullptr;
    QWidget* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_deactivate = nullptr;
};

}  // namespace pemu
