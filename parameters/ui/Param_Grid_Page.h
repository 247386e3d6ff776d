// The parameter page's grid with its group panels: the basic groups panel
// ("Incorrect Parameters" and "All groups" above the basic group names) and
// the user groups panel ("All groups" above the user group names), each
// filtering the grid by the lists' rules; the start-up set-up, the fill and
// the refresh of the monitored rows.
//
// The parameter page builds the grid and the panel group where its layout
// puts them and hands them to a page; the program's page is reached through
// Param_Grid_Page(). UI thread only.
#pragma once

#include <QObject>

#include "Category_Panel.h"
#include "Group_CheckList_Panel.h"
#include "Param_Grid.h"

class TParam_Grid_Page : public QObject {
  Q_OBJECT
 public:
  // Creates the model on the table and both group panels inside groups.
  // page: the page the grid is on (the refresh runs only while it is shown).
  // The first page built is the program's page until it is destroyed.
  TParam_Grid_Page(T_Param_Table& table, TParam_Grid* grid, TCategory_Panel_Group* groups, QWidget* page,
                   QObject* parent = nullptr);
  ~TParam_Grid_Page() override;

  TParam_Grid* Grid() const { return grid_; }
  TParam_Grid_Model* Model() const { return model_; }
  TGroup_CheckList_Panel* Basic_Panel() const { return basic_; }  // CategoryPanel_Basic_Skupiny_Param
  TGroup_CheckList_Panel* User_Panel() const { return user_; }    // CategoryPanel_User_Skupiny_Param
  TCategory_Panel_Group* Groups() const { return groups_; }        // CategoryPanelGroup_Skupiny_Param

  // Start-up, after the definitions are loaded and the texts applied:
  // column widths and header texts, an empty grid, the panels' captions and
  // "All" items, both group lists filled, the panel group sized, and "All
  // groups" of the basic panel highlighted so that the first fill lists
  // every parameter.
  void Init_Param_Grid();
  // The group names of the table into the basic (or user) panel.
  void Fill_Group_CheckList(bool user);
  // The grid anew from the lists' choice: after connecting, after every
  // parameter was read again, after a parameter file was loaded, and when
  // the lists change.
  void Fill_Param_Grid();
  // The monitored rows' values now.
  void Refresh_Param_Grid_Values();
  // The 100 ms refresh: the monitored rows while the grid's page is the
  // current page.
  void Refresh_Step();
  bool Page_Shown() const;

  // The filter the lists choose now.
  T_Param_Filter Filter() const;

 private:
  T_Param_Table& table_;
  TParam_Grid* grid_;
  TCategory_Panel_Group* groups_;
  QWidget* page_;
  TParam_Grid_Model* model_ = nullptr;
  TGroup_CheckList_Panel* basic_ = nullptr;
  TGroup_CheckList_Panel* user_ = nullptr;
};

// The program's page (nullptr while none exists).
TParam_Grid_Page* Param_Grid_Page();
// Fill_Param_Grid of the program's page (nothing without one).
void Fill_Param_Grid();
