#pragma once
// The two-column lists of the batch windows, with the status line and the
// failed-rows filter they share.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;

// A read-only two-column model over rows kept elsewhere. A row may be marked
// failed: it is drawn red and its tooltip gives the reason.
class TwoColumnModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Cell = std::function<QString(int row, int column)>;
    // The reason a row failed, "" when it did not.
    using Failure = std::function<QString(int row)>;
    TwoColumnModel(QStringList titles, std::function<int()> count, Cell cell, QObject* parent);
    int rowCount(const QModelIndex& = {}) const override { return count_(); }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The rows changed.
    void refresh();
    const QStringList& titles() const { return titles_; }
    QString cell(int row, int column) const { return cell_(row, column); }
    void setFailure(Failure failure) { failure_ = std::move(failure); }
    QString failure(int row) const { return failure_ ? failure_(row) : QString(); }

private:
    QStringList titles_;
    std::function<int()> count_;
    Cell cell_;
    Failure failure_;
};

// What the list shows: every row, or with onlyFailed the failed ones.
class FailedRowsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FailedRowsFilter(TwoColumnModel* model, QObject* parent);
    void setOnlyFailed(bool on);
    bool onlyFailed() const { return onlyFailed_; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    TwoColumnModel* model_;
    bool onlyFailed_ = false;
};

// A report-style list without check boxes, columns 50 pixels wide at first;
// long texts are elided in the middle (the whole text is the tooltip).
QTableView* makeBatchList(QWidget* parent, const char* name, TwoColumnModel* model);
TwoColumnModel* sourceModel(const QTableView* list);

// Each column as wide as its longest text needs (6 x bytes + 12 pixels),
// capped so that both columns fit the list.
void FitColumnWidths(QTableView* list);
// The caps again for the list's present width (after a resize), from the
// widths FitColumnWidths found.
void CapColumnWidths(QTableView* list);

// The widths of two columns that want fitted0 and fitted1 pixels in a list
// `available` pixels wide: as fitted when both fit; else a column keeps its
// fitted width up to half the list and the other takes the rest.
std::pair<int, int> cappedColumnWidths(int fitted0, int fitted1, int available);

// The rows of source indexes selected in the list.
std::vector<int> selectedSourceRows(const QTableView* list);

// An action of the window, reached by keys anywhere in it and listed (with
// its keys) in the list's context menu when the list shows the window's actions.
class QAction;
QAction* addWindowAction(QWidget* window, const QString& caption, const QKeySequence& keys);

// The line below a batch list: the filter check box "只显示失败的行", the
// window's last word on the left and the row count on the right.
struct StatusLine {
    QCheckBox* onlyFailed;
    QLabel* message;
    QLabel* count;
    QWidget* widget;
};

// A button of a batch window's bottom row.
struct BatchButton {
    QString caption;
    std::function<void()> action;
};

// Lays a batch window out: the list (whose model is a FailedRowsFilter)
// growing with the window, the status line below it, its check box filtering
// the list, and the buttons, 120 x 32 each, in a row at the bottom; margin is
// the space left and right, spacing the space between buttons.
StatusLine layOutBatchWindow(QWidget* window, QTableView* list, const std::vector<BatchButton>& buttons, int margin,
                             int spacing);
