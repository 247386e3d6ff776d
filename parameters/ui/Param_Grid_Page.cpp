/*
 * Ties the parameter grid to its model and to two group check-list panels, basic and user. Each
 * fill builds its filter from both panels' lists. A panel's Refill_Wanted signal refills the grid.
 * Init_Param_Grid sets the column captions, widths and the panels' texts and lists. Refresh_Step
 * rewrites the monitored values only while the page is shown. The free Fill_Param_Grid reaches the
 * first page constructed.
 */
#include "Param_Grid_Page.h"

#include <QStackedWidget>

#include "Funkce_Jazyku.h"

namespace {

// Only the first page constructed registers here, and it clears the pointer when destroyed; a page
// constructed while another is registered is never reached.
TParam_Grid_Page* g_page = nullptr;

}  // namespace

TParam_Grid_Page* Param_Grid_Page() { return g_page; }

void Fill_Param_Grid() {
  // Does nothing while no page is registered.
  if (g_page) g_page->Fill_Param_Grid();
}

TParam_Grid_Page::TParam_Grid_Page(T_Param_Table& table, TParam_Grid* grid, TCategory_Panel_Group* groups,
                                   QWidget* page, QObject* parent)
    : QObject(parent), table_(table), grid_(grid), groups_(groups), page_(page) {
  model_ = new TParam_Grid_Model(table_, this);
  grid_->Set_Model(model_);
  basic_ = new TGroup_CheckList_Panel(QStringLiteral("CategoryPanel_Basic_Skupiny_Param"),
                                      QStringLiteral("CheckListBox_Basic_Skupiny_Param_All"),
                                      QStringLiteral("CheckListBox_Basic_Skupiny_Param"), 1, 0, groups_);
  user_ = new TGroup_CheckList_Panel(QStringLiteral("CategoryPanel_User_Skupiny_Param"),
                                     QStringLiteral("CheckListBox_User_Skupiny_Param_All"),
                                     QStringLiteral("CheckListBox_User_Skupiny_Param"), 0, -1, groups_);
  groups_->Add_Panel(basic_);
  groups_->Add_Panel(user_);
  for (TGroup_CheckList_Panel* p : {basic_, user_})
    connect(p, &TGroup_CheckList_Panel::Refill_Wanted, this, &TParam_Grid_Page::Fill_Param_Grid);
  if (!g_page) g_page = this;
}

TParam_Grid_Page::~TParam_Grid_Page() {
  if (g_page == this) g_page = nullptr;
}

void TParam_Grid_Page::Init_Param_Grid() {
  QStringList header;
  // Language items 10 to 14 give the five column captions, in column order.
  for (int item = 10; item <= 14; ++item) header << Lang_Text(6, item);
  model_->Set_Header_Texts(header);
  // The widths after the captions: a caption wider than its column widens it.
  grid_->Set_Design_Widths();
  model_->Clear();
  grid_->setAccessibleName(Lang_Text(6, 0).trimmed());
  basic_->Set_Texts(Lang_Text(6, 30), {Lang_Text(6, 33), Lang_Text(6, 32)});
  user_->Set_Texts(Lang_Text(6, 31), {Lang_Text(6, 32)});
  Fill_Group_CheckList(false);
  Fill_Group_CheckList(true);
  groups_->Update_Height();
  basic_->Highlight(T_Group_Panel_Lists::All_List, 1);
}

void TParam_Grid_Page::Fill_Group_CheckList(bool user) {
  if (user)
    user_->Fill_Group_CheckList(table_.T_Pole_User_Skupin_Param, false);
  else
    basic_->Fill_Group_CheckList(table_.T_Pole_Basic_Skupin_Param, true);
}

T_Param_Filter TParam_Grid_Page::Filter() const { return Param_Filter_From_Lists(basic_->Lists(), user_->Lists()); }

void TParam_Grid_Page::Fill_Param_Grid() {
  // With updates off, the grid is not repainted part way through the rebuild; turning them back on
  // repaints it once.
  grid_->setUpdatesEnabled(false);
  model_->Fill(Filter());
  grid_->setUpdatesEnabled(true);
}

void TParam_Grid_Page::Refresh_Param_Grid_Values() { model_->Refresh_Values(); }

bool TParam_Grid_Page::Page_Shown() const {
  if (!page_) return grid_->isVisible();
  // Inside a stacked widget the page counts as shown only when it is the current page; otherwise
  // its own visibility decides.
  const auto* pages = qobject_cast<const QStackedWidget*>(page_->parentWidget());
  return pages ? pages->currentWidget() == page_ : page_->isVisible();
}

void TParam_Grid_Page::Refresh_Step() {
  if (Page_Shown()) Refresh_Param_Grid_Values();
}
