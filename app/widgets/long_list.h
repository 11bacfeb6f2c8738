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
// its height as last measured or, never measured, with the mean height of the rows measured when
// the list was first drawn at its width (kept, so that a jump through the list moves nothing). It
// stands anywhere in a page, alone in a KeptScrollArea or in the page's own column among other
// sections, and follows every scroll area around it. A row's widget is deleted when it leaves
// that reach, unless it holds the keyboard focus; a hidden list deletes none.
//
// A row named by a key (rows with the same key show the same thing) keeps its widget and its
// height through setRows: a filter that keeps a row in sight does not build it again, and a
// reload that brings the same rows lays them out at the same heights, so the kept place holds.
// Without keys, a row is named by its place in the list.
//
// The keyboard reaches every row, built or not: Tab and Shift+Tab walk on past the rows built so
// far, Shift+Tab from below the list lands on its last row, and Home and End, pressed in a row,
// go to the first and the last row. Each takes the focus to the row's first control (its last
// for Shift+Tab) and the row into sight, clear of the shell's floating help button
// (bringIntoView); Home and End to a row without a control take the focus on to the nearest row
// built around it that has one. A screen reader sees a list of all the rows, in list order, each
// named by its first text.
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
    // What a screen reader names row index by: the first text its widget shows (the row is built
    // apart for the moment when it is out of reach).
    QString rowName(int index);
    // Where row index stands in the list, as last measured or guessed.
    QRect rowRect(int index) const;
    // The widget standing in for the rows when there are none and it is shown, else null.
    QWidget* emptyShown() const;
    // Counts the calls of setRows: a row's place names the same row only within one of them.
    quint64 generation() const { return m_generation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab from a row builds the next row first, wherever it stands, so that the focus reaches it.
    bool focusNextPrevChild(bool next) override;
    // Home and End in a row go to the first and the last row.
    void keyPressEvent(QKeyEvent* event) override;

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
    // Takes the height a row never measured stands in with, when it has none: the mean of the
    // rows measured so far. It is kept at this width, so that the rows measured as the user jumps
    // through the list (End, the scroll bar dragged) move no other row, nor the place they jumped
    // to.
    void takeGuess();
    int totalHeight() const;
    void build(int index);
    // Gives a row just built the list's width and shows it, so that it has arranged itself for
    // that width when it is measured.
    void standAtWidth(QWidget* widget, int height);
    void drop(Row& row);
    void orderFocus();
    // Builds row index if it is not, keeps it while the focus goes to it, gives the focus to its
    // first control (its last with lastControl) and brings it into sight; false when the row
    // has no control to take the focus.
    bool focusRow(int index, bool lastControl);
    // Row index, brought into sight, has no control to take the focus: the focus goes to the
    // nearest row with one, from index on in the direction of step (1 or -1), among the rows
    // built, so that it stays in sight.
    void focusNearest(int index, int step);
    // Scrolls each scroll area the list stands in until row index is in sight.
    void bringIntoSight(int index);
    // The focus came to the end of the rows' controls: by Shift+Tab from below it goes on to the
    // last row, by Tab from the last row it goes on past the list.
    void focusReachedTail(Qt::FocusReason reason);

    int m_spacing;
    Between m_between;
    Build m_build;
    std::vector<Row> m_rows;
    QHash<QString, int> m_heights;   // measured heights by key, at m_width
    QHash<QString, QString> m_names; // names of rows built apart, by key
    qint64 m_heightSum = 0;
    int m_guess = -1;      // a row's height never measured; none taken yet
    int m_toldHeight = -1; // the height the layouts around were last told of
    int m_width = -1;
    int m_widest = 0;
    QPointer<QWidget> m_empty;
    QWidget* m_focusAnchor;
    // Follows the rows' controls in the order of Tab: what Shift+Tab from below meets first.
    QWidget* m_focusTail;
    QList<QPointer<QWidget>> m_watched;
    quint64 m_generation = 0;
    bool m_arranging = false;
    bool m_focusOrderStale = false;
    int m_tabbedTo = -1; // the row Tab is moving to: kept though out of reach
};

} // namespace velmora::app
