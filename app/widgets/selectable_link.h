#pragma once

#include <QTextEdit>

namespace velmora::app {

// A link shown as text the user can select and copy, in the accent colour, wrapped anywhere so
// that a long link never runs past the edge of what holds it (a label breaks only between words,
// and a link has none). Copying a selection gives the link exactly as it is.
class SelectableLink : public QTextEdit {
    Q_OBJECT
public:
    explicit SelectableLink(const QString& link, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace velmora::app
