#include "tests/gui/real_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"

std::vector<std::string> runWithRealBoxes(Window* window, int command, const std::string& shot, const char* fileName) {
    // A window closed earlier in this process asked the application to quit, and after that
    // every modal loop returns at once; a run of the application's loop clears it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    setModalScript({});
    std::vector<std::string> texts;
    bool saved = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->defaultButton()) return;
        texts.push_back(box->text().toStdString());
        if (!saved && texts.back().rfind(shot, 0) == 0) {
            QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
            saved = box->grab().save(QString(TAVELO_BINARY_DIR "/screenshots/") + fileName);
        }
        box->defaultButton()->click();
    });
    timer.start(50);
    sendMessage(window, Message::Command, static_cast<uintptr_t>(command));
    timer.stop();
    EXPECT_TRUE(saved) << "no box began with " << shot;
    return texts;
}
