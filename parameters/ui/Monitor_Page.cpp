/*
 * Builds the fixed status block of each axis and a page controller for two monitor grids, their
 * tool buttons, context menu and info bubbles. The constructor binds each axis's buttons, context
 * menu, column fit and error panel press to per-axis handlers. On each Refresh_Step the page
 * repaints changed grid values while they are visible and reads the fixed parameter table's status
 * into the blocks and status panels. Panels compare a "Tag" property with the wanted look and skip
 * unchanged ones. Init_Monitor_Grids copies the first block's caption texts to the second, so the
 * first block must already have its texts. The first page built is reachable through
 * Monitor_Page() until it is destroyed.
 */
#include "Monitor_Page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "ColumnText.h"
#include "Def_Textu.h"
#include "Fit_Label.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Grid_Param_Func.h"
#include "Vcl_Controls.h"
#include "Vyber_Registru.h"

namespace {

// Set by the first page constructed and cleared when that page is destroyed.
TMonitor_Page* g_page = nullptr;

// Axis 1 gives "_A1", used as the suffix of every widget name in a block.
QString Suffix(int axis) { return QStringLiteral("_A") + QString::number(axis); }

// The main window's designed text of the first axis's twin.
QString Designed_A0(const QString& base) { return Designed_Text(QStringLiteral("TForm1"), base + QStringLiteral("_A0")); }

TFit_Label* Make_Fit_Label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
  auto* l = new TFit_Label(parent);
  l->setObjectName(name);
  l->setText(text);
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

TPanel* Make_Led(QWidget* parent, const QString& name, const QString& caption) {
  auto* p = new TPanel(name, parent, caption);
  // A fixed 15 by 15 box with a 6 point font, for captions such as "I1" or "O3".
  p->setFixedSize(15, 15);
  p->setFrameShape(QFrame::Box);
  p->Set_Caption_Alignment(Qt::AlignCenter);
  p->setAutoFillBackground(true);
  QFont f = p->font();
  f.setPointSize(6);
  p->setFont(f);
  return p;
}

// The error picture: a red disc with an exclamation mark.
QPixmap Error_Picture() {
  QPixmap pm(14, 14);
  // Filled transparent so only the disc shows around its edge.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(200, 0, 0));
  p.setPen(Qt::NoPen);
  p.drawEllipse(0, 0, 14, 14);
  // The mark's bar and dot, white on the disc.
  p.fillRect(6, 3, 2, 6, Qt::white);
  p.fillRect(6, 10, 2, 2, Qt::white);
  return pm;
}

void Set_Label_Text(QLabel* l, const QString& text) {
  // Only a changed text is set, so a refresh with the same text does not repaint; a null label is
  // ignored.
  if (l && l->text() != text) l->setText(text);
}

}  // namespace

// Null before any page exists and after the registered page is destroyed.
TMonitor_Page* Monitor_Page() { return g_page; }

// ---- Panels -------------------------------------------------------------------------

bool Set_Panel_Text_Color(TPanel* panel, const T_Panel_Look& look) {
  if (!panel) return false;
  const QVariant tag = panel->property("Tag");
  // The Tag stands for the whole look: a look whose Tag equals the stored one is skipped even if
  // its text or colours differ, and false is returned; true means the look was applied.
  if (tag.isValid() && tag.toInt() == look.Tag) return false;
  panel->setProperty("Tag", look.Tag);
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Colour_From_TColor(look.Colour));
  p.setColor(QPalette::WindowText, Colour_From_TColor(look.Font_Colour));
  panel->setPalette(p);
  panel->Set_Caption(look.Text);
  panel->update();
  return true;
}

bool Set_Led_Panel(TPanel* panel, bool on) {
  T_Panel_Look look;
  look.Colour = on ? Status_Colour::Green : Status_Colour::Led_Off;
  look.Font_Colour = on ? Status_Colour::Black : Status_Colour::White;
  // The LED keeps its current caption; only its colours and lit state follow the input.
  look.Text = panel ? panel->Caption() : QString();
  look.Tag = on ? 1 : -1;
  if (panel) panel->Set_Lit(on);
  return Set_Panel_Text_Color(panel, look);
}

