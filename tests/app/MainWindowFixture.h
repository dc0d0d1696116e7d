/*
 * Sets up the real main window for each test, after dropVendorLibraries and after pointing GUI
 * reports at the scripted dialogs, and destroys it after. Helpers find named controls, click
 * buttons and read canvas pixels. canvasText saves the canvas as a PNG in the run directory and
 * recognizes it.
 */
#pragma once
// The real main window with scripted dialogs, in a run directory of its own
// that holds the engine libraries.

#include "Dialogs.h"
#include "MainWindow.h"
#include "Recognizer.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dropVendorLibraries();
        installGuiReportSink(dialogs);
        window = std::make_unique<MainWindow>(&dialogs);
    }
    // Destroys the window before the fixture's members are destroyed.
    void TearDown() override { window.reset(); }

    template <typename T> T* control(const char* name) {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    // Masking drops the alpha byte, so opaque red 0xFFFF0000 becomes 0xFF0000 and matches kRed.
    QRgb pixel(int x, int y) { return window->canvas().pixel(x, y) & 0xFFFFFF; }
    QString canvasText() {
        const QString path = run.file("canvas-check.png");
        window->canvas().save(path, "png");
        return recognizeFile(path).text;
    }
    // Every call overwrites the same logo.png in the run directory.
    QString logoFile(QColor colour = Qt::red, QSize size = {64, 64}) {
        QImage logo(size, QImage::Format_RGB32);
        logo.fill(colour);
        const QString path = run.file("logo.png");
        logo.save(path, "png");
        return path;
    }

    TempRunDir run;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

constexpr QRgb kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGrey = 0x808080;
