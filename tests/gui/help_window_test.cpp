// Help in a window of the program's own: the pages with their pictures and links, back and
// forward, the index, and the page handed to a web browser on request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <set>

#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "resources/command_ids.h"
#include "tests/gui/program_window_fixture.h"

namespace {

// Receives the pages handed to the web browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    // Each URL handed to open, in order; the test that installs this object reads it to count the
    // hand-offs and check the page.
    QList<QUrl> opened;
public slots:
    // Called by name through the file-scheme URL handler set with QDesktopServices, so it stays a
    // slot with this name and signature.
    void open(const QUrl& url) { opened.append(url); }
};

// The help viewer is never held: each helper looks it up again among the application's top-level
// widgets, so a closed window shows up as none.
class HelpWindowTest : public ProgramWindowFixture {
protected:
    // The visible top-level widget named helpViewer, or null when none is shown; a hidden viewer
    // counts as no viewer, which the Escape test relies on.
    static QWidget* viewer() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "helpViewer" && top->isVisible()) return top;
        }
        return nullptr;
    }
    // Assumes the viewer is shown, so callers assert on viewer() before they reach it.
    static QTextBrowser* browser() { return viewer()->findChild<QTextBrowser*>("helpBrowser"); }
    // Only the file name of the source, so "index.html" compares equal whatever folder the help is
    // read from.
    static QString page() { return browser()->source().fileName(); }

    // The links and pictures of the page shown.
    static std::set<QString> links(bool pictures) {
        // A set, so a link given twice on a page is kept once; count on it is 0 or 1.
        std::set<QString> found;
        // Walks every fragment of every block; a fragment carries one character format, so an
        // anchor or picture split across fragments adds its name once to the set.
        for (QTextBlock block = browser()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!pictures && format.isAnchor()) found.insert(format.anchorHref());
                if (pictures && format.isImageFormat()) found.insert(format.toImageFormat().name());
            }
        }
        return found;
    }

    // Scrolls the link to the page into sight and clicks it where it is drawn.
    static bool clickLink(const QString& href) {
        for (QTextBlock block = browser()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().anchorHref() != href) continue;
                QTextCursor cursor(browser()->document());
                // One past the fragment's start puts the cursor inside the link, so the rectangle
                // taken below lies over the link's text.
                cursor.setPosition(it.fragment().position() + 1);
                browser()->setTextCursor(cursor);
                // Scrolls before the point is taken, so the point lies within the viewport.
                browser()->ensureCursorVisible();
                const QPoint at = browser()->cursorRect(cursor).center();
                // Refuses the click when a different link or none lies under the point; false then
                // means the link could not be hit.
                if (browser()->anchorAt(at) != href) return false;
                // A real mouse click on the viewport, so the browser's own link handling and
                // history are exercised rather than setSource.
                QTest::mouseClick(browser()->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        }
        // Also false when no fragment on the page links to href.
        return false;
    }
};

TEST_F(HelpWindowTest, TheHelpCommandsShowTheirPagesInTheProgramsOwnWindow) {
    // Each help command paired with the file its page must load.
    const struct {
        int command;
        const char* page;
    } commands[] = {{kHelpIndexCommand, "index.html"},
                    {kTutorialCommand, "tutorial.html"},
                    {kUsingHelpCommand, "using_help.html"}};
    for (const auto& c : commands) {
        sendMessage(window, Message::Command, c.command);
        // Later checks use viewer() directly, so a missing window stops the test here.
        ASSERT_NE(viewer(), nullptr) << c.page;
        EXPECT_EQ(page(), c.page);
        EXPECT_TRUE(viewer()->windowTitle().startsWith("TAVELO Help"));
    }
    // Checked on the last page opened, using_help.html.
    EXPECT_EQ(links(false).count("index.html"), 1u);
    saveScreenshot(viewer(), "help_window.png");
}

