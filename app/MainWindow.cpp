#include "MainWindow.h"

#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "CameraWindow.h"
#include "CaptureWindow.h"
#include "ClipboardPicture.h"
#include "EncoderError.h"
#include "Files.h"
#include "ImageFiles.h"
#include "Paths.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "SettingsStore.h"
#include "SettingsWindow.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <cstdlib>

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent), image_(makeCanvas()) {
    setObjectName("画板1");
    setFixedSize(kCanvasSide, kCanvasSide);
}

void CanvasWidget::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, image_); }

namespace {

// Text to integer as the settings are read: optional blanks and sign, then
// digits; no leading digits gives 0.
int settingToInt(const QString& text) { return std::atoi(text.toStdString().c_str()); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

} // namespace

MainWindow::MainWindow(Dialogs* dialogs, QWidget* parent) : QMainWindow(parent) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    // The creation handler: defaults first, then the stored choices.
    SettingsStore::ensureDefaults();
    const bool settingsStored = files::exists(SettingsStore::path().toStdString());
    setWindowTitle(programTitle());
    buildControls();
    buildMenus();
    applySettings(settingsStored);
    // Said once the window is up, not before it.
    if (!settingsStored) QTimer::singleShot(0, this, &MainWindow::reportSettingsNotStored);
    setAcceptDrops(true);
    move(50, 50);
    // The controls end at y 578 of the client area, the status line at 618;
    // below the menu bar.
    setFixedSize(435, menuBar()->sizeHint().height() + 626);
}

MainWindow::~MainWindow() {
    // The batch windows' worker reads this window's choices and dialogs: end them
    // while those still exist.
    delete batchRecognizeWindow_;
    delete batchGenerateWindow_;
}

void MainWindow::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    canvas_ = new CanvasWidget(central);
    canvas_->move(13, 13);

    auto* contentLabel = new QLabel(QStringLiteral("二维码内容"), central);
    contentLabel->setObjectName("标签2");
    contentLabel->setGeometry(168, 419, 80, 24);
    contentEdit_ = new QPlainTextEdit(central);
    contentEdit_->setObjectName("编辑框1");
    contentEdit_->setGeometry(166, 443, 242, 65);
    contentEdit_->setAcceptDrops(false); // files dropped here are recognised by the window
    connect(contentEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingContent_) exactContent_.reset(); // the user's own text from now on
    });
    contentEdit_->installEventFilter(this); // Ctrl+C without a selection copies the symbol
    autoSaveCheck_ = new QCheckBox(QStringLiteral("自动保存默认位置"), central);
    autoSaveCheck_->setObjectName("选择框2");
    autoSaveCheck_->setGeometry(296, 418, 120, 24);
    // Below every control, so that nothing above moves: two lines for the
    // self-check's warning on the symbol drawn or saved.
    statusLine_ = new QLabel(central);
    statusLine_->setObjectName("状态行");
    statusLine_->setGeometry(14, 584, 407, 34);
    statusLine_->setWordWrap(true);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusLine_->setStyleSheet(QStringLiteral("color: #b00000"));

    connect(button(central, "按钮3", QStringLiteral("识别"), {166, 516, 50, 24}), &QPushButton::clicked, this,
            &MainWindow::recognizeFromFile);
    connect(button(central, "按钮5", QStringLiteral("截图识别"), {227, 516, 56, 24}), &QPushButton::clicked, this,
            &MainWindow::startCapture);
    connect(button(central, "按钮2", QStringLiteral("生成"), {295, 516, 50, 24}), &QPushButton::clicked, this,
            &MainWindow::generateAndMaybeSave);
    connect(button(central, "按钮4", QStringLiteral("保存"), {359, 516, 50, 24}), &QPushButton::clicked, this,
            &MainWindow::saveWithDialog);

    auto* engineGroup = new QGroupBox(central);
    engineGroup->setObjectName("分组框2");
    engineGroup->setGeometry(168, 542, 240, 36);
    engine1_ = new QRadioButton(QStringLiteral("生成引擎1"), engineGroup);
    engine1_->setObjectName("单选框1");
    engine1_->setGeometry(31, 9, 80, 24);
    engine2_ = new QRadioButton(QStringLiteral("生成引擎2"), engineGroup);
    engine2_->setObjectName("单选框2");
    engine2_->setGeometry(135, 9, 81, 24);
    connect(engine1_, &QRadioButton::clicked, this, [this] {
        storeSetting(QStringLiteral("生成引擎"), engine1_->isChecked() ? "1" : "2");
        choice_.setEngine(engine1_->isChecked() ? 1 : 2);
    });
    connect(engine2_, &QRadioButton::clicked, this, [this] {
        storeSetting(QStringLiteral("生成引擎"), engine2_->isChecked() ? "2" : "1");
        choice_.setEngine(engine2_->isChecked() ? 2 : 1);
    });

    logoGroup_ = new QGroupBox(central);
    logoGroup_->setObjectName("分组框1");
    logoGroup_->setGeometry(14, 428, 128, 150);
    logoCheck_ = new QCheckBox(QStringLiteral("生成logo二维码"), logoGroup_);
    logoCheck_->setObjectName("选择框1");
    logoCheck_->setGeometry(13, 20, 104, 24);
    connect(logoCheck_, &QCheckBox::clicked, this, [this](bool checked) {
        storeSetting(QStringLiteral("生成logo"), checked ? QStringLiteral("真") : QStringLiteral("假"));
        choice_.setLogoOn(checked);
    });
    logoSlider_ = new QSlider(Qt::Horizontal, logoGroup_);
    logoSlider_->setObjectName("滑块条1");
    logoSlider_->setGeometry(1, 50, 120, 35);
    logoSlider_->setRange(40, 100);
    connect(logoSlider_, &QSlider::valueChanged, this, &MainWindow::onLogoSizeChanged);
    auto* sizeLabel = new QLabel(QStringLiteral("大小调节"), logoGroup_);
    sizeLabel->setObjectName("标签1");
    sizeLabel->setGeometry(37, 85, 56, 24);
    connect(button(logoGroup_, "按钮1", QStringLiteral("上传logo文件"), {15, 114, 100, 24}), &QPushButton::clicked, this,
            &MainWindow::chooseLogo);
}

