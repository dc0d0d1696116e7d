#include "MainWindow.h"

#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "CameraModule.h"
#include "Capacity.h"
#include "CaptureWindow.h"
#include "ClipboardPicture.h"
#include "EncoderError.h"
#include "Files.h"
#include "History.h"
#include "ImageFiles.h"
#include "Language.h"
#include "Paths.h"
#include "QrEncoder.h"
#include "Reasons.h"
#include "Recognizer.h"
#include "SettingsStore.h"
#include "SettingsWindow.h"
#include "SvgWriter.h"
#include "SymbolOptionsDialog.h"
#include "Startup.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QActionGroup>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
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

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                    const QString& description) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setAccessibleName(caption);
    b->setAccessibleDescription(description);
    return b;
}

// A count with thousands grouped, as "3,378".
QString grouped(size_t n) { return QLocale(QLocale::English).toString(static_cast<qulonglong>(n)); }

// Engine 1 always encodes at level Q in this window.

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
    if (settingsStored) options_ = SymbolOptions::load();
    // Said once the window is up, not before it.
    if (!settingsStored) QTimer::singleShot(0, this, &MainWindow::reportSettingsNotStored);
    setAcceptDrops(true);
    // F10, and Alt pressed and released alone, open the first menu; the window
    // watches its own keys for Alt, since what a style does with Alt varies.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &MainWindow::openMenuBar);
    QCoreApplication::instance()->installEventFilter(this);
    contentEdit_->setFocus();
    move(50, 50);
    // The controls end at y 578 of the client area, the status line at 618;
    // below the menu bar.
    setFixedSize(435, menuBar()->sizeHint().height() + 626);
    setUpHistory(); // puts the content line above the status line: 26 pixels more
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
    canvas_->setAccessibleName(tr("二维码画板"));
    canvas_->setAccessibleDescription(tr("显示生成的二维码和logo"));

    auto* contentLabel = new QLabel(tr("二维码内容"), central);
    contentLabel->setObjectName("标签2");
    contentLabel->setGeometry(168, 419, 80, 24);
    contentEdit_ = new QPlainTextEdit(central);
    contentEdit_->setObjectName("编辑框1");
    contentEdit_->setGeometry(166, 443, 242, 65);
    contentEdit_->setAcceptDrops(false); // files dropped here are recognised by the window
    contentEdit_->setAccessibleName(tr("二维码内容"));
    contentEdit_->setAccessibleDescription(tr("要生成二维码的文字；Ctrl+Enter 生成，Ctrl+Tab 输入制表符"));
    contentLabel->setAccessibleName(tr("二维码内容"));
    // Tab leaves the box, as in every other control; Ctrl+Tab types a tab.
    contentEdit_->setTabChangesFocus(true);
    connect(contentEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (settingContent_) return;
        exactContent_.reset(); // the user's own text from now on
        showByteCount();
    });
    contentEdit_->installEventFilter(this); // Ctrl+C without a selection copies the symbol; Ctrl+Tab
    autoSaveCheck_ = new QCheckBox(tr("自动保存默认位置"), central);
    autoSaveCheck_->setObjectName("选择框2");
    autoSaveCheck_->setGeometry(296, 418, 120, 24);
    autoSaveCheck_->setAccessibleName(tr("自动保存默认位置"));
    autoSaveCheck_->setAccessibleDescription(tr("生成后自动保存到 设置 > 默认保存位置 中的文件夹"));
    // Below every control, so that nothing above moves: two lines for the
    // self-check's warning on the symbol drawn or saved.
    statusLine_ = new QLabel(central);
    statusLine_->setObjectName("状态行");
    statusLine_->setGeometry(14, 584, 407, 34);
    statusLine_->setWordWrap(true);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its name is its text, so that a screen reader says each new message.
    statusLine_->setAccessibleDescription(tr("状态行"));
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* recognize =
        button(central, "按钮3", tr("识别"), {166, 516, 50, 24}, tr("识别图片文件中的二维码（Ctrl+O）"));
    connect(recognize, &QPushButton::clicked, this, &MainWindow::recognizeFromFile);
    auto* capture = button(central, "按钮5", tr("截图识别"), {227, 516, 56, 24},
                           tr("在屏幕上拖出矩形，识别其中的二维码"));
    connect(capture, &QPushButton::clicked, this, &MainWindow::startCapture);
    auto* generate = button(central, "按钮2", tr("生成"), {295, 516, 50, 24}, tr("生成二维码（Ctrl+Enter）"));
    connect(generate, &QPushButton::clicked, this, &MainWindow::generateAndMaybeSave);
    auto* save = button(central, "按钮4", tr("保存"), {359, 516, 50, 24}, tr("把二维码保存为图片（Ctrl+S）"));
    connect(save, &QPushButton::clicked, this, &MainWindow::saveWithDialog);

    auto* engineGroup = new QGroupBox(central);
    engineGroup->setObjectName("分组框2");
    engineGroup->setGeometry(168, 542, 240, 36);
    engine1_ = new QRadioButton(tr("生成引擎1"), engineGroup);
    engine1_->setObjectName("单选框1");
    engine1_->setGeometry(31, 9, 80, 24);
    engine2_ = new QRadioButton(tr("生成引擎2"), engineGroup);
    engine2_->setObjectName("单选框2");
    engine2_->setGeometry(135, 9, 81, 24);
    engineGroup->setAccessibleName(tr("生成引擎"));
    engine1_->setAccessibleName(tr("生成引擎1"));
    engine1_->setAccessibleDescription(tr("程序自己的编码器，Q 级纠错"));
    engine2_->setAccessibleName(tr("生成引擎2"));
    engine2_->setAccessibleDescription(tr("编码库，只编码前 120 字节"));
    connect(engine1_, &QRadioButton::clicked, this, [this] {
        storeSetting(QStringLiteral("生成引擎"), engine1_->isChecked() ? "1" : "2");
        choice_.setEngine(engine1_->isChecked() ? 1 : 2);
        if (countShown_) showByteCount();
    });
    connect(engine2_, &QRadioButton::clicked, this, [this] {
        storeSetting(QStringLiteral("生成引擎"), engine2_->isChecked() ? "2" : "1");
        choice_.setEngine(engine2_->isChecked() ? 2 : 1);
        if (countShown_) showByteCount();
    });

    logoGroup_ = new QGroupBox(central);
    logoGroup_->setObjectName("分组框1");
    logoGroup_->setGeometry(14, 428, 128, 150);
    logoCheck_ = new QCheckBox(tr("生成logo二维码"), logoGroup_);
    logoCheck_->setObjectName("选择框1");
    logoCheck_->setGeometry(13, 20, 104, 24);
    logoGroup_->setAccessibleName(tr("logo"));
    logoCheck_->setAccessibleName(tr("生成logo二维码"));
    logoCheck_->setAccessibleDescription(tr("在二维码中央画上logo"));
    connect(logoCheck_, &QCheckBox::clicked, this, [this](bool checked) {
        storeSetting(QStringLiteral("生成logo"), checked ? QStringLiteral("真") : QStringLiteral("假"));
        choice_.setLogoOn(checked);
    });
    logoSlider_ = new QSlider(Qt::Horizontal, logoGroup_);
    logoSlider_->setObjectName("滑块条1");
    logoSlider_->setGeometry(1, 50, 120, 35);
    logoSlider_->setRange(40, 100);
    logoSlider_->setAccessibleName(tr("logo大小"));
    logoSlider_->setAccessibleDescription(tr("logo的边长，40 到 100 像素"));
    connect(logoSlider_, &QSlider::valueChanged, this, &MainWindow::onLogoSizeChanged);
    auto* sizeLabel = new QLabel(tr("大小调节"), logoGroup_);
    sizeLabel->setObjectName("标签1");
    sizeLabel->setGeometry(37, 85, 56, 24);
    sizeLabel->setAccessibleName(tr("大小调节"));
    auto* upload = button(logoGroup_, "按钮1", tr("上传logo文件"), {15, 114, 100, 24},
                          tr("选择logo图片文件；也可以把图片拖到这一组上"));
    connect(upload, &QPushButton::clicked, this, &MainWindow::chooseLogo);

    // Focus moves as the eye reads: the content and its actions on the right,
    // then the logo group on the left.
    QWidget* order[] = {contentEdit_, autoSaveCheck_, recognize, capture, generate, save, engine1_, engine2_,
                        logoCheck_, logoSlider_, upload};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void MainWindow::buildMenus() {
    // The menus' captions hold no Latin letter for a mnemonic: F10 or Alt opens
    // the first menu, the arrow keys go on from there. The window's own
    // actions carry their shortcuts, shown in the menus.
    QMenu* advanced = menuBar()->addMenu(tr("高级"));
    QAction* recognize = advanced->addAction(tr("识别二维码"));
    recognize->setObjectName("识别二维码");
    recognize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(recognize, &QAction::triggered, this, &MainWindow::recognizeFromFile);
    connect(advanced->addAction(tr("批量识别")), &QAction::triggered, this, &MainWindow::openBatchRecognize);
    advanced->addSeparator();
    connect(advanced->addAction(tr("生成二维码")), &QAction::triggered, this, [this] {
        if (generateSymbol()) recordGenerated();
    });
    QAction* more = advanced->addAction(tr("更多生成选项…"));
    more->setObjectName("更多生成选项");
    connect(more, &QAction::triggered, this, &MainWindow::openSymbolOptions);
    QMenu* batch = advanced->addMenu(tr("批量生成"));
    connect(batch->addAction(tr("扫描二维码")), &QAction::triggered, this, &MainWindow::openBatchRecognize);
    connect(batch->addAction(tr("从文本")), &QAction::triggered, this, &MainWindow::openBatchGenerate);
    advanced->addSeparator();
    QAction* copy = advanced->addAction(tr("复制二维码"));
    copy->setObjectName("复制二维码");
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copy, &QAction::triggered, this, &MainWindow::copySymbol);
    // Ctrl+V reaches the window only when the content box, which pastes text, does
    // not have focus; Ctrl+Shift+V works anywhere in the window.
    QAction* paste = advanced->addAction(tr("识别剪贴板图片"));
    paste->setObjectName("识别剪贴板图片");
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_V)});
    connect(paste, &QAction::triggered, this, &MainWindow::recognizeClipboard);
    QAction* camera = advanced->addAction(tr("摄像头识别"));
    camera->setObjectName("摄像头识别");
    camera->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(camera, &QAction::triggered, this, &MainWindow::openCameraWindow);
    advanced->addSeparator();
    // The buttons 生成 (with the automatic save when it is checked) and 保存.
    QAction* generate = advanced->addAction(tr("生成"));
    generate->setObjectName("生成");
    generate->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(generate, &QAction::triggered, this, &MainWindow::generateAndMaybeSave);
    QAction* save = advanced->addAction(tr("保存"));
    save->setObjectName("保存");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &MainWindow::saveWithDialog);
    QMenu* settings = menuBar()->addMenu(tr("设置"));
    // "上传&logo" shows as "上传logo", with L as its key inside the menu.
    QAction* logo = settings->addAction(tr("上传&logo"));
    logo->setObjectName("上传logo");
    connect(logo, &QAction::triggered, this, &MainWindow::chooseLogo);
    QAction* where = settings->addAction(tr("默认保存位置"));
    where->setObjectName("默认保存位置");
    connect(where, &QAction::triggered, this, &MainWindow::openSettings);
    addHistoryMenus(advanced, settings);
    buildLanguageMenu(settings);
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

