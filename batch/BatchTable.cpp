#include "BatchTable.h"

#include "BatchCore.h"

#include <QHeaderView>

TwoColumnModel::TwoColumnModel(QStringList titles, std::function<int()> count, Cell cell, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), count_(std::move(count)), cell_(std::move(cell)) {}

QVariant TwoColumnModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return cell_(index.row(), index.column());
}

QVariant TwoColumnModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(titles_.value(section)) : QVariant(section + 1);
}

void TwoColumnModel::refresh() {
    beginResetModel();
    endResetModel();
}

QTableView* makeBatchList(QWidget* parent, const char* name, TwoColumnModel* model) {
    auto* list = new QTableView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setWordWrap(false);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 50);
    list->setAcceptDrops(false);
    return list;
}

void FitColumnWidths(QTableView* list) {
    auto* model = static_cast<TwoColumnModel*>(list->model());
    for (int column = 0; column < 2; ++column)
        list->setColumnWidth(column, fittedColumnWidth(model->titles()[column],
                                                       [&](int row) { return model->cell(row, column); },
                                                       model->rowCount()));
}