// ---- Fixed status block --------------------------------------------------------------

TFix_Monitor_Block::TFix_Monitor_Block(int axis, QWidget* parent) : QWidget(parent), axis_(axis == 1 ? 1 : 0) {
  // Any axis other than 1 is treated as 0, so the names end in _A0 or _A1.
  const QString a = Suffix(axis_);
  setObjectName(QStringLiteral("Panel_Fix_Monitor") + a);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 1, 2, 1);
  v->setSpacing(0);
  const Qt::Alignment right = Qt::AlignRight;

  // The error panel with its picture and the reset button.
  Panel_Fix_Monitor_Status = new TPanel(QStringLiteral("Panel_Fix_Monitor_Status") + a, this);
  Panel_Fix_Monitor_Status->setFrameShape(QFrame::StyledPanel);
  Panel_Fix_Monitor_Status->setFixedHeight(20);
  Panel_Fix_Monitor_Status->Set_Caption_Alignment(Qt::AlignCenter);
  // The panel and its picture pass their mouse presses to eventFilter, which reports them as
  // Error_Panel_Pressed.
  Panel_Fix_Monitor_Status->installEventFilter(this);
  Image_Fix_Monitor_Status = new QLabel(Panel_Fix_Monitor_Status);
  Image_Fix_Monitor_Status->setObjectName(QStringLiteral("Image_Fix_Monitor_Status") + a);
  Image_Fix_Monitor_Status->setPixmap(Error_Picture());
  Image_Fix_Monitor_Status->setGeometry(3, 3, 14, 14);
  // Hidden until the error panel's state asks for the picture.
  Image_Fix_Monitor_Status->hide();
  Image_Fix_Monitor_Status->installEventFilter(this);
  auto* top = new QHBoxLayout();
  top->setSpacing(4);
  top->addWidget(Panel_Fix_Monitor_Status, 1);
  // Both axes start from the first axis's designed text.
  SpeedButton_Error_Reset = new QPushButton(Designed_A0(QStringLiteral("SpeedButton_Error_Reset")), this);
  SpeedButton_Error_Reset->setObjectName(QStringLiteral("SpeedButton_Error_Reset") + a);
  SpeedButton_Error_Reset->setAutoDefault(false);
  SpeedButton_Error_Reset->setFixedHeight(20);
  top->addWidget(SpeedButton_Error_Reset);
  v->addLayout(top);

  // One line per display: its caption at its own width, the value right-
  // aligned in the rest, with room for the widest text its register can
  // give (captions do not share a column, so a long caption takes no room
  // from the position's 64-bit value).
  const T_Fix_Monitor_Widest widest = Fix_Monitor_Widest_Texts();
  // One status line: the caption's base name, where to store its value label, that label's name
  // and the widest texts it must fit.
  struct TLine {
    const char* caption;
    QLabel** value;
    QString value_name;
    const QStringList& widest;
  } lines[] = {
      {"Label_Popis_Monitor_Mode", &Label_Monitor_Mode, QStringLiteral("Label_Monitor_Mode"), widest.Mode},
      {"Label_Popis_Minitor_Poloha", &Label_Fix_Monitor_Poloha, QStringLiteral("Label_Fix_Monitor_Poloha"),
       widest.Position},
      {"Label_Popis_Minitor_Poloha_Otacky", &Label_Fix_Minitor_Poloha_Otacky,
       QStringLiteral("Label_Fix_Minitor_Poloha_Otacky"), widest.Revolutions},
      {"Label_Popis_Minitor_Poloha_Uhel", &Label_Fix_Minitor_Poloha_Uhel, QStringLiteral("Label_Fix_Minitor_Poloha_Uhel"),
       widest.Angle},
      {"Label_Popis_Minitor_Rychlost", &Label_Fix_Monitor_Rychlost, QStringLiteral("Label_Fix_Monitor_Rychlost"),
       widest.Speed},
      {"Label_Popis_Minitor_Proud", &Label_Fix_Monitor_Proud, QStringLiteral("Label_Fix_Monitor_Proud"), widest.Current},
  };
  // Captions gets one entry per line plus the speed unit, which follows the speed caption, so both
  // blocks fill Captions in the same order.
  size_t caption = 0;
  for (const TLine& l : lines) {
    const QString base = QString::fromLatin1(l.caption);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    // The caption is named with this axis's suffix but takes the first axis's designed text.
    row->addWidget(Captions[caption++] = Make_Fit_Label(this, base + a, Designed_A0(base)));
    TFit_Label* value = Make_Fit_Label(this, l.value_name + a, QStringLiteral("-"), right);
    value->Set_Widest_Texts(l.widest);
    *l.value = value;
    row->addWidget(value, 1);
    // Only the speed line has a unit caption, placed after its value.
    if (l.value == &Label_Fix_Monitor_Rychlost)
      row->addWidget(Captions[caption++] =
                         Make_Fit_Label(this, QStringLiteral("Label_Popis_Minitor_Rychlost_Jednotka") + a,
                                        Designed_A0(QStringLiteral("Label_Popis_Minitor_Rychlost_Jednotka"))));
    v->addLayout(row);
  }
  // Digital inputs and outputs, analogue input.
  auto* io = new QHBoxLayout();
  io->setSpacing(2);
  // Four digital inputs then three digital outputs, named and captioned from 1.
  for (int k = 0; k < 4; ++k) {
    Label_Fix_Monitor_DI[k] = Make_Led(this, QStringLiteral("Label_Fix_Monitor_DI%1").arg(k + 1) + a,
                                       QStringLiteral("I%1").arg(k + 1));
    io->addWidget(Label_Fix_Monitor_DI[k]);
  }
  io->addSpacing(8);
  for (int k = 0; k < 3; ++k) {
    Label_Fix_Monitor_DO[k] = Make_Led(this, QStringLiteral("Label_Fix_Monitor_DO%1").arg(k + 1) + a,
                                       QStringLiteral("O%1").arg(k + 1));
    io->addWidget(Label_Fix_Monitor_DO[k]);
  }
  io->addStretch(1);
  TFit_Label* analog = Make_Fit_Label(this, QStringLiteral("Label_Fix_Monitor_AI1") + a, QStringLiteral("-"), right);
  analog->Set_Widest_Texts(widest.Analog_Input);
  Label_Fix_Monitor_AI1 = analog;
  io->addWidget(analog);
  v->addLayout(io);
  // Every LED starts off, which also stores Tag -1 so the first refresh with the input still off
  // changes nothing.
  for (TPanel* p : Label_Fix_Monitor_DI) Set_Led_Panel(p, false);
  for (TPanel* p : Label_Fix_Monitor_DO) Set_Led_Panel(p, false);
}

