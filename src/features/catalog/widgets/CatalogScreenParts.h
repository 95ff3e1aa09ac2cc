#pragma once

#include "core/auth/AuthIcons.h"

#include <QColor>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace pemu {

class CircularSpinner;

// An icon button of the catalog's title row. While busy it is disabled and an 18-pixel progress
// circle takes the icon's place.
class TitleIconButton : public QToolButton {
    Q_OBJECT
public:
    TitleIconButton(authicons::Painter glyph, const QColor& colour, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    CircularSpinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QIcon m_icon;
    CircularSpinner* m_spinner = nullptr;
    bool m_busy = false;
};

// The catalog's empty state: a grey storage-box icon, the message and, when the catalog can be
// downloaded, the button that does it.
class EmptyCatalogView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyCatalogView(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    void setButton(const QString& label, bool shown);
    QPushButton* button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

private:
    QLabel* m_message = nullptr;
    QPushButton* m_button = nullptr;
};

// A drop-down of the filter panel with its caption above it.
class LabeledComboBox : public QWidget {
    Q_OBJECT
public:
    explicit LabeledComboBox(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QComboBox* box() const { return m_box; }

private:
    QLabel* m_caption = nullptr;
    QComboBox* m_box = nullptr;
};

}  // namespace pemu
