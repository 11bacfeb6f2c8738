#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <map>

class QScrollArea;
class QVariantAnimation;

namespace velmora::app {

class ResponsiveRow;

// The public page of "/": what the product does, with the ways to sign in, register, read the
// manual and download the installers. It reads no backend data and writes nothing.
class LandingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelow = 860;
    static constexpr int scrollMs = 520;
    static constexpr int menuActionDelayMs = 120;

    enum class Anchor { features, windowsApp, androidApp, howItWorks, faq };

    explicit LandingPage(QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    // Scrolls so that the section's top rests 4 % of the visible height below the top.
    void scrollTo(Anchor anchor);
    // Where scrollTo would bring the view for anchor (the scroll bar's value).
    int scrollTarget(Anchor anchor) const;
    QScrollArea* scrollArea() const { return m_scroll; }

    static QString windowsFile() { return QStringLiteral("Velmora_Windows_v1.0.zip"); }
    static QString androidFile() { return QStringLiteral("Velmora_v1.0.apk"); }
    static QString unavailableText(const QString& platformLabel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* topBar();
    QWidget* hero();
    QWidget* footer();
    QWidget* anchored(Anchor anchor, QWidget* section);
    void applyWidth();
    void openMenu();
    QCoro::Task<void> downloadPackage(QString fileName, QString platformLabel);
    void downloadWindows();
    void downloadAndroid();
    void go(QLatin1StringView path);

    bool m_compact = false;
    QScrollArea* m_scroll = nullptr;
    std::map<Anchor, QPointer<QWidget>> m_anchors;
    QPointer<QVariantAnimation> m_scrolling;
    QWidget* m_wideNavigation = nullptr;
    QWidget* m_menuButton = nullptr;
    ResponsiveRow* m_heroRow = nullptr;
    ResponsiveRow* m_footerRow = nullptr;
};

} // namespace velmora::app
