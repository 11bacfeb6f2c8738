#pragma once

#include <QPoint>
#include <QPointer>
#include <QScrollArea>

class QAbstractScrollArea;

namespace velmora::app {

// A scrolling area of a page, drawn without a frame or a background of its own, that keeps the
// place the user scrolled to through whatever the page does to it: its content replaced
// (setContent), content drawn anew that is shorter for a moment, and a load of the page it stands
// in, during which the content may stay shorter for as long as the reply takes. The page's frame
// holds the place of every kept area in the page when a load starts and takes each back there as
// the reloaded content lays itself out. Every scroll area a page makes is one, the frame's own
// column included, and a list that a page draws again goes into the same area each time, never
// into a new one, which would start at its top.
//
//   m_list = new KeptScrollArea;                    // once, where the page is built
//   m_list->setContent(rowsOf(m_rows));             // at every redraw
//
// A page that draws a whole column anew around the area (showContent) makes the area once all the
// same, keeps it across those columns with keepAcrossRedraws, and puts it into each new column.
//
// Tab reaches what the content holds right after what stands before the area, however late the
// content was drawn. Tab stops on the area itself only where it holds no control Tab reaches (a
// table of figures, a text) and scrolls, for its keys to scroll it, or scrolls sideways where the
// page is narrow (Sideways: at every width, so that Tab brings it into view), and it then shows
// the focus ring; a click into it leaves the focus where it was.
class KeptScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // The way the content scrolls; the other way it takes the room the area has. WithPage: it
    // does not scroll at all but stands as tall as its content at its width, so that a list in a
    // page that scrolls is moved by the page alone and never runs below the window with a scroll
    // bar of its own cut.
    enum class Scrolls { Down, Sideways, BothWays, WithPage };

    explicit KeptScrollArea(Scrolls scrolls = Scrolls::Down, QWidget* parent = nullptr);
    // An area showing content from the start.
    explicit KeptScrollArea(QWidget* content, Scrolls scrolls = Scrolls::Down);

    // Shows content in place of what the area held, at the same place. The old content is
    // deleted later: it may hold the control whose signal led here.
    void setContent(QWidget* content);
    // Takes the area back to where it stands now while content drawn anew lays itself out.
    void keepPlace();
    // Shows strip (the titles of the content's columns) at the top of the area, above the content,
    // in view however far the content scrolls down, and moved sideways with it; the strip of an
    // earlier content goes. Null: none. The strip stands as tall as it asks to.
    void setTitleStrip(QWidget* strip);

    // A load of the page under root starts: every kept area and view under root remembers its
    // place, and keeps it however short the content is until the load ends. Holds nest: a page
    // whose reload goes on in steps of its own after the frame's load holds the places through
    // them all.
    static void holdPlaces(QWidget* root);
    // The load ended: every kept area and view under root whose last hold this was goes back to
    // the place it held.
    static void restorePlaces(QWidget* root);

    // Holds the places under root from its making to its end, for a reload that goes on after
    // the frame's load has ended (a period read after the assignments):
    //   const KeptScrollArea::Hold keeping(this);
    class Hold {
    public:
        explicit Hold(QWidget* root);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<QWidget> m_root;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The focus that Tab or Shift+Tab brings goes on to the controls of the content, or past the
    // area, where the area is no stop of its own.
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab bring the control they reach into view clear of the help button, in this
    // area and in every one around it.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // As tall as the content at the area's width (WithPage).
    void fitContent();
    // Whether Tab stops on the area itself now.
    bool isTabStopNow() const;
    // The title strip over the content's place in view, sideways too.
    void placeTitles();

    Scrolls m_scrolls;
    // Where the content's controls stand in the order of Tab: right after the area.
    QWidget* m_tabPlace;
    // What holds the title strip, as wide as the view: the strip is cut at its edges.
    QPointer<QWidget> m_titles;
};

// Keeps the place of view, a view that scrolls on its own bars (a table), as a KeptScrollArea
// keeps its own: through rows drawn anew that are fewer for a moment and through every load of
// the page it stands in, both ways. Every such view a page makes has it.
void keepPlaceOf(QAbstractScrollArea* view);

// Makes list (a kept area, or a view whose place is kept) one that owner makes once and puts into
// every column it draws anew. A column goes through the kit (WorkspacePage::showContent,
// KeptScrollArea::setContent, parts::clear, parts::clearLater), which does not take the list with
// it: the list waits on owner, hidden, at its place, until the next column puts it in again, also
// when a column leaves it out for a while (the page loading, a narrow arrangement).
//
//   m_table = new KeptScrollArea(KeptScrollArea::Scrolls::BothWays);    // once
//   keepAcrossRedraws(m_table, this);
//   m_table->setContent(tableOf(m_rows));                                 // at every redraw,
//   column->addWidget(card(m_table));                                     // in its new column
void keepAcrossRedraws(QWidget* list, QWidget* owner);

// Sets aside what of leaving, which goes now, is kept across redraws: leaving itself when it is
// such a list, else every such list under it, each onto its owner. Answers whether leaving was set
// aside itself, and so stays.
bool setListsAside(QWidget* leaving);

// Takes widget down as the kit does whatever a redraw replaces: its lists kept across redraws set
// aside, the rest hidden now and deleted later, as it may hold the control whose signal led here.
void retireLater(QWidget* widget);

} // namespace velmora::app
