/*
 * Shows the history in a window: HistoryModel holds a list of entries whose texts are cut to
 * kShownChars, and HistoryWindow puts it in a table with a search box, action buttons and the two
 * history settings. Every action goes through selected(), which reads the chosen row's entry again
 * from the History by id, so copy and put-back use the whole text rather than the cut one. The
 * model is reloaded after each change in the search text, after deleting and after clearing;
 * refresh() keeps the selected entry selected across a reload by matching its id. The History
 * object is borrowed and must outlive the window.
 */
#include "HistoryWindow.h"

#include "Dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct HistoryWindowText {
    Q_DECLARE_TR_FUNCTIONS(HistoryWindowText)
};

} // namespace

// A full reset rather than row inserts, since the list is read again from the store.
void HistoryModel::load(const History& history, const QString& search) {
    beginResetModel();
    entries_ = history.entries(search, -1, kShownChars);
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty value, not a crash.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const HistoryEntry& e = at(index.row());
    // The tooltip is the loaded text, which is already cut to kShownChars.
    if (role == Qt::ToolTipRole && index.column() == 2) return e.text;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0:
        // Stored times are UTC; they are shown in local time.
        return e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 1:
        // Generated entries also show their engine and level, for example engine 1 and level Q.
        if (e.kind == HistoryEntry::Kind::Generated)
            return HistoryWindowText::tr("%1（引擎%2，%3）")
                .arg(kindShown(e.kind))
                .arg(e.engine)
                .arg(e.level);
        return kindShown(e.kind);
    case 2: {
        // One line in the list: line breaks and tabs as blanks.
        QString shown = e.text;
        for (QChar& c : shown)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        return shown;
    }
    case 3:
        // A batch run shows its CSV file after the folder; others show the source through
        // sourceShown(), so the fixed source names are translated.
        return e.csv.isEmpty() ? sourceShown(e.source)
                               : HistoryWindowText::tr("%1（CSV：%2）").arg(e.source, e.csv);
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[] = {
        QT_TRANSLATE_NOOP("HistoryWindowText", "时间"), QT_TRANSLATE_NOOP("HistoryWindowText", "类型"),
        QT_TRANSLATE_NOOP("HistoryWindowText", "内容"), QT_TRANSLATE_NOOP("HistoryWindowText", "来源")};
    // Only the four columns have titles; other sections and vertical headers get nothing.
    return section >= 0 && section < 4 ? HistoryWindowText::tr(titles[section]) : QVariant();
}

