#pragma once

#include "core/auth/AuthIcons.h"
#include "core/localization/PemuLanguage.h"

#include <QCheckBox>
#include <QColor>
#include <QWidget>

class QLabel;

// The private widgets of the login screen.
namespace pemu::login {

// A word-wrapped plain-text label in a fixed colour (a CSS colour text) on no background,
// aligned to the start edge of the layout.
QLabel* plainLabel(QWidget* parent, const QFont& font, const QString& colourCss);

// Keeps a label's or line edit's text at the start edge of its layout direction (right in
// right-to-left layouts), whatever the direction of the text itself: Qt aligns plain text by
// its content otherwise, so a Latin name would stand at the left of an Arabic screen. The
// theme does the same for every line edit (ThemeWidgetPolish); this also covers a screen shown
// before the theme is applied.
void keepAlignedToStart(QWidget* widget);

// A rounded check box in the theme's colours.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(20, 20); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A glyph of a fixed size in one colour. A mirrored glyph (the forward arrow) is drawn with
// its mirror painter in right-to-left layouts.
class Glyph : public QWidget {
    Q_OBJECT
public:
    Glyph(authicons::Painter icon, int side, QColor colour, QWidget* parent = nullptr,
          authicons::Painter rightToLeftIcon = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    authicons::Painter m_icon;
    authicons::Painter m_rightToLeftIcon;
    QColor m_colour;
};

// A rounded square with a glyph in its middle.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(authicons::Painter icon, int side, qreal radius, QColor fill, QColor border, QColor glyph,
             QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    authicons::Painter m_icon;
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
    QColor m_glyph;
};

// A soft round colour spot: a circle of the diameter with a blurred halo (blur half, spread a
// fifth of the diameter). It takes no input events; the widget is as large as the halo.
class Glow : public QWidget {
    Q_OBJECT
public:
    Glow(qreal diameter, QColor colour, QWidget* parent = nullptr);

    void setDiameter(qreal diameter);
    qreal diameter() const { return m_diameter; }
    // Places the circle's centre at `centre` (parent coordinates).
    void centreOn(QPointF centre);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal extent() const;  // from the centre to the end of the halo

    qreal m_diameter;
    QColor m_colour;
};

// A pill with an icon and a label, on the dark brand panel.
class Tag : public QWidget {
    Q_OBJECT
public:
    Tag(authicons::Painter icon, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

// The dark panel beside the form card in the wide layout.
class BrandPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 510;

    explicit BrandPanel(PemuLanguage language, QWidget* parent = nullptr);
    void setLanguage(PemuLanguage language);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_headline;
    QLabel* m_description;
    Tag* m_secure;
    Tag* m_branches;
    Tag* m_offline;
};

// The frosted card that holds the sign-in form.
class FormCard : public QWidget {
    Q_OBJECT
public:
    explicit FormCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The checkbox row: the box at the start, a title and a subtitle; a click anywhere toggles it.
class QuickUnlockChoice : public QWidget {
    Q_OBJECT
public:
    explicit QuickUnlockChoice(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    void setChecked(bool checked);
    bool isChecked() const;
    QCheckBox* box() const { return m_box; }

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_title;
    QLabel* m_subtitle;
};

}  // namespace pemu::login
