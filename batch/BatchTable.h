#pragma once
// The two-column lists of the batch windows.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

// A read-only two-column model over rows kept elsewhere.
class TwoColumnModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Cell = std::function<QString(int row, int column)>;
    TwoColumnModel(QStringList titles, std::function<int()> count, Cell cell, QObject* parent);
    int rowCount(const QModelIndex& = {}) const override { return count_(); }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The rows changed.
    void refresh();
    const QStringList& titles() const { return titles_; }
    QString cell(int row, int column) const { return cell_(row, column); }

private:
    QStringList titles_;
    std::function<int()> count_;
    Cell cell_;
};

// A report-style list without check boxes, columns 50 pixels wide at first.
QTableView* makeBatchList(QWidget* parent, const char* name, TwoColumnModel* model);

// Each column as wide as its longest text needs: 6 x bytes + 12 pixels.
void FitColumnWidths(QTableView* list);