void MainWindow::buildLanguageMenu(QMenu* settings) {
    // 设置 > 语言: the locale's language, or Chinese or English whatever it is;
    // remembered in config.ini and used from the next start on.
    QMenu* menu = settings->addMenu(tr("语言"));
    menu->setObjectName("语言");
    auto* group = new QActionGroup(menu);
    const language::Choice stored =
        language::choiceFromSetting(SettingsStore::read(QString::fromUtf8(kLanguageKey)));
    const std::pair<language::Choice, QString> choices[] = {
        {language::Choice::System, tr("跟随系统")},
        // Each language's name in itself, so that it can be found in either.
        {language::Choice::Chinese, QStringLiteral("中文")},
        {language::Choice::English, QStringLiteral("English")},
    };
    for (const auto& [choice, caption] : choices) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(language::settingFromChoice(choice));
        action->setCheckable(true);
        action->setChecked(choice == stored);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { chooseLanguage(choice); });
    }
}

void MainWindow::chooseLanguage(language::Choice choice) {
    const QString value = language::settingFromChoice(choice);
    if (SettingsStore::read(QString::fromUtf8(kLanguageKey)) == value) return;
    storeSetting(QString::fromUtf8(kLanguageKey), value);
    const bool english = choice == language::Choice::English ||
                         (choice == language::Choice::System && language::localeIsEnglish());
    if (english == language::english()) return;
    // Both languages, since the window still speaks the old one.
    say(english ? QStringLiteral("The interface will be in English from the next start.")
                : QStringLiteral("下次启动时界面将使用中文。"),
        Tone::Plain);
}

