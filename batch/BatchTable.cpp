/*
 * Shared table pieces for the batch windows. TwoColumnModel reads cells, row count and failure
 * reasons through callbacks, and FailedRowsFilter sits between it and the view made by
 * makeBatchList. Several helpers cast the view's model to that filter-over-model shape.
 * FitColumnWidths stores content-fitted widths as the fitted0 and fitted1 properties;
 * CapColumnWidths does nothing until they exist, then squeezes them into the view's width on each
 * call. layOutBatchWindow stacks the list, status line and buttons, and wires the only-failed
 * check box to the filter.
 */
#include "BatchTable.h"

#include "BatchCore.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BatchTableText {
    // Translation context for this file's texts.
    Q_DECLARE_TR_FUNCTIONS(BatchTableText)
};

} // namespace

// The callbacks are called on every read, so the owner must call refresh after its rows change.
TwoColumnModel::TwoColumnModel(QStringList titles, std::function<int()> count, Cell cell, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), count_(std::move(count)), cell_(std::move(cell)) {}

QVariant TwoColumnModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole) return cell_(index.row(), index.column());
    if (role == Qt::ToolTipRole) {
        const QString why = failure(index.row());
        const QString text = cell_(index.row(), index.column());
        // Example: cell "a.png" with reason "无法读取" gives "a.png", a line break, then "无法读取"; a
        // reason equal to the cell shows once.
        return why.isEmpty() || why == text ? text : text + "\n" + why;
    }
    // Every cell of a row with a failure reason takes the failure colour.
    if (role == Qt::ForegroundRole && !failure(index.row()).isEmpty()) return QBrush(QColor(0xC0, 0x10, 0x10));
    return {};
}

QVariant TwoColumnModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Vertical headers count rows from 1.
    return orientation == Qt::Horizontal ? QVariant(titles_.value(section)) : QVariant(section + 1);
}

void TwoColumnModel::refresh() {
    // A reset with nothing between makes views re-read the row count and every cell.
    beginResetModel();
    endResetModel();
}

FailedRowsFilter::FailedRowsFilter(TwoColumnModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(model);
}

void FailedRowsFilter::setOnlyFailed(bool on) {
    onlyFailed_ = on;
    // Re-runs filterAcceptsRow over every row.
    invalidateFilter();
}

bool FailedRowsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    // The row is a source-model row, as failure expects.
    return !onlyFailed_ || !model_->failure(row).isEmpty();
}

QTableView* makeBatchList(QWidget* parent, const char* name, TwoColumnModel* model) {
    auto* list = new QTableView(parent);
    list->setObjectName(name);
    // The filter is parented to the list, and sourceModel and selectedSourceRows rely on this
    // shape of model.
    list->setModel(new FailedRowsFilter(model, list));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setTabKeyNavigation(false); // Tab leaves the list for the next control
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 50);
    list->setAcceptDrops(false);
    return list;
}

TwoColumnModel* sourceModel(const QTableView* list) {
    return static_cast<TwoColumnModel*>(static_cast<FailedRowsFilter*>(list->model())->sourceModel());
}

// Example: fitted 100 and 300 in 300 gives half 150, and 100 fits, so {100, 200}. Fitted 200 and
// 250 gives {150, 150}. Neither column goes below 50, so with 60 available the result {50, 50}
// overflows.
std::pair<int, int> cappedColumnWidths(int fitted0, int fitted1, int available) {
    if (fitted0 + fitted1 <= available) return {fitted0, fitted1};
    const int half = available / 2;
    if (fitted0 <= half) return {fitted0, std::max(50, available - fitted0)};
    if (fitted1 <= half) return {std::max(50, available - fitted1), fitted1};
    return {std::max(50, half), std::max(50, available - half)};
}

void FitColumnWidths(QTableView* list) {
    const TwoColumnModel* model = sourceModel(list);
    for (int column = 0; column < 2; ++column)
        list->setProperty(column == 0 ? "fitted0" : "fitted1",
                          fittedColumnWidth(model->titles()[column], [&](int row) { return model->cell(row, column); },
                                            model->rowCount()));
    CapColumnWidths(list);
}

void CapColumnWidths(QTableView* list) {
    const QVariant f0 = list->property("fitted0"), f1 = list->property("fitted1");
    // Before the first fit there is nothing to cap.
    if (!f0.isValid() || !f1.isValid()) return;
    // The room inside the frame, less a vertical scroll bar's width, so
    // that no horizontal scroll bar is needed.
    const int available = list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width();
    const auto [w0, w1] = cappedColumnWidths(f0.toInt(), f1.toInt(), available);
    list->setColumnWidth(0, w0);
    list->setColumnWidth(1, w1);
}

std::vector<int> selectedSourceRows(const QTableView* list) {
    const auto* filter = static_cast<const QSortFilterProxyModel*>(list->model());
    std::vector<int> rows;
    // Proxy rows are mapped back to the source model's rows.
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(filter->mapToSource(index).row());
    return rows;
}

namespace {

StatusLine makeStatusLine(QWidget* parent) {
    StatusLine line;
    line.widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(line.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    line.onlyFailed = new QCheckBox(BatchTableText::tr("只显示失败的行"), line.widget);
    line.onlyFailed->setObjectName("只显示失败的行");
    line.message = new QLabel(line.widget);
    line.message->setObjectName("状态");
    // A long message never widens the window; the whole text is its tooltip.
    line.message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line.count = new QLabel(line.widget);
    line.count->setObjectName("行数");
    layout->addWidget(line.onlyFailed);
    layout->addWidget(line.message, 1);
    layout->addWidget(line.count);
    return line;
}

} // namespace

StatusLine layOutBatchWindow(QWidget* window, QTableView* list, const std::vector<BatchButton>& buttons, int margin,
                             int spacing) {
    const StatusLine status = makeStatusLine(window);
    // The check box switches the list's filter between all rows and failed rows only.
    QObject::connect(status.onlyFailed, &QCheckBox::toggled, list,
                     [list](bool on) { static_cast<FailedRowsFilter*>(list->model())->setOnlyFailed(on); });
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    for (const BatchButton& button : buttons) {
        auto* b = new QPushButton(button.caption, window);
        b->setObjectName(button.caption);
        b->setFixedSize(120, 32);
        row->addWidget(b);
        // Actions run with the window as context, so they are dropped with it.
        QObject::connect(b, &QPushButton::clicked, window, button.action);
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(margin, 12, margin, 11);
    layout->setSpacing(6);
    layout->addWidget(list, 1);
    layout->addWidget(status.widget);
    layout->addLayout(row);
    layout->activate(); // the list has its size before the window is shown: columns are capped to it
    return status;
}

QAction* addWindowAction(QWidget* window, const QString& caption, const QKeySequence& keys) {
    auto* a = new QAction(caption, window);
    a->setObjectName(caption);
    a->setShortcut(keys);
    // The shortcut fires only while focus is in this window or one of its children.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setShortcutVisibleInContextMenu(true);
    window->addAction(a);
    return a;
}
