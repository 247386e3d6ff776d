/*
 * Builds the parameter page into the given sheet as three columns of one horizontal layout. The
 * left column has a fixed width and holds the scrolling panel group above a drive-information
 * place that starts empty. The middle column stretches and holds the caption bar and the parameter
 * grid. The fixed right column holds one monitor panel per axis, split by a second splitter. Once
 * the widgets exist, the constructor hands them to objects it owns: the grid page, the shared
 * context menu, the grid editing and the monitor page, the last two reporting layout changes
 * through On_Layout. Place_Drive_Info later fills the empty place and repairs the tab order.
 */
#include "Parameter_Page.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <vector>

#include "Category_Panel.h"
#include "Def_Params.h"
#include "Def_Textu.h"
#include "Designed_Controls.h"
#include "Main_Window_Sizing.h"
#include "Monitor_Grid.h"
#include "Monitor_Page.h"
#include "Param_Grid.h"
#include "Param_Grid_Editing.h"
#include "Param_Grid_Page.h"
#include "Vcl_Controls.h"

TParameter_Page::TParameter_Page(QWidget* sheet, QWidget* menu_parent, QObject* parent)
    : QObject(parent), sheet_(sheet) {
  // No margins or spacing, so the columns meet edge to edge; only the middle column gets stretch,
  // so it alone takes the width that the fixed 175 px left and 299 px right columns leave.
  auto* h = new QHBoxLayout(sheet_);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);

  // Left: group lists and the place of the drive information.
  Panel_Parametry_Levy = new TPanel(QStringLiteral("Panel_Parametry_Levy"), sheet_);
  Panel_Parametry_Levy->setFixedWidth(175);
  auto* lv = new QVBoxLayout(Panel_Parametry_Levy);
  lv->setContentsMargins(2, 2, 2, 2);
  // The group panels scroll when the page is lower than they are.
  auto* groups = new QScrollArea(Panel_Parametry_Levy);
  groups->setObjectName(QStringLiteral("ScrollBox_Skupiny_Param"));
  groups->setFrameShape(QFrame::NoFrame);
  // With horizontal scrolling off and a resizable widget, the panel group is kept as wide as the
  // viewport and only vertical scrolling remains.
  groups->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  groups->setWidgetResizable(true);
  groups->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Created without a parent; setWidget then makes the scroll area its owner.
  CategoryPanelGroup_Skupiny_Param = new TCategory_Panel_Group(QStringLiteral("CategoryPanelGroup_Skupiny_Param"));
  groups->setWidget(CategoryPanelGroup_Skupiny_Param);
  // Stretch 1 gives the scroll area all spare height, while the drive-information place keeps only
  // what its contents ask for.
  lv->addWidget(groups, 1);
  Drive_Info_Place = new QWidget(Panel_Parametry_Levy);
  auto* place = new QVBoxLayout(Drive_Info_Place);
  place->setContentsMargins(0, 0, 0, 0);
  place->setSpacing(0);
  lv->addWidget(Drive_Info_Place);
  h->addWidget(Panel_Parametry_Levy);

  // Middle: the parameter grid under its caption; sized by the window.
  Panel_Parametry_Stred = new TPanel(QStringLiteral("Panel_Parametry_Stred"), sheet_);
  // The caption bar and grid sit in the middle panel without a layout; these rectangles are only
  // their starting geometry, with the grid at y 20, right under the 20 px high bar.
  Panel_Zahlavi_Tabulky_Param = Make_Caption_Bar(Panel_Parametry_Stred, QStringLiteral("Panel_Zahlavi_Tabulky_Param"),
                                                 QStringLiteral("PaintBox_Panel_Zahlavi_Tabulky_Param"));
  Panel_Zahlavi_Tabulky_Param->setGeometry(0, 0, 600, 20);
  StringGrid_Param_Hl = new TParam_Grid(Panel_Parametry_Stred);
  StringGrid_Param_Hl->setGeometry(0, 20, 600, 400);
  h->addWidget(Panel_Parametry_Stred, 1);
  // Built once the grid and the panel group exist; the sheet is the page whose visibility gates
  // the refresh, and this object is the parent, so the grid page is deleted with it.
  Param_Page = new TParam_Grid_Page(Param_Table(), StringGrid_Param_Hl, CategoryPanelGroup_Skupiny_Param, sheet_, this);

  Splitter_LP = new TSplitter(QStringLiteral("Splitter_LP"), Qt::Vertical, 3, sheet_);
  h->addWidget(Splitter_LP);

  // Right: the two monitor panels.
  Panel_Pravy = new TPanel(QStringLiteral("Panel_Pravy"), sheet_);
  Panel_Pravy->setFixedWidth(299);
  h->addWidget(Panel_Pravy);
  Splitter_LP->Set_Panel(Panel_Pravy, TSplitter::TSide::Right);
  // Every size this splitter proposes goes through Splitter_LP_Accepts.
  Splitter_LP->Can_Resize = [](int size) { return Splitter_LP_Accepts(size); };

  auto* rv = new QVBoxLayout(Panel_Pravy);
  rv->setContentsMargins(0, 0, 0, 0);
  rv->setSpacing(0);
  // Filled axis by axis in the loop and only then handed to the monitor page in one call.
  std::array<TFix_Monitor_Block*, 2> fix_blocks{};
  std::array<TMonitor_Tools, 2> tools{};
  for (int axis = 0; axis < 2; ++axis) {
    const QString a = QString::number(axis + 1);
    auto* panel = new TPanel(QStringLiteral("Panel_Monitor_") + a, Panel_Pravy);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    v->addWidget(Make_Caption_Bar(panel, QStringLiteral("Panel_Monitor_%1_Podklad").arg(a),
                                 QStringLiteral("PaintBox_Monitor_%1_Panel").arg(a)));
    auto* bar = new QHBoxLayout();
    bar->setSpacing(0);
    // In the order of TMonitor_Tool.
    const char* tool_names[Monitor_Tool_Count][2] = {{"ToolButton_Add_Param_A", "+"},
                                             {"ToolButton_Delete_Param_A", "\u2212"},
                                             {"ToolButton_Select_All_Param_A", "\u2261"},
                                             {"ToolButton_Move_Down_Param_A", "\u2193"},
                                             {"ToolButton_Move_Up_Param_A", "\u2191"}};
    for (int k = 0; k < Monitor_Tool_Count; ++k) {
      // The object name is the base plus the axis number, e.g. base "ToolButton_Add_Param_A" with
      // axis 0 gives "ToolButton_Add_Param_A1".
      const QString base = QString::fromLatin1(tool_names[k][0]);
      QToolButton* b = Make_Tool_Button(panel, base + a, QString::fromUtf8(tool_names[k][1]));
      // Only the second axis's buttons get a hint here, taken from the text designed for the same
      // button of the first axis; e.g. ToolButton_Delete_Param_A2 shows the text of
      // ToolButton_Delete_Param_A1, since the text catalogue defines only the A1 names.
      if (axis == 1) Set_Hint(b, Designed_Text(QStringLiteral("TForm1"), base + QStringLiteral("1")));
      tools[size_t(axis)][size_t(k)] = b;
      bar->addWidget(b);
    }
    bar->addStretch(1);
    v->addLayout(bar);
    // Fixed status block of the axis above its monitor grid.
    fix_blocks[size_t(axis)] = new TFix_Monitor_Block(axis, panel);
    v->addWidget(fix_blocks[size_t(axis)]);
    auto* grid = new TMonitor_Grid(Monitor_Lists().List(axis), panel);
    v->addWidget(grid, 1);
    // The first panel is fixed at 329 px high and followed by the horizontal splitter; the second
    // panel gets stretch 1 and so takes the rest of the column's height.
    if (axis == 0) {
      Panel_Monitor_1 = panel;
      StringGrid_Monitor_A1 = grid;
      panel->setFixedHeight(329);
      rv->addWidget(panel);
      Splitter_Monitor = new TSplitter(QStringLiteral("Splitter_Monitor"), Qt::Horizontal, 3, Panel_Pravy);
      rv->addWidget(Splitter_Monitor);
    } else {
      Panel_Monitor_2 = panel;
      StringGrid_Monitor_A2 = grid;
      rv->addWidget(panel, 1);
    }
  }
  Splitter_Monitor->Set_Panel(Panel_Monitor_1, TSplitter::TSide::Above);
  // The right column's height is read at each check, not at construction, so the limit follows
  // later resizes.
  Splitter_Monitor->Can_Resize = [this](int size) { return Splitter_Monitor_Accepts(size, Panel_Pravy->height()); };

  // The context menu of the parameter grid, the monitor grids and the
  // oscilloscope's lists; each shows its own items.
  PopupMenu_Parametry = new QMenu(menu_parent);
  PopupMenu_Parametry->setObjectName(QStringLiteral("PopupMenu_Parametry"));
  // Each action's data is the integer of its second string: the Add_Monitoring item carries 0,
  // both Add_Osc_Channel items carry 1 and all three Add_Osc_Trigger items carry 2, so items of
  // different grids share a value.
  const char* items[][2] = {{"MenuItem_Param_Add_Monitoring", "0"},    {"MenuItem_Param_Add_Osc_Channel", "1"},
                            {"MenuItem_Param_Add_Osc_Trigger", "2"},   {"MenuItem_Monitor_Add_Osc_Channel", "1"},
                            {"MenuItem_Monitor_Add_Osc_Trigger", "2"}, {"MenuItem_Osc_Channel_Add_Osc_Trigger", "2"}};
  for (const auto& it : items)
    Make_Action(PopupMenu_Parametry, QString::fromLatin1(it[0]))->setData(QString::fromLatin1(it[1]).toInt());

  // Editing in the parameter grid and the monitor panel.
  Param_Editing = new TParam_Grid_Editing(StringGrid_Param_Hl, PopupMenu_Parametry, this);
  // On_Layout is read at call time, so the owner may set it after construction; while it is empty
  // the notice is dropped.
  Param_Editing->On_Header_Released = [this] {
    if (On_Layout) On_Layout();
  };
  // Gets both grids in axis order, together with the fix blocks and tool buttons the loop
  // gathered.
  Monitor_Page = new TMonitor_Page(Monitor_Lists(), {StringGrid_Monitor_A1, StringGrid_Monitor_A2}, fix_blocks, tools,
                                   Panel_Pravy, PopupMenu_Parametry, this);
  Monitor_Page->On_Layout = [this] {
    if (On_Layout) On_Layout();
  };
}

void TParameter_Page::Place_Drive_Info(QWidget* panel) {
  Drive_Info_Place->layout()->addWidget(panel);
  // The panel's controls joined the tab order at its end: they go back
  // between the last control before the grid and the grid.
  QWidget* before = StringGrid_Param_Hl->previousInFocusChain();
  while (before != StringGrid_Param_Hl && before->focusPolicy() == Qt::NoFocus) before = before->previousInFocusChain();
  // before is now the nearest focusable widget ahead of the grid, or the grid itself when the
  // circular focus chain holds no other. This collects the panel's focusable descendants in chain
  // order, starting after the panel and ending at the first widget outside it.
  std::vector<QWidget*> controls;
  for (QWidget* w = panel->nextInFocusChain(); panel->isAncestorOf(w); w = w->nextInFocusChain())
    if (w->focusPolicy() != Qt::NoFocus) controls.push_back(w);
  // setTabOrder(before, w) puts w right after before, and advancing before keeps the controls in
  // their order; e.g. with controls A and B after widget X the chain reads X, A, B, grid.
  for (QWidget* w : controls) {
    QWidget::setTabOrder(before, w);
    before = w;
  }
}