void MainWindow::buildMenus() {
    QMenu* advanced = menuBar()->addMenu(QStringLiteral("高级"));
    connect(advanced->addAction(QStringLiteral("识别二维码")), &QAction::triggered, this, &MainWindow::recognizeFromFile);
    connect(advanced->addAction(QStringLiteral("批量识别")), &QAction::triggered, this, &MainWindow::openBatchRecognize);
    advanced->addSeparator();
    connect(advanced->addAction(QStringLiteral("生成二维码")), &QAction::triggered, this, [this] { generateSymbol(); });
    QMenu* batch = advanced->addMenu(QStringLiteral("批量生成"));
    connect(batch->addAction(QStringLiteral("扫描二维码")), &QAction::triggered, this, &MainWindow::openBatchRecognize);
    connect(batch->addAction(QStringLiteral("从文本")), &QAction::triggered, this, &MainWindow::openBatchGenerate);
    advanced->addSeparator();
    QAction* copy = advanced->addAction(QStringLiteral("复制二维码"));
    copy->setObjectName("复制二维码");
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copy, &QAction::triggered, this, &MainWindow::copySymbol);
    // Ctrl+V reaches the window only when the content box, which pastes text, does
    // not have focus; Ctrl+Shift+V works anywhere in the window.
    QAction* paste = advanced->addAction(QStringLiteral("识别剪贴板图片"));
    paste->setObjectName("识别剪贴板图片");
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_V)});
    connect(paste, &QAction::triggered, this, &MainWindow::recognizeClipboard);
    QAction* camera = advanced->addAction(QStringLiteral("摄像头识别"));
    camera->setObjectName("摄像头识别");
    camera->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(camera, &QAction::triggered, this, &MainWindow::openCameraWindow);
    QMenu* settings = menuBar()->addMenu(QStringLiteral("设置"));
    connect(settings->addAction(QStringLiteral("上传logo")), &QAction::triggered, this, &MainWindow::chooseLogo);
    connect(settings->addAction(QStringLiteral("默认保存位置")), &QAction::triggered, this, &MainWindow::openSettings);
}

void MainWindow::applySettings(bool stored) {
    // Without a settings file (it could not be made) the window starts with the
    // defaults the file would have held.
    auto setting = [stored](const char* key, const char* fallback) {
        return stored ? SettingsStore::read(QString::fromUtf8(key)) : QString::fromUtf8(fallback);
    };
    const QSignalBlocker block(logoSlider_); // applying a stored size is no move of the slider
    logoSlider_->setValue(settingToInt(setting("logo大小", "50")));
    logoCheck_->setChecked(setting("生成logo", "假") == QStringLiteral("真"));
    const bool first = setting("生成引擎", "1") == "1";
    (first ? engine1_ : engine2_)->setChecked(true);
    choice_.setEngine(first ? 1 : 2);
    choice_.setLogoOn(logoCheck_->isChecked());
    choice_.setLogoSize(logoSlider_->value());
}

