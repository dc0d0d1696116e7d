#pragma once
// The start window: type a text, pick an engine and a logo, generate, see, save;
// recognise from a file, a drop or the screen; open the other windows.

#include "Canvas.h"
#include "Dialogs.h"
#include "Language.h"
#include "RenderChoice.h"
#include "SymbolOptions.h"
#include "ByteMatrix.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

class ContentBar;
class History;
class HistoryWindow;
struct HistoryEntry;
class QAction;
class QCheckBox;
class QMenu;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The 400 x 400 canvas "画板1": shows the picture the drawing routines leave.
class CanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit CanvasWidget(QWidget* parent);
    QImage& image() { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Without dialogs, real boxes and dialogs are used.
    explicit MainWindow(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    Dialogs& dialogs() { return *dialogs_; }
    const RenderChoice& renderChoice() const { return choice_; }
    QImage& canvas() { return canvas_->image(); }
    QString content() const;
    void setContent(const QString& text);

    // Reads the content box and draws its symbol with the selected engine; false
    // when nothing new was drawn (empty content, an encoder report, no picture).
    bool generateSymbol();
    // "生成": generate, then save automatically when that is checked.
    void generateAndMaybeSave();
    void saveWithDialog();
    // Recognise a picture chosen in the open dialog; no automatic save.
    void recognizeFromFile();
    // Recognise the text a drop delivers (one path, or paths each followed by
    // CR LF); saves automatically when checked and a symbol was drawn.
    void recognizeDropped(const QString& dropped);
    // The text of a recognition lands in the box and is drawn again.
    void showRecognised(const QString& text);
    // A recognition that read nothing: the box and the canvas stay as they
    // were, and the message shows in the status line.
    void showRecognitionFailure(const QString& message);
    void chooseLogo();
    void startCapture();
    // "复制二维码": the canvas as it shows (image/png) and the content text.
    void copySymbol();
    // "识别剪贴板图片": the clipboard's picture is recognised as a dropped file
    // is; without a picture, says so.
    void recognizeClipboard();
    void openSettings();
    void openBatchRecognize();
    void openBatchGenerate();
    // 高级 > 更多生成选项…: the options of 生成 and 保存, stored when accepted;
    // the symbol on the canvas is drawn again in them.
    void openSymbolOptions();
    const SymbolOptions& symbolOptions() const { return options_; }
    void setSymbolOptions(const SymbolOptions& options);

    // 高级 > 历史记录 (made at the first call) and 高级 > 生成特殊内容….
    HistoryWindow* openHistory();
    void openSpecialContent();
    History& history() { return *history_; }
    ContentBar& contentBar() { return *contentBar_; }

    // Files dropped at a window position: on the logo group they become the
    // logo (a folder or a file that is no picture is refused, with the reason),
    // elsewhere they are recognised.
    void dropFiles(const QStringList& paths, const QPoint& windowPos);

    // F10 or Alt alone: the first menu opens, for the arrow keys.
    void openMenuBar();
    // The text of the status line below the controls.
    QString statusText() const;
    // Whether the canvas holds a symbol (a save writes only then).
    bool canvasHoldsSymbol() const { return symbolEngine_ != 0; }
    // "摄像头识别": the camera window, opened once and shown again later.
    QWidget* openCameraWindow();
    // A symbol chosen in the camera window: into the box and drawn, saved
    // automatically when that is checked, as a dropped picture is.
    void showCameraSymbol(const QString& text);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a status line reads: a plain report, or a warning in red.
    enum class Tone { Plain, Warning };
    void say(const QStringList& lines, Tone tone);
    void say(const QString& line, Tone tone) { say(QStringList{line}, tone); }
    // "N / M 字节" for the content box, M for the selected engine (level Q).
    void showByteCount();
    // Recognition of a file (a path, or the joined text of a drop): true when
    // a symbol of its text was drawn.
    bool recognizeAndShow(const QString& path);
    // The automatic save of the canvas, when it holds a symbol.
    void autoSaveCanvas();
    // The logo setting := path when it names a picture; otherwise the status
    // line says why it is not used.
    void useLogo(const QString& path);
    // A path cut in its middle so that `prefix + path` fits one status line.
    QString fitted(const QString& prefix, const QString& path) const;
    QPointer<QWidget> cameraWindow_;
    void buildControls();
    void buildMenus();
    void buildLanguageMenu(QMenu* settings);
    // The canvas's accessible description: the content of the symbol it shows
    // and the self-check's warning (verdict), when there is one.
    void describeCanvas(const QString& verdict);
    // Stores 设置 > 语言; the status line says when the next start changes the language.
    void chooseLanguage(language::Choice choice);
    void applySettings(bool stored);
    // Writes one setting; the first write in this window's life that the file
    // does not keep is said in a box, later ones are not.
    void storeSetting(const QString& key, const QString& value);
    void reportSettingsNotStored();
    void onLogoSizeChanged(int value);
    // Reads back the symbol on the canvas, or a picture file just saved from
    // it, and shows the verdict in the status line ("" when all is well).
    QString canvasVerdict() const;
    void checkSaved(const QByteArray& bytes, const QString& path);
    // The logo square over a picture of the canvas `side` pixels wide, when a logo is drawn.
    std::optional<QRect> logoOnPicture(int side) const;
    // The logo file of the settings at side s, when the logo is on; else null.
    QImage logoAt(int s) const;
    // Draws the symbol held (symbol_, or styled_ in the options) on the canvas
    // with the logo at side s; the verdict of a styled symbol is kept.
    void drawSymbol(int s);
    // The file 保存 writes under name in the options (SVG and PDF always);
    // nothing when the canvas as it is gives it.
    std::optional<QByteArray> styledFile(const QString& name);
    // The history and the content line (MainWindowHistory.cpp).
    void setUpHistory();
    void addHistoryMenus(QMenu* advanced, QMenu* settings);
    void recordGenerated();
    // The content just recognised, unless it is the decoder's "nothing found".
    void recordRecognised(const QString& source);
    void recordEntry(const HistoryEntry& entry);
    // Runs f; an unavailable library is reported and the action abandoned.
    template <typename F> bool guarded(F&& f);

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    RenderChoice choice_;
    CanvasWidget* canvas_ = nullptr;
    QPlainTextEdit* contentEdit_ = nullptr;
    std::optional<QString> exactContent_; // the text last put into the box, until the user edits it
    bool settingContent_ = false;
    QCheckBox* autoSaveCheck_ = nullptr;
    QCheckBox* logoCheck_ = nullptr;
    QSlider* logoSlider_ = nullptr;
    QRadioButton* engine1_ = nullptr;
    QRadioButton* engine2_ = nullptr;
    QGroupBox* logoGroup_ = nullptr;
    QLabel* statusLine_ = nullptr; // below the controls: what the last action did, and why not
    bool countShown_ = false;      // the status line shows the byte count
    bool altAlone_ = false;        // Alt is down and no other key came with it
    // The symbol the canvas shows: the engine's picture, the engine (0: none
    // drawn yet) and the text it carries (for engine 2 the first 120 bytes), so
    // that a move of the logo slider draws it again with the logo's new side.
    PictureBytes symbol_;
    int symbolEngine_ = 0;
    QString encoded_;
    // The symbol in the options of 更多生成选项… (engine 1 while they are not
    // the defaults): its matrix and level; the verdict of its drawing.
    std::optional<qr::ByteMatrix> styled_;
    QChar styledLevel_ = 'Q';
    QString styledVerdict_;
    std::optional<SymbolCheck> savedCheck_; // the check of a styled file just written
    SymbolOptions options_;
    QString symbolNote_; // what the status line said of it ("引擎2只编码了前 120 字节…"), "" for nothing
    QPointer<QWidget> batchRecognizeWindow_;
    QPointer<QWidget> batchGenerateWindow_;
    bool settingsNotStoredSaid_ = false;
    std::unique_ptr<History> history_;
    QPointer<HistoryWindow> historyWindow_;
    ContentBar* contentBar_ = nullptr;
    QAction* historySwitch_ = nullptr;
    QString recognitionSource_; // "剪贴板" while the clipboard's picture is recognised
};
