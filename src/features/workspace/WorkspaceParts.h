#pragma once

#include "features/workspace/WorkspaceIcons.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

class PemuBrandMark;

// Small painted pieces shared by the workspace's bar, navigation and dashboard.
namespace pemu::workspace {

// The workspace's own colours beyond the theme's.
namespace colours {
inline QColor teal() { return QColor(0xFF0F9F9Au); }
inline QColor paleTeal() { return QColor(0xFFE6F5F4u); }
inline QColor grey() { return QColor(0xFF718096u); }
inline QColor line() { return QColor(0xFFE2EAF0u); }
inline QColor healthy() { return QColor(0xFF19836Du); }
inline QColor amber() { return QColor(0xFFB8791Eu); }
inline QColor red() { return QColor(0xFFB34851u); }
}  // namespace colours

// A button drawn from a glyph, an optional label and an optional trailing glyph in a rounded
// box. The parts run from the start edge, so right-to-left layouts mirror them; a label that
// does not fit is cut with an ellipsis.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        QColor foreground;
        qreal radius = 13;
        int height = 40;
        int padding = 12;   // at each side
        int gap = 8;        // between the parts
        int iconSize = 18;
        int fontPx = 12;
        int weight = 700;
    };

    explicit PaintedButton(QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // The glyph at the start; `rightToLeft` (when given) replaces it in right-to-left layouts.
    void setLeading(workspaceicons::Painter glyph, workspaceicons::Painter rightToLeft = nullptr);
    void setTrailing(workspaceicons::Painter glyph);
    bool hasTrailing() const { return m_trailing != nullptr; }
    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setLabelShown(bool shown);
    bool isLabelShown() const { return m_labelShown; }
    // The label as drawn at the present width (empty when hidden).
    QString visibleLabel() const;
    // A label too long for the button is shortened by whole words before the ellipsis.
    void setElideWholeWords(bool wholeWords);
    // The width the button needs to show `label` whole (its glyphs alone when empty).
    int widthForLabel(const QString& label) const;
    // At most `width`: just wide enough for what of its label fits in `width`.
    int snugWidth(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QFont labelFont() const;
    int fixedPartsWidth() const;
    int fixedPartsWidth(bool withLabel) const;

    Look m_look;
    workspaceicons::Painter m_leading = nullptr;
    workspaceicons::Painter m_leadingRtl = nullptr;
    workspaceicons::Painter m_trailing = nullptr;
    bool m_labelShown = true;
    bool m_wholeWords = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// `text` whole when it fits in `room`, else as many whole words as fit followed by an ellipsis;
// a first word that does not fit alone is cut with the ellipsis.
QString elideWholeWords(const QString& text, const QFontMetricsF& metrics, qreal room);

// Plain text aligned to the start edge of the widget's direction, whatever the text's own
// script: an Arabic company name stays at the left of an English screen.
class StartLabel : public QLabel {
    Q_OBJECT
public:
    explicit StartLabel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void alignToStart();
};

// A glyph in a fixed square; the glyph may change colour.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    GlyphView(workspaceicons::Painter glyph, int side, QColor colour, QWidget* parent = nullptr);
    void setGlyph(workspaceicons::Painter glyph);
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspaceicons::Painter m_glyph;
    QColor m_colour;
};

// A rounded tile holding the brand mark: a gradient from the primary to the secondary colour,
// or one flat colour.
class BrandTile : public QWidget {
    Q_OBJECT
public:
    BrandTile(int side, qreal radius, qreal markSize, bool gradient, QWidget* parent = nullptr);
    void setGeometryOf(int side, qreal radius, qreal markSize);
    PemuBrandMark* mark() const { return m_mark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    bool m_gradient;
    PemuBrandMark* m_mark = nullptr;
};

}  // namespace pemu::workspace
