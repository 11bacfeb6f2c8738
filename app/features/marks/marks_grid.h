#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QResizeEvent;

namespace velmora::app {

class KeptScrollArea;

namespace assessment {
class MarksSheet;
}

// The marks grid of an opened period: one row per learner with a mark cell per component, the
// weighted preview out of 100 and its grade band. It shows the sheet it is given and reports
// each change a user makes to a cell; the page keeps the sheet.
class MarksGrid : public QWidget {
    Q_OBJECT
public:
    // The box the rows scroll sideways in, inside a page that scrolls down: the page makes it
    // once and each grid puts its rows into it, so that it keeps its place.
    static KeptScrollArea* rowsBox();

    MarksGrid(const assessment::MarksSheet& sheet, KeptScrollArea* rowsBox,
              QWidget* parent = nullptr);

    // Cells can be edited only while entry is open.
    void setEditable(bool editable);
    // Totals, grades and the unsaved count from the sheet's texts.
    void refreshFigures();
    // The cells show the sheet's texts again (after a restore, a review choice or a re-read).
    void refreshTexts();
    // Gives the cell of key the focus, its text selected, and scrolls it into view: sideways in
    // the grid and down the page (a mark refused on saving, which the user corrects there).
    void focusCell(const QString& key);
    // The key of the cell that is widget; none for anything else.
    std::optional<QString> cellKeyOf(const QWidget* widget) const;
    // Gives the cell of key the focus back after the page drew the grid anew, with the text
    // cursor where it stood, and scrolls nothing: the page kept its place.
    void giveFocusBack(const QString& key, int cursorPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void edited(const QString& key, const QString& text);

private:
    QWidget* markCell(const QString& key, const QString& suffix, const QString& name);
    void focusAfter(QLineEdit* field);
    // Shows field whole: in the sideways box, beside the learners' column, and in the page.
    void reveal(QLineEdit* field);
    // The learners' column takes the width their names need, at most a part of a narrow grid, and
    // each of its rows stands as tall as the row of marks beside it, and the other way round.
    void fitLearnerColumn();
    void alignRows();

    const assessment::MarksSheet& m_sheet;
    KeptScrollArea* m_sideways;
    QWidget* m_learners;
    QGridLayout* m_learnerGrid;
    QGridLayout* m_markGrid;
    int m_namesWidth = 0;
    bool m_aligning = false;
    QLabel* m_unsaved;
    QHash<QString, QLineEdit*> m_fields;
    QList<QLineEdit*> m_order;
    QHash<QString, QLabel*> m_totals;
    QHash<QString, QLabel*> m_grades;
};

} // namespace velmora::app
