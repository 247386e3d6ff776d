/*
 * Shows two check lists, the fixed "all" list and the list of groups, inside a collapsible
 * category panel, as a view of T_Group_Panel_Lists, which holds the ticks and highlights. Each
 * user action (entering a list, ticking, clicking, moving by keys, clicking the header) goes to
 * that model first, then Show_State copies the model back into the widgets with their signals
 * blocked. Actions that change the choice emit Refill_Wanted so the owner can refill its parameter
 * list. Place_Lists fixes both lists' heights to their items.
 */
#include "Group_CheckList_Panel.h"

#include <QFocusEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

// ---- Check list box -------------------------------------------------------------

TCheckListBox::TCheckListBox(const QString& name, QWidget* parent) : QListWidget(parent) {
  setObjectName(name);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
}

// At least 18 pixels; with a font 16 pixels high an item takes 20.
int TCheckListBox::Item_Height() const { return std::max(18, fontMetrics().height() + 4); }

void TCheckListBox::focusInEvent(QFocusEvent* e) {
  QListWidget::focusInEvent(e);
  // Entering the list, not the window coming back to the front.
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit Entered();
}

void TCheckListBox::mouseReleaseEvent(QMouseEvent* e) {
  // The flag lets the itemChanged handler tell a mouse tick, which is followed by a click signal,
  // from a keyboard tick.
  in_release_ = true;
  QListWidget::mouseReleaseEvent(e);
  in_release_ = false;
}

void TCheckListBox::keyPressEvent(QKeyEvent* e) {
  const int before = currentRow();
  QListWidget::keyPressEvent(e);
  // Only a real move of the current row is reported, so keys that leave it in place do not refill.
  if (currentRow() != before && currentRow() >= 0) emit Key_Moved(currentRow());
}

// ---- Items and images -------------------------------------------------------------------------

namespace {

// An unticked checkable item. Its height is set before it joins the list,
// which measures its first item once.
QListWidgetItem* Make_Item(const QString& text, int height) {
  auto* item = new QListWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  item->setSizeHint(QSize(1, height));  // the width follows the list
  return item;
}

}  // namespace

QVector<QPixmap> Group_List_Images() {
  const QColor frame = Colour_From_TColor(Clr_Dark_Grey_Text);
  const QColor fill = Colour_From_TColor(Clr_Orange_Gradient_Bottom);
  QVector<QPixmap> images;
  // 0: three stacked sheets (every group).
  QPixmap all(16, 16);
  all.fill(Qt::transparent);
  {
    QPainter p(&all);
    // Drawn from the back sheet (k = 2, offset 6) to the front one (k = 0, offset 2), so the
    // filled front sheet covers the white ones.
    for (int k = 2; k >= 0; --k) {
      const QRect r(2 + 2 * k, 2 + 2 * k, 9, 8);
      p.fillRect(r, k == 0 ? fill : Colour_From_TColor(Clr_White));
      p.setPen(frame);
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
  images << all;
  // 1: one folder (a group).
  QPixmap group(16, 16);
  group.fill(Qt::transparent);
  {
    QPainter p(&group);
    p.fillRect(QRect(2, 3, 6, 3), fill);
    p.fillRect(QRect(2, 5, 12, 8), fill);
    p.setPen(frame);
    p.drawRect(QRect(2, 5, 11, 7));
    p.drawLine(2, 3, 7, 3);
    p.drawLine(2, 3, 2, 5);
    p.drawLine(7, 3, 8, 5);
  }
  images << group;
  return images;
}

// ---- Panel ---------------------------------------------------------------------------

TGroup_CheckList_Panel::TGroup_CheckList_Panel(const QString& panel_name, const QString& all_list_name,
                                               const QString& group_list_name, int all_groups_item,
                                               int incorrect_item, QWidget* parent)
    : TCategory_Panel(panel_name, QString(), parent), lists_(all_groups_item, incorrect_item) {
  all_ = new TCheckListBox(all_list_name, Content());
  groups_ = new TCheckListBox(group_list_name, Content());
  const QVector<QPixmap> images = Group_List_Images();
  Install_Check_List_Painter(all_, 1, images);
  Install_Check_List_Painter(groups_, 2, images);
  auto* v = new QVBoxLayout(Content());
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(all_);
  v->addWidget(groups_);
  v->addStretch(1);
  // The all list gets empty items here; Set_Texts gives them their texts later.
  for (int i = 0; i < lists_.Count(T_Group_Panel_Lists::All_List); ++i) {
    all_->addItem(Make_Item(QString(), all_->Item_Height()));
  }

  for (TCheckListBox* list : {all_, groups_}) {
    connect(list, &TCheckListBox::Entered, this, [this, list] {
      lists_.Enter(Which(list));
      Show_State();
    });
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
      // The tick goes to the model first; Show_State then corrects any other ticks the model
      // changed.
      lists_.Click_Check(Which(list), list->row(item), item->checkState() == Qt::Checked);
      Show_State();
      // A tick by the mouse comes with a click, which refills.
      if (!list->In_Mouse_Release()) emit Refill_Wanted();
    });
    auto click = [this, list](int row) {
      lists_.Click(Which(list), row);
      Show_State();
      emit Refill_Wanted();
    };
    connect(list, &QAbstractItemView::clicked, this, [click](const QModelIndex& index) { click(index.row()); });
    // Key moves reuse the click path, so moving the current row acts like clicking it.
    connect(list, &TCheckListBox::Key_Moved, this, click);
  }
  connect(this, &TCategory_Panel::Header_Clicked, this, [this] {
    lists_.Panel_Click();
    Show_State();
    emit Refill_Wanted();
  });
  Place_Lists();
}