bool TFix_Monitor_Block::eventFilter(QObject* watched, QEvent* event) {
  // A left press on the panel or its picture is reported with its screen position; the event is
  // still passed on, not consumed.
  if ((watched == Panel_Fix_Monitor_Status || watched == Image_Fix_Monitor_Status) &&
      event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    emit Error_Panel_Pressed(static_cast<QMouseEvent*>(event)->globalPos());
  return QWidget::eventFilter(watched, event);
}

// ---- Page ---------------------------------------------------------------------------------

TMonitor_Page::TMonitor_Page(T_Monitor_Lists& lists, std::array<TMonitor_Grid*, 2> grids,
                             std::array<TFix_Monitor_Block*, 2> blocks, std::array<TMonitor_Tools, 2> tools,
                             QWidget* panel, QMenu* popup, QObject* parent)
    : QObject(parent),
      lists_(lists),
      grids_(grids),
      blocks_(blocks),
      tools_(tools),
      panel_(panel),
      popup_(popup),
      fix_(&Fix_Param_Table()) {
  // What each tool button does, in the buttons' order.
  const std::array<void (TMonitor_Page::*)(int), Monitor_Tool_Count> ops = {
      &TMonitor_Page::Select_Monitor_Registers, &TMonitor_Page::Delete_Monitor_Params,
      &TMonitor_Page::Select_All_Monitor_Params, &TMonitor_Page::Move_Down_Monitor_Param,
      &TMonitor_Page::Move_Up_Monitor_Param};
  // Wires both axes the same way; a missing tool button is skipped.
  for (int axis = 0; axis < 2; ++axis) {
    TMonitor_Grid* grid = grids_[axis];
    for (int k = 0; k < Monitor_Tool_Count; ++k)
      if (QToolButton* b = tools_[axis][size_t(k)])
        connect(b, &QToolButton::clicked, this, [this, fn = ops[size_t(k)], axis] { (this->*fn)(axis); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, axis, grid](const QPoint& pos) { Popup_At(axis, pos, grid->viewport()->mapToGlobal(pos)); });
    connect(grid, &TMonitor_Grid::Column_Fitted, this, [this] {
      if (On_Layout) On_Layout();
    });
    connect(blocks_[axis], &TFix_Monitor_Block::Error_Panel_Pressed, this,
            [this, axis](const QPoint& pos) { Show_Error_Bubble(axis, pos); });
  }
  if (popup_) connect(popup_, &QMenu::triggered, this, &TMonitor_Page::Menu_Triggered);
  // Only the first page registers; later pages leave Monitor_Page() pointing at the first.
  if (!g_page) g_page = this;
  connect(this, &QObject::destroyed, [this] {
    if (g_page == this) g_page = nullptr;
  });
}

// Without a picker, Select_Monitor_Registers does nothing.
void TMonitor_Page::Set_Picker(TForm_Vyber_Registru* picker) { picker_ = picker; }

void TMonitor_Page::Init_Monitor_Grids() {
  // The three captions in column order: name, value, unit.
  QStringList header{Lang_Text(6, 10), Lang_Text(6, 15), Lang_Text(6, 13)};
  for (TMonitor_Grid* g : grids_) {
    g->Model()->Set_Header_Texts(header);
    // The widths after the captions: a caption wider than its column widens it.
    g->Set_Design_Widths();
    g->List().Clear();
    // The emptied list remembers row 1, column 0.
    g->List().Remember(1, 0);
  }
  // The second axis's captions are those of the first axis.
  const TFix_Monitor_Block& from = *blocks_[0];
  TFix_Monitor_Block& to = *blocks_[1];
  // Both blocks fill Captions in the same order, so the index matches caption to caption.
  for (size_t k = 0; k < from.Captions.size(); ++k) to.Captions[k]->setText(from.Captions[k]->text());
  to.SpeedButton_Error_Reset->setText(from.SpeedButton_Error_Reset->text());
  for (int k = 0; k < Monitor_Tool_Count; ++k) {
    const QToolButton* source = tools_[0][size_t(k)];
    QToolButton* target = tools_[1][size_t(k)];
    // A hint is copied only where both axes have the button.
    if (source && target) Set_Hint(target, Hint(source));
  }
}

// ---- Tool buttons ------------------------------------------------------------------

void TMonitor_Page::Select_Monitor_Registers(int) {
  if (!picker_) return;
  T_Monitor_Lists& lists = lists_;
  // Each picked parameter is added to the list of the axis the picker reports for it.
  picker_->Vyber_Parametru_Pro_Vlozeni([&lists](int param, int axis) { return Add_Monitor_Param(lists, param, axis); },
                                       true, true);
}

// The global function is called, not this member, on the axis's list.
void TMonitor_Page::Delete_Monitor_Params(int axis) { ::Delete_Monitor_Params(lists_.List(axis)); }

void TMonitor_Page::Select_All_Monitor_Params(int axis) {
  T_Monitor_List& list = lists_.List(axis);
  // An empty list has nothing to select, and the grid keeps its focus state.
  if (list.Count() == 0) return;
  list.Select_All();
  // Select_All changes only the list, so the view's selection is rebuilt from it and the grid
  // takes the focus.
  Grid(axis)->Show_List_Selection();
  Grid(axis)->setFocus();
}

void TMonitor_Page::Move_Up_Monitor_Param(int axis) { lists_.List(axis).Move_Up(); }
void TMonitor_Page::Move_Down_Monitor_Param(int axis) { lists_.List(axis).Move_Down(); }

// ---- Refresh ------------------------------------------------------------------------

void TMonitor_Page::Refresh_Step() {
  // Grid values are refreshed only while the page panel is visible, or the first grid when there
  // is no panel; the fixed status is read on every step.
  if (panel_ ? panel_->isVisible() : Grid(0)->isVisible())
    for (TMonitor_Grid* g : grids_) g->Model()->Refresh_Values();
  Show_Fix_Monitor_Status();
}

void TMonitor_Page::Show_Fix_Monitor_Status() {
  const T_Fix_Monitor_Status s = Read_Fix_Monitor_Status(*fix_);
  auto enable_look = [](bool on, const QString& text) {
    T_Panel_Look look;
    look.Colour = on ? Status_Colour::Green : Status_Colour::Grey;
    look.Text = text;
    // Tags 1 and 2 keep the lit and the grey look apart for the Tag check.
    look.Tag = on ? 1 : 2;
    return look;
  };
  auto show_enable = [&enable_look](TPanel* panel, bool on, const QString& text) {
    if (panel) panel->Set_Lit(on);
    Set_Panel_Text_Color(panel, enable_look(on, text));
  };
  // The hardware enable is shared by both axes; software enable and fault have a panel per axis. A
  // null panel is skipped by both calls.
  show_enable(status_.HW_Enable, s.HW_Enable, Lang_Text(2, 83));
  for (int a = 0; a < 2; ++a) {
    show_enable(status_.SW_Enable[size_t(a)], s.SW_Enable[a], Lang_Text(2, 84));
    Set_Panel_Text_Color(status_.Fault[size_t(a)], Fault_Panel_Look(s.No_Fault[a]));
    TFix_Monitor_Block* b = blocks_[a];
    Set_Label_Text(b->Label_Fix_Monitor_Proud, s.Current[a]);
    Set_Label_Text(b->Label_Fix_Monitor_Rychlost, s.Speed[a]);
    Set_Label_Text(b->Label_Fix_Minitor_Poloha_Otacky, s.Revolutions[a]);
    Set_Label_Text(b->Label_Fix_Minitor_Poloha_Uhel, s.Angle[a]);
    Set_Label_Text(b->Label_Fix_Monitor_Poloha, s.Position[a]);
    // The error panel and its picture.
    T_Axis_Error_Panel& e = error_panels_[a];
    // When Update reports a change, the stored Tag is cleared first, so the new look is applied
    // even if its Tag equals the previous one.
    if (e.Update(s.State_Word[a], s.Error_Word[a])) {
      b->Panel_Fix_Monitor_Status->setProperty("Tag", QVariant());
      Set_Panel_Text_Color(b->Panel_Fix_Monitor_Status, e.Look());
      b->Image_Fix_Monitor_Status->setVisible(e.Picture_Shown());
    }
    // The operating mode, only when its code changed.
    QLabel* mode = b->Label_Monitor_Mode;
    // The Tag holds the last mode code shown; on the first refresh it is invalid and the text is
    // always set.
    const QVariant tag = mode->property("Tag");
    if (!tag.isValid() || tag.toInt() != s.Mode[a]) {
      mode->setProperty("Tag", s.Mode[a]);
      mode->setText(Monitor_Mode_Text(s.Mode[a]));
    }
    for (int k = 0; k < 4; ++k) Set_Led_Panel(b->Label_Fix_Monitor_DI[k], s.Digital_Inputs[a][k]);
    for (int k = 0; k < 3; ++k) Set_Led_Panel(b->Label_Fix_Monitor_DO[k], s.Digital_Outputs[a][k]);
    Set_Label_Text(b->Label_Fix_Monitor_AI1, s.Analog_Input[a]);
  }
}

void TMonitor_Page::Show_Error_Bubble(int axis, const QPoint& global_pos) {
  if (!bubble_) return;
  // Text and colours come from the axis's current error in the fixed parameter table.
  const T_Error_Bubble b = Axis_Error_Bubble(*fix_, axis);
  bubble_->Text(b.Text);
  bubble_->Background_Style(b.Top_Colour, b.Bottom_Colour, true);
  bubble_->Border_Style(b.Border_Colour, 1);
  bubble_->Show_Info(global_pos);
  TPanel* panel = Block(axis)->Panel_Fix_Monitor_Status;
  // The status panel's screen rectangle is passed to the bubble's auto-hide.
  bubble_->AutoHide_Rect(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
}

// ---- Context menu ---------------------------------------------------------------------

bool TMonitor_Page::Popup_At(int axis, const QPoint& viewport_pos, const QPoint& global_pos) {
  TMonitor_Grid* grid = Grid(axis);
  T_Monitor_List& list = lists_.List(axis);
  const QModelIndex index = grid->indexAt(viewport_pos);
  bool bubble = false;
  // The row is passed 1-based, or -1 when the click hit no cell; the call decides on the menu and
  // sets bubble.
  const bool menu = Monitor_Grid_Popup(list, index.isValid() ? index.row() + 1 : -1, index.column(), false, bubble);
  // The clicked cell becomes current before the info bubble is shown, because currentChanged makes
  // it the remembered row that Show_Monitor_Param_Info reads.
  if (index.isValid() && grid->currentIndex() != index) grid->setCurrentIndex(index);
  if (bubble) Show_Monitor_Param_Info(axis, index, global_pos);
  if (!menu || !popup_) return false;
  for (QAction* a : popup_->actions())
    a->setVisible(a->objectName().startsWith(QLatin1String("MenuItem_Monitor_Add_Osc")));
  // The grid is stored on the menu so that Menu_Triggered can tell which axis's list the chosen
  // action is for.
  popup_->setProperty("Popup_Component", QVariant::fromValue<QObject*>(grid));
  popup_->popup(global_pos);
  return true;
}

void TMonitor_Page::Menu_Triggered(QAction* action) {
  // Any other action of the shared menu is left to its own handlers.
  if (!popup_ || !action->objectName().startsWith(QLatin1String("MenuItem_Monitor_Add_Osc"))) return;
  QObject* component = popup_->property("Popup_Component").value<QObject*>();
  for (int axis = 0; axis < 2; ++axis)
    if (component == grids_[axis]) Add_Monitor_Param_To_Osc(lists_.List(axis), action->data().toInt());
}

void TMonitor_Page::Show_Monitor_Param_Info(int axis, const QModelIndex& cell, const QPoint& global_pos) {
  const T_Monitor_List& list = lists_.List(axis);
  // The parameter of the remembered row; below 0 there is none and no bubble is shown.
  const int param = list.Param(list.Remembered_Row());
  if (!bubble_ || param < 0) return;
  // Two columns: each info line's first part, then its second part after the separator.
  TColumnText text(2, bubble_->Label_Info_Text->font());
  for (const auto& [first, second] : Param_Info_Lines(list.Table(), param, Link_Online()))
    text.AddLn(first + TColumnText::Separator() + second);
  bubble_->Text(text.GetString());
  bubble_->Background_Style(15333887, 16055295, true);
  bubble_->Border_Style(0, 1);
  TMonitor_Grid* grid = Grid(axis);
  const QRect r = grid->visualRect(cell);
  const QRect screen(grid->viewport()->mapToGlobal(r.topLeft()), r.size());
  // The bubble appears at the click's x and the vertical middle of the cell on screen.
  bubble_->Show_Info(QPoint(global_pos.x(), screen.center().y()));
  // The cell's screen rectangle and the grid are passed to the bubble's auto-hide.
  bubble_->AutoHide_SGridCell(screen, grid);
}
