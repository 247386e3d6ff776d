// The rows of an oscilloscope list (channels, triggers) as its grid shows
// them: data rows 1 .. Count(), the grid's selected block of rows, the row
// last acted on, and the row operations of the lists' tool bars (delete the
// block, delete all, move the block up or down by one row, select all).
//
// A list tied to the record (the channel list) asks the data-loss question
// before it changes its rows and updates the time base after a delete; the
// trigger list does neither. UI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

// What a list asks of the rest of the oscilloscope. Unset hooks: nothing
// to lose, nothing to update.
struct T_Osc_List_Hooks {
  std::function<bool()> Confirm_Data_Loss;  // Osc_Confirm_Data_Loss: false keeps everything as it is
  std::function<void()> Update_Time_Base;   // Osc_Update_Time_Base
  std::function<void()> Apply_Settings;     // Apply_Osc_Channel_Settings
  std::function<void()> Hide_Editors;       // the grid's in-place editors
  std::function<void()> Rows_Changed;       // rows added, deleted or moved, or the selection set: the grid shows them
};

// Row_T has the texts of its grid cells in `Cells`.
template <typename Row_T>
class T_Osc_Row_List {
 public:
  using Row = Row_T;

  T_Osc_Row_List(const T_Osc_Row_List&) = delete;
  T_Osc_Row_List& operator=(const T_Osc_Row_List&) = delete;

  T_Osc_List_Hooks Hooks;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Valid_Row(int row) const { return row >= 1 && row <= Count(); }
  const QString& Cell(int row, int column) const { return Row_At(row).Cells.at(column); }

  // The grid's selected block of rows (0, 0 while the list is empty) and the
  // row last acted on (0 when empty).
  int Selection_Top() const { return sel_top_; }
  int Selection_Bottom() const { return sel_bottom_; }
  void Select(int top, int bottom) {  // clamped into the rows
    sel_top_ = std::min(top, bottom);
    sel_bottom_ = std::max(top, bottom);
    Clamp_Selection();
  }
  int Current_Row() const { return current_; }
  void Set_Current_Row(int row) { current_ = Count() == 0 ? 0 : std::clamp(row, 1, Count()); }

  // The selected block (after the data-loss question); nothing in an empty list.
  void Delete_Selected() {
    if (Count() == 0) return;
    Hide_Editors();
    if (!Confirmed()) return;
    rows_.erase(rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_);
    sel_bottom_ = sel_top_;
    Clamp_Selection();
    Rows_Changed();
    Update_Time_Base();
  }
  // Every row, no question.
  void Delete_All() {
    if (Count() == 0) return;
    Hide_Editors();
    rows_.clear();
    Clamp_Selection();
    Rows_Changed();
    Update_Time_Base();
  }
  // The selected block by one row (after the data-loss question); nothing at the ends.
  void Move_Up() {
    Hide_Editors();
    if (!Confirmed() || Count() == 0 || sel_top_ <= 1) return;
    // The row above the block goes below it.
    std::rotate(rows_.begin() + (sel_top_ - 2), rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_);
    --sel_top_;
    --sel_bottom_;
    Set_Current_Row(current_ - 1);
    Rows_Changed();
  }
  void Move_Down() {
    Hide_Editors();
    if (!Confirmed() || Count() == 0 || sel_bottom_ >= Count()) return;
    // The row below the block goes above it.
    std::rotate(rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_, rows_.begin() + sel_bottom_ + 1);
    ++sel_top_;
    ++sel_bottom_;
    Set_Current_Row(current_ + 1);
    Rows_Changed();
  }
  // Every row selected, the last one current.
  void Select_All() {
    Hide_Editors();
    if (Count() == 0) return;
    sel_top_ = 1;
    sel_bottom_ = Count();
    current_ = Count();
    Rows_Changed();
  }

 protected:
  explicit T_Osc_Row_List(bool tied_to_record) : tied_to_record_(tied_to_record) {}
  ~T_Osc_Row_List() = default;

  Row& Row_At(int row) { return rows_.at(row - 1); }
  const Row& Row_At(int row) const { return rows_.at(row - 1); }
  const std::vector<Row>& Rows() const { return rows_; }

  // No row, no selection.
  void Clear_Rows() {
    rows_.clear();
    sel_top_ = sel_bottom_ = current_ = 0;
  }
  // Puts the row below the selected block (first into an empty list) and
  // makes it the selection and the current row.
  void Insert_Below_Selection(Row row) {
    const int at = Count() == 0 ? 1 : sel_bottom_ + 1;
    rows_.insert(rows_.begin() + (at - 1), std::move(row));
    sel_top_ = sel_bottom_ = current_ = at;
    Rows_Changed();
  }

  bool Confirmed() const { return !tied_to_record_ || !Hooks.Confirm_Data_Loss || Hooks.Confirm_Data_Loss(); }
  void Update_Time_Base() const {
    if (tied_to_record_ && Hooks.Update_Time_Base) Hooks.Update_Time_Base();
  }
  void Hide_Editors() const {
    if (Hooks.Hide_Editors) Hooks.Hide_Editors();
  }
  void Rows_Changed() const {
    if (Hooks.Rows_Changed) Hooks.Rows_Changed();
  }

 private:
  void Clamp_Selection() {
    if (Count() == 0) {
      sel_top_ = sel_bottom_ = current_ = 0;
      return;
    }
    sel_top_ = std::clamp(sel_top_, 1, Count());
    sel_bottom_ = std::clamp(sel_bottom_, sel_top_, Count());
    current_ = std::clamp(current_, 1, Count());
  }

  std::vector<Row> rows_;
  int sel_top_ = 0;
  int sel_bottom_ = 0;
  int current_ = 0;
  const bool tied_to_record_;
};