TEST_F(HelpWindowTest, EveryPageLinksBackToTheIndexAndItsLinksAndPicturesAreThere) {
    // Opens the viewer first, since browser() needs a shown window.
    ASSERT_TRUE(openHelp("index"));
    const QDir folder(QString::fromStdString(helpFolder()));
    const QStringList pages = folder.entryList({"*.html"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    // Seeded with the index, the entry point, so it counts as reached though no other page need
    // link to it.
    std::set<QString> reachable{"index.html"};
    for (const QString& name : pages) {
        // Each file is loaded directly rather than by a click, so pages no link reaches are
        // checked as well.
        browser()->setSource(QUrl::fromLocalFile(folder.filePath(name)));
        ASSERT_EQ(page(), name);
        const std::set<QString> hrefs = links(false);
        if (name != "index.html") EXPECT_EQ(hrefs.count("index.html"), 1u) << name.toStdString() << " links back to the index";
        for (const QString& href : hrefs) {
            // Outside pages, and places within the page itself (a heading's own anchor reads as an
            // empty link).
            if (href.startsWith("http") || href.isEmpty() || href.startsWith('#')) continue;
            // QUrl's path drops any "#fragment", so a link to "mixer.html#tracks" is checked and
            // counted as mixer.html.
            EXPECT_TRUE(folder.exists(QUrl(href).path())) << name.toStdString() << " links to " << href.toStdString();
            reachable.insert(QUrl(href).path());
        }
        for (const QString& picture : links(true)) {
            // The resource the document loaded for the picture's name; an invalid variant or a
            // null image means the picture was not there to show.
            const QVariant image = browser()->document()->resource(QTextDocument::ImageResource, QUrl(picture));
            EXPECT_TRUE(image.isValid() && !image.value<QImage>().isNull()) << name.toStdString() << ": " << picture.toStdString();
        }
    }
    // Every file in the folder must be the target of some link, or be the index, to be reachable
    // from the help.
    for (const QString& name : pages) EXPECT_EQ(reachable.count(name), 1u) << name.toStdString() << " is linked from a page";
}

// The caption names the help once, then the page; Escape closes the window as its Close button does.
TEST_F(HelpWindowTest, TheCaptionNamesThePageOnceAndEscapeCloses) {
    const QDir folder(QString::fromStdString(helpFolder()));
    for (const QString& name : folder.entryList({"*.html"}, QDir::Files)) {
        // completeBaseName turns "using_help.html" into "using_help", the name openHelp takes.
        ASSERT_TRUE(openHelp(QFileInfo(name).completeBaseName().toStdString()));
        const QString caption = viewer()->windowTitle();
        EXPECT_TRUE(caption.startsWith("TAVELO Help \u2014 ")) << caption.toStdString();
        // The using_help page's caption counts "Help" twice, once in the prefix and once in its
        // own title; every other caption counts it only in the prefix.
        EXPECT_EQ(caption.count("Help"), name == "using_help.html" ? 2 : 1) << caption.toStdString();
    }
    ASSERT_TRUE(openHelp("index"));
    EXPECT_EQ(viewer()->windowTitle(), "TAVELO Help \u2014 Index");
    saveScreenshot(viewer(), "help_window_caption.png");
    QWidget* shown = viewer();
    // Activated so the key press reaches the viewer's window.
    shown->activateWindow();
    QTest::keyClick(browser(), Qt::Key_Escape);
    // Gives the close a moment before the viewer is looked up again.
    QTest::qWait(20);
    // A hidden viewer counts as none, so this holds whether Escape closed or only hid the window.
    EXPECT_EQ(viewer(), nullptr) << "Escape closes the help window";
}

TEST_F(HelpWindowTest, LinksBackForwardAndIndexMoveBetweenThePages) {
    sendMessage(window, Message::Command, kHelpIndexCommand);
    ASSERT_NE(viewer(), nullptr);
    auto* back = viewer()->findChild<QPushButton*>("helpBack");
    auto* forward = viewer()->findChild<QPushButton*>("helpForward");
    auto* index = viewer()->findChild<QPushButton*>("helpIndex");
    ASSERT_TRUE(back && forward && index);
    EXPECT_FALSE(back->isEnabled());
    ASSERT_TRUE(clickLink("tutorial.html"));
    EXPECT_EQ(page(), "tutorial.html");
    ASSERT_TRUE(clickLink("index.html"));
    ASSERT_TRUE(clickLink("mixer.html"));
    EXPECT_EQ(page(), "mixer.html");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(page(), "index.html");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(page(), "tutorial.html");
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(page(), "index.html");
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(page(), "mixer.html");
    QTest::mouseClick(index, Qt::LeftButton);
    EXPECT_EQ(page(), "index.html");
}

TEST_F(HelpWindowTest, OpenInBrowserHandsTheShownPageOn) {
    BrowserStandIn browserStandIn;
    QDesktopServices::setUrlHandler("file", &browserStandIn, "open");
    sendMessage(window, Message::Command, kTutorialCommand);
    ASSERT_NE(viewer(), nullptr);
    auto* link = viewer()->findChild<QLabel*>("helpOpenInBrowser");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains("web browser"));
    emit link->linkActivated("open");
    ASSERT_EQ(browserStandIn.opened.size(), 1);
    EXPECT_EQ(browserStandIn.opened[0].fileName(), "tutorial.html");
    EXPECT_TRUE(browserStandIn.opened[0].isLocalFile());
    QDesktopServices::unsetUrlHandler("file");
}

}  // namespace

#include "help_window_test.moc"
