#pragma once

#include <QWidget>

class QLabel;

namespace velmora::app {

// A titled section that opens and closes when its heading (title, subtitle and chevron) is
// clicked; closed at first. The body shows only while it is open.
class ExpandableSection : public QWidget {
    Q_OBJECT
public:
    ExpandableSection(const QString& title, const QString& subtitle, QWidget* body,
                      QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setSubtitle(const QString& subtitle);

signals:
    void expandedChanged(bool expanded);

private:
    class Heading;

    QWidget* m_body;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    bool m_expanded = false;
};

} // namespace velmora::app
