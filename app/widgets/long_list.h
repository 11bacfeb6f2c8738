#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace velmora::app {

// A list of many rows whose cost follows what is on screen, not how many rows there are. It
// builds the widgets of the rows in sight in the window and of a screen's height around them (so
// that the wheel and Tab find the next row built), and those of the list's first screen (met
// first when the user scrolls down to the list), and no others: a row out of reach stands in with
// its height as last measured or, never measured, with the mean height of the rows that were. It
// stands anywhere in a page, alone in a KeptScrollArea or in the page's own column among other
// sections, and follows every scroll area around it. A row's widget is deleted when it leaves
// that reach, unless it holds the keyboard focus; a hidden list deletes none.
//
// A row named by a key (rows with the same key show the same thing) keeps its widget and its
// height through setRows: a filter that keeps a row in sight does not build it again, and a
// reload that brings the same rows lays them out at the same heights, so the kept place holds.
// Without keys, a row is named by its place in the list.
//
// The rows take the list's width inside its contents margins.
//
//   m_list = new LongList(10);                          // once, where the page is built
//   m_list->setEmpty(parts::centredText(QStringLiteral("No schools found.")));
//   m_list->setRows(rows.size(), [this, rows](int i) { return card(rows.at(i)); },
//                   [rows](int i) { return LongList::keyOf(rows.at(i)); }); // at every redraw
class LongList : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(int index)>;
    using Key = std::function<QString(int index)>;
    // What stands between two rows: room of the spacing's height, or a thin line across the
    // middle of that room.
    enum class Between { Room, Line };

    explicit LongList(int spacing = 0, Between between = Between::Room, QWidget* parent = nullptr);

    // Shows count rows in place of those shown, each built by build when it comes into reach.
    void setRows(int count, Build build, Key key = {});
    // Parts the rows from now on by room of spacing, or by a thin line.
    void setBetween(int spacing, Between between);
    // What stands in place of the rows when there are none (taken over), as high as the list.
    void setEmpty(QWidget* empty);
    int count() const { return static_cast<int>(m_rows.size()); }
    // The widget row index is shown by now, or null when it is out of reach and not built.
    QWidget* rowWidget(int index) const;
    // A key for a row read from the backend: rows with the same fields get the same key.
    static QString keyOf(const class QJsonObject& row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab from a row builds the next row first, wherever it stands, so that the focus reaches it.
    bool focusNextPrevChild(bool next) override;

private:
    struct Row {
        QString key;
        int height = -1; // -1: never measured at this width
        QPointer<QWidget> widget;
        QPointer<QWidget> line; // the line above it, when rows are parted by lines
    };

    // Builds the rows in reach, drops the others and places what is built.
    void arrange();
    // The part of the window that the user sees through the scroll areas the list stands in, in
    // the list's coordinates, whether it shows any of the list or not; empty when the list is
    // hidden.
    QRect sight() const;
    void watchAncestors();
    int measure(QWidget* widget) const;
    void remember(Row& row, int height);
    int heightOf(const Row& row) const;
    int totalHeight() const;
    void build(int index);
    // Gives a row just built the list's width and shows it, so that it has arranged itself for
    // that width when it is measured.
    void standAtWidth(QWidget* widget, int height);
    void drop(Row& row);
    void orderFocus();

    int m_spacing;
    Between m_between;
    Build m_build;
    std::vector<Row> m_rows;
    std::vector<int> m_tops;       // m_tops[i]: where row i starts; one more entry for the end
    QHash<QString, int> m_heights; // measured heights by key, at m_width
    qint64 m_heightSum = 0;
    int m_width = -1;
    int m_widest = 0;
    QPointer<QWidget> m_empty;
    QWidget* m_focusAnchor;
    QList<QPointer<QWidget>> m_watched;
    bool m_arranging = false;
    bool m_focusOrderStale = false;
    int m_tabbedTo = -1; // the row Tab is moving to: kept though out of reach
};

} // namespace velmora::app
