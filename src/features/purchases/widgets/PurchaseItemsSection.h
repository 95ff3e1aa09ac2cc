#pragma once

#include "core/localization/PemuLanguage.h"
#include "core/util/ScannerInput.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pemu {

struct PurchaseComposerState;
class CircularSpinner;

namespace composer {
class ComposerField;
class SectionTitle;
}

// One line of the invoice: its name and unit, inline quantity and cost fields, and the buttons
// that open the line dialog and remove the line. It edits the line at its position in the
// state's list, so after a removal it shows whatever line now stands there.
class PurchaseLineRow : public QWidget {
    Q_OBJECT
public:
    PurchaseLineRow(PemuLanguage language, QWidget* parent = nullptr);

    // Shows the line's present texts (name, unit, quantity, cost) and the currency.
    void showLine(const QString& title, const QString& quantity, const QString& cost, const QString& currency);
    composer::ComposerField* quantityField() const { return m_quantity; }
    composer::ComposerField* costField() const { return m_cost; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    QString title() const;

Q_SIGNALS:
    void quantityEdited(PurchaseLineRow* row, const QString& text);
    void costEdited(PurchaseLineRow* row, const QString& text);
    void editRequested(PurchaseLineRow* row);
    void removeRequested(PurchaseLineRow* row);

private:
    QString m_titleText;
    QLabel* m_title = nullptr;
    composer::ComposerField* m_quantity = nullptr;
    composer::ComposerField* m_cost = nullptr;
    QLabel* m_currency = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

// The "Invoice items" card: the quick item entry with its matches, one row per line and the
// subtotal. It reads and writes the composer's state; the page listens for itemsChanged to
// update its totals.
class PurchaseItemsSection : public QWidget {
    Q_OBJECT
public:
    PurchaseItemsSection(PurchaseComposerState& state, PemuLanguage language, QWidget* parent = nullptr);
    // Scans made while the focus stands anywhere on `page` add lines here.
    void takeScansOn(QWidget* page);

    // Shows every line of the state again (after the lines were replaced as a whole).
    void reloadRows();
    // Shows line `index` of the state again (after the line dialog changed it).
    void reloadRow(int index);
    // The subtitle, rows' currency, placeholder and subtotal from the present state.
    void refresh();
    // The matches of the search text, the hint when there are none, and Add item.
    void refreshMatches();
    void setImporting(bool importing);

    QLineEdit* searchEdit() const;
    composer::ComposerField* quantityField() const { return m_entryQuantity; }
    composer::ComposerField* costField() const { return m_entryCost; }
    QPushButton* addItemButton() const { return m_addItem; }
    QPushButton* photoButton() const { return m_photo; }
    QToolButton* manualButton() const { return m_manual; }
    QList<PurchaseLineRow*> rows() const { return m_rows; }
    QList<QPushButton*> matchButtons() const { return m_matchButtons; }
    QString subtotalText() const;
    QString noMatchText() const;
    bool placeholderShown() const;
    QString subtitle() const;

Q_SIGNALS:
    void itemsChanged();
    void manualRequested();
    void editRequested(int index);
    void photoRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildEntry(QVBoxLayout* layout);
    void placeEntry();
    void appendMatch(int match);
    // Scans made while a dialog card covered the page, once nothing does: each goes into the
    // search field, and its first match is appended.
    void takeKeptScans();
    void appendRow();
    void fillRow(int index);
    int indexOf(PurchaseLineRow* row) const;
    void removeRow(PurchaseLineRow* row);

    PurchaseComposerState& m_state;
    PemuLanguage m_language;
    composer::SectionTitle* m_heading = nullptr;
    QToolButton* m_manual = nullptr;
    QPushButton* m_photo = nullptr;
    CircularSpinner* m_photoSpinner = nullptr;
    QGridLayout* m_entryGrid = nullptr;
    composer::ComposerField* m_search = nullptr;
    composer::ComposerField* m_entryQuantity = nullptr;
    composer::ComposerField* m_entryCost = nullptr;
    QPushButton* m_addItem = nullptr;
    bool m_wideEntry = false;
    bool m_entryPlaced = false;
    QLabel* m_noMatch = nullptr;
    QScrollArea* m_matchScroll = nullptr;
    QVBoxLayout* m_matchList = nullptr;
    QList<QPushButton*> m_matchButtons;
    QWidget* m_placeholder = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QList<PurchaseLineRow*> m_rows;
    QLabel* m_subtotalLabel = nullptr;
    QLabel* m_subtotal = nullptr;
    std::vector<ScannedCodes> m_keptScans;
};

}  // namespace pemu
