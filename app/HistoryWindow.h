#pragma once
// 高级 > 历史记录: the history, newest first, searched as one types; copy an
// entry's text, put it back into the main window, open its file's folder,
// delete it, or clear them all. The switch and the limit of the history.

#include "History.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <vector>

class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

// The entries of one search as a table: 时间, 类型, 内容, 来源. Texts are cut
// for the list; the whole text is read when it is used.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kShownChars = 200;
    explicit HistoryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // Reads the entries that hold search (all for "") from history.
    void load(const History& history, const QString& search);
    const HistoryEntry& at(int row) const { return entries_[static_cast<size_t>(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<HistoryEntry> entries_;
};

class HistoryWindow : public QWidget {
    Q_OBJECT
  public:
    HistoryWindow(History& history, Dialogs& dialogs, QWidget* parent = nullptr);

    // Reads the list again (after a new entry, say), keeping the search.
    void refresh();
    void setSearch(const QString& text);
    // The texts listed, as the list shows them, top to bottom.
    QStringList listedTexts() const;
    void selectRow(int row);
    // Each works on the selected entry; without one, nothing happens.
    void copySelected();
    void putBackSelected();
    void openFolderOfSelected();
    void deleteSelected();
    // Asks first.
    void clearAll();
    HistoryModel& model() { return *model_; }

  signals:
    // The whole text of an entry, to be shown and drawn in the main window.
    void putBack(const QString& text);
    // The switch was turned (the main window's menu item follows it).
    void enabledChanged(bool on);

  public slots:
    void setEnabledShown(bool on);

  private:
    // The selected entry, read whole; id 0 when none is selected.
    HistoryEntry selected() const;
    void say(const QString& text);

    History& history_;
    Dialogs& dialogs_;
    HistoryModel* model_;
    QLineEdit* search_;
    QTableView* view_;
    QCheckBox* enabled_;
    QSpinBox* limit_;
    QLabel* status_;
};