void MainWindow::storeSetting(const QString& key, const QString& value) {
    SettingsStore::write(key, value);
    if (settingsNotStoredSaid_) return;
    // What a read gives back: the value up to its first line break, cut to the
    // longest value a read returns.
    QString expected = value.left(value.indexOf(QRegularExpression("[\r\n]")));
    const QString back = SettingsStore::read(key);
    const bool cut = text::toGb(expected).size() > static_cast<size_t>(SettingsStore::kMaxValueBytes);
    if (back == expected || (cut && !back.isEmpty() && expected.startsWith(back))) return;
    reportSettingsNotStored();
}

void MainWindow::reportSettingsNotStored() {
    if (settingsNotStoredSaid_) return;
    settingsNotStoredSaid_ = true;
    const std::string path = SettingsStore::path().toStdString();
    const std::string why = paths::whyNotWritable(path);
    dialogs_->information(QStringLiteral("无法保存设置：%1%2\n本次运行中更改的设置在下次启动时不会保留。")
                              .arg(QString::fromStdString(path),
                                   why.empty() ? QString() : QStringLiteral("（%1）").arg(QString::fromStdString(why))));
}


QString MainWindow::content() const { return exactContent_ ? *exactContent_ : contentEdit_->toPlainText(); }

void MainWindow::setContent(const QString& text) {
    // The box shows line ends and separators its own way (CR LF as LF, a
    // no-break space as a space); the text itself is kept as it came until
    // the user edits the box, so its symbol carries exactly that content.
    settingContent_ = true;
    contentEdit_->setPlainText(text);
    settingContent_ = false;
    exactContent_ = text;
}

template <typename F> bool MainWindow::guarded(F&& f) {
    try {
        return f();
    } catch (const qr::EncoderAbort&) {
        return false; // the report box has been shown
    } catch (const LibraryUnavailable& e) {
        dialogs_->information(QString::fromUtf8(e.what()));
        return false;
    }
}

bool MainWindow::generateSymbol() {
    const QString text = content();
    if (text.isEmpty()) {
        dialogs_->information(QStringLiteral("请输入要生成的内容"));
        return false;
    }
    return guarded([&] {
        const int engine = engine1_->isChecked() ? 1 : 2;
        PictureBytes picture;
        if (engine == 1) {
            picture = qr::createQrPicture(text::toGb(text), "Q", 600, 600);
        } else {
            picture = vendorEncode(text::toGb(text), std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                dialogs_->information(QStringLiteral("生成引擎2未能生成二维码"));
                return false;
            }
        }
        drawResult(canvas(), picture, engine, logoCheck_->isChecked(), logoSlider_->value());
        canvas_->update();
        checkCanvas();
        return true;
    });
}

std::optional<QRect> MainWindow::logoOnPicture(int side) const {
    if (!logoCheck_->isChecked()) return std::nullopt;
    const QRect square = logoSquare(kCanvasSide / 2.0, logoSlider_->value());
    const double f = static_cast<double>(side) / kCanvasSide;
    return QRect(QPoint(static_cast<int>(square.left() * f), static_cast<int>(square.top() * f)),
                 QSize(static_cast<int>(std::ceil(square.width() * f)), static_cast<int>(std::ceil(square.height() * f))));
}

void MainWindow::checkCanvas() {
    statusLine_->setText(checkPicture(canvas(), content(), logoOnPicture(kCanvasSide)).warning());
}

void MainWindow::checkSaved(const QByteArray& bytes) {
    const QImage picture = QImage::fromData(bytes);
    const SymbolCheck check = checkPicture(picture, content(), logoOnPicture(picture.width()));
    QString warning = check.warning();
    // The saved picture's verdict replaces the canvas's; it names the file.
    if (!warning.isEmpty() && !check.reads)
        warning = QStringLiteral("注意：保存的图片可能无法扫描") + warning.mid(warning.indexOf(QStringLiteral("（")));
    statusLine_->setText(warning);
}

void MainWindow::generateAndMaybeSave() {
    if (generateSymbol() && autoSaveCheck_->isChecked())
        autoSave(canvas(), *dialogs_, [this](const QByteArray& bytes) { checkSaved(bytes); });
}