void MainWindow::reportSettingsNotStored() {
    if (settingsNotStoredSaid_) return;
    settingsNotStoredSaid_ = true;
    const std::string path = SettingsStore::path().toStdString();
    const QString why = reasons::notWritable(path);
    dialogs_->information(
        tr("无法保存设置：%1%2\n本次运行中更改的设置在下次启动时不会保留。")
            .arg(QString::fromStdString(path), why.isEmpty() ? QString() : tr("（%1）").arg(why)));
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
        dialogs_->information(tr("请输入要生成的内容"));
        return false;
    }
    const int engine = engine1_->isChecked() ? 1 : 2;
    const std::string gb = text::toGb(text);
    PictureBytes picture;
    std::optional<qr::ByteMatrix> styled;
    const std::string level(1, options_.level.toLatin1());
    QString encoded = text;
    QStringList notes;
    try {
        if (engine == 1 && !options_.isDefault()) {
            styled = qr::encodeSymbol(gb, level).matrix;
        } else if (engine == 1) {
            picture = qr::createQrPicture(gb, "Q", 600, 600);
        } else {
            picture = vendorEncode(gb, std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                dialogs_->information(tr("生成引擎2未能生成二维码"));
                return false;
            }
            if (gb.size() > kVendorMaxBytes) {
                // What the library encoded, and what its symbol is checked against.
                encoded = text::fromGb(cutText(gb, kVendorMaxBytes));
                notes << tr("引擎2只编码了前 %1 字节（内容共 %2 字节）")
                             .arg(kVendorMaxBytes)
                             .arg(grouped(gb.size()));
            }
        }
    } catch (const qr::EncoderAbort&) {
        // The report box has been shown; the canvas keeps the symbol it had.
        const auto [count, capacity] = qr::textSize(gb, level);
        const QString keep = canvasHoldsSymbol() ? tr("画板上仍是上一个二维码。") : QString();
        if (count > capacity)
            say(tr("内容过长：%1 字节，生成引擎1 %3 级最多 %2 字节。")
                        .arg(grouped(count), grouped(capacity), QString::fromStdString(level)) +
                    keep,
                Tone::Warning);
        else if (text.trimmed().isEmpty())
            say(tr("未能生成：内容只有空白字符。") + keep, Tone::Warning);
        else
            say(tr("未能生成：编码器报告了错误。") + keep, Tone::Warning);
        return false;
    } catch (const LibraryUnavailable& e) {
        dialogs_->information(QString::fromUtf8(e.what()));
        return false;
    }
    symbol_ = std::move(picture);
    styled_ = std::move(styled);
    styledLevel_ = options_.level;
    symbolEngine_ = engine;
    encoded_ = encoded;
    drawSymbol(logoSlider_->value());
    symbolNote_ = notes.value(0);
    const QString verdict = canvasVerdict();
    if (logoCheck_->isChecked() && notes.size() + !verdict.isEmpty() < 2) {
        // A logo that was not drawn is said, not left to be noticed.
        const QString logo = SettingsStore::read(QStringLiteral("logo地址"));
        if (logo.isEmpty() || logo == QStringLiteral("空"))
            notes << tr("未画logo：还没有选择logo文件（设置 > 上传logo）");
        else if (const QString problem = logoFileProblem(logo); !problem.isEmpty())
            notes << fitted(tr("未画logo（%1）：").arg(problem), logo);
    }
    if (!verdict.isEmpty()) notes << verdict;
    describeCanvas(verdict);
    say(notes, notes.isEmpty() ? Tone::Plain : Tone::Warning);
    return true;
}

