#pragma once
// One run directory for the whole test program, with the engine libraries
// written into it as the program does at start.

#include "Startup.h"
#include "TestSupport.h"

class LibrariesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<QTemporaryDir>();
        files::setRunDirectoryForTests(dir_->path().toStdString());
        dropVendorLibraries();
    }
    void TearDown() override {
        files::setRunDirectoryForTests("");
        dir_.reset();
    }
    static QString runDir() { return QString::fromStdString(files::runDirectory()); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// A path in a scratch folder of the test program's own.
inline QString scratch(const QString& name) {
    static QTemporaryDir dir;
    return dir.path() + "/" + name;
}