void MainWindow::saveWithDialog() {
    ::saveWithDialog(canvas(), *dialogs_, [this](const QByteArray& bytes) { checkSaved(bytes); });
}

void MainWindow::showRecognised(const QString& text) {
    setContent(text);
    generateSymbol();
}

void MainWindow::recognizeFromFile() {
    const QString path = dialogs_->openFile(desktopFolder());
    if (path.isEmpty()) {
        dialogs_->information(QStringLiteral("请输入保存名字"));
        return;
    }
    const bool recognised = guarded([&] {
        setContent(RecognizeFile(path));
        return true;
    });
    if (recognised) generateSymbol();
}

void MainWindow::recognizeDropped(const QString& dropped) {
    const bool drawn = guarded([&] {
        setContent(RecognizeFile(dropped));
        return true;
    }) && generateSymbol();
    if (drawn && autoSaveCheck_->isChecked())
        autoSave(canvas(), *dialogs_, [this](const QByteArray& bytes) { checkSaved(bytes); });
}

void MainWindow::showCameraSymbol(const QString& text) {
    setContent(text);
    if (generateSymbol() && autoSaveCheck_->isChecked())
        autoSave(canvas(), *dialogs_, [this](const QByteArray& bytes) { checkSaved(bytes); });
}

CameraWindow* MainWindow::openCameraWindow() {
    if (!cameraWindow_) {
        cameraWindow_ = new CameraWindow(this);
        connect(cameraWindow_, &CameraWindow::chosen, this, &MainWindow::showCameraSymbol);
    }
    cameraWindow_->show();
    cameraWindow_->raise();
    cameraWindow_->activateWindow();
    return cameraWindow_;
}

void MainWindow::chooseLogo() {
    const QString path = dialogs_->chooseFolder(QStringLiteral("选择logo文件"), true);
    if (path.isEmpty() || !files::exists(path.toStdString()) || files::isDirectory(path.toStdString())) {
        dialogs_->information(QStringLiteral("未选择文件"));
        return;
    }
    storeSetting(QStringLiteral("logo地址"), path);
}

void MainWindow::onLogoSizeChanged(int value) {
    storeSetting(QStringLiteral("logo大小"), QString::number(value));
    choice_.setLogoSize(value);
    previewLogo(canvas(), logoCheck_->isChecked(), value);
    canvas_->update();
    if (logoCheck_->isChecked()) statusLine_->clear(); // the canvas shows the logo alone
}

void MainWindow::startCapture() {
    auto* capture = new CaptureWindow(*dialogs_);
    connect(capture, &CaptureWindow::recognised, this, &MainWindow::showRecognised);
    connect(capture, &CaptureWindow::finished, this, [this] { show(); });
    hide();
    capture->start();
}

void MainWindow::copySymbol() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    canvas().save(&buffer, "PNG");
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    mime->setText(content());
    QGuiApplication::clipboard()->setMimeData(mime);
}

void MainWindow::recognizeClipboard() {
    const ClipboardPicture picture = pictureFromClipboard();
    if (!picture.ok()) {
        dialogs_->information(picture.message());
        return;
    }
    recognizeDropped(picture.path());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The content box takes Ctrl+C for itself even with nothing selected; then
    // it is the window's: copy the symbol.
    if (watched == contentEdit_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_C) && !contentEdit_->textCursor().hasSelection()) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::openSettings() {
    SettingsWindow settings(*dialogs_, this);
    settings.exec();
}

void MainWindow::openBatchRecognize() {
    if (!batchRecognizeWindow_) batchRecognizeWindow_ = new BatchRecognizeWindow(*dialogs_, choice_, this);
    batchRecognizeWindow_->show();
    batchRecognizeWindow_->raise();
}

void MainWindow::openBatchGenerate() {
    if (!batchGenerateWindow_) batchGenerateWindow_ = new BatchGenerateWindow(*dialogs_, choice_, this);
    batchGenerateWindow_->show();
    batchGenerateWindow_->raise();
}

void MainWindow::dropFiles(const QStringList& paths, const QPoint& windowPos) {
    if (paths.isEmpty()) return;
    const QString dropped = droppedText(paths);
    const QRect logoArea(logoGroup_->mapTo(this, QPoint(0, 0)), logoGroup_->size());
    if (logoArea.contains(windowPos)) {
        storeSetting(QStringLiteral("logo地址"), dropped);
        return;
    }
    recognizeDropped(dropped);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    dropFiles(droppedPaths(event->mimeData()), event->position().toPoint());
}