std::optional<QRect> MainWindow::logoOnPicture(int side) const {
    if (!logoCheck_->isChecked()) return std::nullopt;
    const QRect square = logoSquare(kCanvasSide / 2.0, logoSlider_->value());
    const double f = static_cast<double>(side) / kCanvasSide;
    return QRect(QPoint(static_cast<int>(square.left() * f), static_cast<int>(square.top() * f)),
                 QSize(static_cast<int>(std::ceil(square.width() * f)), static_cast<int>(std::ceil(square.height() * f))));
}

QImage MainWindow::logoAt(int s) const {
    if (!logoCheck_->isChecked()) return {};
    return loadLogoFile(SettingsStore::read(QStringLiteral("logo地址")), s);
}

void MainWindow::drawSymbol(int s) {
    if (!styled_) {
        drawResult(canvas(), symbol_, symbolEngine_, logoAt(s), s);
        canvas_->update();
        return;
    }
    // The symbol in the options, as large as the canvas holds it with its
    // caption, on white; the logo at the same share of the symbol as on the
    // plain canvas.
    SymbolStyle style = options_.style(encoded_);
    style.logo = logoAt(s);
    style.logoShare = static_cast<double>(s) / kCanvasSide;
    SymbolLayout layout = layoutSymbol(styled_->width(), style, kCanvasSide, true);
    if (layout.size().height() > kCanvasSide)
        layout = layoutSymbol(styled_->width(), style,
                              std::floor(kCanvasSide * kCanvasSide / layout.size().height()), true);
    const QPointF origin(std::floor((kCanvasSide - layout.size().width()) / 2),
                         std::floor((kCanvasSide - layout.size().height()) / 2));
    {
        QPainter p(&canvas());
        p.fillRect(QRect(0, 0, kCanvasSide, kCanvasSide), Qt::white);
        paintSymbol(p, *styled_, style, layout, origin);
    }
    canvas_->update();
    SymbolLayout placed = layout;
    placed.square.translate(origin);
    placed.logo.translate(origin);
    styledVerdict_ = checkStyledPicture(canvas(), placed, style, text::toGb(encoded_), styledLevel_.toLatin1()).warning();
}

