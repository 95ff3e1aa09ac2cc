#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/Json.h"
#include "features/catalog/CatalogSnapshot.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;

// The building blocks of the purchases list: the rows of loaded purchases (model and painted
// tile), a draft kept on the device, and the product filter with its type-ahead.
namespace pemu {

// The visible purchases: indexes into the loaded rows, which the model does not own. Reset it
// whenever the rows or the filter change.
class PurchaseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, AmountRole, StatusRole, RowIndexRole };

    explicit PurchaseListModel(QObject* parent = nullptr);

    void reset(const Json* rows, std::vector<int> visible, PemuLanguage language);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const Json* m_rows = nullptr;
    std::vector<int> m_visible;
    PemuLanguage m_language = PemuLanguage::arabic;
};

// One purchase as a card: a receipt glyph in a tinted square, the supplier in bold over the
// invoice line, the total and the payment status at the end, and a chevron.
class PurchaseTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A draft on the device: its supplier, total and any sync error, with Sync and Delete.
class PurchaseDraftTile : public QWidget {
    Q_OBJECT
public:
    PurchaseDraftTile(const Json& draft, PemuLanguage language, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QPushButton* syncButton() const { return m_sync; }
    QToolButton* deleteButton() const { return m_delete; }

    // The tile's text: supplier • total currency, or "Purchase draft", and the sync error.
    static QString draftText(const Json& draft, PemuLanguage language);

Q_SIGNALS:
    void syncRequested();
    void deleteRequested();

private:
    QLabel* m_text = nullptr;
    QPushButton* m_sync = nullptr;
    QToolButton* m_delete = nullptr;
};

// The product filter: a text field whose typing offers up to 12 catalog products; choosing one
// sets the filter, the clear button removes it. Typing alone changes nothing.
class PurchaseProductFilterField : public QWidget {
    Q_OBJECT
public:
    PurchaseProductFilterField(ProductList products, std::optional<long long> value, const QString& label,
                               const QString& hint, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }
    QCompleter* completer() const { return m_completer; }
    // The suggestions for the present text (the popup's entries).
    int suggestionCount() const;
    // Chooses the suggestion at `row` as a tap would.
    void choose(int row);

Q_SIGNALS:
    void changed(std::optional<long long> productId);

private:
    void suggest(const QString& text);

    ProductList m_products;
    std::vector<const Json*> m_suggestions;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_clear = nullptr;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_model = nullptr;
    bool m_chosen = false;
};

}  // namespace pemu
