// A group panel of check lists: a category panel holding the "All" list
// ("All groups", on the parameter page also "Incorrect Parameters") above the
// list of group names. The click, enter and tick rules are those of
// T_Group_Panel_Lists (Param_Func): the widgets report their events to it and
// then show its state (ticks and the highlight, which is the list's
// selection). The parameter page and the register picker each own such
// panels and refill their list when the panel asks for it.
#pragma once

#include <QListWidget>
#include <QPixmap>
#include <QStringList>
#include <QVector>

#include "Category_Panel.h"
#include "Param_Func.h"

// A check list box: a list of checkable items that reports when it receives
// the focus, when a key moved its current item, and whether a mouse release
// is being handled (a tick by the mouse comes with a click).
class TCheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TCheckListBox(const QString& name, QWidget* parent = nullptr);
  bool In_Mouse_Release() const { return in_release_; }
  // Height of one item (all items have it, for the list's font).
  int Item_Height() const;

 signals:
  void Entered();
  void Key_Moved(int row);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool in_release_ = false;
};

// The images of the group lists (16 x 16): 0 for the "All" lists, 1 for the
// group lists.
QVector<QPixmap> Group_List_Images();

class TGroup_CheckList_Panel : public TCategory_Panel {
  Q_OBJECT
 public:
  // all_groups_item and incorrect_item as for T_Group_Panel_Lists; the "All"
  // list gets max(all_groups_item, incorrect_item) + 1 items.
  TGroup_CheckList_Panel(const QString& panel_name, const QString& all_list_name, const QString& group_list_name,
                         int all_groups_item, int incorrect_item, QWidget* parent = nullptr);

  TCheckListBox* All_List() const { return all_; }
  TCheckListBox* Group_List() const { return groups_; }
  const T_Group_Panel_Lists& Lists() const { return lists_; }

  // Caption and the texts of the "All" list's items; the lists' accessible
  // names follow the caption.
  void Set_Texts(const QString& caption, const QStringList& all_items);
  // Fill_Group_CheckList: every group name unticked, the "All" list's first
  // item unticked (and highlighted with highlight_first); the lists' and the
  // panel's heights follow the number of groups.
  void Fill_Group_CheckList(const QStringList& groups, bool highlight_first);
  // Highlights an item as a click would, without a refill.
  void Highlight(T_Group_Panel_Lists::TList list, int index);

 signals:
  // The lists' choice changed: the owner refills its list.
  void Refill_Wanted();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  T_Group_Panel_Lists::TList Which(const QObject* list) const;
  void Show_State();
  void Place_Lists();

  T_Group_Panel_Lists lists_;
  TCheckListBox* all_ = nullptr;
  TCheckListBox* groups_ = nullptr;
};