std::optional<QByteArray> MainWindow::styledFile(const QString& name) {
    savedCheck_.reset();
    const std::optional<SymbolFormat> format = formatOfName(name);
    const bool vector = format == SymbolFormat::Svg || format == SymbolFormat::Pdf;
    if (!styled_ && !vector) return std::nullopt; // the canvas as it is
    if (symbolEngine_ != 1) return QByteArray();  // engine 2's symbol is a picture only: 保存失败
    const std::string gb = text::toGb(encoded_);
    qr::ByteMatrix matrix;
    try {
        matrix = styled_ ? *styled_ : qr::encodeSymbol(gb, "Q").matrix;
    } catch (const qr::EncoderAbort&) {
        return QByteArray();
    }
    const int s = logoSlider_->value();
    SymbolStyle style = styled_ ? options_.style(encoded_) : SymbolStyle{};
    style.logo = logoAt(s);
    style.logoShare = static_cast<double>(s) / kCanvasSide;
    const PrintSize size = styled_ ? options_.printSize() : PrintSize{450, 0, 300};
    QByteArray bytes;
    if (format == SymbolFormat::Svg) {
        SvgStyle look;
        look.dark = colourName(style.dark).toStdString();
        look.light = style.transparent() ? std::string() : colourName(style.light).toStdString();
        look.caption = style.caption.toStdString();
        look.captionFamily = style.captionFamily.toStdString();
        look.captionSize = style.captionSize;
        look.millimetres = size.millimetres;
        if (!style.logo.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            style.logo.save(&buffer, "PNG");
            look.logoPngBase64 = png.toBase64().toStdString();
            look.logoShare = style.logoShare;
        }
        bytes = QByteArray::fromStdString(svgOfMatrix(matrix, style.margin, size.sidePixels(), look));
    } else {
        bytes = symbolFile(matrix, style, size, format.value_or(SymbolFormat::Jpeg), options_.page);
    }
    // What a reader meets: the picture as written, an SVG or a PDF as it shows
    // at its pixel size.
    const QImage shown = vector ? symbolImage(matrix, style, size) : QImage::fromData(bytes);
    if (!shown.isNull())
        savedCheck_ = checkStyledPicture(shown, layoutSymbol(matrix.width(), style, size.sidePixels(), true), style,
                                         gb, styled_ ? styledLevel_.toLatin1() : 'Q');
    return bytes;
}

