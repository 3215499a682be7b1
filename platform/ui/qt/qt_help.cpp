#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ui/system.h"

namespace {

// The program's own help window: the pages, their pictures and links, back and forward,
// the index, and the page in a web browser for whoever prefers one.
class HelpViewer : public QWidget {
public:
    explicit HelpViewer(const QString& folder) : folder_(folder) {
        setObjectName("helpViewer");
        setWindowTitle("TAVELO Help");
        setAttribute(Qt::WA_DeleteOnClose);
        auto* back = new QPushButton("< &Back", this);
        auto* forward = new QPushButton("&Forward >", this);
        auto* index = new QPushButton("&Index", this);
        auto* close = new QPushButton("&Close", this);
        back->setObjectName("helpBack");
        forward->setObjectName("helpForward");
        index->setObjectName("helpIndex");
        back->setEnabled(false);
        forward->setEnabled(false);
        auto* browserLink = new QLabel("<a href=\"open\">Open this page in a web browser</a>", this);
        browserLink->setObjectName("helpOpenInBrowser");
        note_ = new QLabel(this);
        note_->setObjectName("helpNote");
        note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName("helpBrowser");
        browser_->setOpenExternalLinks(true);
        browser_->setSearchPaths({folder});

        auto* bar = new QHBoxLayout;
        bar->addWidget(back);
        bar->addWidget(forward);
        bar->addWidget(index);
        bar->addStretch(1);
        bar->addWidget(browserLink);
        bar->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(browser_, 1);
        layout->addWidget(note_);
        note_->hide();

        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(index, &QPushButton::clicked, this, [this] { showPage("index"); });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
            // Every page's title begins with "TAVELO Help", so it is the caption as it stands.
            const QString title = browser_->documentTitle();
            setWindowTitle(title.isEmpty() ? "TAVELO Help" : title);
            note_->hide();
        });
        connect(browserLink, &QLabel::linkActivated, this, [this] { openInBrowser(); });
        // Wide enough for the pictures of the main window at its smallest zoom.
        resize(860, 680);
    }

    bool showPage(const QString& page) {
        const QString path = folder_ + "/" + page + ".html";
        if (!QFile::exists(path)) return false;
        browser_->setSource(QUrl::fromLocalFile(path));
        QWidget::show();
        raise();
        activateWindow();
        return true;
    }

protected:
    // Escape closes the help as it closes a dialog; the page and the buttons leave it to us.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close();
        else QWidget::keyPressEvent(event);
    }

private:
    // A machine without a browser still has the page here; say where it is.
    void openInBrowser() {
        const QUrl page = browser_->source();
        if (QDesktopServices::openUrl(page)) return;
        note_->setText("No web browser could be started. The page is " + page.toLocalFile());
        note_->show();
    }

    QString folder_;
    QTextBrowser* browser_;
    QLabel* note_;
};

QPointer<HelpViewer> viewer;

}  // namespace

// Beside the program in the build folder; under share/ of the prefix it is installed in.
std::string helpFolder() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char* place : {"help", "../share/tavelo/help"}) {
        const QString folder = QDir::cleanPath(here.filePath(place));
        if (QFile::exists(folder + "/index.html")) return folder.toStdString();
    }
    return {};
}

bool openHelp(const std::string& page) {
    const QString folder = QString::fromStdString(helpFolder());
    if (folder.isEmpty()) return false;
    if (!viewer) viewer = new HelpViewer(folder);
    return viewer->showPage(QString::fromStdString(page));
}

void closeHelp() { delete viewer; }
