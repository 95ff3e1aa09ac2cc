#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/localization/PemuStrings.h"
#include "core/util/Json.h"
#include "features/sales/RetailSalesCart.h"

#include <QCoroTask>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace pemu {

class RetailSalesController;

// A row of a choice sheet: a title, a grey subtitle and, at the end, an optional amount.
class SheetChoiceRow : public QPushButton {
    Q_OBJECT
public:
    // The texts read in `direction` also when they begin with a Latin word.
    SheetChoiceRow(const QString& title, const QString& subtitle, const QString& trailing,
                   Qt::LayoutDirection direction, QWidget* parent = nullptr);
    QString titleText() const { return m_title; }
    QString subtitleText() const { return m_subtitle; }
    QString trailingText() const { return m_trailing; }

private:
    QString m_title;
    QString m_subtitle;
    QString m_trailing;
};

// The unit sheet's content: the product as title, the base unit row, then one row per
// canonical unit. A row closes the sheet with its position: -1 for the base unit.
class UnitChoiceSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString productTitle;
        QString baseUnitName;
        QString currency;
        QString factorLabel;
        double basePrice = 0;
        Json units = Json::array();
        std::function<double(const Json& unit)> priceOf;
        std::function<QString(double amount)> formatMoney;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };

    explicit UnitChoiceSheet(Inputs inputs, QWidget* parent = nullptr);

    // A unit's factor as its row writes it: "12", "0.5", "0.333"; unreadable as "1".
    static QString _formatFactor(const Json& value);

    const QList<SheetChoiceRow*>& choiceRows() const { return m_rows; }

private:
    QList<SheetChoiceRow*> m_rows;
};

// The batch sheet's content: "<product> • Batches and expiry", then one row per sellable
// batch; a row closes the sheet with its position.
class BatchChoiceSheet : public QWidget {
    Q_OBJECT
public:
    BatchChoiceSheet(const PemuStrings& strings, const Json& product, const Json& batches,
                     const std::function<QString(double)>& formatMoney, const QString& currency,
                     Qt::LayoutDirection direction, QWidget* parent = nullptr);

    const QList<SheetChoiceRow*>& choiceRows() const { return m_rows; }

private:
    QList<SheetChoiceRow*> m_rows;
};

// The sheets of the products pane and the cart, opened over the anchor's window in the
// language's direction. Each completes when the sheet is closed.
QCoro::Task<std::optional<Json>> showUnitSheet(QWidget* anchor, PemuLanguage language, UnitSheetChoice choice,
                                               std::function<QString(double)> formatMoney, QString currency);
QCoro::Task<std::optional<Json>> showBatchSheet(QWidget* anchor, PemuLanguage language, Json product, Json batches,
                                                std::function<QString(double)> formatMoney, QString currency);
// The cart sheet of narrow screens; true when it was left with its Checkout button.
QCoro::Task<bool> showCartSheet(QWidget* anchor, RetailSalesController& controller, RetailSalesCart& cart);

}  // namespace pemu