void MainWindow::openSymbolOptions() {
    SymbolOptionsDialog dialog(options_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    setSymbolOptions(dialog.options());
}

void MainWindow::setSymbolOptions(const SymbolOptions& options) {
    options_ = options;
    options_.store();
    // The symbol on the canvas in the new options.
    if (symbolEngine_ == 1 && generateSymbol()) recordGenerated();
}

void MainWindow::describeCanvas(const QString& verdict) {
    // What a screen reader says of the canvas: the symbol's content (its start,
    // as the list of a reader shows a long text) and the self-check's warning.
    constexpr int kShown = 200;
    QString shown = encoded_.left(kShown);
    if (encoded_.size() > kShown) shown += QStringLiteral("…");
    QString description = logoOnPicture(kCanvasSide) ? tr("带logo的二维码，内容：%1").arg(shown)
                                                     : tr("二维码，内容：%1").arg(shown);
    if (!verdict.isEmpty()) description += '\n' + verdict;
    canvas_->setAccessibleDescription(description);
}

QString MainWindow::canvasVerdict() const {
    if (styled_) return styledVerdict_;
    return checkPicture(canvas_->image(), encoded_, logoOnPicture(kCanvasSide)).warning();
}

void MainWindow::checkSaved(const QByteArray& bytes, const QString& path) {
    SymbolCheck check;
    if (savedCheck_) {
        check = *savedCheck_;
        savedCheck_.reset();
    } else {
        const QImage picture = QImage::fromData(bytes);
        check = checkPicture(picture, encoded_, logoOnPicture(picture.width()));
    }
    QString warning = check.warning();
    // The saved picture's verdict replaces the canvas's; it names the file.
    if (!warning.isEmpty() && !check.passes())
        warning = tr("注意：保存的图片可能无法扫描（%1）").arg(check.reason());
    QStringList lines{fitted(tr("已保存："), path)};
    if (!warning.isEmpty())
        lines << warning;
    else if (!symbolNote_.isEmpty())
        lines << symbolNote_; // still true of the picture written
    say(lines, lines.size() > 1 ? Tone::Warning : Tone::Plain);
    statusLine_->setToolTip(tr("已保存：") + path);
}

void MainWindow::say(const QStringList& lines, Tone tone) {
    countShown_ = false;
    statusLine_->setText(lines.join('\n'));
    statusLine_->setToolTip(QString());
    statusLine_->setStyleSheet(tone == Tone::Warning ? QStringLiteral("color: #b00000") : QString());
}

QString MainWindow::statusText() const { return statusLine_->text(); }

QString MainWindow::fitted(const QString& prefix, const QString& path) const {
    const QFontMetrics metrics(statusLine_->font());
    const int room = statusLine_->width() - metrics.horizontalAdvance(prefix) - 4;
    return prefix + metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 40));
}

