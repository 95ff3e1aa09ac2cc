#pragma once

#include <QColor>
#include <QWidget>

namespace pemu {

// Plain text that wraps at word boundaries and, past a maximum number of lines, is cut with an
// ellipsis at the end of the last line. Never interprets rich text.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // 0 means no limit.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maxLines; }
    void setTextColor(const QColor& colour);
    // Where the lines stand across the label; the start edge of its direction until set.
    // Qt::AlignAbsolute makes left and right physical, as for QLabel.
    void setAlignment(Qt::Alignment alignment);

    // The text as shown at the present width, line by line (for checks and accessibility).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // One line is one line's height at any width: no layout needs to ask.
    bool hasHeightForWidth() const override { return m_maxLines != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesForWidth(int width) const;

    QString m_text;
    mutable int m_textWidth = -1;  // the text's width on one line, measured once per text and font
    int m_maxLines = 0;
    QColor m_colour;
    Qt::Alignment m_alignment;
};

}  // namespace pemu
