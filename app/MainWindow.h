#pragma once

#include "Dialogs.h"

#include <QMainWindow>
#include <memory>

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;
    Dialogs& dialogs() { return *dialogs_; }

private:
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
};