void MainWindow::showByteCount() {
    const QString text = content();
    if (text.isEmpty()) {
        say(QString(), Tone::Plain);
        return;
    }
    const std::string gb = text::toGb(text);
    QString line;
    bool over = false;
    if (engine1_->isChecked()) {
        const std::string level(1, options_.isDefault() ? 'Q' : options_.level.toLatin1());
        const auto [count, capacity] = qr::textSize(gb, level);
        over = count > capacity;
        line = tr("%1 / %2 字节").arg(grouped(count), grouped(capacity));
        if (over) line = tr("内容过长：%1（生成引擎1 %2 级）").arg(line, QString::fromStdString(level));
    } else {
        over = gb.size() > kVendorMaxBytes;
        line = tr("%1 / %2 字节").arg(grouped(gb.size()), grouped(kVendorMaxBytes));
        if (over) line += tr("：引擎2只编码前 %1 字节").arg(kVendorMaxBytes);
    }
    say(line, over ? Tone::Warning : Tone::Plain);
    countShown_ = true;
}

void MainWindow::autoSaveCanvas() {
    if (!canvasHoldsSymbol()) {
        say(tr("画板上没有二维码，没有自动保存。"), Tone::Warning);
        return;
    }
    QByteArray written;
    savedCheck_.reset();
    const QString path = autoSave(canvas(), SettingsStore::read(QStringLiteral("默认保存路径")),
                                  SettingsStore::read(QStringLiteral("默认保存文件名")), *dialogs_,
                                  [&](const QByteArray& bytes) { written = bytes; });
    if (!path.isEmpty()) checkSaved(written, path);
}

void MainWindow::generateAndMaybeSave() {
    if (!generateSymbol()) return;
    recordGenerated();
    if (autoSaveCheck_->isChecked()) autoSaveCanvas();
}

void MainWindow::saveWithDialog() {
    // A canvas without a symbol (the grey start, a logo preview) is nothing to save.
    if (!canvasHoldsSymbol()) {
        say(tr("画板上还没有二维码：请先输入内容并生成，再保存。"), Tone::Warning);
        return;
    }
    QByteArray written;
    const QString path = ::saveWithDialog(
        canvas(), *dialogs_, [&](const QByteArray& bytes) { written = bytes; },
        [this](const QString& name) { return styledFile(name); });
    if (!path.isEmpty()) checkSaved(written, path);
}

void MainWindow::showRecognised(const QString& text) {
    setContent(text);
    recordRecognised(QStringLiteral("截图"));
    generateSymbol();
}

void MainWindow::showRecognitionFailure(const QString& message) {
    say(message.isEmpty() ? tr("未能识别二维码。") : message, Tone::Warning);
}

bool MainWindow::recognizeAndShow(const QString& path) {
    std::optional<Recognition> result;
    guarded([&] {
        result = recognizeFile(path);
        return true;
    });
    if (!result) return false;
    // The code, not the text, tells a symbol's content from the decoder's message.
    if (result->code < 1) {
        showRecognitionFailure(result->text);
        return false;
    }
    setContent(result->text);
    recordRecognised(recognitionSource_.isEmpty() ? path : recognitionSource_);
    return generateSymbol();
}

void MainWindow::recognizeFromFile() {
    const QString path = dialogs_->openFile(desktopFolder());
    if (path.isEmpty()) {
        dialogs_->information(tr("请输入保存名字"));
        return;
    }
    recognizeAndShow(path);
}

void MainWindow::recognizeDropped(const QString& dropped) {
    if (recognizeAndShow(dropped) && autoSaveCheck_->isChecked()) autoSaveCanvas();
}

void MainWindow::showCameraSymbol(const QString& text) {
    setContent(text);
    recordRecognised(QStringLiteral("摄像头"));
    if (generateSymbol() && autoSaveCheck_->isChecked()) autoSaveCanvas();
}

QWidget* MainWindow::openCameraWindow() {
    if (!cameraWindow_) {
        QString why;
        cameraWindow_ = camera_module::newWindow(
            this, [this](const QString& text) { showCameraSymbol(text); }, &why);
        if (!cameraWindow_) {
            say({why}, Tone::Warning);
            return nullptr;
        }
    }
    cameraWindow_->show();
    cameraWindow_->raise();
    cameraWindow_->activateWindow();
    return cameraWindow_;
}

