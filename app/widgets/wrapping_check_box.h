#pragma once

#include <QCheckBox>

namespace velmora::app {

// A check box whose label wraps to the width it is given, so a long sentence beside the box never
// widens its form: it asks for its height at a width, and the text and the box beside it stay one
// target for the mouse. The style draws the box, the text colours, the focus frame and the
// disabled look; text() stays the whole label, a button's text ("&&" draws one "&").
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text of the label as drawn at the present width.
    QRect labelRect() const;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the box and the gap beside it take before the label.
    int labelIndent() const;
    // The width the label is laid out at when the box is width wide.
    int textWidthAt(int width) const;
    QRect boxRect() const;
    // Where the label is laid out: the whole width beside the box.
    QRect textArea() const;
    // Where text is laid out when it may take textWidth across.
    QRect textBounds(int textWidth, const QString& text) const;
};

} // namespace velmora::app