namespace {

// The object name gives each button a fixed name that does not depend on the interface language.
QPushButton* addButton(QHBoxLayout* row, const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

// The settings controls are filled from the stored values before their signals are connected, so
// filling them does not write the settings back.
HistoryWindow::HistoryWindow(History& history, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), history_(history), dialogs_(dialogs) {
    setObjectName("历史记录");
    setWindowTitle(HistoryWindowText::tr("历史记录"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);

    search_ = new QLineEdit(this);
    search_->setObjectName("搜索框");
    search_->setAccessibleName(HistoryWindowText::tr("搜索"));
    search_->setAccessibleDescription(HistoryWindowText::tr("只列出内容或来源中含有这段文字的条目"));
    search_->setPlaceholderText(HistoryWindowText::tr("搜索内容或来源"));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    model_ = new HistoryModel(this);
    view_ = new QTableView(this);
    view_->setObjectName("历史列表");
    view_->setAccessibleName(HistoryWindowText::tr("历史记录列表"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Fixed row heights and column widths: a long list costs nothing to lay out.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(0, 140);
    view_->setColumnWidth(1, 130);
    view_->setColumnWidth(2, 280);
    layout->addWidget(view_, 1);

    auto* actions = new QHBoxLayout;
    connect(addButton(actions, "复制文本", HistoryWindowText::tr("复制文本"), this), &QPushButton::clicked,
            this, &HistoryWindow::copySelected);
    connect(addButton(actions, "放回主窗口", HistoryWindowText::tr("放回主窗口"), this),
            &QPushButton::clicked, this, &HistoryWindow::putBackSelected);
    connect(addButton(actions, "打开所在文件夹", HistoryWindowText::tr("打开所在文件夹"), this),
            &QPushButton::clicked, this, &HistoryWindow::openFolderOfSelected);
    connect(addButton(actions, "删除", HistoryWindowText::tr("删除"), this), &QPushButton::clicked, this,
            &HistoryWindow::deleteSelected);
    actions->addStretch(1);
    connect(addButton(actions, "全部清除", HistoryWindowText::tr("全部清除"), this), &QPushButton::clicked,
            this, &HistoryWindow::clearAll);
    layout->addLayout(actions);

    auto* settings = new QHBoxLayout;
    enabled_ = new QCheckBox(HistoryWindowText::tr("保存历史记录"), this);
    enabled_->setObjectName("保存历史记录");
    settings->addWidget(enabled_);
    auto* note = new QLabel(HistoryWindowText::tr("（识别到的 Wi-Fi 密码等内容只在打开此项时保存）"), this);
    settings->addWidget(note);
    settings->addStretch(1);
    settings->addWidget(new QLabel(HistoryWindowText::tr("最多保存"), this));
    limit_ = new QSpinBox(this);
    limit_->setObjectName("历史记录上限");
    limit_->setAccessibleName(HistoryWindowText::tr("最多保存的条数"));
    limit_->setRange(1, 1000000);
    limit_->setSuffix(HistoryWindowText::tr(" 条"));
    settings->addWidget(limit_);
    layout->addLayout(settings);

    status_ = new QLabel(this);
    status_->setObjectName("状态行");
    layout->addWidget(status_);

    enabled_->setChecked(History::enabled());
    limit_->setValue(History::storedLimit());
    // clicked is sent only for the user's own clicks, so setEnabledShown() can update the box from
    // outside without storing the value again or emitting enabledChanged.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        History::setEnabled(on);
        emit enabledChanged(on);
    });
    // The limit is stored when editing ends, not at each change of the number.
    connect(limit_, &QSpinBox::editingFinished, this, [this] { History::storeLimit(limit_->value()); });
    // Each change of the search text reloads the list from the store.
    connect(search_, &QLineEdit::textChanged, this, &HistoryWindow::refresh);
    connect(view_, &QTableView::doubleClicked, this, &HistoryWindow::putBackSelected);
    // Delete and Copy are parented to the table, with the other actions on the whole window.
    auto* remove = new QShortcut(QKeySequence::Delete, view_);
    connect(remove, &QShortcut::activated, this, &HistoryWindow::deleteSelected);
    auto* copy = new QShortcut(QKeySequence::Copy, view_);
    connect(copy, &QShortcut::activated, this, &HistoryWindow::copySelected);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, search_,
            [this] { search_->setFocus(Qt::ShortcutFocusReason); });
    search_->setFocus();
    // The first load; it also shows the store's problem when it is not usable.
    refresh();
}

// Remembers the selected entry's id before the reload and selects the row with the same id
// afterwards; id 0, meaning nothing selected, ends the loop at once.
void HistoryWindow::refresh() {
    const qint64 keep = selected().id;
    model_->load(history_, search_->text());
    for (int row = 0; keep && row < model_->rowCount(); ++row)
        if (model_->at(row).id == keep) selectRow(row);
    if (!history_.ok())
        say(history_.problem().isEmpty() ? HistoryWindowText::tr("历史记录不可用") : history_.problem());
}

void HistoryWindow::setSearch(const QString& text) {
    search_->setText(text);
}

// Goes through data(), so these are the texts as shown, with line breaks and tabs turned into
// blanks.
QStringList HistoryWindow::listedTexts() const {
    QStringList texts;
    for (int row = 0; row < model_->rowCount(); ++row)
        texts << model_->data(model_->index(row, 2), Qt::DisplayRole).toString();
    return texts;
}

void HistoryWindow::selectRow(int row) {
    view_->selectRow(row);
}

void HistoryWindow::setEnabledShown(bool on) {
    enabled_->setChecked(on);
}

// Reads the entry from the store rather than from the model so its text is whole; when nothing is
// selected or the entry is gone, the id is 0, which every action checks.
HistoryEntry HistoryWindow::selected() const {
    const QModelIndexList rows =
        view_->selectionModel() ? view_->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty()) return {};
    return history_.entry(model_->at(rows.first().row()).id);
}

void HistoryWindow::say(const QString& text) {
    status_->setText(text);
}

void HistoryWindow::copySelected() {
    const HistoryEntry e = selected();
    if (!e.id) return;
    QGuiApplication::clipboard()->setText(e.text);
    say(HistoryWindowText::tr("已复制"));
}

void HistoryWindow::putBackSelected() {
    const HistoryEntry e = selected();
    if (!e.id) return;
    if (e.kind == HistoryEntry::Kind::BatchGenerated || e.kind == HistoryEntry::Kind::BatchRecognised) {
        say(HistoryWindowText::tr("批量任务没有可放回的内容"));
        return;
    }
    emit putBack(e.text);
    say(HistoryWindowText::tr("已放回主窗口"));
}

void HistoryWindow::openFolderOfSelected() {
    const HistoryEntry e = selected();
    if (!e.id) return;
    const QFileInfo source(e.source);
    // Fixed source names such as a screenshot or the clipboard are not absolute paths, so they
    // fall here along with an empty source.
    if (e.source.isEmpty() || !source.isAbsolute()) {
        say(HistoryWindowText::tr("这一条没有来源文件"));
        return;
    }
    // A batch run's source is its folder; a picture's, the folder it lies in.
    const QString folder = source.isDir() ? source.absoluteFilePath() : source.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        dialogs_.information(HistoryWindowText::tr("文件夹不存在：%1").arg(folder));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        dialogs_.information(HistoryWindowText::tr("无法打开文件夹：%1").arg(folder));
}

void HistoryWindow::deleteSelected() {
    const HistoryEntry e = selected();
    if (!e.id) return;
    // The row is taken before the reload so a neighbour can be selected afterwards: deleting row 5
    // of 6 leaves 5 rows and selects row min(5, 4) = 4.
    const int row = view_->selectionModel()->selectedRows().first().row();
    if (!history_.remove(e.id)) {
        dialogs_.information(HistoryWindowText::tr("无法删除这一条历史记录：%1").arg(history_.path()));
        return;
    }
    model_->load(history_, search_->text());
    if (model_->rowCount() > 0) selectRow(std::min(row, model_->rowCount() - 1));
    say(HistoryWindowText::tr("已删除"));
}

void HistoryWindow::clearAll() {
    // An empty store does not ask; the count in the question is read again from the store.
    if (history_.count() == 0) return;
    if (!dialogs_.confirm(
            HistoryWindowText::tr("删除全部 %1 条历史记录吗？此操作无法撤销。").arg(history_.count())))
        return;
    if (!history_.clear()) {
        dialogs_.information(HistoryWindowText::tr("无法清除历史记录：%1").arg(history_.path()));
        return;
    }
    refresh();
    say(HistoryWindowText::tr("已清除全部历史记录"));
}