void MainWindow::chooseLogo() {
    const QString path = dialogs_->chooseFolder(tr("选择logo文件"), true);
    if (path.isEmpty() || !files::exists(path.toStdString()) || files::isDirectory(path.toStdString())) {
        dialogs_->information(tr("未选择文件"));
        return;
    }
    useLogo(path);
}

void MainWindow::useLogo(const QString& path) {
    const QString problem = logoFileProblem(path);
    if (!problem.isEmpty()) {
        // Stored, it would draw no logo from the next generation on, without a word.
        say({fitted(tr("未使用此logo："), path), tr("原因：%1").arg(problem)}, Tone::Warning);
        statusLine_->setToolTip(path);
        return;
    }
    storeSetting(QStringLiteral("logo地址"), path);
    say(fitted(tr("logo："), path), Tone::Plain);
    statusLine_->setToolTip(path);
}

void MainWindow::onLogoSizeChanged(int value) {
    storeSetting(QStringLiteral("logo大小"), QString::number(value));
    choice_.setLogoSize(value);
    if (!logoCheck_->isChecked()) return; // the canvas stays as it is
    if (canvasHoldsSymbol()) {
        // The symbol drawn again with the logo at its new side: what a save writes.
        drawSymbol(value);
        QStringList lines;
        if (!symbolNote_.isEmpty()) lines << symbolNote_;
        const QString verdict = canvasVerdict();
        if (!verdict.isEmpty()) lines << verdict;
        describeCanvas(verdict);
        say(lines, lines.isEmpty() ? Tone::Plain : Tone::Warning);
    } else {
        previewLogo(canvas(), logoAt(value), value); // no symbol yet: the logo alone, which is never saved
        canvas_->update();
    }
}

void MainWindow::startCapture() {
    auto* capture = new CaptureWindow(*dialogs_);
    connect(capture, &CaptureWindow::recognised, this, &MainWindow::showRecognised);
    connect(capture, &CaptureWindow::failed, this, &MainWindow::showRecognitionFailure);
    connect(capture, &CaptureWindow::finished, this, [this] { show(); });
    hide();
    capture->start();
}

void MainWindow::copySymbol() {
    if (!canvasHoldsSymbol()) {
        say(tr("画板上还没有二维码，没有复制。"), Tone::Warning);
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    canvas().save(&buffer, "PNG");
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    mime->setText(content());
    QGuiApplication::clipboard()->setMimeData(mime);
    say(tr("已复制"), Tone::Plain);
}

void MainWindow::recognizeClipboard() {
    const ClipboardPicture picture = pictureFromClipboard();
    if (!picture.ok()) {
        dialogs_->information(picture.message());
        return;
    }
    recognitionSource_ = QStringLiteral("剪贴板");
    recognizeDropped(picture.path());
    recognitionSource_.clear();
}

void MainWindow::openMenuBar() {
    const QList<QAction*> menus = menuBar()->actions();
    if (menus.isEmpty()) return;
    activateWindow();
    menuBar()->setFocus(Qt::MenuBarFocusReason);
    menuBar()->setActiveAction(menus.first());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Alt pressed and released with no other key in between, in this window.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && !key->isAutoRepeat()) {
            const bool alt = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            if (type != QEvent::KeyRelease) {
                altAlone_ = alt; // any other key makes it a combination
            } else if (alt && altAlone_) {
                altAlone_ = false;
                // Whatever the style does with Alt (some highlight the menu bar,
                // some nothing), the first menu opens, as F10 opens it.
                QTimer::singleShot(0, this, &MainWindow::openMenuBar);
            }
        }
    } else if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        altAlone_ = false;
    }
    // Ctrl+Tab types the tab character that Tab no longer does.
    if (watched == contentEdit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            contentEdit_->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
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
        if (paths.size() > 1) {
            say(tr("未使用logo：一次只能拖入一个logo文件。"), Tone::Warning);
            return;
        }
        useLogo(dropped);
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