T_Group_Panel_Lists::TList TGroup_CheckList_Panel::Which(const QObject* list) const {
  return list == all_ ? T_Group_Panel_Lists::All_List : T_Group_Panel_Lists::Group_List;
}

void TGroup_CheckList_Panel::Set_Texts(const QString& caption, const QStringList& all_items) {
  Set_Caption(caption);
  // Extra texts or extra items are left as they are.
  for (int i = 0; i < all_->count() && i < all_items.size(); ++i) all_->item(i)->setText(all_items[i]);
  // QStringList::value gives an empty string when the index is out of range.
  const QString all_groups = all_items.value(lists_.All_Groups_Item());
  all_->setAccessibleName(caption + QStringLiteral(": ") + all_groups);
  groups_->setAccessibleName(caption);
}

void TGroup_CheckList_Panel::Fill_Group_CheckList(const QStringList& groups, bool highlight_first) {
  {
    // Blocking keeps clear() and the new items from reaching the itemChanged handler and the model
    // before Fill_Groups resets it.
    const QSignalBlocker block(groups_);
    groups_->clear();
    for (const QString& name : groups) {
      groups_->addItem(Make_Item(name, groups_->Item_Height()));
    }
  }
  lists_.Fill_Groups(groups.size(), highlight_first);
  Show_State();
  Place_Lists();
}

void TGroup_CheckList_Panel::Highlight(T_Group_Panel_Lists::TList list, int index) {
  lists_.Highlight(list, index);
  Show_State();
}

void TGroup_CheckList_Panel::Show_State() {
  for (TCheckListBox* list : {all_, groups_}) {
    const T_Group_Panel_Lists::TList which = Which(list);
    // Without the blocker each setCheckState would come back through itemChanged into Click_Check
    // and Refill_Wanted.
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
      const Qt::CheckState state = lists_.Ticked(which, i) ? Qt::Checked : Qt::Unchecked;
      if (list->item(i)->checkState() != state) list->item(i)->setCheckState(state);
    }
    const int h = lists_.Highlighted(which);
    // A negative highlight from the model means no item is highlighted.
    if (h >= 0)
      list->setCurrentRow(h, QItemSelectionModel::ClearAndSelect);
    else
      list->clearSelection();
  }
}

void TGroup_CheckList_Panel::changeEvent(QEvent* e) {
  TCategory_Panel::changeEvent(e);
  if (e->type() == QEvent::FontChange) Place_Lists();
}

void TGroup_CheckList_Panel::Place_Lists() {
  const int ih = groups_->Item_Height();
  // A font change alters Item_Height, so existing items are resized to it.
  for (TCheckListBox* list : {all_, groups_})
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->sizeHint().height() != list->Item_Height())
        list->item(i)->setSizeHint(QSize(1, list->Item_Height()));
  // Example: 3 all items and 5 groups at 18 pixels give the header height plus 54 + 90 + 18.
  const int all_height = all_->count() * all_->Item_Height();
  const int groups_height = groups_->count() * ih;
  all_->setFixedHeight(all_height);
  groups_->setFixedHeight(groups_height);
  // Below the group list one free item's height.
  Set_Expanded_Height(Header_Height() + all_height + groups_height + ih);
}
