#pragma once

#include "core/widgets/IconGrid.h"

#include <QFrame>
#include <QLineEdit>

class QLabel;
class QVBoxLayout;

namespace pemu {

class ToggleSwitch;

// The pieces the settings panels are made of.

// A notice above the panel: its text in `ink` on a `ground` box.
class SettingsNoticeBox : public QFrame {
    Q_OBJECT
public:
    SettingsNoticeBox(QColor ink, QColor ground, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label = nullptr;
};

// A card headed by an icon, a title and a grey subtitle; rows go into body().
class SettingsPanelCard : public QFrame {
    Q_OBJECT
public:
    SettingsPanelCard(icons::Painter icon, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QVBoxLayout* body() const { return m_body; }
    QString title() const;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// A bold title over a grey line, with a switch at the end side. The switch is named by the title.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsToggleRow(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& line);
    // Sets the position without emitting toggled().
    void present(bool on, bool enabled);
    ToggleSwitch* toggle() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool on);

private:
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    ToggleSwitch* m_switch = nullptr;
};

// A small bold label above a field or a block of fields.
QLabel* settingsLabel(QWidget* parent);

// A grey or coloured note that wraps.
QLabel* settingsNote(QColor ink, QWidget* parent);

// A compact text field with a short text (a currency code) drawn at its end side.
class SuffixLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SuffixLineEdit(QWidget* parent = nullptr);
    void setSuffix(const QString& suffix);
    QString suffix() const { return m_suffix; }
    // Replaces the text only when it differs, so the cursor stays where the user left it.
    void showText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMargins();
    QString m_suffix;
};

}  // namespace pemu
