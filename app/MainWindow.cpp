#include "MainWindow.h"

#include "SettingsStore.h"

MainWindow::MainWindow(Dialogs* dialogs, QWidget* parent) : QMainWindow(parent) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    SettingsStore::ensureDefaults();
    setWindowTitle(programTitle());
    setGeometry(50, 50, 435, 637);
}

MainWindow::~MainWindow() = default;
