#pragma once

#include <QWidget>

class QUrl;

namespace velmora::app {

class ResponsiveRow;

// The built-in user guide: fixed texts that lead to the full manual on the website, the site's
// pages and the support mailbox. publicView (/manual) adds a top bar and a footer; inside the
// workspace (/help) a heading with the manual button takes their place.
class HelpManualPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int narrowBelow = 760;

    explicit HelpManualPage(bool publicView, QWidget* parent = nullptr);
    bool publicView() const { return m_publicView; }

    static QUrl manualAddress();
    static QUrl supportAddress();
    static QUrl publicPageAddress(const QString& page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* topBar();
    QWidget* linkRow();
    QWidget* workspaceHeading();
    QWidget* hero();
    QWidget* footer();
    void applyWidth();

    bool m_publicView;
    QWidget* m_topBarButtons = nullptr;
    ResponsiveRow* m_hero = nullptr;
};

} // namespace velmora::app
